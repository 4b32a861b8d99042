#pragma once

#include "ui/style/SyncRepaintComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarnwick
{

class InternalPlugin;
class MidiParam;

/** Base of the graph and pad views: renders into an image while its plug-in is switched on, draws the image,
    an overlay, handles for its two parameters and a soft glare, and steers the two parameters with the mouse
    (across to x, up to y), each edit one gesture.

    The parameter links are weak and checked one by one: a graph outlives deleted parameters and then ignores
    the mouse and draws no handles. Message thread only.
*/
class XY_Graph : public SyncRepaintComponent
{
public:
    XY_Graph (InternalPlugin* plugin, int xParamIndex, int yParamIndex);
    ~XY_Graph() override;

    /** Draws the subclass's current data into `image`. */
    virtual void renderGraph() = 0;

    /** Drawn over the image; nothing by default. */
    virtual void paintOverlay (juce::Graphics&) {}

    static void drawHandle (juce::Graphics& g, XY_Graph& graph, float x, float y, juce::Colour colour);
    void drawHandles (juce::Graphics& g);
    static void paintGlare (juce::Graphics& g, juce::Component& component);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    float getFramesPerSecond() const noexcept { return fps; }

    /** The plug-in whose switch decides whether the graph draws; an editor may show a member effect's graph
        under its own switch. */
    InternalPlugin* getPlugin() const;
    void setPlugin (InternalPlugin* newPlugin);

    juce::WeakReference<MidiParam> xParam, yParam;
    juce::WeakReference<MidiParam> pressParam; ///< set to 1 on a press, and left there
    bool drawEnabled = true;

protected:
    /** Whether `paint` renders the image now: showing, at least 20 x 20, enabled and its plug-in switched on. */
    bool rendersItsImage() const;

    juce::int64 lastPaintTime = 0;
    float fps = 0.0f;
    juce::WeakReference<InternalPlugin> plugin;
    juce::Image image { juce::Image::ARGB, 600, 600, true };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XY_Graph)
};

} // namespace tarnwick
