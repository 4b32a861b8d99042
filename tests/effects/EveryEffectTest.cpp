// Claims that hold for every effect the factory makes. The type ids come from the catalogue, so each new
// effect is covered as soon as the factory makes it.

#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/processor/InternalPlugin.h"
#include "core/shared/MySharedData.h"
#include "support/ProcessorRig.h"
#include "support/SharedRate.h"

#include <gtest/gtest.h>

#include "support/ApplyState.h"
#include "support/Measures.h"
#include "support/StateDifference.h"
#include <cmath>
#include <limits>
#include <vector>

using namespace tarnwick;

namespace
{
std::vector<int> catalogueFactoryIds()
{
    std::vector<int> ids;

    for (const auto& type : getInternalPluginTypes())
        if (type.madeByFactory)
            ids.push_back (type.typeId);

    return ids;
}

constexpr double rates[] = { 44100.0, 96000.0, 192000.0, 384000.0 };
constexpr int preparedBlock = 512;

/** Noise with a slow sine under it and a loud burst now and then, on every channel. */
void fillInput (juce::AudioBuffer<float>& buffer, juce::Random& random, juce::int64 position, double rate)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto t = (double) (position + i) / rate;
        const bool burst = std::fmod (t, 0.25) < 0.01;
        const auto tone = (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, (burst ? 3.0f : 0.3f) * tone + 0.2f * (random.nextFloat() - 0.5f));
    }
}

/** Drives one effect as a slot does: the shared rate is the slot's rate, and the shared transport follows
    the rig's, which the test may retune while it runs. */
class EffectDriver
{
public:
    /** Changes a block of input after it was filled, given the block's first sample's position. */
    using Alteration = std::function<void (juce::AudioBuffer<float>&, juce::int64)>;

    EffectDriver (InternalPlugin& effectToDrive, double rateToUse, int blockSize = preparedBlock)
        : effect (effectToDrive), rate (rateToUse), sharedRate (rateToUse), rig (effectToDrive, rateToUse, blockSize)
    {}

    /** Runs blocks of the given lengths, cycling through them, for numSamples in all, each filled with noise, a
        tone and bursts and then altered when an alteration is given. Returns whether every output sample was
        finite; what came out is added to the end of heard when given. */
    bool run (const std::vector<int>& blockLengths, int numSamples, const Alteration& alter = {},
              Signal* heard = nullptr)
    {
        bool finite = true;
        size_t next = 0;
        const int numChannels = juce::jmax (2, effect.getTotalNumInputChannels());
        const int heardBefore = heard != nullptr ? heard->getNumSamples() : 0;

        if (heard != nullptr)
        {
            heard->sampleRate = rate;
            heard->buffer.setSize (numChannels, heardBefore + numSamples, true, true);
        }

        for (int done = 0; done < numSamples;)
        {
            const int length = juce::jmin (blockLengths[next++ % blockLengths.size()], numSamples - done);
            juce::AudioBuffer<float> buffer (numChannels, length);
            fillInput (buffer, random, rig.getPosition(), rate);

            if (alter)
                alter (buffer, rig.getPosition());

            juce::MidiBuffer midi;
            getSharedData()->sharedPlayHead.syncToHost (&rig.getPlayHead());
            rig.processAsGiven (buffer, midi);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < length; ++i)
                    finite = finite && std::isfinite (buffer.getSample (c, i));

            if (heard != nullptr)
                for (int c = 0; c < numChannels; ++c)
                    heard->buffer.copyFrom (c, heardBefore + done, buffer, c, 0, length);

            done += juce::jmax (1, length);
        }

        return finite;
    }

    bool runEveryBlockShape (double seconds)
    {
        const int numSamples = (int) (seconds * rate);
        return run ({ 1 }, 300) && run ({ 7, 300, 1, 511, 512, 0, 33, 129 }, numSamples)
               && run ({ 3 * preparedBlock + 17 }, numSamples);
    }

    TransportPlayHead& transport() { return rig.getPlayHead(); }
    juce::int64 getPosition() const { return rig.getPosition(); }

private:
    InternalPlugin& effect;
    double rate;
    SharedRate sharedRate;
    ProcessorRig rig;
    juce::Random random { 1234 };
};

/** Turns the message loop until the load/save thread has applied the state, with no audio running. */
void setEveryParameter (InternalPlugin& effect, const std::function<float (int)>& normalisedValueOf)
{
    for (int i = 0; i < effect.getNumParams(); ++i)
        if (auto* param = effect.getParam (i))
            param->setValueNotifyingHost (normalisedValueOf (i));

    // Members that follow their parameters hear of the change through the message loop.
    ProcessorRig::runMessageLoop (std::chrono::milliseconds (50));
}

/** Every stored value of a tree and its children turned into something a damaged file might hold. */
void damage (juce::ValueTree tree, juce::Random& random)
{
    static const juce::var damagedValues[] = {
        juce::var ("nan"), juce::var (1.0e30),  juce::var (-1.0e9),        juce::var ("!@#"), juce::var(),
        juce::var (-1),    juce::var (1 << 30), juce::var (std::nan ("")), juce::var ("inf")
    };

    for (int i = tree.getNumProperties(); --i >= 0;)
        tree.setProperty (tree.getPropertyName (i),
                          damagedValues[(size_t) random.nextInt ((int) std::size (damagedValues))], nullptr);

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        if (random.nextInt (5) == 0)
            tree.removeChild (i, nullptr);
        else
            damage (tree.getChild (i), random);
    }

    // A child that no effect knows, and one that repeats the first.
    tree.appendChild (juce::ValueTree ("Unknown").setProperty ("value", 7, nullptr), nullptr);

    if (tree.getNumChildren() > 1)
        tree.appendChild (tree.getChild (0).createCopy(), nullptr);
}

class EveryEffect : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        effect = createInternalPlugin (GetParam());

        if (effect == nullptr)
            GTEST_SKIP() << "the factory makes no effect for type " << GetParam() << " yet";
    }

    std::unique_ptr<InternalPlugin> effect;
};
} // namespace

TEST_P (EveryEffect, IsNamedAsInTheCatalogueAndStoresItsTypeId)
{
    const auto* type = findInternalPluginType (GetParam());
    ASSERT_NE (type, nullptr);
    EXPECT_EQ (effect->getName(), type->ownName);

    juce::PluginDescription description;
    effect->fillInPluginDescription (description);

    // The envelope follower is made for its id but stores none.
    if (GetParam() != InternalPluginType::envelopeFollower)
    {
        EXPECT_EQ (description.uniqueId, GetParam());
    }
}

TEST_P (EveryEffect, StaysFiniteAtEveryRateAndBlockShape)
{
    for (const double rate : rates)
    {
        auto fresh = createInternalPlugin (GetParam());
        EffectDriver driver { *fresh, rate };
        EXPECT_TRUE (driver.runEveryBlockShape (0.25)) << rate;
    }
}

TEST_P (EveryEffect, StaysFiniteWithParametersAtTheirEndsAndAtRandom)
{
    juce::Random random { 77 };

    for (const double rate : { 44100.0, 384000.0 })
    {
        auto fresh = createInternalPlugin (GetParam());
        EffectDriver driver { *fresh, rate };

        setEveryParameter (*fresh, [] (int) { return 0.0f; });
        EXPECT_TRUE (driver.runEveryBlockShape (0.1)) << "all at their lowest, " << rate;

        setEveryParameter (*fresh, [] (int) { return 1.0f; });
        EXPECT_TRUE (driver.runEveryBlockShape (0.1)) << "all at their highest, " << rate;

        for (int round = 0; round < 3; ++round)
        {
            setEveryParameter (*fresh, [&] (int) { return random.nextFloat(); });
            EXPECT_TRUE (driver.runEveryBlockShape (0.1)) << "at random, round " << round << ", " << rate;
        }

        // Alternating ends from one parameter to the next.
        setEveryParameter (*fresh, [] (int i) { return (float) (i % 2); });
        EXPECT_TRUE (driver.runEveryBlockShape (0.1)) << "alternating, " << rate;
    }
}

TEST_P (EveryEffect, StaysFiniteAfterADamagedState)
{
    juce::Random random { 4321 };

    for (int round = 0; round < 4; ++round)
    {
        auto fresh = createInternalPlugin (GetParam());
        setEveryParameter (*fresh, [&] (int) { return random.nextFloat(); });
        auto tree = fresh->createStateTree (false).createCopy();
        damage (tree, random);

        EffectDriver driver { *fresh, round % 2 == 0 ? 96000.0 : 384000.0 };
        applyState (*fresh, tree);
        EXPECT_TRUE (driver.runEveryBlockShape (0.1)) << "round " << round;

        // Whatever it kept, it can save and play again.
        applyState (*fresh, fresh->createStateTree (false).createCopy());
        EXPECT_TRUE (driver.runEveryBlockShape (0.05)) << "round " << round;
    }
}

TEST_P (EveryEffect, SaveLoadSaveGivesTheSameState)
{
    juce::Random random { 99 };

    for (int round = 0; round < 3; ++round)
    {
        auto first = createInternalPlugin (GetParam());

        if (round > 0)
            setEveryParameter (*first, [&] (int) { return random.nextFloat(); });

        const auto saved = first->createStateTree (false).createCopy();

        auto second = createInternalPlugin (GetParam());
        applyState (*second, saved.createCopy());
        const auto again = second->createStateTree (false).createCopy();

        // Every key of the effect's own and every parameter's value come back as they were saved.
        for (int i = 0; i < saved.getNumProperties(); ++i)
        {
            const auto key = saved.getPropertyName (i);
            EXPECT_TRUE (sameValue (again[key], saved[key]))
                << key.toString() << ": " << saved[key].toString() << " becomes " << again[key].toString() << ", round "
                << round;
        }

        for (int i = 0; i < first->getNumParams(); ++i)
        {
            const auto id = first->getParam (i)->getIdentifier();
            auto before = saved.getChildWithName (id)["value"];
            const auto after = again.getChildWithName (id)["value"];

            // A loaded bit crusher offers at most 24 bits, whatever the state held.
            if (GetParam() == InternalPluginType::bitCrusher && id.toString() == "Bits")
                before = juce::jmin (24.0, (double) before);

            EXPECT_TRUE (sameValue (after, before))
                << id.toString() << ": " << before.toString() << " becomes " << after.toString() << ", round " << round;
        }

        // And a loaded state saves as itself, whole.
        auto third = createInternalPlugin (GetParam());
        applyState (*third, again.createCopy());
        const auto thrice = third->createStateTree (false).createCopy();
        EXPECT_EQ (differenceBetween (again, thrice), juce::String()) << "round " << round;
    }
}

TEST_P (EveryEffect, StaysFiniteWhileTempoAndMetreChange)
{
    auto fresh = createInternalPlugin (GetParam());
    EffectDriver driver { *fresh, 96000.0 };
    EXPECT_TRUE (driver.run ({ 512 }, 9600));

    const std::tuple<double, int, int> changes[] = { { 60.0, 3, 4 }, { 240.0, 7, 8 }, { 33.3, 5, 4 }, { 120.0, 4, 4 } };

    for (const auto& [bpm, numerator, denominator] : changes)
    {
        driver.transport().setTempo (bpm);
        driver.transport().setTimeSignature (numerator, denominator);
        EXPECT_TRUE (driver.run ({ 256, 1, 700 }, 19200)) << bpm << " bpm in " << numerator << "/" << denominator;
    }

    // Stopping and starting the transport in the middle.
    driver.transport().setPlaying (false);
    EXPECT_TRUE (driver.run ({ 512 }, 9600));
    driver.transport().setPlaying (true);
    EXPECT_TRUE (driver.run ({ 512 }, 9600));
}

namespace
{
/** What a faulty plug-in, a resonant filter or a damaged setting might hand an effect in place of the signal. */
struct Fault
{
    const char* name;
    float value;
    int length;
};

constexpr Fault faults[] = { { "a sample that is not a number", std::numeric_limits<float>::quiet_NaN(), 1 },
                             { "an infinite sample", -std::numeric_limits<float>::infinity(), 1 },
                             { "a run of denormals", 1.0e-40f, 2400 } };

/** The stereoizer's phases and the bit crusher's noise are drawn anew in each instance, so two of them play the
    same signal at levels some decibels apart: of those, the tone only has to come out. */
bool drawsAnewInEachInstance (int type)
{
    return type == InternalPluginType::stereoizer || type == InternalPluginType::bitCrusher;
}

double meanOf (const Signal& signal, int channel)
{
    double sum = 0.0;

    for (int i = 0; i < signal.getNumSamples(); ++i)
        sum += signal.buffer.getSample (channel, i);

    return sum / juce::jmax (1, signal.getNumSamples());
}
} // namespace

TEST_P (EveryEffect, PlaysAToneAfterAFaultySampleAsAnUnharmedTwinDoes)
{
    constexpr double rate = 48000.0;
    const juce::int64 faultAt = (juce::int64) (0.2 * rate);
    const int lead = (int) (0.25 * rate), toneLength = (int) (1.5 * rate);

    for (const auto& fault : faults)
    {
        // Two instances hear the same signal, but for the faulty samples, which the twin hears as silence.
        auto hurt = createInternalPlugin (GetParam()), twin = createInternalPlugin (GetParam());
        EffectDriver hurtDriver { *hurt, rate }, twinDriver { *twin, rate };

        const auto putFault = [&] (float value)
        {
            return [&fault, faultAt, value] (juce::AudioBuffer<float>& buffer, juce::int64 position)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (position + i >= faultAt && position + i < faultAt + fault.length)
                        for (int c = 0; c < buffer.getNumChannels(); ++c)
                            buffer.setSample (c, i, value);
            };
        };

        const auto tone = [] (juce::AudioBuffer<float>& buffer, juce::int64 position)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i,
                                      0.3f
                                          * (float) std::sin (juce::MathConstants<double>::twoPi * 330.0
                                                              * (double) (position + i) / rate));
        };

        Signal heard, twinHeard;
        EXPECT_TRUE (hurtDriver.run ({ 512 }, lead, putFault (fault.value))) << fault.name;
        twinDriver.run ({ 512 }, lead, putFault (0.0f));
        EXPECT_TRUE (hurtDriver.run ({ 512 }, toneLength, tone, &heard)) << fault.name;
        twinDriver.run ({ 512 }, toneLength, tone, &twinHeard);

        // From a second after the fault on, the tone comes out as the twin plays it: no offset, the same level.
        const double from = (double) (faultAt - lead) / rate + 1.0;
        const auto after = heard.section (from, 0.5), twinAfter = twinHeard.section (from, 0.5);
        const auto level = rmsDb (after), twinLevel = rmsDb (twinAfter);

        if (twinLevel < -80.0)
            EXPECT_LT (level, -60.0) << fault.name;
        else if (drawsAnewInEachInstance (GetParam()))
            EXPECT_GT (level, twinLevel - 20.0) << fault.name;
        else
            EXPECT_NEAR (level, twinLevel, 1.0) << fault.name;

        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (meanOf (after, c), meanOf (twinAfter, c), 0.005) << fault.name << ", channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P (FactoryTypes, EveryEffect, ::testing::ValuesIn (catalogueFactoryIds()),
                          [] (const ::testing::TestParamInfo<int>& type)
                          { return "Type" + std::to_string (type.param); });
