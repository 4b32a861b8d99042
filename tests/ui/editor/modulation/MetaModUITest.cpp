/*
 * Checks the macro editor's layout and its share in owning the macro: the editor holds a counted
 * reference, so the macro lives until both slot and editor have let go.
 */
#include "ui/editor/modulation/MetaModUI.h"
#include "core/modulation/MetaMod.h"
#include "ui/style/BM_Slider.h"

#include <gtest/gtest.h>

using namespace tarnwick;

TEST (MetaModUI, ShowsTheMetaKnobCentredAndKeepsTheMacroAliveUntilClosed)
{
    AutoMod::Ptr macro (new MetaMod());
    auto& meta = dynamic_cast<MetaMod&> (*macro);
    std::unique_ptr<juce::Component> editor (macro->createUI());

    auto* ui = dynamic_cast<MetaModUI*> (editor.get());
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getBounds(), juce::Rectangle<int> (0, 0, 400, 400));
    EXPECT_EQ (ui->getKnob().getParameter(), &meta.meta);
    EXPECT_TRUE (ui->getKnob().isVisible());
    EXPECT_EQ (ui->getKnob().getParentComponent(), ui);
    // Centred: (400 - 60) / 2 = 170. At 300 by 200 it becomes 120 and 70.
    EXPECT_EQ (ui->getKnob().getBounds(), juce::Rectangle<int> (170, 170, 60, 60));

    ui->setSize (300, 200);
    EXPECT_EQ (ui->getKnob().getBounds(), juce::Rectangle<int> (120, 70, 60, 60));

    // The editor holds the macro: dropping the slot's reference leaves it alive and bound.
    juce::WeakReference<MidiParam> knob (&meta.meta);
    macro = nullptr;
    // The editor's reference is the last one, which is what keeps meta valid here.
    EXPECT_EQ (meta.getReferenceCount(), 1);
    EXPECT_EQ (ui->getModulator(), &meta);

    editor.reset();
    // Asked through the weak reference, since meta is gone by now.
    EXPECT_EQ (knob.get(), nullptr) << "closing the editor released the last reference";
}
