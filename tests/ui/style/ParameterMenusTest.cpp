/*
 * Checks the context menu of a slider without opening it on screen. BM_Slider::createContextMenu
 * builds the menu, linesOf turns one level of it into plain lines, and showMenuResult is then
 * called with an item's id as if the user had chosen it. Many ids carry their choice as an offset
 * from the first id of a group, such as firstPitchItem, so tests either add the offset themselves
 * or take the id from a line. The effect is read from the parameter, its saved state, the slider's
 * name or the windows on the desktop.
 */
#include "ui/style/ParameterMenus.h"
#include "ui/style/BM_Slider.h"
#include "ui/style/CustomMenuItem.h"
#include "ui/style/ParameterEditor.h"
#include "ui/style/WidgetTestRig.h"

#include "ui/windows/SettingsWindow.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace
{

struct Line
{
    int id;
    juce::String text;
    bool ticked;
    // Belongs to the menu the line was read from, so it may be followed only while that menu
    // lives; null on a line without a submenu.
    const juce::PopupMenu* subMenu;
};

// Reads one level only; a submenu is listed by calling this again on its pointer. Separators are
// left out, so indexes count the lines a user can read.
std::vector<Line> linesOf (const juce::PopupMenu& menu)
{
    std::vector<Line> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        auto text = item.text;

        // Items drawn by a CustomMenuItem keep their text in that component, so it is preferred to
        // the item's own.
        if (auto* custom = dynamic_cast<CustomMenuItem*> (item.customComponent.get()))
            text = custom->getText();

        if (! item.isSeparator)
            lines.push_back ({ item.itemID, text, item.isTicked, item.subMenu.get() });
    }

    return lines;
}

// Returns the first line with this text, or null. The pointer leads into the vector passed in, so
// with a temporary vector it is good only until the end of the statement.
const Line* find (const std::vector<Line>& lines, const juce::String& text)
{
    for (const auto& line : lines)
        if (line.text == text)
            return &line;

    return nullptr;
}

juce::StringArray textsOf (const std::vector<Line>& lines)
{
    juce::StringArray texts;

    for (const auto& line : lines)
        texts.add (line.text);

    return texts;
}

// Sets both modes explicitly, so the outcome doesn't depend on what a new parameter offers by
// default.
void offerQuantisation (MidiParam& p, bool beat, bool pitch)
{
    auto* vo = p.getValueObject();
    vo->setModeEnabled (ParameterValueObject::beatQuantisedMode, beat);
    vo->setModeEnabled (ParameterValueObject::pitchQuantisedMode, pitch);
}

// Saves into a new tree and returns the parameter's own child. If nothing was saved the child is
// invalid and its properties read as 0, which none of the values expected below equals.
juce::ValueTree savedChild (MidiParam& p)
{
    juce::ValueTree state ("state");
    p.saveState (state);
    return state.getChildWithName (p.getIdentifier());
}

} // namespace

TEST (ParameterMenus, QuantisationSubmenusAreTitledByWhatTheParameterOffers)
{
    struct Case
    {
        bool beat, pitch;
        juce::StringArray titles;
    };

    // A single kind is titled just "Quantization"; the words "Beat" and "Pitch" appear only when
    // both must be told apart. "Base Key" comes with pitch, never with beat alone.
    for (const auto& c :
         { Case { false, false, { "Midi Learn", "Mix Mods", "Invert", "Edit Parameter..." } },
           Case { true, false, { "Midi Learn", "Quantization", "Mix Mods", "Invert", "Edit Parameter..." } },
           Case {
               false, true, { "Midi Learn", "Quantization", "Base Key", "Mix Mods", "Invert", "Edit Parameter..." } },
           Case { true,
                  true,
                  { "Midi Learn", "Beat Quantization", "Pitch Quantization", "Base Key", "Mix Mods", "Invert",
                    "Edit Parameter..." } } })
    {
        HostedParam h ("Rate");
        offerQuantisation (h.param, c.beat, c.pitch);
        const auto menu = BM_Slider::createContextMenu (&h.param, false);
        const auto lines = linesOf (menu);
        EXPECT_EQ (textsOf (lines), c.titles) << c.beat << c.pitch;

        if (c.beat)
        {
            // The title changes with the case but must lead to the beat menu either way, which has
            // six lines.
            EXPECT_EQ (linesOf (*find (lines, c.pitch ? "Beat Quantization" : "Quantization")->subMenu).size(), 6u);
        }
    }
}

TEST (ParameterMenus, EachScaleIsTickedOnlyForItsOwnMask)
{
    const auto& scales = getQuantizationScales();
    ASSERT_EQ (scales.size(), 18u);

    // Each mask is tried against all the lines, so two scales sharing a mask would fail, as would
    // a mask that ticks nothing.
    for (const auto& scale : scales)
    {
        const auto lines = linesOf (createQuantizationMenu (scale.mask, true));
        ASSERT_EQ (lines.size(), 18u);

        for (const auto& line : lines)
            EXPECT_EQ (line.ticked, line.text == scale.name) << scale.name << " / " << line.text;
    }

    // The second argument picks the kind of menu: true for pitch scales, false for beat modes. A
    // current value of -1 ticks "none".
    const auto beats = linesOf (createQuantizationMenu (-1, false));
    EXPECT_EQ (textsOf (beats), juce::StringArray ({ "none", "dotted", "straight", "triplets", "common", "all ints" }));
    EXPECT_TRUE (beats[0].ticked);
    EXPECT_EQ (beats[2].id, 50003);
    EXPECT_EQ (find (linesOf (createQuantizationMenu (1, true)), "minor")->id, 41453);
}

TEST (ParameterMenus, ChosenScalesAndBeatModesReachTheSavedState)
{
    HostedParam h ("Pitch", { -24.0f, 24.0f });
    offerQuantisation (h.param, true, true);
    BM_Slider slider (&h.param);

    // The offset from firstPitchItem is the scale's mask, one bit for each semitone: 2741 = 1 + 4
    // + 16 + 32 + 128 + 512 + 2048 sets bits 0, 2, 4, 5, 7, 9 and 11, the steps of a major scale.
    BM_Slider::showMenuResult (BM_Slider::firstPitchItem + 2741, &slider); // "major"
    EXPECT_EQ ((int) savedChild (h.param)["pitch_QIndex"], 2741);

    BM_Slider::showMenuResult (BM_Slider::firstPitchItem + 1, &slider); // "none"
    // "none" is saved as its mask, 1, and not as 0, yet the parameter no longer counts as
    // quantised.
    EXPECT_EQ ((int) savedChild (h.param)["pitch_QIndex"], 1);
    EXPECT_FALSE (h.param.isQuantised());

    BM_Slider::showMenuResult (BM_Slider::firstBeatItem + 3, &slider); // "straight"
    EXPECT_EQ ((int) savedChild (h.param)["QIndex"], 3);

    // Keys count in semitones from C = 0, so F# is 6; the rebuilt menu below has to show that key
    // ticked under the id 60006.
    BM_Slider::showMenuResult (BM_Slider::firstBaseKeyItem + 6, &slider); // "F#"
    EXPECT_EQ (h.param.getValueObject()->getPitchSettings().baseKey, 6);

    const auto menu = BM_Slider::createContextMenu (&h.param, false);
    const auto keys = linesOf (*find (linesOf (menu), "Base Key")->subMenu);
    ASSERT_EQ (keys.size(), 12u);
    EXPECT_EQ (keys[6].text, "F#");
    EXPECT_EQ (keys[6].id, 60006);
    EXPECT_TRUE (keys[6].ticked);
}

TEST (ParameterMenus, AddMidiTriggerLearnsTheNextControllerAndItThenDrivesTheParameter)
{
    HostedParam h ("Cutoff");
    BM_Slider slider (&h.param);

    BM_Slider::showMenuResult (MidiLearner::addMidiTriggerItem, &slider);
    ASSERT_TRUE (h.param.isLearning());

    juce::MidiBuffer learn;
    learn.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    h.param.processMidi (learn, juce::String(), -1.0f);
    // Messages are pumped before the mapping is looked for, so learning may finish on the message
    // thread after processMidi has returned.
    runMessages();
    ASSERT_TRUE (h.param.hasMidiMapping());

    juce::MidiBuffer play;
    play.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 0);
    h.param.processMidi (play, juce::String(), -1.0f);
    // Controller value 64 of 127 gives 64 / 127 = 0.504 on the 0 to 1 range. The 100 used for
    // learning would give 0.787, so the second message must have done it.
    EXPECT_NEAR (h.param.getPlainValue(), 0.504f, 0.002f);

    BM_Slider::showMenuResult (MidiLearner::clearShortcutsItem, &slider);
    EXPECT_FALSE (h.param.hasMidiMapping());
}

TEST (ParameterMenus, MappingLinesNeverTriggerAnAction)
{
    HostedParam h ("Cutoff");
    BM_Slider slider (&h.param);

    // Twelve mappings, because Invert has the id 12: if the lines were simply numbered from 1,
    // choosing the last would invert the parameter.
    for (int cc = 1; cc <= 12; ++cc)
        h.param.addMapping (
            MidiMapEntry (juce::MidiMessage::controllerEvent (1, cc, 10), static_cast<juce::MidiInput*> (nullptr)));

    // The menu and its lines are temporaries that last until the end of this statement, so the
    // submenu has to be read within it. Afterwards only the copied ids, texts and ticks are used.
    const auto learn =
        linesOf (*find (linesOf (BM_Slider::createContextMenu (&h.param, false)), "Midi Learn")->subMenu);
    // Counted before and after, so that a line which opened a window, as the parameter editor's
    // item does, would be noticed.
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    int mappingLines = 0;

    for (const auto& line : learn)
    {
        // Leaves out the two real actions and lines with no id; the rest are the mapping lines.
        if (line.id == MidiLearner::addMidiTriggerItem || line.id == MidiLearner::clearShortcutsItem || line.id == 0)
            continue;

        ++mappingLines;
        EXPECT_GE (line.id, (int) BM_Slider::firstMappingLineItem) << line.text;
        BM_Slider::showMenuResult (line.id, &slider);
    }

    EXPECT_EQ (mappingLines, 12);
    EXPECT_FALSE (h.param.isInverted());
    EXPECT_EQ (h.param.getMappings().size(), 12);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
}

TEST (ParameterMenus, InvertIsOfferedAsHamsterStyleOnACrossfadeAndBothToggle)
{
    for (const juce::String name : { "Crossfade", "Cutoff" })
    {
        HostedParam h (name);
        BM_Slider slider (&h.param);
        const auto lines = linesOf (BM_Slider::createContextMenu (&h.param, false));
        const auto* invert = find (lines, name == "Crossfade" ? "Hamster Style (inverted)" : "Invert");
        ASSERT_NE (invert, nullptr) << name;
        EXPECT_EQ (invert->id, 12);
        EXPECT_FALSE (invert->ticked);

        BM_Slider::showMenuResult (invert->id, &slider);
        EXPECT_TRUE (h.param.isInverted());
        // A menu shows the state at the time it was built, so it is built again to see the tick.
        // The text comes from the first list, which is still alive.
        EXPECT_TRUE (find (linesOf (BM_Slider::createContextMenu (&h.param, false)), invert->text)->ticked);
        BM_Slider::showMenuResult (invert->id, &slider);
        EXPECT_FALSE (h.param.isInverted());
    }
}

TEST (ParameterMenus, AdministratorsSeeSixInformationLinesFirst)
{
    HostedParam h ("Cutoff", { 20.0f, 20000.0f });
    // Set before the menu is built, because the units line takes its text at that moment.
    h.param.setUnits ("Hz");
    const auto lines = linesOf (BM_Slider::createContextMenu (&h.param, true));
    ASSERT_GE (lines.size(), 7u);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (lines[(size_t) i].id, 1111 + i);

    // The fourth and fifth lines are checked by id alone. "Midi Learn" at index 6 shows that the
    // ordinary menu follows directly after the six.
    EXPECT_EQ (lines[0].text, "Cutoff(Cutoff)");
    EXPECT_EQ (lines[1].text, "range: [20 20000] / [20 20000]");
    EXPECT_EQ (lines[2].text, "units: Hz");
    EXPECT_EQ (lines[5].text, "enabled: 1");
    EXPECT_EQ (lines[6].text, "Midi Learn");
}

TEST (ParameterMenus, LinkingTakesTheTargetsNameUnlessTheSlidersIsAModulatorsOwn)
{
    for (const juce::String name : { "Amount", "Mod Depth" })
    {
        HostedParam h (name);
        ParameterTestProcessor owner;
        owner.add (new MidiParam ("Drive", { 0.0f, 10.0f }));
        owner.add (new MidiParam ("Tone", { 0.0f, 1.0f }));

        BM_Slider slider (&h.param);
        // Link items count through the owner's parameters, so the offset 1 stands for "Tone", the
        // second one added.
        slider.owner = &owner;
        BM_Slider::showMenuResult (BM_Slider::firstLinkItem + 1, &slider);

        // Linked parameters share one value object, so this compares pointers and not values.
        EXPECT_EQ (h.param.getValueObject(), owner.getParam (1)->getValueObject()) << name;
        EXPECT_EQ (h.param.getName (10), name == "Amount" ? "Tone" : name);
        EXPECT_EQ (slider.getName(), h.param.getName (10));
    }
}

TEST (ParameterMenus, TheLastItemOpensTheParameterEditorWhichOutlivesItsParameterSafely)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    // Held by pointer so that the parameter can be destroyed while the slider and the window still
    // exist.
    auto h = std::make_unique<HostedParam> ("Cutoff");
    BM_Slider slider (&h->param);
    const auto menu = BM_Slider::createContextMenu (&h->param, false);
    const auto lines = linesOf (menu);
    ASSERT_EQ (lines.back().id, (int) BM_Slider::parameterEditorItem);

    auto& desktop = juce::Desktop::getInstance();
    const auto before = desktop.getNumComponents();
    BM_Slider::showMenuResult (lines.back().id, &slider);
    ASSERT_EQ (desktop.getNumComponents(), before + 1);

    // The newest desktop component is the last in the list, and the SettingsWindow is its first
    // child. Each step falls back to null, so a different structure ends at the assertion and not
    // in a crash.
    auto* screen = desktop.getComponent (desktop.getNumComponents() - 1);
    auto* window =
        screen->getNumChildComponents() > 0 ? dynamic_cast<SettingsWindow*> (screen->getChildComponent (0)) : nullptr;
    auto* editor = window != nullptr ? dynamic_cast<ParameterEditor*> (window->getContent()) : nullptr;
    ASSERT_NE (editor, nullptr);

    h.reset(); // the effect goes while its parameter's window is open
    editor->getMonitor().selectedMessage = juce::MidiMessage::controllerEvent (1, 7, 1);
    editor->learnFromMonitor();
    juce::Image image (juce::Image::ARGB, 420, 400, true);
    juce::Graphics g (image);
    editor->paintEntireComponent (g, false);

    editor->setVisible (false); // closes the window
    // The window goes away through the message loop, so messages are pumped before the desktop is
    // counted again.
    runMessages (100);
    EXPECT_EQ (desktop.getNumComponents(), before);
}
