#pragma once

#include "ui/editor/modulation/AutoModUI.h"

#include <memory>

namespace tarnwick
{

class BM_Slider;
class MetaMod;

/** The macro's editor: its "Meta" knob alone, centred. Message thread only. */
class MetaModUI : public AutoModUI
{
public:
    explicit MetaModUI (MetaMod& modulatorToEdit);
    ~MetaModUI() override;

    void resized() override;

    BM_Slider& getKnob() noexcept { return *knob; }

private:
    std::unique_ptr<BM_Slider> knob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetaModUI)
};

} // namespace tarnwick
