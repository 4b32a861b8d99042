// A tiny VST3 effect of our own, written straight on the VST 3 SDK's interfaces so that tests can host
// a real plug-in from outside: it scales its input by one parameter, "Gain", on a stereo or a mono bus. A
// second, "Fault", makes it a faulty plug-in of another maker: while on, it puts out one sample that is not a
// number, in every channel, half a second after each prepare.

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Both class info calls publish this id, and createInstance refuses any other, so the three places
// must keep using the same constant.
constexpr TUID effectClassId = INLINE_UID (0x546E7746, 0x78476169, 0x6E546573, 0x74310001);
constexpr const char* effectName = "Tarnwick Test Effect";
constexpr const char* vendorName = "Bellmoor Software";
constexpr ParamID gainId = 0;
constexpr ParamID faultId = 1;
constexpr double faultSeconds = 0.5;
constexpr double maximumGain = 2.0; // the gain at a normalised value of 1; 0.5 is unity
// Four characters with no terminating zero, so sizeof gives 4 and a saved state is 4 + 8 = 12
// bytes long.
constexpr char stateTag[4] = { 'T', 'T', 'F', 'X' };

// Array parameters decay to pointers, so the length comes from the type TUID; sizeof (a) would
// give the size of a pointer and compare only part of the id.
bool sameId (const TUID a, const TUID b)
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

// Widens one char at a time, which is right for the plain ASCII names used here. Text that is too
// long is cut at capacity - 1 characters, so the terminating zero fits; the default suits the
// SDK's String128 fields. The capacity must be at least 1.
void copyString (TChar* target, const char* source, int capacity = 128)
{
    int i = 0;

    for (; source[i] != 0 && i < capacity - 1; ++i)
        target[i] = (TChar) source[i];

    target[i] = 0;
}

/** Component, processor and controller in one object, which hosts find by asking the component
    for its controller interface. Parameter values arrive from the host's thread and the audio thread,
    so the gain is atomic. */
class GainEffect final : public IComponent, public IAudioProcessor, public IEditController
{
public:
    // Each base has its own FUnknown part at its own address, so the casts choose which pointer
    // the host gets. FUnknown goes through IComponent whichever interface the question is asked
    // on, which gives the object one identity to compare.
    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** object) override
    {
        if (sameId (interfaceId, FUnknown_iid) || sameId (interfaceId, IPluginBase_iid)
            || sameId (interfaceId, IComponent_iid))
            *object = static_cast<IComponent*> (this);
        else if (sameId (interfaceId, IAudioProcessor_iid))
            *object = static_cast<IAudioProcessor*> (this);
        else if (sameId (interfaceId, IEditController_iid))
            *object = static_cast<IEditController*> (this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }

        // The pointer handed out carries a reference of its own, which the caller gives back with
        // release.
        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }

    uint32 PLUGIN_API release() override
    {
        // The new count is kept in a local because no member may be read once the object has
        // deleted itself.
        const auto left = --references;

        if (left == 0)
            delete this;

        return left;
    }

    // Shared by the component and the controller.
    tresult PLUGIN_API initialize (FUnknown*) override { return kResultOk; }
    tresult PLUGIN_API terminate() override { return kResultOk; }

    tresult PLUGIN_API setState (IBStream* stream) override { return readState (stream); }
    tresult PLUGIN_API getState (IBStream* stream) override { return writeState (stream); }

    // The component.
    tresult PLUGIN_API getControllerClassId (TUID) override { return kNotImplemented; }
    tresult PLUGIN_API setIoMode (IoMode) override { return kNotImplemented; }

    // One audio bus in each direction and no event buses, so the direction does not matter.
    int32 PLUGIN_API getBusCount (MediaType type, BusDirection) override { return type == kAudio ? 1 : 0; }

    tresult PLUGIN_API getBusInfo (MediaType type, BusDirection direction, int32 index, BusInfo& bus) override
    {
        if (type != kAudio || index != 0)
            return kInvalidArgument;

        bus.mediaType = kAudio;
        bus.direction = direction;
        // Follows the arrangement last accepted by setBusArrangements: 2 channels at first, 1 once
        // mono has been agreed.
        bus.channelCount = SpeakerArr::getChannelCount (arrangement);
        copyString (bus.name, direction == kInput ? "Input" : "Output");
        bus.busType = kMain;
        bus.flags = BusInfo::kDefaultActive;
        return kResultOk;
    }

    tresult PLUGIN_API getRoutingInfo (RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult PLUGIN_API activateBus (MediaType, BusDirection, int32, TBool) override { return kResultOk; }
    tresult PLUGIN_API setActive (TBool state) override
    {
        // Only switching on restarts the count towards the fault; switching off leaves it where it
        // stood.
        if (state)
            samplesSincePrepare = 0;

        return kResultOk;
    }

    // The processor.
    tresult PLUGIN_API setBusArrangements (SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                           int32 numOuts) override
    {
        // The bus counts are tested first, so inputs[0] and outputs[0] are read only when there is
        // one of each. Mono in with stereo out, for example, is refused, and a refusal keeps the
        // earlier arrangement.
        if (numIns != 1 || numOuts != 1 || inputs[0] != outputs[0]
            || (inputs[0] != SpeakerArr::kStereo && inputs[0] != SpeakerArr::kMono))
            return kResultFalse;

        arrangement = inputs[0];
        return kResultOk;
    }

    tresult PLUGIN_API getBusArrangement (BusDirection, int32 index, SpeakerArrangement& result) override
    {
        if (index != 0)
            return kInvalidArgument;

        result = arrangement;
        return kResultOk;
    }

    tresult PLUGIN_API canProcessSampleSize (int32 size) override
    {
        // process reads and writes the 32-bit buffers without looking at the sample size, so
        // 64-bit processing must be turned down here.
        return size == kSample32 ? kResultTrue : kResultFalse;
    }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing (ProcessSetup& setup) override
    {
        // Half a second in samples at the host's rate: 24000 at 48 kHz, 22050 at 44.1 kHz. process
        // compares this with the samples counted since the reset below.
        faultPosition = (int64) (setup.sampleRate * faultSeconds);
        samplesSincePrepare = 0;
        return kResultOk;
    }
    tresult PLUGIN_API setProcessing (TBool) override { return kResultOk; }
    uint32 PLUGIN_API getTailSamples() override { return kNoTail; }

    tresult PLUGIN_API process (ProcessData& data) override
    {
        // Stands before the early return because hosts may call process with no samples just to
        // deliver parameter changes.
        takeParameterChanges (data.inputParameterChanges);

        if (data.numSamples <= 0 || data.numOutputs < 1 || data.outputs == nullptr)
            return kResultOk;

        // Read once, so all channels of the block get the same gain even if the host's thread
        // changes it meanwhile. The default 0.5 gives 0.5 * 2 = 1.
        const auto gain = (float) (normalisedGain.load() * maximumGain);
        auto& out = data.outputs[0];
        const auto* in = data.numInputs > 0 ? data.inputs : nullptr;

        for (int32 channel = 0; channel < out.numChannels; ++channel)
        {
            auto* target = out.channelBuffers32[channel];
            // An output channel without an input channel to match has no source and is filled with
            // zeros.
            const float* source = in != nullptr && channel < in->numChannels ? in->channelBuffers32[channel] : nullptr;

            // Each sample is read before the same index is written, so this also works when the
            // host passes one buffer as both input and output.
            for (int32 i = 0; i < data.numSamples; ++i)
                target[i] = source != nullptr ? source[i] * gain : 0.0f;
        }

        // One bit per channel marks silence. Scaling keeps a silent channel silent, so the input's
        // flags carry over; with no input, all the bits are set.
        out.silenceFlags = in != nullptr ? in->silenceFlags : ~(uint64) 0;

        // fetch_add returns the count before this block, which is the position of its first
        // sample. The count moves on whether or not the fault is on, so switching it on after the
        // half second has passed does nothing until the next prepare.
        const auto start = samplesSincePrepare.fetch_add (data.numSamples);
        const auto faultIndex = faultPosition.load() - start;

        // Only the block that contains the position passes both bounds. At 48 kHz in blocks of
        // 512, the block starting at 23552 gets index 24000 - 23552 = 448; the next starts at
        // 24064 and gets -64.
        if (faulty.load() && faultIndex >= 0 && faultIndex < data.numSamples)
        {
            for (int32 channel = 0; channel < out.numChannels; ++channel)
                out.channelBuffers32[channel][faultIndex] = std::nanf ("");

            // A host may skip the samples of a channel flagged silent, so with silent input the
            // bad sample could go unnoticed if the flags stayed set.
            out.silenceFlags = 0;
        }

        return kResultOk;
    }

    // The controller.
    tresult PLUGIN_API setComponentState (IBStream* stream) override { return readState (stream); }

    int32 PLUGIN_API getParameterCount() override { return 2; }

    tresult PLUGIN_API getParameterInfo (int32 index, ParameterInfo& info) override
    {
        if (index == 1)
        {
            // Clearing the whole struct also sets the default value to 0, so the fault is off by
            // default, and leaves the units empty.
            info = {};
            info.id = faultId;
            copyString (info.title, "Fault");
            copyString (info.shortTitle, "Fault");
            // One step means two states, so hosts can show the parameter as a switch; the gain's 0
            // below means continuous.
            info.stepCount = 1;
            info.flags = ParameterInfo::kCanAutomate;
            return kResultOk;
        }

        if (index != 0)
            return kInvalidArgument;

        info = {};
        info.id = gainId;
        copyString (info.title, "Gain");
        copyString (info.shortTitle, "Gain");
        copyString (info.units, "dB");
        info.stepCount = 0;
        // Must agree with the starting value of normalisedGain, or a host's reset to default would
        // differ from a new instance.
        info.defaultNormalizedValue = 0.5;
        info.unitId = 0; // the root unit
        info.flags = ParameterInfo::kCanAutomate;
        return kResultOk;
    }

    tresult PLUGIN_API getParamStringByValue (ParamID id, ParamValue normalised, String128 text) override
    {
        if (id == faultId)
        {
            copyString (text, normalised >= 0.5 ? "On" : "Off");
            return kResultOk;
        }

        if (id != gainId)
            return kInvalidArgument;

        const auto gain = normalised * maximumGain;
        char buffer[32];

        // The logarithm needs a gain above 0, so zero gets a text of its own. A normalised 0.25 is
        // a gain of 0.5 and shows as -6.0; 1.0 shows as 6.0.
        if (gain > 0.0)
            std::snprintf (buffer, sizeof (buffer), "%.1f", 20.0 * std::log10 (gain));
        else
            std::snprintf (buffer, sizeof (buffer), "-inf");

        copyString (text, buffer);
        return kResultOk;
    }

    // The reverse of getParamStringByValue for the gain only; the fault's "On" and "Off" are not
    // parsed.
    tresult PLUGIN_API getParamValueByString (ParamID id, TChar* text, ParamValue& normalised) override
    {
        if (id != gainId || text == nullptr)
            return kInvalidArgument;

        std::string ascii;

        // Stops at 127 characters, the most a String128 holds before its zero, even if the host's
        // text has no terminator.
        for (int i = 0; i < 127 && text[i] != 0; ++i)
            ascii += (char) text[i];

        char* end = nullptr;
        const auto db = std::strtod (ascii.c_str(), &end);

        // An unmoved end pointer means that no number was found, and db == db is false only for a
        // NaN, which strtod accepts as the text "nan". Anything after the number, such as a unit,
        // is ignored.
        if (end == ascii.c_str() || ! (db == db))
            return kResultFalse;

        // Accepts the "-inf" that getParamStringByValue writes. Other values are clamped: "0"
        // gives 1 / 2 = 0.5, while "12" gives about 3.98 / 2 and ends at 1.
        normalised = std::isinf (db) && db < 0 ? 0.0 : clampNormalised (std::pow (10.0, db / 20.0) / maximumGain);
        return kResultOk;
    }

    ParamValue PLUGIN_API normalizedParamToPlain (ParamID id, ParamValue normalised) override
    {
        // The plain gain is the linear factor from 0 to 2; the conversion to and from decibels
        // happens only in the two text methods.
        return id == faultId ? normalised : normalised * maximumGain;
    }

    ParamValue PLUGIN_API plainParamToNormalized (ParamID id, ParamValue plain) override
    {
        return clampNormalised (id == faultId ? plain : plain / maximumGain);
    }

    ParamValue PLUGIN_API getParamNormalized (ParamID id) override
    {
        if (id == faultId)
            return faulty.load() ? 1.0 : 0.0;

        return id == gainId ? normalisedGain.load() : 0.0;
    }

    // Stores into the same atomics that process reads, because controller and processor are one
    // object; a value set here is heard from the next block without passing through a parameter
    // queue.
    tresult PLUGIN_API setParamNormalized (ParamID id, ParamValue value) override
    {
        if (id == faultId)
        {
            faulty = value >= 0.5;
            return kResultOk;
        }

        if (id != gainId)
            return kInvalidArgument;

        normalisedGain = clampNormalised (value);
        return kResultOk;
    }

    tresult PLUGIN_API setComponentHandler (IComponentHandler*) override { return kResultOk; }
    IPlugView* PLUGIN_API createView (FIDString) override { return nullptr; }

private:
    // The order of the comparisons matters for a NaN: it fails both and becomes 0, so no NaN
    // reaches the gain through here.
    static double clampNormalised (double value) { return value > 1.0 ? 1.0 : (value >= 0.0 ? value : 0.0); }

    void takeParameterChanges (IParameterChanges* changes)
    {
        if (changes == nullptr)
            return;

        for (int32 i = 0; i < changes->getParameterCount(); ++i)
        {
            auto* queue = changes->getParameterData (i);

            // The last point is fetched by count - 1, so an empty queue must be passed over first.
            if (queue == nullptr || queue->getPointCount() <= 0)
                continue;

            int32 offset = 0;
            ParamValue value = 0.0;

            // The block plays at the last value it was sent; a test fixture needs no ramps.
            if (queue->getPoint (queue->getPointCount() - 1, offset, value) != kResultOk)
                continue;

            if (queue->getParameterId() == gainId)
                normalisedGain = clampNormalised (value);
            else if (queue->getParameterId() == faultId)
                faulty = value >= 0.5;
        }
    }

    /** The state is the tag and the normalised gain as a little-endian double. Anything else is refused
        and leaves the gain as it was. */
    tresult readState (IBStream* stream)
    {
        char bytes[sizeof (stateTag) + sizeof (double)] = {};
        int32 numRead = 0;

        // The null test comes first, then the read, then its length, so the tag is compared only
        // when all 12 bytes have arrived. A shorter stream is refused.
        if (stream == nullptr || stream->read (bytes, (int32) sizeof (bytes), &numRead) != kResultOk
            || numRead != (int32) sizeof (bytes) || std::memcmp (bytes, stateTag, sizeof (stateTag)) != 0)
            return kResultFalse;

        double value = 0.0;
        // Copied rather than read through a cast pointer, since the value starts at byte 4, where
        // a double may not be aligned.
        std::memcpy (&value, bytes + sizeof (stateTag), sizeof (value));

        // Written as a negated range test so that a NaN is refused too. Out-of-range values are
        // rejected here, not clamped as they are for parameter changes.
        if (! (value >= 0.0 && value <= 1.0))
            return kResultFalse;

        normalisedGain = value;
        return kResultOk;
    }

    // Saves the gain only. The fault is not part of the state, so loading one leaves the fault as
    // it is.
    tresult writeState (IBStream* stream)
    {
        if (stream == nullptr)
            return kInvalidArgument;

        char bytes[sizeof (stateTag) + sizeof (double)];
        const double value = normalisedGain;
        std::memcpy (bytes, stateTag, sizeof (stateTag));
        std::memcpy (bytes + sizeof (stateTag), &value, sizeof (value));

        int32 numWritten = 0;
        return stream->write (bytes, (int32) sizeof (bytes), &numWritten) == kResultOk
                       && numWritten == (int32) sizeof (bytes)
                   ? kResultOk
                   : kResultFalse;
    }

    // Starts at 1 for whoever called new; createInstance gives that reference back.
    std::atomic<uint32> references { 1 };
    std::atomic<double> normalisedGain { 0.5 };
    std::atomic<bool> faulty { false };
    // Atomic because preparing resets them and process advances or reads them, possibly on
    // different threads. 24000 is half a second at 48 kHz, in force until setupProcessing brings
    // the real rate.
    std::atomic<int64> samplesSincePrepare { 0 }, faultPosition { 24000 };
    SpeakerArrangement arrangement = SpeakerArr::kStereo;
};

/** The module's one factory. It lives as long as the library, so its reference count only counts. */
class Factory final : public IPluginFactory2
{
public:
    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** object) override
    {
        if (sameId (interfaceId, FUnknown_iid) || sameId (interfaceId, IPluginFactory_iid)
            || sameId (interfaceId, IPluginFactory2_iid))
        {
            *object = static_cast<IPluginFactory2*> (this);
            addRef();
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
    {
        if (info == nullptr)
            return kInvalidArgument;

        *info = PFactoryInfo (vendorName, "", "", PFactoryInfo::kUnicode);
        return kResultOk;
    }

    int32 PLUGIN_API countClasses() override { return 1; }

    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        if (index != 0 || info == nullptr)
            return kInvalidArgument;

        *info = PClassInfo (effectClassId, PClassInfo::kManyInstances, kVstAudioEffectClass, effectName);
        return kResultOk;
    }

    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        if (index != 0 || info == nullptr)
            return kInvalidArgument;

        *info = PClassInfo2 (effectClassId, PClassInfo::kManyInstances, kVstAudioEffectClass, effectName, 0, "Fx",
                             vendorName, "1.0.0", kVstVersionString);
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (FIDString classId, FIDString interfaceId, void** object) override
    {
        *object = nullptr;

        // The class id arrives as a char pointer but holds the raw bytes of a TUID, so it is
        // compared as bytes and not as text.
        if (! sameId (classId, effectClassId))
            return kNoInterface;

        auto* effect = new GainEffect();
        const auto result = effect->queryInterface (interfaceId, object);
        // Gives back the reference from new. If the interface was found, the count goes 1, 2, 1
        // and the caller owns the last one; if not, it falls to 0 and the effect deletes itself,
        // with the object pointer left null.
        effect->release();
        return result;
    }

private:
    std::atomic<uint32> references { 1 };
};

Factory factory;

} // namespace

extern "C" {
SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    // The host releases the factory when it is done, so each call hands out a reference.
    factory.addRef();
    return &factory;
}

// Linux hosts look up this entry point and ModuleExit by name. Neither has work to do, as the
// factory is a static object built when the library loads.
SMTG_EXPORT_SYMBOL bool ModuleEntry (void*)
{
    return true;
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    return true;
}
}
