#include "synth/SynthRig.h"

#include "core/modulation/SeqMod.h"

#include <gtest/gtest.h>

namespace tarnwick
{
namespace
{

using namespace std::chrono_literals;
using P = TarnwickSynthAP;

constexpr int numSteps = 8;
constexpr double stepSeconds = 0.25; // eight steps to a measure of 4/4 at 120 bpm

/** A held A4 on one sine whose volume a step sequencer moves: every other step takes it down. Rendered live
    (the message loop turns after each block) or as a host bounces offline, block after block, faster than
    real time and with no message loop in between. Returns the level of each step, in dB. */
std::vector<double> stepLevels (bool offline)
{
    SynthRig rig;
    auto& synth = rig.synth;
    synth.setOscWaveType (0, 0);
    rig.soloOscillator (0);

    auto* volume = synth.getParam (P::oscVolumeParam);
    auto* sequencer = dynamic_cast<SeqMod*> (synth.findOrAddModulator (AutoMod::sequencerType, volume).get());
    EXPECT_NE (sequencer, nullptr);

    if (sequencer == nullptr)
        return {};

    sequencer->steps.setPlainValue ((float) numSteps);
    sequencer->len.setPlainValue (1.0f);
    sequencer->amt.setPlainValue (0.0f);

    for (int step = 0; step < numSteps; ++step)
        sequencer->drawStep (((float) step + 0.5f) / (float) numSteps, step % 2 == 0 ? 0.0f : -1.0f);

    volume->getValueObject()->setModScalar (synth.indexOfModulator (sequencer), 0.4f);
    ProcessorRig::dispatchPendingMessages();

    synth.setNonRealtime (offline);
    rig.rig.setDeliversMessages (! offline);
    rig.rig.noteOn (69);
    const auto heard = rig.rig.render (Seconds (numSteps * stepSeconds));
    rig.rig.setDeliversMessages (true);

    std::vector<double> levels;

    for (int step = 0; step < numSteps; ++step)
    {
        // The middle of each step, past the voice's attack and the gain's glide.
        levels.push_back (rmsDb (heard.section ((step + 0.4) * stepSeconds, 0.5 * stepSeconds)));
    }

    return levels;
}

TEST (OfflineRender, AStepModulatedOscillatorSoundsAsItDoesLive)
{
    const auto live = stepLevels (false);
    const auto offline = stepLevels (true);
    ASSERT_EQ (live.size(), (size_t) numSteps);
    ASSERT_EQ (offline.size(), (size_t) numSteps);

    for (int step = 0; step < numSteps; ++step)
        EXPECT_NEAR (offline[(size_t) step], live[(size_t) step], 0.1) << "step " << step;

    // The steps are heard at all: every other one is well down.
    for (int step = 1; step < numSteps; step += 2)
        EXPECT_LT (live[(size_t) step], live[(size_t) step - 1] - 3.0) << "step " << step;
}

} // namespace
} // namespace tarnwick
