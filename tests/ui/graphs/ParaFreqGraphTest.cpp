/*
 * Exercises the equaliser's frequency graph together with the equaliser it edits. Mouse presses
 * and menu actions go in at the graph and are read back from the band parameters, while parameter
 * changes go the other way and are read from curves, change messages and painted pictures. Buttons
 * and change messages are delivered asynchronously, so the message loop runs between an action and
 * its check. Further tests cover the stored spectrum options, a change of analysis length during
 * audio input, and the layout of the grid labels.
 */
#include "ui/graphs/ParaFreqGraph.h"

#include "core/shared/MySharedData.h"
#include "effects/filters/OsselEQAP.h"
#include "support/SharedRate.h"
#include "support/StandInService.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/WidgetRig.h"
#include "ui/style/WidgetTestRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarnwick;

namespace
{
// Counts deliveries, not posts: a ChangeBroadcaster merges messages that are still pending, so
// several posts before the loop runs count once.
struct ChangeCounter final : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** A fresh equaliser's graph of 772 x 372, the size it has in an editor of 800 x 400. */
struct GraphRig
{
    GraphRig() { graph.setSize (772, 372); }

    juce::Point<float> markerOf (int band) { return graph.getBandPosition (band, true); }

    // Order matters here: the graph keeps a pointer to the equaliser, so it is declared after it
    // and destroyed before it, and the rate is set before either is built.
    SharedRate rate { 48000.0 };
    OsselEQAP eq;
    ParaFreqGraph graph { &eq };
};

// Searches the submenus as well and skips entries that merely open one. The result points into the
// menu, so the menu must outlive it; null means the id was not found.
juce::PopupMenu::Item* findItem (juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id && it.getItem().subMenu == nullptr)
            return &it.getItem();

    return nullptr;
}
} // namespace

TEST (ParaFreqGraph, ADoubleClickOnEmptySpaceCreatesABandThereAndNearABandSelectsIt)
{
    GraphRig rig;
    // x = 386 is half of 772, expected at 800 Hz, and y = 124 is a third of 372 from the top,
    // expected at +12 dB.
    test::Press (rig.graph, { 386.0f, 124.0f }).doubleClick();

    ASSERT_EQ (rig.graph.getSelectedBand(), 4);
    EXPECT_EQ (rig.eq.selectedBand, 4);
    EXPECT_TRUE (rig.eq.bands[4].set.load());
    EXPECT_TRUE (rig.eq.bands[4].enabled.load());
    EXPECT_NEAR (rig.eq.frequencyParameter (4).getPlainValue(), 800.0f, 8.0f);
    EXPECT_NEAR (rig.eq.gainParameter (4).getPlainValue(), 12.0f, 0.2f);

    // Within 5 % of the width and 10 pixels of band 2's marker: that band is picked, nothing is made.
    const auto near = rig.graph.getBandPosition (2, false) + juce::Point<float> (20.0f, 6.0f);
    // 20 px is about 2.6 % of the 772 px width and 6 px is less than 10, so the point is off the
    // marker but within reach of it.
    test::Press (rig.graph, near).doubleClick();
    EXPECT_EQ (rig.graph.getSelectedBand(), 2);
    EXPECT_FALSE (rig.eq.bands[5].set.load());

    // With every band in use, empty space makes nothing.
    for (auto& band : rig.eq.bands)
        band.set = true;

    // A band's gain shows whether the double click moved a used band instead of making a new one.
    const float gainBefore = rig.eq.gainParameter (9).getPlainValue();
    test::Press (rig.graph, { 700.0f, 20.0f }).doubleClick();
    EXPECT_FLOAT_EQ (rig.eq.gainParameter (9).getPlainValue(), gainBefore);
}

TEST (ParaFreqGraph, OnlyAPressOnABandLetsTheDragMoveIt)
{
    GraphRig rig;
    const auto start = rig.markerOf (1);
    const float freqBefore = rig.eq.frequencyParameter (1).getValue();

    {
        // A press on empty space, then the editor restores the old selection from its change message.
        test::Press press (rig.graph, { 700.0f, 350.0f });
        EXPECT_EQ (rig.graph.getSelectedBand(), -1);
        // Now a band is selected although the press did not hit one, so a drag that looked at the
        // selection alone would move band 1.
        rig.graph.selectBand (1);
        press.dragTo ({ 600.0f, 50.0f });
        press.release();
    }

    EXPECT_FLOAT_EQ (rig.eq.frequencyParameter (1).getValue(), freqBefore);

    // The marker position taken at the start still holds, because the first drag left the band
    // where it was.
    test::Press press (rig.graph, start);
    EXPECT_EQ (rig.graph.getSelectedBand(), 1);
    press.dragTo ({ 386.0f, 93.0f });
    press.release();
    // Normalised values: 386 / 772 = 0.5 across, and 1 - 93 / 372 = 0.75 up, since y grows
    // downwards.
    EXPECT_NEAR (rig.eq.frequencyParameter (1).getValue(), 0.5f, 1.0e-3f);
    EXPECT_NEAR (rig.eq.gainParameter (1).getValue(), 0.75f, 1.0e-3f) << "a peak's vertical axis is its gain";
}

TEST (ParaFreqGraph, EachSubmenuOfTheParameterMenuActsOnItsOwnParameter)
{
    GraphRig rig;
    rig.graph.selectBand (3);
    auto menu = rig.graph.makeParameterMenu();

    // Without recursion the iterator yields the top-level entries in order: first the horizontal
    // parameter's submenu, then the vertical one's. The raw pointers taken from it stay valid
    // while the menu lives.
    juce::PopupMenu::MenuItemIterator top (menu, false);
    ASSERT_TRUE (top.next());
    auto* xMenu = top.getItem().subMenu.get();
    ASSERT_TRUE (top.next());
    auto* yMenu = top.getItem().subMenu.get();
    ASSERT_NE (xMenu, nullptr);
    ASSERT_NE (yMenu, nullptr);

    auto* invertY = findItem (*yMenu, BM_Slider::invertItem);
    ASSERT_NE (invertY, nullptr);
    ASSERT_TRUE ((bool) invertY->action);
    // Calling the action directly does what choosing the entry would do, without showing a menu.
    invertY->action();
    EXPECT_TRUE (rig.eq.gainParameter (3).isInverted());
    EXPECT_FALSE (rig.eq.frequencyParameter (3).isInverted());

    auto* invertX = findItem (*xMenu, BM_Slider::invertItem);
    ASSERT_NE (invertX, nullptr);
    invertX->action();
    EXPECT_TRUE (rig.eq.frequencyParameter (3).isInverted());
    // Inverting the horizontal parameter must not undo the earlier inversion of the vertical one.
    EXPECT_TRUE (rig.eq.gainParameter (3).isInverted());
}

TEST (ParaFreqGraph, ReadsItsSpectrumOptionsWithDefaultsForStrangeValuesAndKeepsThem)
{
    SharedRate rate { 48000.0 };
    OsselEQAP eq;
    // A ValueTree is a handle to shared data, so what the graph stores later can be read through
    // this variable. The properties are set before the graph is built because it reads them on
    // construction.
    auto settings = getSharedData()->getPluginSettings (eq.getName());
    settings.setProperty ("fft_display", 2, nullptr);
    settings.setProperty ("fft_color", 0, nullptr);
    settings.setProperty ("fft_length", 3, nullptr);

    {
        ParaFreqGraph graph (&eq);
        // Length index 3 has no matching choice and falls back to 1. That is 100 ms, or 4800
        // samples, rounded up to a transform of 8192.
        EXPECT_EQ (graph.spectrumOptions.lengthIndex, 1);
        EXPECT_EQ (eq.inputFFT.getFFTSize(), juce::nextPowerOfTwo (4800)) << "100 ms, not 0";
        EXPECT_TRUE (graph.differenceView.isVisible());
        EXPECT_FALSE (graph.outputView.isVisible());
        EXPECT_FALSE (graph.isHighlightingSelectedBand());

        graph.spectrumOptions.lengthButtons[0].triggerClick();
        graph.spectrumOptions.displayButtons[1].triggerClick();
        tarnwick::testing::runMessageLoop();
        // The first length is 50 ms: 2400 samples at 48 kHz, rounded up to 4096.
        EXPECT_EQ (eq.outputFFT.getFFTSize(), juce::nextPowerOfTwo (2400));
        EXPECT_TRUE (graph.inputView.isVisible());
        EXPECT_TRUE (graph.outputView.isVisible());
    }

    // Read after the graph is gone, so the choices must have outlived it in the shared settings.
    EXPECT_EQ ((int) settings["fft_display"], 1);
    EXPECT_EQ ((int) settings["fft_color"], 0);
    EXPECT_EQ ((int) settings["fft_length"], 0);
}

TEST (ParaFreqGraph, PostsTheEqualisersChangeMessageOnlyWhenACurveChanged)
{
    GraphRig rig;
    ChangeCounter changes;
    rig.eq.addChangeListener (&changes);

    rig.graph.renderGraph();
    tarnwick::testing::runMessageLoop();
    // The first render computes the curves from nothing, which counts as a change.
    EXPECT_EQ (changes.count, 1);

    for (int i = 0; i < 5; ++i)
        rig.graph.renderGraph();

    tarnwick::testing::runMessageLoop();
    EXPECT_EQ (changes.count, 1) << "nothing changed, nothing posted";

    rig.eq.gainParameter (0).setPlainValue (6.0f);
    rig.graph.renderGraph();
    tarnwick::testing::runMessageLoop();
    EXPECT_EQ (changes.count, 2);

    // A new width recomputes every active band, not only the changed ones.
    rig.graph.setSize (500, 372);
    rig.graph.renderGraph();
    tarnwick::testing::runMessageLoop();
    EXPECT_EQ (changes.count, 3);
    const auto& peak = rig.eq.getResponsePath (0);
    // The path holds decibels rather than pixels, so the largest y of its bounds is the peak's
    // gain, whatever the graph's size.
    EXPECT_NEAR (peak.getBounds().getBottom(), 6.0f, 0.5f) << "band 1 still shows its +6 dB";
    // The counter is destroyed before the rig, so it has to be unregistered while it still exists.
    rig.eq.removeChangeListener (&changes);
}

TEST (ParaFreqGraph, TheSpectrumButtonShowsOnlyWithTheGridOnAndRoomForIt)
{
    GraphRig rig;
    EXPECT_TRUE (rig.graph.spectrumButton.isVisible());

    rig.graph.infoButton.triggerClick();
    tarnwick::testing::runMessageLoop();
    EXPECT_FALSE (rig.graph.infoButton.getToggleState());
    EXPECT_FALSE (rig.graph.spectrumButton.isVisible());

    rig.graph.infoButton.triggerClick();
    tarnwick::testing::runMessageLoop();
    EXPECT_TRUE (rig.graph.spectrumButton.isVisible());

    // The grid is still on here, so it is the small size alone that hides the button.
    rig.graph.setSize (400, 100);
    EXPECT_FALSE (rig.graph.spectrumButton.isVisible());
}

TEST (ParaFreqGraph, ChangingTheAnalysisLengthWhileAudioArrivesIsSafe)
{
    GraphRig rig;

    for (auto* fft : { &rig.eq.inputFFT, &rig.eq.outputFFT })
        fft->prepareToPlay (48000.0, 512);

    // Shared by both threads, hence atomic. The audio thread also uses the rig by reference, so it
    // must be joined before either goes out of scope.
    std::atomic<bool> running { true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 512);
            juce::MidiBuffer midi;

            while (running)
            {
                for (int i = 0; i < 512; ++i)
                    block.setSample (0, i, 0.1f * (float) (i % 7));

                for (auto* fft : { &rig.eq.inputFFT, &rig.eq.outputFFT })
                    static_cast<InternalPlugin&> (*fft).processInternal (block, midi);

                rig.eq.differenceFFT.pushSamplePair (block, block);
            }
        });

    for (int i = 0; i < 60; ++i)
    {
        // Cycles through the three lengths while blocks keep arriving. The click takes effect in
        // the message loop below, and rebuilding the path then reads the analyser from this
        // thread.
        rig.graph.spectrumOptions.lengthButtons[(size_t) (i % 3)].triggerClick();
        tarnwick::testing::runMessageLoop (2);
        rig.graph.inputView.rebuildPath();
    }

    // Has to come before the join, which would otherwise wait for a loop that never ends.
    running = false;
    audio.join();
    // The last click has i = 59 and 59 % 3 = 2, the 250 ms length: 12000 samples, rounded up to
    // 16384.
    EXPECT_EQ (rig.eq.inputFFT.getFFTSize(), juce::nextPowerOfTwo ((int) (0.25 * 48000.0)));
}

TEST (ParaFreqGraph, ItsKeptPictureIsTheOneItWouldPaintAfreshAndFollowsEveryChange)
{
    GraphRig rig;
    test::OnScreen shown (rig.graph, { 100, 100, 772, 372 });

    // Paints into a cleared image of the graph's size. The qualified call bypasses the graph's own
    // paint, and with it the kept picture, to give the reference for comparison.
    const auto paintOnce = [&rig] (bool afresh)
    {
        juce::Image picture (juce::Image::ARGB, 772, 372, true);
        juce::Graphics g (picture);

        if (afresh)
            rig.graph.XY_Graph::paint (g); // renders and draws straight into the context
        else
            rig.graph.paint (g);

        return picture;
    };
    using tarnwick::testing::samePictures;

    // Stands in for one display frame, on which the kept picture is brought up to date.
    rig.graph.vBlankCallback();
    const auto kept = paintOnce (false);
    EXPECT_TRUE (samePictures (kept, paintOnce (true)));
    EXPECT_TRUE (samePictures (paintOnce (false), kept)) << "a paint that the spectra cause shows the kept picture";

    // A new curve reaches the kept picture on the graph's frames: while the band glides to its new gain the
    // picture follows, until it is the one a fresh paint gives. The grid switched off reaches it at once.
    rig.eq.gainParameter (0).setPlainValue (12.0f);
    juce::Image boosted;
    EXPECT_TRUE (waitUntil (
        [&]
        {
            rig.graph.vBlankCallback();
            boosted = paintOnce (false);
            // Both halves are needed: without the first, a picture that has not started to change
            // could end the wait too early.
            return ! samePictures (boosted, kept) && samePictures (boosted, paintOnce (true));
        }));

    // No notification is sent and no frame is run, so the next paint itself must notice that the
    // toggle differs from the kept picture.
    rig.graph.infoButton.setToggleState (! rig.graph.infoButton.getToggleState(), juce::dontSendNotification);
    const auto withoutGrid = paintOnce (false);
    EXPECT_FALSE (samePictures (withoutGrid, boosted));
    EXPECT_TRUE (samePictures (withoutGrid, paintOnce (true)));
}

TEST (ParaFreqGraph, GridNumbersStayInsideTheGraphAndApartAtEverySizeItIsShownAt)
{
    GraphRig rig;
    const juce::Font font (juce::FontOptions (12.0f));

    // The EQ editor's graph, the same in the editor's smallest (mini) view, and the compressor's detector graph.
    for (auto [w, h] : { std::pair { 772, 372 }, { 193, 93 }, { 150, 70 }, { 470, 140 } })
    {
        rig.graph.setSize (w, h);
        const auto labels = rig.graph.getGridLabels();
        juce::StringArray texts;

        for (size_t i = 0; i < labels.size(); ++i)
        {
            const auto& label = labels[i];
            texts.add (label.text);
            EXPECT_TRUE (rig.graph.getLocalBounds().toFloat().contains (label.box))
                << w << " x " << h << " " << label.text;
            EXPECT_LE (juce::GlyphArrangement::getStringWidth (font, label.text), label.box.getWidth())
                << w << " x " << h << " " << label.text;

            // Compares with the earlier labels only, which covers each pair once. Boxes that
            // merely share an edge do not intersect.
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE (label.box.intersects (labels[j].box))
                    << w << " x " << h << ": " << label.text << " runs into " << labels[j].text;
        }

        // Small sizes may drop numbers, but these three have to remain at the four sizes tried.
        EXPECT_TRUE (texts.contains ("0") && texts.contains ("50") && texts.contains ("1000"))
            << w << " x " << h << ": " << texts.joinIntoString (" ");
    }

    rig.graph.setSize (772, 372);
    // The loop ended at 470 x 140, so the full size is set again before counting.
    EXPECT_EQ (rig.graph.getGridLabels().size(), 17u) << "at full size every number shows";
}
