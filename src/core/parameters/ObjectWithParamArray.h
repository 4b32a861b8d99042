#pragma once

#include "core/parameters/MidiParam.h"

namespace tarnwick
{

/** A list of parameters reached by index, with named groups: held by processors, effect slots, the effects host
    and voices. The list does not own its parameters.

    Threads: the list grows on the message or load thread, and its owner keeps the audio thread out meanwhile
    (an effect slot links its list under its lock); the audio thread reads it through getParam.
*/
class ObjectWithParamArray
{
public:
    struct ParamGroup
    {
        int first = 0;
        int last = 0;
        juce::String name;
    };

    virtual ~ObjectWithParamArray() = default;

    virtual int getNumParams();
    virtual MidiParam* getParam (int index);
    virtual juce::String getParamName (int index);
    virtual ParameterValueObject* getParamValueObject (int index);

    juce::Array<MidiParam*>& getParams() noexcept { return params; }

    /** Empties the list; the parameters are left to their owners. */
    void clearParams() { params.clear(); }

    void addParamGroup (int first, int last, const juce::String& name);
    juce::String getGroupName (int index) const;

    /** The parameter at index, appending "Parameter<n>" parameters of range 0..1 while the list is shorter.
        Null for a negative index. The new parameters belong to this object's owner. */
    MidiParam* getOrCreateParam (int index);

    /** Makes this list's parameters views of source's, skipping source's "Enabled"; null unlinks them all.
        Parameters left over get fresh values and no name. */
    void linkParams (ObjectWithParamArray* source);

    juce::Array<ParamGroup> groups;
    juce::Array<MidiParam*> params;
};

/** The parameter list that parameter widgets offer for linking: item ids firstItemId + index, ticked where the
    parameter shares current's value. Message thread. */
juce::PopupMenu createParameterMenu (ObjectWithParamArray* owner, MidiParam* current, int firstItemId = 30000);

} // namespace tarnwick
