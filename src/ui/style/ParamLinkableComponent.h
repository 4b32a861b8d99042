#pragma once

#include <juce_core/juce_core.h>

namespace tarnwick
{

class ObjectWithParamArray;

/** What a parameter widget needs to be re-linked to another parameter of its owner. An editor that sets `owner`
    makes the widget re-title itself from whatever it is linked to and offer the owner's parameters in its
    menu. The owner must outlive the widget. */
class ParamLinkableComponent
{
public:
    ObjectWithParamArray* owner = nullptr;
    juce::String linkName { "noname" };
};

} // namespace tarnwick
