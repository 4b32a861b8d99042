#pragma once

#include "dsp/WaveGenerator.h"
#include "ui/style/BM_IconComboBox.h"

#include <array>

namespace tarnwick
{

/** The wave-type picker: an icon box whose icons are drawn from a preview generator of its own, so that they
    show the waves with the skew, hard-sync tone and overtone depth of the generator being edited. Items 1 to 5
    are the table waves (sine, saw down, saw up, triangle, square), item 6 the noise icon.

    The preview renders one wave type after another on its renderer thread; each finished render reaches
    `changeListenerCallback` on the message thread, which keeps the tables and asks for the next type. The
    icons are rebuilt once all five are in. Message thread only.
*/
class WaveformComboBox : public BM_IconComboBox, private juce::ChangeListener
{
public:
    explicit WaveformComboBox (const juce::String& name);
    ~WaveformComboBox() override;

    /** Takes the settings that shape the drawn waves from the source, then renders the previews again. */
    void copyWaveSettings (const WaveGenerator& source);

    /** Whether the preview plays its right channel inverted. */
    void setStereo (bool shouldBeStereo);

    void resized() override;

    /** The preview whose tables the icons show. */
    WaveGenerator preview;

    static constexpr int numDrawnWaves = 5; ///< the table waves; the sixth type, noise, takes the theme's icon

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** Keeps the tables of a finished render and asks for the next type; while the renderer is still busy it
        looks again a moment later instead of waiting on the message thread. */
    void takeFinishedRender();

    /** Renders the previews of all drawn types again, starting with the first. */
    void renderPreviews();
    void rebuildIcons();

    std::array<WaveTables::Ptr, numDrawnWaves> previewTables;
    int typeBeingRendered = 0; // numDrawnWaves once every table is in
    bool lookingAgain = false; // a later look at the renderer is on its way

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformComboBox)
};

} // namespace tarnwick
