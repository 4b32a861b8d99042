/*
 * Builds the proxies and the LFO link through which an owning effect exposes a member filter.
 * linkFilterLfo looks the proxies up by index in the owner's list, so the owner must append them
 * before calling it.
 */
#include "effects/time/FilterProxies.h"

#include "core/modulation/WaveGenMod.h"

namespace tarnwick
{

MidiParam* makeProxy (MidiParam& source, const juce::String& shownName, const juce::String& id)
{
    auto* param = id.isEmpty() ? new MidiParam (&source) : new MidiParam (id, &source);
    param->setDisplayName (shownName);
    return param;
}

std::vector<MidiParam*> makeFilterProxies (AutoFilterProcessor& filter,
                                           const std::function<juce::String (int, const juce::String&)>& shownName)
{
    std::vector<MidiParam*> proxies;

    for (int i = 0; i < filter.getNumParams(); ++i)
    {
        auto* source = filter.getParam (i);
        const auto name = source->getName (100);
        proxies.push_back (makeProxy (*source, shownName (i, name), "Filter " + name));
    }

    return proxies;
}

juce::ReferenceCountedObjectPtr<AutoMod> linkFilterLfo (InternalPlugin& owner, MidiParam& target, int firstLfoProxy,
                                                        float depth)
{
    auto lfo = owner.findOrAddModulator (AutoMod::waveGeneratorType, &target);
    auto* wave = dynamic_cast<WaveGenMod*> (lfo.get());

    // Without a wave generator the four proxies keep the links they had.
    if (wave == nullptr)
        return nullptr;

    lfo->locked = true;
    // This order must match the owner's four consecutive LFO proxies, 16 to 19 in the glitch
    // effect.
    MidiParam* sources[] = { &wave->freq, &wave->amp, &wave->skew, &wave->phase };

    for (int i = 0; i < 4; ++i)
        if (auto* proxy = owner.getParam (firstLfoProxy + i))
            proxy->linkTo (sources[i], false);

    // The default of -1 leaves the depth alone, while 0 is a real depth.
    if (depth >= 0.0f)
        target.getValueObject()->setModScalar (owner.indexOfModulator (lfo), depth);

    return lfo;
}

} // namespace tarnwick
