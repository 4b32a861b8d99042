/*
 * Turns incoming notes and controllers into values for one parameter, and learns, stores and
 * reloads the mappings that decide which events count. An event goes from processMidi to
 * applyEvent, which looks for a mapping and calls the virtual handleMidiValue. While learning is
 * set, the first usable event goes to handOverLearnedMapping instead and reaches addMapping
 * through a posted message. The published list, the device names and the settings tree are changed
 * under writeLock, while the audio path reads only the published list.
 */
#include "core/parameters/MidiLearner.h"

#include "core/platform/MessageWindow.h"
#include "dsp/StoredValue.h"

namespace tarnwick
{

namespace
{
constexpr double pitchWheelDivisor = 16129.0; // 127 * 127, as the stored maps have always used
const juce::Colour mappingItemColour { (juce::uint8) 0, (juce::uint8) 128, (juce::uint8) 0 };

namespace key
{
// These names are the stored format: toTree writes them and readEntry looks them up, so a renamed
// key no longer finds its field in maps saved before.
const juce::Identifier device ("device"), type ("type"), channel ("channel"), number ("number"),
    value ("midiValueNormalized"), deviceMode ("deviceMode"), fine ("fine"), controllerNumber ("controllerNumber"),
    controllerValue ("controllerValue");
}

// The strings are stored, then compared in readEntry and setMappingFine, so the three must change
// together. Other kinds of message get an empty type.
juce::String typeName (const juce::MidiMessage& m)
{
    if (m.isNoteOn())
        return "NoteOn";
    if (m.isController())
        return "Control";
    if (m.isProgramChange())
        return "Program";
    if (m.isPitchWheel())
        return "PitchWheel";
    return {};
}

// Program changes and pitch wheel have a stored form in typeName and readEntry, but this test
// keeps processMidi from learning or applying them.
bool isLearnable (const juce::MidiMessage& m)
{
    return m.isNoteOn() || m.isController(); // isNoteOn is false for velocity 0
}
} // namespace

const juce::Identifier MidiLearner::midiMapType ("midiMap");
const juce::Identifier MidiLearner::mapEntryType ("mapEntry");

//==============================================================================
MidiGlowEffect::MidiGlowEffect()
{
    // Passes the member defaults to the JUCE base class, so both copies of radius and colour agree
    // from the start.
    setGlowProperties (radius, colour);
}

void MidiGlowEffect::setGlowProperties (float newRadius, juce::Colour newColour)
{
    radius = newRadius;
    colour = newColour;
    juce::GlowEffect::setGlowProperties (newRadius, newColour);
}

void MidiGlowEffect::applyEffect (juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha)
{
    // The image starts fully transparent: when the kernel size rounds to 0, the glow pass below
    // draws nothing.
    juce::Image blurred (image.getFormat(), image.getWidth(), image.getHeight(), true);

    // The kernel grows with the display scale: radius 2 gives size 4 at scale 1 and size 8 at
    // scale 2.
    if (const auto kernelSize = juce::roundToInt (radius * scaleFactor * 2.0f); kernelSize > 0)
    {
        juce::ImageConvolutionKernel kernel (kernelSize);
        kernel.createGaussianBlur (radius);
        // The Gaussian sums to 1 before this; multiplying by the radius makes a wider glow
        // stronger as well, with a sum of 2 for radius 2.
        kernel.rescaleAllValues (radius);
        kernel.applyToImage (blurred, image, image.getBounds());
    }

    g.setColour (colour.withMultipliedAlpha (alpha));
    // The last argument makes the blurred image's alpha a mask for the current colour. The
    // control's own picture must follow, or the glow would cover it.
    g.drawImageAt (blurred, 0, 0, true);

    g.setOpacity (alpha);
    g.drawImageAt (image, 0, 0, false);

    // A faint wash over the whole control, so a mapped control stands out even where the glow is hidden.
    if (const auto washAlpha = juce::jmin (colour.getFloatAlpha(), 0.2f); washAlpha > 0.0f)
        g.fillAll (colour.withAlpha (washAlpha));
}

//==============================================================================
MidiLearner::MidiLearner()
{
    // Made here, on the constructing thread, so that the audio thread never creates the shared pointer.
    const juce::WeakReference<MidiLearner> prepared (this);
}

// Weak references held by open menus and posted messages turn null here, so their callbacks find
// no learner and do nothing.
MidiLearner::~MidiLearner()
{
    masterReference.clear();
}

void MidiLearner::handleMidiValue (float, double) {}

int MidiLearner::getMidiValue()
{
    return 0;
}

// Works in steps of 1/127, because getMidiValue is a whole number: 63 gives 0.496. A subclass with
// a finer value can override this.
float MidiLearner::getValueForFineMapping()
{
    return (float) getMidiValue() / 127.0f;
}

//==============================================================================
juce::String MidiLearner::toIdentifierText (const juce::String& text)
{
    return text.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}

// Text with no usable character leaves the identifier as it was. "Filter Cutoff" gives the
// identifier FilterCutoff and, if no display name is set yet, the display name "Filter Cutoff".
void MidiLearner::setIdentifier (const juce::String& text)
{
    const auto cleaned = toIdentifierText (text);

    if (cleaned.isNotEmpty())
    {
        identifier = juce::Identifier (cleaned);

        if (displayName.isEmpty())
            setDisplayName (text);
    }
}

void MidiLearner::setDisplayName (const juce::String& name)
{
    displayName = name;

    // "none" is the identifier's initial value and means that nobody has chosen one. An identifier
    // that was set keeps its value when the display name changes, so stored state is still found
    // under it.
    if (name.isNotEmpty() && identifier.toString() == "none")
        if (const auto cleaned = toIdentifierText (name); cleaned.isNotEmpty())
            identifier = juce::Identifier (cleaned);
}

//==============================================================================
bool MidiLearner::hasMidiMapping() const
{
    const PublishedList<MidiMapEntry>::Reader list (mappings);
    return ! list->empty();
}

// Gives a copy, so a menu can be built from it while another thread publishes a new list.
juce::Array<MidiMapEntry> MidiLearner::getMappings() const
{
    const PublishedList<MidiMapEntry>::Reader list (mappings);
    juce::Array<MidiMapEntry> result;

    for (const auto& entry : *list)
        result.add (entry);

    return result;
}

juce::StringArray MidiLearner::getDeviceNames() const
{
    const juce::ScopedLock sl (writeLock);
    return deviceNames;
}

// A ValueTree is a handle to shared data: the caller gets the live tree, not a snapshot.
juce::ValueTree MidiLearner::getSettings() const
{
    const juce::ScopedLock sl (writeLock);
    return settings;
}

// Exactly 1 means a raw 127, since applyEvent stores velocity or controller value divided by 127;
// a velocity of 100 gives 0.787 and does not count.
bool MidiLearner::anyMappingLastReceivedFull() const
{
    const PublishedList<MidiMapEntry>::Reader list (mappings);
    return std::any_of (list->begin(), list->end(),
                        [] (const auto& e) { return juce::exactlyEqual (e.getLastValue(), 1.0f); });
}

//==============================================================================
void MidiLearner::showMessage (const juce::String& text)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        showMessageWindow (text);
    else
        juce::MessageManager::callAsync ([text] { showMessageWindow (text); });
}

void MidiLearner::startLearning()
{
    learning = true;
    showMessage (" Waiting for Midi ");
    sendChangeMessage();
}

// Returns true when the click was used up. While learning, any click only repeats the message;
// otherwise only the right button opens the menu.
bool MidiLearner::handleLearnClick (juce::Component* target)
{
    if (learning)
    {
        showMessage (" Waiting for Midi ");
        sendChangeMessage();
        return true;
    }

    if (! juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return false;

    // The menu is answered later, when the learner may already be destroyed, so the callback holds
    // a weak reference.
    buildLearnMenu (true).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target),
                                         [weak = juce::WeakReference<MidiLearner> (this)] (int result)
                                         { learnMenuCallback (result, weak.get()); });

    return true;
}

juce::PopupMenu MidiLearner::getMidiLearnMenu() const
{
    return buildLearnMenu (false);
}

juce::PopupMenu MidiLearner::buildLearnMenu (bool colourMappings) const
{
    juce::PopupMenu menu;
    menu.addItem (addMidiTriggerItem, "Add Midi Trigger");
    menu.addItem (clearShortcutsItem, "Clear Shortcuts");

    const auto list = getMappings();

    if (! list.isEmpty())
    {
        menu.addSectionHeader ("Mapped:");

        // Walking backwards shows the entry appended last first. The item id still carries the
        // list index, so entry 0 is item 3.
        for (int i = list.size(); --i >= 0;)
        {
            const auto text = list[i].message.getDescription();

            if (colourMappings)
                menu.addColouredItem (i + firstMappingItem, text, mappingItemColour);
            else
                menu.addItem (i + firstMappingItem, text);
        }
    }

    return menu;
}

// Dismissing the menu gives 0 and a click on a mapping gives its own id; neither does anything
// here.
void MidiLearner::learnMenuCallback (int result, MidiLearner* learner)
{
    if (learner == nullptr)
        return;

    if (result == addMidiTriggerItem)
        learner->startLearning();
    else if (result == clearShortcutsItem)
        learner->clearMidiMap();
}

//==============================================================================
juce::ValueTree MidiLearner::getMapTree()
{
    // Callers hold writeLock, since even a lookup may add nodes to the tree. The identifier is
    // read at each call, so after it changes, another child is used.
    return settings.getOrCreateChildWithName (identifier, nullptr).getOrCreateChildWithName (midiMapType, nullptr);
}

void MidiLearner::addDeviceName (const juce::String& device)
{
    deviceNames.addIfNotAlreadyThere (device);
}

// Empties the list, the device names and the tree under one lock, so no other writer gets in
// between. It also cancels learning in progress.
void MidiLearner::clearMidiMap()
{
    const juce::ScopedLock sl (writeLock);
    mappings.change ([] (auto& list) { list.clear(); });
    deviceNames.clear();
    getMapTree().removeAllChildren (nullptr);
    learning = false;
}

void MidiLearner::addMapping (const MidiMapEntry& entry)
{
    {
        const juce::ScopedLock sl (writeLock);
        mappings.change ([&entry] (auto& list) { list.push_back (entry); });
        learning = false;
        addDeviceName (entry.device);
        // Index 0 puts the newest mapping first in the tree. loadMidiMap keeps the first of two
        // duplicates, so the one learned last wins.
        getMapTree().addChild (toTree (entry), 0, nullptr);
    }

    sendChangeMessage();
}

juce::ValueTree MidiLearner::toTree (const MidiMapEntry& entry)
{
    const auto& m = entry.message;
    juce::ValueTree tree (mapEntryType);
    tree.setProperty (key::device, entry.device, nullptr);
    tree.setProperty (key::type, typeName (m), nullptr);
    tree.setProperty (key::channel, m.getChannel(), nullptr);
    // The second raw byte is the note, controller or program number. For a pitch wheel it is only
    // the low seven bits, and readEntry rebuilds the position from the value instead.
    tree.setProperty (key::number, m.getRawDataSize() > 1 ? (int) m.getRawData()[1] : 0, nullptr);
    tree.setProperty (key::value, (double) entry.value, nullptr);
    tree.setProperty (key::deviceMode, entry.deviceMode, nullptr);
    tree.setProperty (key::fine, entry.fine, nullptr);

    if (m.isController())
    {
        // The same number as above under a second key: readEntry uses the first, setMappingFine
        // looks controllers up by this one.
        tree.setProperty (key::controllerNumber, m.getControllerNumber(), nullptr);
        tree.setProperty (key::controllerValue, m.getControllerValue(), nullptr);
    }

    return tree;
}

// Rebuilds the message from its stored parts. An unknown type leaves the entry's default message,
// an empty sysex that matches no note or controller.
bool MidiLearner::readEntry (const juce::ValueTree& tree, MidiMapEntry& entry)
{
    entry.device = tree[key::device].toString();
    const auto channel = readNumber<int> (tree, key::channel, 1, 1, 16);
    const auto number = readNumber<int> (tree, key::number, 0, 0, 127);
    const auto controllerValue = readNumber<int> (tree, key::controllerValue, 0, 0, 127);
    entry.value = readNumber<float> (tree, key::value, 0.0f);
    entry.deviceMode = readNumber<int> (tree, key::deviceMode, 0);

    const auto type = tree[key::type].toString();

    // A note's stored value is its velocity from 0 to 1, and noteOn expects that range, hence the
    // limit. A controller's velocity-like byte comes from its own key instead.
    if (type == "NoteOn")
        entry.message = juce::MidiMessage::noteOn (channel, number, juce::jlimit (0.0f, 1.0f, entry.value));
    else if (type == "Control")
        entry.message = juce::MidiMessage::controllerEvent (channel, number, controllerValue);
    else if (type == "Program")
        entry.message = juce::MidiMessage::programChange (channel, number);
    else if (type == "PitchWheel")
        entry.message = juce::MidiMessage::pitchWheel (
            channel, juce::jlimit (0, 16383, (int) std::lround ((double) entry.value * pitchWheelDivisor)));

    entry.fine = readNumber<int> (tree, key::fine, 0) != 0;
    return true;
}

// Adopts the caller's tree as the settings, so mappings learned later are written into that same
// tree. Without a valid identifier there is no node to read, and nothing changes.
void MidiLearner::loadMidiMap (juce::ValueTree entryTree)
{
    if (! identifier.isValid() || identifier.toString().isEmpty())
        return;

    const juce::ScopedLock sl (writeLock);
    settings = entryTree;
    const auto map = getMapTree();

    mappings.change (
        [&] (auto& list)
        {
            for (const auto& child : map)
            {
                if (! child.hasType (mapEntryType))
                    continue;

                // The check below also sees entries held before the load, so loading the same tree
                // twice adds nothing. An entry without a device is dropped if any device already
                // maps that event.
                MidiMapEntry entry;
                readEntry (child, entry);

                // Learning one control twice leaves a duplicate; older mappings after it still count.
                if (std::any_of (list.begin(), list.end(),
                                 [&entry] (const auto& held) { return entry.isSameMapping (held); }))
                    continue;

                list.push_back (entry);
                addDeviceName (entry.device);
            }
        });
}

// Compares only the kind and the number, so mappings of controller 7 on every channel and device
// change together. Messages other than controllers and note-ons change nothing.
void MidiLearner::setMappingFine (const juce::MidiMessage& message, bool fine)
{
    const auto sameControl = [&message] (const juce::MidiMessage& m)
    {
        return (m.isController() && message.isController() && m.getControllerNumber() == message.getControllerNumber())
               || (m.isNoteOn() && message.isNoteOn() && m.getNoteNumber() == message.getNoteNumber());
    };

    const juce::ScopedLock sl (writeLock);

    mappings.change (
        [&] (auto& list)
        {
            for (auto& entry : list)
                if (sameControl (entry.message))
                    entry.fine = fine;
        });

    const auto isController = message.isController();
    const auto number = isController ? message.getControllerNumber() : message.getNoteNumber();

    if (! isController && ! message.isNoteOn())
        return;

    // Each child is a handle, so setting a property on the loop's copy changes the stored tree.
    // The fallback of -1 can equal no MIDI number.
    for (auto child : getMapTree())
    {
        const auto& numberKey = isController ? key::controllerNumber : key::number;

        if (child.hasType (mapEntryType) && child[key::type].toString() == (isController ? "Control" : "NoteOn")
            && readNumber<int> (child, numberKey, -1) == number)
            child.setProperty (key::fine, fine, nullptr);
    }
}

//==============================================================================
bool MidiLearner::processMidi (const juce::MidiBuffer& midi, const juce::MidiBuffer&, const juce::String& deviceName,
                               float currentValue)
{
    return processMidi (midi, deviceName, currentValue);
}

bool MidiLearner::processMidi (const juce::MidiBuffer& midi, const juce::String& deviceName, float currentValue)
{
    // Most blocks bring no MIDI: then nothing below is read, and the parameter is not touched at all.
    if (midi.isEmpty())
        return false;

    // Nodes and slots pass no value; a fine mapping then adjusts the parameter's own value, not its minimum.
    lastMidiValue = currentValue < 0.0f ? getValueForFineMapping() : currentValue;

    // applyEvent opens its own Reader while this one is held, so PublishedList has to allow nested
    // readers.
    const PublishedList<MidiMapEntry>::Reader list (mappings);

    if (! learning && list->empty())
        return false;

    bool applied = false;

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        if (! isLearnable (message))
            continue;

        // The exchange lets just one event be learned. If controllers 7 and 10 arrive in one
        // block, 7 is learned without moving the parameter and 10 goes through the existing
        // mappings.
        if (learning.exchange (false))
        {
            handOverLearnedMapping (message, deviceName);
            continue;
        }

        // applyEvent stands first so that it runs for each event; the other way round, || would
        // skip it after the first success.
        applied = applyEvent (message, deviceName, metadata.samplePosition) || applied;
    }

    return applied;
}

// One event moves the parameter at most once, through the first mapping that fits. Coarse mappings
// are tried before fine ones, whatever their order in the list.
bool MidiLearner::applyEvent (const juce::MidiMessage& message, const juce::String& deviceName, int samplePosition)
{
    const PublishedList<MidiMapEntry>::Reader list (mappings);

    const auto v =
        message.isNoteOn() ? (float) message.getVelocity() / 127.0f : (float) message.getControllerValue() / 127.0f;

    // An empty incoming name accepts mappings of any device; otherwise the names must be equal, so
    // a mapping without a device does not fit a named input.
    const auto fits = [&] (const MidiMapEntry& entry)
    { return (deviceName.isEmpty() || entry.device == deviceName) && entry.matches (message, false); };

    for (const auto& entry : *list)
    {
        if (! entry.fine && fits (entry))
        {
            // Stored before handleMidiValue, because MidiParam's gate mode asks
            // anyMappingLastReceivedFull in there and must see this event's value, not the
            // previous one.
            entry.setLastValue (v);
            lastMidiValue = v;
            handleMidiValue (v, samplePosition);
            return true;
        }
    }

    for (const auto& entry : *list)
    {
        if (fits (entry))
        {
            entry.setLastValue (v);
            constexpr double step = 1.0 / 127.0;
            // Rounds down to a whole 1/127 step, and the event then picks a point within that
            // step. From 0.5, coarse is 63/127 = 0.4961; a controller at 64 adds 0.504/127 =
            // 0.0040, giving 0.5000.
            const auto coarse = (double) lastMidiValue - std::fmod ((double) lastMidiValue, step);
            handleMidiValue ((float) (coarse + v * step), samplePosition);
            return true;
        }
    }

    return false;
}

void MidiLearner::handOverLearnedMapping (const juce::MidiMessage& message, const juce::String& deviceName)
{
    // The map and the settings tree belong to the message thread; the audio thread only posts the mapping.
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<MidiLearner> (this), entry = MidiMapEntry (message, deviceName)]
        {
            if (auto* learner = weak.get())
            {
                // Runs on the message thread, where addMapping may take writeLock and change the
                // tree.
                learner->addMapping (entry);
                showMessage ("Mapped " + entry.device + entry.message.getDescription());
            }
        });
}

} // namespace tarnwick
