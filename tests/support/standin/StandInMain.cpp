// The stand-in content service as a program of its own, for trying the online panels by hand: it serves a
// little generated content on loopback, prints its address on the first line, and runs until it is ended.
//
//   TarnwickStandIn [--port N]

#include "core/presets/PresetFiles.h"
#include "core/shared/MySharedData.h"
#include "support/StandInService.h"
#include "synth/TarnwickSynthAP.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>

namespace
{
// The only link between the signal handlers and main, which polls it.
std::atomic<bool> ending { false };

/** A preset file of the synth whose one change from the start-up sound is the given parameter value. */
juce::MemoryBlock makePreset (const juce::String& name, int parameterIndex, float value)
{
    // A whole synth is built for each preset so that the state comes from the processor's own
    // saving code and follows its format.
    tarnwick::TarnwickSynthAP synth;
    auto parameters = synth.getParameters();

    // An index outside the parameter list leaves the start-up sound unchanged.
    if (juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        parameters[parameterIndex]->setValueNotifyingHost (value);

    juce::MemoryBlock state;
    synth.getStateInformation (state);

    juce::ValueTree preset ("Preset");
    preset.setProperty ("name", name, nullptr);
    preset.setProperty ("product_name", "Tarnwick Synth", nullptr);
    preset.setProperty ("product_version", "9.09", nullptr);
    preset.setProperty ("state", tarnwick::stateToHex (state), nullptr);
    preset.appendChild (juce::ValueTree ("asset"), nullptr);
    const auto text = tarnwick::presetFileText (preset);
    // The block copies the bytes, so it outlives the local text. The count leaves out the
    // terminating zero.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

void fill (tarnwick::StandInService& service)
{
    using Service = tarnwick::StandInService;

    service.addAccount ({ 1, "test@example.org", "password", "Test User", 10.0 });
    service.addPack ({ 1, "Starter Pack", "Tarnwick Synth", 0.0 });
    service.addPack ({ 2, "Deep Pads", "Tarnwick Synth", 2.99 });

    const struct
    {
        int id;
        const char* name;
        int packId;
        const char* pack;
        double price;
    } presets[] { { 11, "Bright Pluck", 1, "Starter Pack", 0.0 },
                  { 12, "Soft Keys", 1, "Starter Pack", 0.0 },
                  { 13, "Wide Bass", 1, "Starter Pack", 0.0 },
                  { 21, "Glass Pad", 2, "Deep Pads", 0.99 },
                  { 22, "Slow Choir", 2, "Deep Pads", 0.99 } };

    // The id picks the parameter and its value, so the presets differ from one another: 11 sets
    // parameter 11 % 7 = 4 to 0.25 + 0.1 * 1 = 0.35, and 21 sets parameter 0 to the same value.
    for (const auto& p : presets)
        service.addPreset (Service::Preset (p.id, p.name, "Tarnwick Synth", p.packId, p.pack,
                                            makePreset (p.name, p.id % 7, 0.25f + 0.1f * (float) (p.id % 5)), -1,
                                            p.price));

    service.addFile ("/media/news.png", tarnwick::makePng (400, 80), "image/png");

    // Reference counted by JUCE: the var made from it below takes ownership, so it must not be
    // deleted by hand.
    auto* item = new juce::DynamicObject();
    item->setProperty ("headline", "Welcome");
    item->setProperty ("body", "This content comes from the stand-in service on this machine.");
    item->setProperty ("action", "none");
    item->setProperty ("action_url", "");
    item->setProperty ("news_image", service.addressOf ("media/news.png"));
    service.setNews (juce::Array<juce::var> { juce::var (item) });

    // The update panel's rows: a newer release of the synth, and another product that is not installed.
    juce::Array<juce::var> versions;

    for (const auto& [product, version] :
         { std::pair { tarnwick::getProductName(), tarnwick::getProductVersion() + 0.01f },
           std::pair { juce::String ("Tarnwick Effects"), 1.5f } })
    {
        auto* row = new juce::DynamicObject();
        row->setProperty ("product", product);
        // Two decimals keep the 0.01 step visible; 1.5 becomes "1.50".
        row->setProperty ("version", juce::String (version, 2));
        row->setProperty ("download", service.addressOf ("media/" + product.removeCharacters (" ") + "Setup.zip"));
        versions.add (juce::var (row));
    }

    service.setVersions (versions);
}
} // namespace

int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last: the synths made in fill need JUCE's message
    // manager.
    juce::ScopedJuceInitialiser_GUI juce;
    tarnwick::StandInService::Options options;
    options.pointClientsHere = false;

    // The loop stops one short of the end, so a --port with no number after it is ignored. If it
    // is given twice, the last one counts.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string (argv[i]) == "--port")
            options.port = std::atoi (argv[i + 1]);

    tarnwick::StandInService service (options);
    fill (service);
    // endl flushes, so a script reading through a pipe gets the address at once although the
    // program keeps running.
    std::cout << service.getBaseAddress() << std::endl;

    // The handlers do nothing but set the flag, since little else is allowed inside a signal
    // handler.
    std::signal (SIGTERM, [] (int) { ending = true; });
    std::signal (SIGINT, [] (int) { ending = true; });

    // Leaves within about 100 ms of a signal, and returning from main runs the destructors of the
    // service and then of JUCE.
    while (! ending)
        juce::Thread::sleep (100);

    return 0;
}
