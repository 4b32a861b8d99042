/*
 * Builds four browser panels and hands each back as a plain component owned by the caller, who
 * needs no knowledge of the concrete classes. Three are given the processor's address; the update
 * panel works on the shared user data instead.
 */
#include "browser/BrowserPanels.h"

#include "browser/account/AccountUI.h"
#include "browser/panels/PresetSavePanel.h"
#include "browser/panels/UpdatePanel.h"
#include "browser/search/PresetBrowserLayout.h"
#include "core/shared/MySharedData.h"

namespace tarnwick
{

std::unique_ptr<juce::Component> makePresetBrowser (InternalPlugin& processor)
{
    return std::make_unique<PresetBrowserLayout> (&processor);
}

std::unique_ptr<juce::Component> makeAccountPanel (InternalPlugin& processor)
{
    return std::make_unique<AccountUI> (&processor);
}

std::unique_ptr<juce::Component> makePresetSavePanel (InternalPlugin& processor)
{
    return std::make_unique<PresetSavePanel> (&processor);
}

std::unique_ptr<juce::Component> makeUpdatePanel()
{
    return std::make_unique<UpdatePanel> (getSharedData()->getUserData());
}

} // namespace tarnwick
