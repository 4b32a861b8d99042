#pragma once

#include "core/parameters/MidiParam.h"

#include <juce_core/juce_core.h>

namespace tarnwick
{

/** The kinds of per-note value that can drive parameters, in the order of the source lists. */
enum ModSourceType : int
{
    velocitySource = 0,
    aftertouchSource = 1,
    mpeXSource = 2,
    mpeYSource = 3,
    noteOffSource = 4,
    numModSourceTypes = 5
};

/** The parameters that one per-note source drives.

    Threads: the message and load threads edit the list; the audio thread walks it. Each call holds the lock
    only for one count, one entry or one change, and parameters are called outside it, so the audio thread
    never waits for a whole edit. Storage for a typical list is reserved up front; the list never frees
    parameters.
*/
class ModSourceList
{
public:
    ModSourceList() { params.ensureStorageAllocated (reservedEntries); }

    int size() const
    {
        const juce::ScopedLock sl (lock);
        return params.size();
    }

    /** The entry, or null when another thread has just removed it. */
    MidiParam* get (int index) const
    {
        const juce::ScopedLock sl (lock);
        return params[index];
    }

    bool contains (const MidiParam* param) const
    {
        const juce::ScopedLock sl (lock);
        return params.contains (const_cast<MidiParam*> (param));
    }

    int indexOf (const MidiParam* param) const
    {
        const juce::ScopedLock sl (lock);
        return params.indexOf (const_cast<MidiParam*> (param));
    }

    void add (MidiParam* param)
    {
        const juce::ScopedLock sl (lock);
        params.add (param);
    }

    void remove (int index)
    {
        const juce::ScopedLock sl (lock);
        params.remove (index); // the storage stays, so later additions need none
    }

    void clear()
    {
        const juce::ScopedLock sl (lock);
        params.clearQuick();
    }

    /** Calls fn for every entry, each fetched under the lock and called outside it. */
    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        const int n = size();

        for (int i = 0; i < n; ++i)
            if (auto* param = get (i))
                fn (*param);
    }

    void applyToAll (float value) const
    {
        forEach ([value] (MidiParam& p) { p.applyParamMod (value); });
    }

    void releaseAll (bool ramp) const
    {
        forEach ([ramp] (MidiParam& p) { p.releaseParamMod (ramp); });
    }

private:
    static constexpr int reservedEntries = 32;

    juce::CriticalSection lock;
    juce::Array<MidiParam*> params;

    JUCE_DECLARE_NON_COPYABLE (ModSourceList)
};

} // namespace tarnwick
