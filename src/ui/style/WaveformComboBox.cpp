#include "WaveformComboBox.h"

#include "core/shared/Theme.h"

namespace tarnwick
{

namespace
{
// A finished render reaches the message thread a moment before its renderer reports itself idle.
constexpr int lookAgainMs = 5;

/** One and a half cycles of the table across the width, starting three quarters into the cycle, with the
    table's full scale spanning twice the height. */
juce::Path wavePath (const std::vector<float>& table, int width, int height)
{
    juce::Path path;
    const auto n = (int) table.size();

    if (n == 0)
        return path;

    for (int x = 0; x < width; ++x)
    {
        const auto index = (int) ((double) x / (double) width * 1.5 * n + 0.75 * n) % n;
        const auto y = -(float) height * table[(size_t) index];
        x == 0 ? path.startNewSubPath (0.0f, y) : path.lineTo ((float) x, y);
    }

    return path;
}
} // namespace

WaveformComboBox::WaveformComboBox (const juce::String& name) : BM_IconComboBox (name)
{
    preview.addChangeListener (this);
    renderPreviews();
}

WaveformComboBox::~WaveformComboBox()
{
    preview.removeChangeListener (this);
}

void WaveformComboBox::copyWaveSettings (const WaveGenerator& source)
{
    preview.skew.store (source.skew.load());
    preview.setPhaseTarget (source.getPhaseTarget());
    preview.stereo.store (source.stereo.load());

    // The generator always renders with hard sync, so there is no flag to carry over.
    if (! juce::approximatelyEqual (preview.getToneOffset(), source.getToneOffset()))
        preview.setToneOffset (source.getToneOffset());

    preview.blepOvertoneDepth.store (source.blepOvertoneDepth.load());
    renderPreviews();
}

void WaveformComboBox::setStereo (bool shouldBeStereo)
{
    preview.stereo.store (shouldBeStereo);
}

void WaveformComboBox::renderPreviews()
{
    typeBeingRendered = 0;
    preview.waveType.store (typeBeingRendered);
    preview.requestRender();
}

void WaveformComboBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! lookingAgain)
        takeFinishedRender();
}

void WaveformComboBox::takeFinishedRender()
{
    lookingAgain = false;

    if (typeBeingRendered >= numDrawnWaves)
        return;

    // Once the renderer is idle the installed tables are those of the type last asked for.
    if (! preview.waitForTables (0))
    {
        lookingAgain = true;
        juce::Timer::callAfterDelay (lookAgainMs,
                                     [safe = SafePointer<WaveformComboBox> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->takeFinishedRender();
                                     });
        return;
    }

    previewTables[(size_t) typeBeingRendered] = preview.getTables();

    if (++typeBeingRendered < numDrawnWaves)
    {
        preview.waveType.store (typeBeingRendered);
        preview.requestRender();
        return;
    }

    rebuildIcons();
}

void WaveformComboBox::rebuildIcons()
{
    const int w = getWidth();
    const int h = getHeight();

    if (w == 0 || h == 0 || typeBeingRendered < numDrawnWaves)
        return;

    icons.clear();
    itemIds.clear();

    juce::DrawablePath waveIcon;
    waveIcon.setStrokeFill (juce::Colours::lightgrey);
    waveIcon.setFill (juce::Colours::lightgrey.withAlpha (0.0f));
    waveIcon.setStrokeThickness (3.0f);

    for (int type = 0; type < numDrawnWaves; ++type)
    {
        waveIcon.setPath (wavePath (previewTables[(size_t) type]->table, w, h));
        addItem (waveIcon, type + 1);
    }

    juce::DrawablePath noise;
    noise.setPath (theme::getIconPath (theme::IconId::noise));
    noise.setStrokeFill (waveIcon.getStrokeFill());
    noise.setFill (waveIcon.getFill());
    noise.setStrokeThickness (1.5f);
    addItem (noise, WaveGenerator::noise + 1);

    repaint();
}

void WaveformComboBox::resized()
{
    BM_IconComboBox::resized();

    if (icons.isEmpty())
        rebuildIcons();

    repaint();
}

} // namespace tarnwick
