/*
 * Tests the reverb's editor with files on disk, canned service replies and simulated clicks. A
 * picked impulse response must be readable audio before it changes the preset's meta tree. A
 * picture is looked up from that tree and the service's reply, and must lie inside its own folder
 * to be shown. The remaining tests cover the toggles, the knobs and the feedback alert, which
 * waits for a flag on the processor. In each test the processor is made before the editor, so the
 * editor is destroyed first.
 */
#include "ui/effects/RookvaleUI.h"

#include "RunningAudio.h"
#include "core/hosting/InternalPluginTypes.h"
#include "core/platform/Folders.h"
#include "effects/time/RookvaleProcessor.h"
#include "support/StandInService.h"
#include "ui/style/WidgetRig.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace
{
juce::File writeImpulse (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream appends to an existing file, so one left by an earlier run would
    // otherwise stay in front of the new data.
    file.deleteFile();
    // A tenth of a second of mono at 48 kHz, silent but for a first sample of 1: the plainest
    // valid impulse response.
    juce::AudioBuffer<float> samples (1, 4800);
    samples.clear();
    samples.setSample (0, 0, 1.0f);

    juce::WavAudioFormat wav;
    // The writer owns the stream once it is created. Its destruction at the end of this function
    // completes the file before the caller opens it.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    return file;
}

// Writes PNG data whatever the extension says, even for the .jpg below. Each picture gets its own
// width, by which a test can tell which one is shown.
juce::File writePicture (const juce::File& file, int width, int height)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (makePng (width, height).getData(), makePng (width, height).getSize());
    return file;
}

juce::File scratch()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("rookvale-editor-test");
}

// Hands ownership to the caller. The result is null if createUI makes another type, so the tests
// assert on it before use.
std::unique_ptr<RookvaleUI> openEditor (RookvaleProcessor& reverb)
{
    return std::unique_ptr<RookvaleUI> (dynamic_cast<RookvaleUI*> (reverb.createUI()));
}
} // namespace

TEST (RookvaleUI, OnlyAnAcceptedResponseRenamesThePreset)
{
    auto reverb = tarnwick::testing::makeEffectOfType<RookvaleProcessor> (InternalPluginType::rookvale);
    auto editor = openEditor (*reverb);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 920, 460));

    // A ValueTree is a handle to shared data, so the properties set here change the processor's
    // own preset.
    auto meta = reverb->getMetaTree();
    meta.setProperty ("preset_name", "Harrow Underpass", nullptr);
    meta.setProperty ("id", 7, nullptr);

    const auto folder = scratch().getChildFile ("Room.wav");
    folder.createDirectory();
    const auto text = scratch().getChildFile ("notes.WAV");
    text.replaceWithText ("not audio");

    // Three refusals: a folder named like a sound file, a file with the right extension but no
    // audio in it, and a file that does not exist. Each must leave both name and id alone.
    for (const auto& refused : { folder, text, scratch().getChildFile ("missing.wav") })
    {
        editor->onImpulseResponsePicked (refused);
        EXPECT_EQ (meta["preset_name"].toString(), "Harrow Underpass") << refused.getFileName();
        EXPECT_TRUE (meta.hasProperty ("id")) << refused.getFileName();
    }

    editor->onImpulseResponsePicked (writeImpulse (scratch().getChildFile ("Long Hall.WAV")));
    // Fetched again, so the checks also hold if loading has put a new tree in place.
    meta = reverb->getMetaTree();
    EXPECT_EQ (meta["preset_name"].toString(), "Long Hall") << "a capital extension is accepted";
    EXPECT_EQ (meta["product_name"].toString(), "Rookvale");
    // The id belonged to the preset just replaced, so it must go along with the old name.
    EXPECT_FALSE (meta.hasProperty ("id"));
    scratch().deleteRecursively();
}

TEST (RookvaleUI, ShowsOnlyPicturesInsideTheMediaFolder)
{
    StandInService service;
    const auto media = userMediaFolder().getChildFile ("30").getChildFile ("Rookvale");
    writePicture (media.getChildFile ("StoneChapel.jpg"), 64, 32);
    const auto elsewhere = writePicture (userSettingsFolder().getChildFile ("private.png"), 48, 48);
    // Without this, a wrong number of upward steps would make the refusal below pass for the wrong
    // reason.
    ASSERT_EQ (media.getChildFile ("../../../../../Settings/private.png"), elsewhere) << "the name must lead there";

    auto reverb = tarnwick::testing::makeEffectOfType<RookvaleProcessor> (InternalPluginType::rookvale);
    auto editor = openEditor (*reverb);
    ASSERT_NE (editor, nullptr);

    // The refused name goes first, while no chapel picture from an earlier pass can still be
    // showing. "Stone Chapel" must find StoneChapel.jpg, so spaces are dropped from the name.
    for (auto [name, shown] :
         { std::pair { "../../../../../Settings/private", false }, std::pair { "Stone Chapel", true } })
    {
        auto meta = reverb->getMetaTree();
        meta.setProperty ("asset_id", 12, nullptr);
        meta.setProperty ("preset_name", name, nullptr);
        // Each refresh gets one reply. This one has no thumbnail link, so a picture can come only
        // from the media folder.
        service.answerOnceWith ("/clip/get_audio_info/", "{\"status\": \"ok\"}");
        editor->refreshPicture();

        const auto& image = editor->getPicture().getImage();
        EXPECT_EQ (image.getWidth() == 48, false) << "a preset name reached another folder";
        EXPECT_EQ (image.getWidth() == 64, shown) << name;
    }

    // A thumbnail already downloaded is shown from the downloads folder; a link that climbs out of it is not.
    writePicture (userDownloadsFolder().getChildFile ("thumbs/crypt.png"), 80, 20);

    // A width of 0 marks the link that must be refused. For it the test rules out just the
    // 48-pixel picture, since an earlier image may still be showing.
    for (auto [link, shownWidth] :
         { std::pair { "thumbs/../../Settings/private.png", 0 }, std::pair { "thumbs/crypt.png", 80 } })
    {
        reverb->getMetaTree().setProperty ("asset_id", 13, nullptr);
        service.answerOnceWith ("/clip/get_audio_info/",
                                "{\"thumb_link\": \"http://127.0.0.1:1/" + juce::String (link) + "\"}");
        editor->refreshPicture();

        const auto& image = editor->getPicture().getImage();
        EXPECT_NE (image.getWidth(), 48) << link;

        if (shownWidth > 0)
        {
            EXPECT_EQ (image.getWidth(), shownWidth) << link;
            EXPECT_EQ (reverb->getMetaTree()["thumb_fileName"].toString(), "crypt.png");
        }
    }

    media.getParentDirectory().deleteRecursively();
    userDownloadsFolder().getChildFile ("thumbs").deleteRecursively();
}

TEST (RookvaleUI, TheTogglesShowTheKnobsAndTheBrowser)
{
    auto reverb = tarnwick::testing::makeEffectOfType<RookvaleProcessor> (InternalPluginType::rookvale);
    auto editor = openEditor (*reverb);
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->getPanel().isVisible());
    EXPECT_FALSE (editor->getMeter().isVisible());
    EXPECT_FALSE (editor->getLoadButton().isVisible());

    editor->getControlsButton().triggerClick();
    editor->getBrowserButton().triggerClick();
    // Both clicks are posted messages, and one turn of the loop delivers them.
    tarnwick::testing::runMessageLoop (40);
    EXPECT_TRUE (editor->getPanel().isVisible());
    EXPECT_TRUE (editor->getMeter().isVisible());
    EXPECT_TRUE (editor->getLoadButton().isVisible());
    EXPECT_EQ (editor->getPanel().getBounds(), juce::Rectangle<int> (4, 33, 115, 423));
    EXPECT_EQ (editor->getLoadButton().getBounds(), juce::Rectangle<int> (644, 4, 20, 20));

    // Three bars, then four squares; the output is the meter's.
    auto& knobs = editor->getPanel().getKnobs();
    // The bar fills the panel's width of 115 less a margin of 4 on either side, which gives 107.
    EXPECT_EQ (knobs[0]->getBounds(), juce::Rectangle<int> (4, 0, 107, 65));
    EXPECT_EQ (knobs[3]->getWidth(), knobs[3]->getHeight());
    EXPECT_TRUE (knobs[RookvaleProcessor::outIndex]->getBounds().isEmpty());

    // Every knob, the wide bars too, moves from its own value: a press at a bar's end leaves it, and
    // 150 pixels to the right add half the range.
    auto& push = *knobs[RookvaleProcessor::pushIndex];
    const float before = reverb->push.getValue();
    // Presses 2 pixels inside the right end. A bar that jumped to the pointer would go almost to
    // its maximum here.
    tarnwick::test::Press press (push, { (float) push.getWidth() - 2.0f, 30.0f });
    EXPECT_FLOAT_EQ (reverb->push.getValue(), before);
    press.dragTo ({ (float) push.getWidth() + 148.0f, 30.0f });
    press.release();
    // The pointer moved from width - 2 to width + 148, which is 150 pixels. The minimum covers a
    // start above the middle: from 0.7 the value stops at 1.
    EXPECT_NEAR (reverb->push.getValue(), juce::jmin (1.0f, before + 0.5f), 0.005f);
}

TEST (RookvaleUI, ReportedFeedbackCoversTheEditorAndLightsTheMeterUntilClicked)
{
    auto reverb = tarnwick::testing::makeEffectOfType<RookvaleProcessor> (InternalPluginType::rookvale);
    auto editor = openEditor (*reverb);
    ASSERT_NE (editor, nullptr);
    auto& alert = editor->getFeedbackAlert();
    auto& meter = editor->getMeter();
    ASSERT_FALSE (meter.isVisible()); // the controls are off

    reverb->feedbackDetected = true;
    // The editor notices the flag in its own time, so the test waits up to two seconds instead of
    // checking at once.
    ASSERT_TRUE (tarnwick::waitUntil ([&] { return alert.isVisible(); }, std::chrono::seconds (2)));
    EXPECT_EQ (alert.getBounds(), editor->getLocalBounds());
    // Feedback must show the meter even though the controls that normally reveal it are off.
    EXPECT_TRUE (meter.isVisible());
    EXPECT_NE (meter.getComponentEffect(), nullptr);

    tarnwick::test::Press (alert, { 10.0f, 10.0f }).release();
    // The click must clear the flag on the processor as well as hide the alert, or the alert would
    // have reason to return. The meter goes back to hidden because the controls are still off.
    EXPECT_FALSE (reverb->feedbackDetected.load());
    EXPECT_FALSE (alert.isVisible());
    EXPECT_FALSE (meter.isVisible());
    EXPECT_EQ (meter.getComponentEffect(), nullptr);
}
