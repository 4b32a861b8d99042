#include "core/modulation/AutoMod.h"

#include "core/shared/MySharedData.h"
#include "core/shared/Theme.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tarnwick
{

namespace
{
/** Every modulator made in the process takes the next hue, a tenth of the circle on from the last. */
std::atomic<int> modulatorsMade { 0 };

juce::Path rangeOffIcon()
{
    juce::Path path;
    path.startNewSubPath (0.0f, 0.0f);
    path.lineTo (0.0f, 20.0f);
    path.lineTo (16.0f, 20.0f);
    path.startNewSubPath (6.0f, 8.0f);
    path.lineTo (14.0f, 8.0f);
    path.startNewSubPath (10.0f, 4.0f);
    path.lineTo (10.0f, 12.0f);
    return path;
}

juce::Path rangeOnIcon()
{
    juce::Path path;
    path.startNewSubPath (0.0f, 0.0f);
    path.lineTo (0.0f, 20.0f);
    path.startNewSubPath (0.0f, 10.0f);
    path.lineTo (16.0f, 10.0f);
    path.startNewSubPath (7.0f, 3.0f);
    path.lineTo (13.0f, 3.0f);
    path.startNewSubPath (10.0f, 0.0f);
    path.lineTo (10.0f, 6.0f);
    path.startNewSubPath (6.0f, 16.0f);
    path.lineTo (14.0f, 16.0f);
    return path;
}

void makeSwitch (MidiParam& param, float startValue)
{
    param.setRange (0.0f, 1.0f);
    param.setCurrentRange (0.0f, 1.0f);
    param.setDefaultValue (startValue, true);
    param.setIntegerValues (true);
    param.buttonMode = MidiParam::toggleButton;
    param.setNormalisedValue (startValue, false, 0.0);
}

/** The modulators let go on other threads, until the message thread deletes them. JUCE deletes it on the
    message thread when it shuts down, with whatever still waits in it. */
class RetiredModulators final : private juce::AsyncUpdater, public juce::DeletedAtShutdown
{
public:
    RetiredModulators() = default;

    ~RetiredModulators() override
    {
        cancelPendingUpdate();
        deleteWaiting();
        clearSingletonInstance();
    }

    void add (AutoMod* modulator)
    {
        {
            const std::scoped_lock lock (waitingLock);
            waiting.emplace_back (modulator);
        }

        triggerAsyncUpdate();
    }

    JUCE_DECLARE_SINGLETON_INLINE (RetiredModulators, false)

private:
    void handleAsyncUpdate() override { deleteWaiting(); }

    void deleteWaiting()
    {
        std::vector<std::unique_ptr<AutoMod>> leaving;

        {
            const std::scoped_lock lock (waitingLock);
            leaving.swap (waiting);
        }
    }

    std::mutex waitingLock;
    std::vector<std::unique_ptr<AutoMod>> waiting;

    JUCE_DECLARE_NON_COPYABLE (RetiredModulators)
};
} // namespace

void ModulatorDeletePolicy::destroy (AutoMod* modulator)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    // Without a message thread nothing can be delivered to it; while the message thread is held, nothing is.
    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
        delete modulator;
    else
        RetiredModulators::getInstance()->add (modulator);
}

AutoMod::ModState::ModState()
{
    inputLevels.ensureStorageAllocated (maxBlockSamples);
    values.insertMultiple (0, 0.0f, maxBlockSamples); // written in place, so the audio thread never resizes it
}

AutoMod::AutoMod() : sharedData (getSharedData())
{
    const int made = ++modulatorsMade;
    colour = theme::getThemeColour (theme::modulatorSeedColour)
                 .withSaturation (0.9f)
                 .withAlpha (1.0f)
                 .withBrightness (0.9f)
                 .withRotatedHue ((float) made * 0.1f);

    history.setSize (historyLength);
    historyRing.insertMultiple (0, 0.0f, historyLength);
    states.ensureStorageAllocated (4); // one per processor that runs the modulator, usually one
    setUpSwitches();
}

AutoMod::~AutoMod() = default;

void AutoMod::setUpSwitches()
{
    makeSwitch (sync, 0.0f);
    sync.setIcon ((int) theme::modulatorSyncIcon);
    sync.setSecondIcon ((int) theme::modulatorSyncIcon);
    sync.setColour (juce::Colours::gold);

    makeSwitch (range, 1.0f);
    range.getValueObject()->setIconPath (rangeOffIcon());
    range.getValueObject()->setSecondIconPath (rangeOnIcon());
    range.setColour (juce::Colours::darkgrey);
}

void AutoMod::process (const ModState::Ptr&) {}

void AutoMod::loadState (juce::ValueTree) {}

void AutoMod::saveState (juce::ValueTree) {}

float AutoMod::getValue() const
{
    const juce::ScopedLock sl (states.getLock());
    return currentState != nullptr ? currentState->value.load() : 0.0f;
}

AutoMod::ModState::Ptr AutoMod::getCurrentState() const
{
    const juce::ScopedLock sl (states.getLock());
    return currentState;
}

void AutoMod::setCurrentState (ModState::Ptr state)
{
    // Every state that becomes current is kept in `states`, so the old one is not freed here on the audio
    // thread, and a pointer to any of them stays valid while the modulator lives.
    const juce::ScopedLock sl (states.getLock());

    if (state != nullptr)
        states.addIfNotAlreadyThere (state.get());

    std::swap (currentState, state);
    currentRaw.store (currentState.get(), std::memory_order_release);
}

juce::Path AutoMod::getIcon() const
{
    const int type = modType;

    if (! juce::isPositiveAndBelow (type, (int) theme::modulatorTypeIcons.size()))
        return {};

    return theme::getIconPath (theme::modulatorTypeIcons[(size_t) type]);
}

juce::Array<float> AutoMod::getHistory()
{
    const juce::ScopedLock sl (historyLock);

    // A couple of values may wait in the queue between two editor frames; they are taken in bigger batches.
    if (history.getNumReady() > 2)
        historyWritePos = (historyWritePos + history.readIntoRing (historyRing, historyWritePos)) % historyLength;

    juce::Array<float> inTimeOrder;
    inTimeOrder.ensureStorageAllocated (historyLength);

    for (int i = 0; i < historyLength; ++i)
        inTimeOrder.add (historyRing.getUnchecked ((historyWritePos + i) % historyLength));

    return inTimeOrder;
}

void AutoMod::beginBlock (const ModState::Ptr& state)
{
    // States are never removed while the modulator lives, so the one added last is still in the list.
    if (state.get() != lastBegun.load (std::memory_order_relaxed))
    {
        const juce::ScopedLock sl (states.getLock());
        states.addIfNotAlreadyThere (state.get());
        lastBegun.store (state.get(), std::memory_order_relaxed);
    }

    if (! juce::exactlyEqual (sync.getPlainValue(), 0.0f))
        playHead.syncToHost (&sharedData->sharedPlayHead);
    else
        playHead.advance (state->numSamples, (float) sharedData->deviceSetup.sampleRate);
}

} // namespace tarnwick
