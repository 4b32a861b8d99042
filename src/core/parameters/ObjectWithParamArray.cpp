/*
 * Keeps an indexed list of parameters, grows it on demand, links it to another list, and builds
 * the popup menu that offers its entries. Linking hands over the source's value object itself, so
 * both parameters then move together, and the menu ticks the current link by comparing those
 * pointers. The named groups are index ranges that supply the menu's headings and colours.
 */
#include "core/parameters/ObjectWithParamArray.h"

namespace tarnwick
{

namespace
{
constexpr int menuTextColourId = 10006; // the look-and-feel's text colour
const juce::String enabledName ("Enabled");

MidiParam* makeUnnamedParameter (int number)
{
    return new MidiParam ("Parameter" + juce::String (number), juce::NormalisableRange<float> (0.0f, 1.0f));
}

void unlink (MidiParam& param)
{
    // The fresh value object ends the sharing with the source. The change message goes last, so
    // its receivers find the new value and name in place.
    param.setValueObject (new ParameterValueObject());
    param.setDisplayName ({});
    param.sendChangeMessage();
}
} // namespace

int ObjectWithParamArray::getNumParams()
{
    return params.size();
}

MidiParam* ObjectWithParamArray::getParam (int index)
{
    return params[index];
}

juce::String ObjectWithParamArray::getParamName (int)
{
    return "gah";
}

ParameterValueObject* ObjectWithParamArray::getParamValueObject (int index)
{
    auto* param = params[index];
    return param != nullptr ? param->getValueObject() : nullptr;
}

void ObjectWithParamArray::addParamGroup (int first, int last, const juce::String& name)
{
    groups.add ({ first, last, name });
}

juce::String ObjectWithParamArray::getGroupName (int index) const
{
    // Searched from the newest group back, so a later group wins an overlap: after 0..7 and then
    // 4..5, index 4 belongs to the second.
    for (int i = groups.size(); --i >= 0;)
        if (groups.getReference (i).first <= index && index <= groups.getReference (i).last)
            return groups.getReference (i).name;

    return {};
}

MidiParam* ObjectWithParamArray::getOrCreateParam (int index)
{
    if (index < 0)
        return nullptr;

    while (params.size() <= index)
        params.add (makeUnnamedParameter (params.size()));

    return params[index];
}

void ObjectWithParamArray::linkParams (ObjectWithParamArray* source)
{
    if (source == nullptr)
    {
        for (auto* param : params)
            unlink (*param);

        return;
    }

    const int sourceCount = source->getNumParams();

    // The source's "Enabled" is counted too, so target below cannot run past the end of this list.
    while (params.size() < sourceCount)
        params.add (makeUnnamedParameter (params.size() + 1));

    int target = 0;

    for (int i = 0; i < sourceCount; ++i)
    {
        auto* from = source->getOrCreateParam (i);

        if (from == nullptr || from->getName (0) == enabledName)
            continue;

        // target moves on only for a parameter that is linked: a source of "Enabled", A, B puts A
        // at index 0 and B at 1.
        auto* to = params[target++];
        to->textPrefix = from->textPrefix;
        to->saveMode = from->saveMode.load();
        to->setDisplayName (from->getName (0));
        to->setValueObject (from->getValueObject());
        to->sendChangeMessage();
    }

    // Every parameter past the last linked one lets go of what it showed before, including the one that a
    // skipped "Enabled" left over.
    for (int i = target; i < params.size(); ++i)
        unlink (*params[i]);
}

juce::PopupMenu createParameterMenu (ObjectWithParamArray* owner, MidiParam* current, int firstItemId)
{
    juce::PopupMenu menu;

    if (owner == nullptr)
        return menu;

    auto* processor = dynamic_cast<juce::AudioProcessor*> (owner);
    const auto& registered =
        processor != nullptr ? processor->getParameters() : juce::Array<juce::AudioProcessorParameter*>();
    const auto textColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour (menuTextColourId);

    juce::String previousGroup;
    int numHeaders = 0;

    for (int i = 0; i < owner->getNumParams(); ++i)
    {
        auto* param = owner->getParam (i);
        const bool ticked =
            current != nullptr && param != nullptr && param->getValueObject() == current->getValueObject();
        // Skipped entries still use up their id, so a chosen id minus firstItemId is the list
        // index.
        const auto id = firstItemId + i;

        if (processor == nullptr)
        {
            if (const auto name = owner->getOrCreateParam (i)->getName (0); name.isNotEmpty())
                menu.addItem (id, name, true, ticked);

            continue;
        }

        // A processor's names come from its registered parameters at the same index, so both lists
        // must keep the same order. An index past the registered ones gives null and no item.
        auto* registeredParam = registered[i];
        const auto name = registeredParam != nullptr ? registeredParam->getName (1024) : juce::String();

        if (name.isEmpty())
            continue;

        if (const auto group = owner->getGroupName (i); group.isNotEmpty())
        {
            if (group != previousGroup)
            {
                menu.addSectionHeader (group);
                ++numHeaders;
            }

            previousGroup = group;
            // Each heading turns the hue a tenth of the circle further, starting at 0.1 for the
            // first group.
            const auto colour = textColour.withSaturation (0.5f).withRotatedHue ((float) numHeaders / 10.0f);
            menu.addColouredItem (id, name, colour, true, ticked);
        }
        else
        {
            previousGroup = {};
            menu.addItem (id, name, true, ticked);
        }
    }

    return menu;
}

} // namespace tarnwick
