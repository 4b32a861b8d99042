#pragma once

#include "core/shared/MySharedData.h"
#include "support/Measures.h"
#include "support/ProcessorRig.h"

namespace tarnwick
{

/** Sets the shared rate, as the processor that faces the host does, for as long as it lives. */
class SharedRate
{
public:
    explicit SharedRate (double rate) : shared (getSharedData()), previous (shared->deviceSetup.sampleRate)
    {
        shared->deviceSetup.sampleRate = rate;
    }

    ~SharedRate() { shared->deviceSetup.sampleRate = previous; }

private:
    std::shared_ptr<MySharedData> shared;
    double previous;
};

/** The gain in dB that a processor gives a steady sine, measured once every glide has settled. */
inline double sineGainDb (juce::AudioProcessor& processor, double hz, double rate)
{
    ProcessorRig rig { processor, rate, 512 };
    const auto input = Signal::sine (hz, 0.5, 1.0, rate, 2);
    rig.setInput (input);
    const auto output = rig.render (Seconds (1.0));
    return rmsDb (output.section (0.6), 0) - rmsDb (input.section (0.6), 0);
}

} // namespace tarnwick
