#include "effects/filters/MBandCompressorProcessor.h"

#include "FilterFixtures.h"
#include "core/hosting/InternalPluginFactory.h"
#include "core/hosting/InternalPluginTypes.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
constexpr double rate = 96000.0;

std::unique_ptr<MBandCompressorProcessor> makeCompressor()
{
    auto made = createInternalPlugin (InternalPluginType::multibandCompressor);
    return std::unique_ptr<MBandCompressorProcessor> (dynamic_cast<MBandCompressorProcessor*> (made.release()));
}

MidiParam& parameterNamed (InternalPlugin& processor, const juce::String& name)
{
    for (int i = 0; i < processor.getNumParams(); ++i)
        if (processor.getParam (i)->getName (40) == name)
            return *processor.getParam (i);

    ADD_FAILURE() << "no parameter " << name;
    return *processor.getParam (0);
}

/** The gain in dB for a sine at this level, after a second of settling at 96 kHz. */
double gainDb (MBandCompressorProcessor& compressor, double hz, double levelDb)
{
    SharedRate shared { rate };
    ProcessorRig rig { compressor, rate, 1024 };
    const auto input = Signal::sine (hz, std::pow (10.0, levelDb / 20.0), 1.5, rate, 2);
    rig.setInput (input);
    const auto output = rig.render (Seconds (1.5));
    return rmsDb (output.section (1.0), 0) - rmsDb (input.section (1.0), 0);
}

/** Makes one band a hard limiter at -60 dB. */
void squash (MBandCompressorProcessor& compressor, const juce::String& prefix)
{
    parameterNamed (compressor, prefix + " Threshold").setPlainValue (-60.0f);
    parameterNamed (compressor, prefix + " Ratio").setPlainValue (1.0f);
    parameterNamed (compressor, prefix + " Knee").setNormalisedValue (0.0f, false, 0.0);
}
} // namespace

TEST (MBandCompressor, ShowsEachBandsSettingsUnderItsOwnNames)
{
    auto compressor = makeCompressor();
    ASSERT_NE (compressor, nullptr);
    EXPECT_EQ (compressor->getName(), "Multiband Compressor");
    EXPECT_EQ (compressor->getTypeId(), 3);
    ASSERT_EQ (compressor->getNumParams(), 24);

    juce::StringArray expected { "Lo Mix", "Mid Mix", "Hi Mix" };

    for (const auto* prefix : { "Lo", "Mid", "Hi" })
        for (const auto* suffix : { "Threshold", "Ratio", "Attack", "Release", "Lookahead", "Gain", "Knee" })
            expected.add (juce::String (prefix) + " " + suffix);

    for (int i = 0; i < 24; ++i)
    {
        EXPECT_EQ (compressor->getParam (i)->getName (40), expected[i]) << i;
        EXPECT_EQ (compressor->getParam (i)->getIdentifier().toString(), expected[i].removeCharacters (" ")) << i;
    }

    // The mixes move together; each band's proxies are that band's compressor's settings.
    parameterNamed (*compressor, "Mid Mix").setPlainValue (30.0f);
    EXPECT_NEAR (parameterNamed (*compressor, "Lo Mix").getPlainValue(), 30.0f, 1e-3f);
    EXPECT_NEAR (compressor->crossover.mixParam.getPlainValue(), 30.0f, 1e-3f);
    parameterNamed (*compressor, "Hi Threshold").setPlainValue (-33.0f);
    EXPECT_NEAR (compressor->high.threshold.getPlainValue(), -33.0f, 1e-3f);
    EXPECT_NEAR (compressor->low.threshold.getPlainValue(), -15.0f, 1e-3f);
}

TEST (MBandCompressor, AQuietSignalPassesWholeThroughTheThreeBands)
{
    for (double hz : { 60.0, 200.0, 1000.0, 8000.0, 15000.0 })
    {
        auto compressor = makeCompressor();
        EXPECT_NEAR (gainDb (*compressor, hz, -40.0), 0.0, 0.5) << hz;
    }
}

TEST (MBandCompressor, EachBandIsCompressedOnItsOwnAtTheCrossoversEdges)
{
    struct Case
    {
        const char* squashed;
        double hz;
        bool reduced;
    };

    for (const auto& c : { Case { "Hi", 15000.0, true }, Case { "Hi", 1000.0, false }, Case { "Hi", 60.0, false },
                           Case { "Lo", 60.0, true }, Case { "Lo", 1000.0, false }, Case { "Mid", 1000.0, true },
                           Case { "Mid", 15000.0, false } })
    {
        auto compressor = makeCompressor();
        squash (*compressor, c.squashed);
        const double gain = gainDb (*compressor, c.hz, -35.0);

        if (c.reduced)
            EXPECT_LT (gain, -15.0) << c.squashed << " at " << c.hz;
        else
            EXPECT_NEAR (gain, 0.0, 1.0) << c.squashed << " at " << c.hz;
    }

    // Moving "Freq Hi" down to 2 kHz brings 4 kHz into the high band.
    auto moved = makeCompressor();
    squash (*moved, "Hi");
    EXPECT_NEAR (gainDb (*moved, 4000.0, -35.0), 0.0, 1.0);
    moved->crossover.freqHi.setPlainValue (2000.0f);
    EXPECT_LT (gainDb (*moved, 4000.0, -35.0), -15.0); // what remains is the middle band's skirt
}

TEST (MBandCompressor, NoMixReturnsTheInput)
{
    auto compressor = makeCompressor();
    squash (*compressor, "Mid");
    parameterNamed (*compressor, "Lo Mix").setPlainValue (0.0f);
    EXPECT_NEAR (gainDb (*compressor, 1000.0, -10.0), 0.0, 1e-3);

    parameterNamed (*compressor, "Lo Mix").setPlainValue (50.0f);
    const double half = gainDb (*compressor, 1000.0, -10.0);
    EXPECT_LT (half, -3.0);
    EXPECT_GT (half, -7.0);
}
