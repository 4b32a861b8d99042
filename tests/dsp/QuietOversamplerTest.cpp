/*
 * Runs the same signal through QuietOversampler and juce::dsp::Oversampling and expects equal
 * output samples, also where silence would let filtering be skipped. Each block goes up, is
 * changed in the oversampled domain and comes down again, with filter state carried from block to
 * block.
 */
#include "dsp/QuietOversampler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick
{

TEST (QuietOversampler, SoundsExactlyAsJucesOversamplingThroughSilenceAndBack)
{
    // A host input that plays, falls silent for a while and plays again, at uneven block lengths; in the
    // oversampled domain a processor adds a tone of its own in some blocks, as a synth does over silence.
    struct Block
    {
        int length;
        bool input, tone;
    };

    // Silence lasts several blocks, so the filter tails can die away before a tone or new input
    // arrives; the 7-sample input block then wakes the filters only briefly.
    const Block blocks[] = { { 512, true, false },  { 512, false, false }, { 300, false, false }, { 512, false, false },
                             { 512, false, false }, { 512, false, true },  { 512, false, false }, { 512, false, false },
                             { 512, false, false }, { 64, false, false },  { 7, true, false },    { 512, false, false },
                             { 512, false, false }, { 512, false, false }, { 512, false, false }, { 512, true, true } };

    // The exponents 1 and 2 stand for factors of 2 and 4.
    for (size_t factorLog2 : { 1u, 2u })
    {
        QuietOversampler quiet (2, factorLog2);
        // The results can only be equal while these filter options match those QuietOversampler
        // works with.
        juce::dsp::Oversampling<float> plain (2, factorLog2,
                                              juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
        quiet.initProcessing (512);
        plain.initProcessing (512);

        juce::AudioBuffer<float> input (2, 512), expected (2, 512), heard (2, 512);
        // Time runs on through silent blocks too, so the sine keeps its phase over the whole
        // sequence.
        int time = 0, mismatches = 0;

        for (const auto& block : blocks)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block.length; ++i)
                    input.setSample (c, i, block.input ? std::sin (0.05f * (float) (time + i) + (float) c) : 0.0f);

            auto process = [&] (auto& oversampler, juce::AudioBuffer<float>& output)
            {
                // The returned block is a view of the oversampler's own storage. Changing it in
                // place is what feeds processSamplesDown, so the two calls must stay paired on one
                // oversampler.
                auto up = oversampler.processSamplesUp (
                    juce::dsp::AudioBlock<const float> (input).getSubBlock (0, (size_t) block.length));

                for (size_t c = 0; c < up.getNumChannels(); ++c)
                    for (size_t i = 0; i < up.getNumSamples(); ++i)
                        up.setSample ((int) c, (int) i,
                                      up.getSample ((int) c, (int) i) * 0.5f
                                          + (block.tone ? 0.25f * std::sin (0.01f * (float) i) : 0.0f));

                auto out = juce::dsp::AudioBlock<float> (output).getSubBlock (0, (size_t) block.length);
                oversampler.processSamplesDown (out);
            };

            process (plain, expected);
            process (quiet, heard);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block.length; ++i) // equal as numbers: a skipped filter gives +0 for -0
                    mismatches += juce::exactlyEqual (heard.getSample (c, i), expected.getSample (c, i)) ? 0 : 1;

            time += block.length;
        }

        EXPECT_EQ (mismatches, 0) << "factor " << (1 << factorLog2);
    }
}

} // namespace tarnwick
