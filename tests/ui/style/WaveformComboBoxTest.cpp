/*
 * Checks the pictures a WaveformComboBox draws for its waves and how they follow a WaveGenerator's
 * settings. The icons arrive while the message loop turns, so each test sizes the box, waits for
 * six icons and only then reads their paths. Pictures are compared by their start point, their
 * bounds or their text form.
 */
#include "ui/style/WaveformComboBox.h"
#include "core/shared/Theme.h"
#include "dsp/WaveGenerator.h"

#include "WidgetRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{

/** Turns the message loop until the box has its six icons. */
bool waitForIcons (WaveformComboBox& box)
{
    // Gives up after 2000 turns of 10 ms, about 20 seconds, so missing icons fail the test instead
    // of hanging it.
    for (int i = 0; i < 2000 && box.icons.size() < 6; ++i)
        tarnwick::testing::runMessageLoop (10);

    return box.icons.size() == 6;
}

/** Where an icon's line starts, as a fraction of the box height above the middle. */
float startLevel (const WaveformComboBox& box, int item)
{
    // The first element of the path is its starting point. Screen y grows downwards, hence the
    // minus: in a box 60 px high, a start at y = 60 gives -1.
    juce::Path::Iterator it (box.icons[item]->getPath());
    it.next();
    return -it.y1 / (float) box.getHeight();
}

} // namespace

TEST (WaveformComboBox, DrawsTheFiveTableWavesAndTheNoiseIcon)
{
    WaveformComboBox box ("wave");
    box.setSize (120, 200);
    // The height asked for is 200, but half of the width of 120 is the limit, which leaves 60.
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 120, 60)) << "no taller than half its width";
    ASSERT_TRUE (waitForIcons (box));
    EXPECT_EQ (box.itemIds, (juce::Array<int> { 1, 2, 3, 4, 5, 6 }));

    // Each drawing starts three quarters into its cycle and spans one and a half cycles across the box.
    const std::pair<const char*, float> starts[] = {
        { "sine", -1.0f }, { "saw down", 0.5f }, { "saw up", -0.5f }, { "triangle", -1.0f }, { "square", -1.0f }
    };

    for (int item = 0; item < 5; ++item)
    {
        EXPECT_NEAR (startLevel (box, item), starts[item].second, 0.05f) << starts[item].first;
        const auto bounds = box.icons[item]->getPath().getBounds();
        EXPECT_NEAR (bounds.getWidth(), 119.0f, 0.5f) << starts[item].first;
        EXPECT_GT (bounds.getHeight(), 1.6f * 60.0f) << starts[item].first << " reaches both peaks";
        EXPECT_FLOAT_EQ (box.icons[item]->getStrokeType().getStrokeThickness(), 3.0f);
    }

    EXPECT_EQ (box.icons[5]->getPath().toString(), theme::getIconPath (theme::IconId::noise).toString());
    EXPECT_FLOAT_EQ (box.icons[5]->getStrokeType().getStrokeThickness(), 1.5f);

    int changes = 0;
    box.onChange = [&changes] { ++changes; };
    // Item id 3 is the third wave in the list above, saw up, and one choice must call onChange
    // exactly once.
    box.choose (3);
    EXPECT_EQ (box.selectedIndex, WaveGenerator::sawUp);
    EXPECT_EQ (changes, 1);
}

TEST (WaveformComboBox, DrawsTheWavesOfTheGeneratorItCopies)
{
    WaveformComboBox box ("wave");
    box.setSize (120, 60);
    ASSERT_TRUE (waitForIcons (box));
    const auto plainSine = box.icons[0]->getPath().toString();

    // The same settings draw the same waves again.
    WaveGenerator plain;
    box.copyWaveSettings (plain);
    // Without clearing, the six old icons would end the wait at once and the comparison would be
    // with the old picture itself.
    box.icons.clear();
    box.resized();
    ASSERT_TRUE (waitForIcons (box));
    EXPECT_EQ (box.icons[0]->getPath().toString(), plainSine);

    WaveGenerator shaped;
    shaped.skew = 0.6f;
    shaped.setToneOffset (12.0f);
    shaped.stereo = true;
    shaped.blepOvertoneDepth = 32.0f;
    shaped.setPhaseTarget (1.0f);
    box.copyWaveSettings (shaped);

    EXPECT_FLOAT_EQ (box.preview.skew.load(), 0.6f);
    EXPECT_NEAR (box.preview.getToneOffset(), 12.0f, 1e-4f);
    EXPECT_TRUE (box.preview.stereo.load());
    EXPECT_FLOAT_EQ (box.preview.blepOvertoneDepth.load(), 32.0f);
    EXPECT_FLOAT_EQ (box.preview.getPhaseTarget(), 1.0f);

    // Waits for the picture to change, since a count of six does not tell which settings the icons
    // were drawn with.
    for (int i = 0; i < 2000 && box.icons[0]->getPath().toString() == plainSine; ++i)
        tarnwick::testing::runMessageLoop (10);

    EXPECT_NE (box.icons[0]->getPath().toString(), plainSine) << "the previews follow the copied settings";
    EXPECT_EQ (box.icons.size(), 6);
}
