/*
 * Checks the pop-up that shows one parameter's depths with a row per modulator, and above all when
 * it closes. Mixers are made with new because they delete themselves when a row's button is
 * clicked, the focus leaves or their plug-in goes; a test deletes only those still open. The list
 * from getOpenMixers tells which ones are left.
 */
#include "ui/editor/modulation/ModMixer.h"

#include "ModulationFixtures.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::ModulatedPlugin;
using tarnwick::testing::settle;

TEST (ModulationMixer, GrowsARowPerModulatorAndRebuildsWhenTheListChanges)
{
    ModulatedPlugin plugin;
    // Set before modulator 1 exists; its row must show this depth as 30 once it is added.
    plugin.cutoff.getValueObject()->setModScalar (1, 0.3f);
    auto* mixer = new ModMixer (&plugin, plugin.indexOf (plugin.cutoff));

    EXPECT_EQ (mixer->getBounds(), juce::Rectangle<int> (0, 0, 40, 150)) << "one modulator";
    EXPECT_EQ (mixer->getButton (0)->getName(), "mod 1");

    plugin.addModulator (AutoMod::waveGeneratorType);
    plugin.addModulator (AutoMod::envelopeType);
    settle();
    ASSERT_EQ (mixer->getNumRows(), 3);
    // One row took 40 pixels and three take 100, so the width follows the list.
    EXPECT_EQ (mixer->getWidth(), 100);
    EXPECT_NEAR (mixer->getSlider (1)->getValue(), 30.0, 1e-4);
    EXPECT_EQ (mixer->getSlider (2)->getModulator(), plugin.getModulator (2).get());
    EXPECT_EQ (mixer->getButton (2)->getBounds(), juce::Rectangle<int> (66, 120, 21, 26));

    mixer->getSlider (2)->setValue (-50.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plugin.depth (plugin.cutoff, 2), -0.5f);
    EXPECT_FLOAT_EQ (plugin.depth (plugin.cutoff, 1), 0.3f) << "showing the depths wrote nothing";

    delete mixer;
}

TEST (ModulationMixer, ClosesFromItsButtonsWhenFocusLeavesAndBeforeItsPluginGoes)
{
    auto plugin = std::make_unique<ModulatedPlugin>();
    const int index = plugin->indexOf (plugin->cutoff);

    // A row's button opens the full editor and closes the pop-up.
    auto* fromButton = new ModMixer (plugin.get(), index);
    fromButton->getButton (0)->triggerClick();
    settle();
    // Only the pointer is compared, so asking about a mixer that is already deleted does no harm.
    EXPECT_FALSE (ModMixer::getOpenMixers().contains (fromButton));

    // Focus that leaves the pop-up and its children closes it.
    auto* unfocused = new ModMixer (plugin.get(), index);
    // Called directly, so the test does not depend on real keyboard focus.
    unfocused->focusLost (juce::Component::focusChangedDirectly);
    settle();
    EXPECT_FALSE (ModMixer::getOpenMixers().contains (unfocused));

    // The plug-in closes its own pop-ups before it goes, and leaves another's.
    ModulatedPlugin other;
    auto* own = new ModMixer (plugin.get(), index);
    auto* others = new ModMixer (&other, other.indexOf (other.cutoff));
    ASSERT_TRUE (ModMixer::getOpenMixers().contains (own));

    plugin.reset();
    // No settle comes before this check: the pop-up has to be gone by the time the plug-in's
    // destructor returns.
    EXPECT_FALSE (ModMixer::getOpenMixers().contains (own));
    EXPECT_TRUE (ModMixer::getOpenMixers().contains (others));
    delete others;
}

TEST (ModulationMixer, OpensCentredBelowItsSlider)
{
    ModulatedPlugin plugin;
    juce::Component anchor;
    anchor.setBounds (300, 200, 60, 40);
    // On the desktop the anchor has a real screen position, which the pop-up is placed by.
    anchor.addToDesktop (0);

    auto* mixer = ModMixer::popUpBelow (plugin, plugin.cutoff, anchor);
    ASSERT_NE (mixer, nullptr);
    EXPECT_EQ (mixer->getScreenBounds().getCentreX(), anchor.getScreenBounds().getCentreX());
    EXPECT_EQ (mixer->getScreenY(), anchor.getScreenBounds().getBottom() + 2);
    delete mixer;

    // This parameter does not belong to the plug-in, so no pop-up is made and null comes back.
    MidiParam stranger ("Elsewhere", { 0.0f, 1.0f });
    EXPECT_EQ (ModMixer::popUpBelow (plugin, stranger, anchor), nullptr);
}
