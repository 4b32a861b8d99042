/*
 * Draws an editable curve of output level against input level and turns it into the table that the
 * audio thread reads. Mouse and key edits change the control points of the shown bank under that
 * bank's lock, then call rebuildCurve with the lock released; it sorts the points, writes the
 * table and lays out the path that paint strokes. The conversions between level and pixel are
 * inverse pairs, so a point lands where it was dropped. Painting also takes new level pairs from
 * the processor's queues and shows them as dots and as fading strips at both edges.
 */
#include "ui/effects/CurveGraph.h"

#include "core/shared/Theme.h"
#include "effects/filters/TalvineAP.h"
#include "ui/graphs/HistoryOverlay.h"
#include "ui/style/PanelPainters.h"

#include <cmath>

namespace tarnwick
{

namespace
{
constexpr int dotRingLength = 512;
// The histogram arrays in the class have 60 entries too. Both sizes must change together, since
// bin numbers run up to histogramBins - 1.
constexpr int histogramBins = 60;
constexpr float nearPx = 10.0f; // a press this close on both axes hits a point

// Zero and negative input is caught first because the logarithm has no finite value there, and
// results under -100 dB are raised to it. A linear 0.5 gives about -6 dB.
float toDb (float linear)
{
    return linear > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (linear)) : -100.0f;
}

// Runs from top to bottom with a stop at each sixtieth of the height, 61 with both ends.
// drawLevelDots sets the colours again by index before it fills, so what counts here is the number
// and position of the stops.
juce::ColourGradient edgeGradient (float height)
{
    juce::ColourGradient gradient (juce::Colours::grey, 0.0f, 0.0f, juce::Colours::grey, 0.0f, height, false);

    for (int c = 1; c < histogramBins; ++c)
        gradient.addColour ((double) c / histogramBins, juce::Colours::green);

    return gradient;
}
} // namespace

// The processor must outlive this component, whose destructor still calls it. The rings get their
// full length here because drawLevelDots indexes them modulo that length. The component is its own
// key listener, so keys arrive in the two-argument keyPressed.
CurveGraph::CurveGraph (TalvineAP* talvine) : processor (talvine)
{
    detectorRing.insertMultiple (0, 0.0f, dotRingLength);
    outputRing.insertMultiple (0, 0.0f, dotRingLength);
    setWantsKeyboardFocus (true);
    addKeyListener (this);
    processor->addChangeListener (this);
}

CurveGraph::~CurveGraph()
{
    processor->removeChangeListener (this);
    removeKeyListener (this);
}

//==================================================================================================
float CurveGraph::xForLevel (float dB) const
{
    // The ratio is 0 at 0 dB and 1 at the floor, and the root gives the loud end more room. With
    // floor -60 and power 1.5, -30 dB gives 0.5 to the power 2/3, about 0.63, so x is 37 % of the
    // width. The clamp also keeps a negative base out of the root.
    return (float) getWidth() * (1.0f - std::pow (juce::jlimit (floorDb, 0.0f, dB) / floorDb, 1.0f / power));
}

float CurveGraph::yForLevel (float dB) const
{
    return (float) getHeight() * std::pow (juce::jlimit (floorDb, 0.0f, dB) / floorDb, 1.0f / power);
}

// Inverse of xForLevel: 37 % of the width leaves 0.63, and 0.63 to the power 1.5 is 0.5, so -30
// dB. Positions beyond the edges clamp to -60 or 0 dB, which keeps a drag outside the graph in
// range, and a zero width counts as one pixel to avoid dividing by it.
float CurveGraph::levelForX (float x) const
{
    return floorDb * std::pow (juce::jlimit (0.0f, 1.0f, 1.0f - x / juce::jmax (1.0f, (float) getWidth())), power);
}

float CurveGraph::levelForY (float y) const
{
    return floorDb * std::pow (juce::jlimit (0.0f, 1.0f, y / juce::jmax (1.0f, (float) getHeight())), power);
}

// The list must hold at least one point: for an empty one the clamp gives -1, which names no
// point.
float CurveGraph::pointX (int i) const
{
    const auto& points = processor->banks[(size_t) shownBank].points;
    return xForLevel (points[juce::jmin (i, points.size() - 1)]->in_dB.getPlainValue());
}

float CurveGraph::pointY (int i) const
{
    const auto& points = processor->banks[(size_t) shownBank].points;
    return yForLevel (points[juce::jmin (i, points.size() - 1)]->out_dB.getPlainValue());
}

// The caller holds the bank's lock. The test area is a square, the lowest index wins where points
// overlap, and an offset of exactly 10 pixels no longer counts.
int CurveGraph::pointNear (juce::Point<float> p) const
{
    const int count = processor->banks[(size_t) shownBank].points.size();

    for (int i = 0; i < count; ++i)
        if (std::abs (pointX (i) - p.x) < nearPx && std::abs (pointY (i) - p.y) < nearPx)
            return i;

    return -1;
}

ControlPoint* CurveGraph::getSelectedPoint()
{
    if (shownBank < 0 || selected == nullptr)
        return nullptr;

    auto& bank = processor->banks[(size_t) shownBank];
    // JUCE's critical section is re-entrant, so callers that already hold this lock may call here.
    // They must go on holding it for as long as they use the returned point.
    const juce::ScopedLock sl (bank.lock);

    // The address alone is not enough, since a new point can be allocated where a deleted one was;
    // the generation tells the two apart.
    if (bank.generation != selectedGeneration || ! bank.points.contains (selected))
        selected = nullptr; // a loaded state replaced it

    return selected;
}

//==================================================================================================
void CurveGraph::setBank (int bank)
{
    if (bank == shownBank)
        return;

    shownBank = bank;
    selected = nullptr;

    // Keeps the outgoing bank's path before it is rebuilt. A path of mere sub-path starts counts
    // as empty, so a rebuild that stopped early does not replace the kept one.
    if (! curve.isEmpty())
        previousBankCurve = curve;

    rebuildCurve();
}

void CurveGraph::sortBanks()
{
    struct ByInputLevel
    {
        static int compareElements (const ControlPoint* a, const ControlPoint* b)
        {
            const float x = a->in_dB.getPlainValue(), y = b->in_dB.getPlainValue();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
    } order;

    for (auto& bank : processor->banks)
    {
        const juce::ScopedLock sl (bank.lock);
        // The stable sort keeps points of equal input level in their order, so a vertical step
        // does not flip between rebuilds. Only pointers move, so the selection still holds when a
        // point is dragged past its neighbour.
        bank.points.sort (order, true);
    }
}

// Finds the segment over each table entry, stores the output level there and builds the path from
// the same values. Call it without holding a bank's lock.
void CurveGraph::rebuildCurve()
{
    const float w = (float) getWidth(), h = (float) getHeight();

    // Without a size every position is zero, and a segment's share would be 0 / 0.
    if (! (w > 0.0f && h > 0.0f))
        return;

    curve.clear();
    // The two corner starts draw nothing but stretch the path's bounds to the whole component.
    // Once this path has become previousBankCurve, scaleToFit maps those bounds to the new size;
    // without them a curve covering part of the graph would be stretched to fill it.
    curve.startNewSubPath (0.0f, 0.0f);
    curve.startNewSubPath (w, h);

    if (! previousBankCurve.isEmpty())
        previousBankCurve.scaleToFit (0.0f, 0.0f, w, h, false);

    // The path is still empty at this point, so the next paint tries again, and the table is left
    // as it was.
    if (shownBank < 0 || processor->isBusy())
        return;

    // Sorted before this bank's lock is taken: sorting takes each bank's lock in turn, and holding one bank's
    // lock while taking another's would order them differently for each bank shown.
    sortBanks();
    auto& bank = processor->banks[(size_t) shownBank];
    const juce::ScopedLock sl (bank.lock);

    if (bank.points.isEmpty())
        return; // the table keeps its values

    const int last = bank.points.size() - 1;
    auto& table = processor->curveTable[(size_t) shownBank];
    float lastPathX = 0.0f;

    for (int i = 0; i < TalvineAP::curveTableSize; ++i)
    {
        // Entries are even steps in dB, not in pixels: entry 0 is -60 dB, the middle one -30 dB,
        // and the last stays one step short of 0 dB.
        const float x = xForLevel (floorDb * (1.0f - (float) i / (float) TalvineAP::curveTableSize));
        float y = h;

        if (x < pointX (0))
        {
            y = pointY (0);
        }
        else if (x >= pointX (last))
        {
            y = pointY (last); // also exactly at the last point, where no later point bounds a segment
        }
        else
        {
            int j = 1;

            // Ends because x is left of the last point. It stops at the first point strictly right
            // of x, so points sharing an x are passed over and the division below has a width
            // above zero.
            while (pointX (j) <= x)
                ++j;

            const int k = j - 1;
            const float t = (x - pointX (k)) / (pointX (j) - pointX (k));
            const auto& from = *bank.points.getUnchecked (k);

            // Interpolates pixel positions, thus on the warped scale: from y 80 to y 40, t = 0.25
            // gives 70 on a straight segment.
            if (from.curveType == 0)
                y = pointY (k) + (pointY (j) - pointY (k)) * t;
            else if (from.curveType == 1)
                y = pointY (k) + bendCurve (t, from.curve_y) * (pointY (j) - pointY (k));
        }

        // Stored as a positive number of dB below full level: the top of the graph gives 0, the
        // bottom 60.
        table[(size_t) i].store (-levelForY (y), std::memory_order_relaxed);

        if (i == 0)
        {
            curve.startNewSubPath (x, y);
            lastPathX = x;
        }
        else if (x - lastPathX > 1.0f || i == TalvineAP::curveTableSize - 1)
        {
            // Steps of a pixel or less add no vertex, except the final entry, so that the line
            // reaches its end. The table above still gets each entry.
            curve.lineTo (x, y);
            lastPathX = x;
        }
    }
}

void CurveGraph::changeListenerCallback (juce::ChangeBroadcaster*)
{
    getSelectedPoint(); // forgets a point that a loaded state removed
    rebuildCurve();
}

//==================================================================================================
void CurveGraph::mouseMove (const juce::MouseEvent& e)
{
    bool near = false;

    if (shownBank >= 0)
    {
        const juce::ScopedLock sl (processor->banks[(size_t) shownBank].lock);
        near = pointNear (e.position) >= 0;
    }

    setMouseCursor (near ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void CurveGraph::mouseDown (const juce::MouseEvent& e)
{
    // Stays fixed during a drag: bendSegmentsAt picks its segments by this position, so the same
    // ones bend however far the pointer travels.
    mouseDownPosition = e.position;
    // Cleared first, so that a drag begun on empty space bends a segment instead of moving the
    // last selected point.
    selected = nullptr;

    if (shownBank < 0)
        return;

    auto& bank = processor->banks[(size_t) shownBank];
    const juce::ScopedLock sl (bank.lock);

    if (const int i = pointNear (e.position); i >= 0)
    {
        selected = bank.points.getUnchecked (i);
        selectedGeneration = bank.generation;
    }
}

// Both ends of a segment count, so a press exactly on a shared x bends both neighbours, and a
// press outside the outer points bends nothing.
void CurveGraph::bendSegmentsAt (juce::Point<float> p)
{
    auto& bank = processor->banks[(size_t) shownBank];
    const juce::ScopedLock sl (bank.lock);

    for (int k = 0; k + 1 < bank.points.size(); ++k)
    {
        const float x0 = pointX (k), x1 = pointX (k + 1), y0 = pointY (k), y1 = pointY (k + 1);

        if (! (x0 <= mouseDownPosition.x && mouseDownPosition.x <= x1))
            continue;

        // A vertical or flat segment has no share to take along that axis: its bend stays.
        auto& point = *bank.points.getUnchecked (k);

        if (x1 > x0)
            point.curve_x = juce::jlimit (0.0f, 1.0f, (p.x - x0) / (x1 - x0));

        // The signs cancel on a rising segment: from y0 = 80 to y1 = 40, a pointer at 50 gives -30
        // / -40 = 0.75. rebuildCurve reads this share, while curve_x places the handle in
        // paintPoints.
        if (! juce::exactlyEqual (y0, y1))
            point.curve_y = juce::jlimit (0.0f, 1.0f, (p.y - y0) / (y1 - y0));
    }
}

void CurveGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (shownBank < 0)
        return;

    {
        // The point is written under the bank's lock, which a state or preset load on the load thread takes
        // before it deletes the points: checked and written within one hold, the point cannot go in between.
        auto& bank = processor->banks[(size_t) shownBank];
        const juce::ScopedLock sl (bank.lock);

        if (auto* point = getSelectedPoint())
        {
            point->in_dB.setPlainValue (levelForX (e.position.x));
            point->out_dB.setPlainValue (levelForY (e.position.y));
        }
        else
        {
            bendSegmentsAt (e.position);
        }
    }

    // The lock must be released by now, since the rebuild takes each bank's lock in turn.
    rebuildCurve();
    repaint();
}

// Needs a shown bank and no lock held. The list deletes the point it removes, so the selection is
// cleared before the rebuild and repaint.
void CurveGraph::removePoint (ControlPoint* point)
{
    {
        auto& bank = processor->banks[(size_t) shownBank];
        const juce::ScopedLock sl (bank.lock);
        bank.points.removeObject (point);
    }

    selected = nullptr;
    rebuildCurve();
    repaint();
}

void CurveGraph::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (shownBank < 0)
        return;

    auto& bank = processor->banks[(size_t) shownBank];
    ControlPoint* hit = nullptr;

    {
        const juce::ScopedLock sl (bank.lock);

        if (const int i = pointNear (e.position); i >= 0)
            hit = bank.points.getUnchecked (i);
    }

    if (hit != nullptr)
    {
        // A load may have deleted the hit point since the lock was released, so it is compared,
        // not read. The press that came before the double-click has normally selected it already.
        if (hit == getSelectedPoint())
            removePoint (hit);

        return;
    }

    auto* point = new ControlPoint();
    point->in_dB.setPlainValue (levelForX (e.position.x));
    point->out_dB.setPlainValue (levelForY (e.position.y));
    // Puts the bend handle at the middle of the segment that starts here.
    point->curve_x = point->curve_y = 0.5f;

    {
        const juce::ScopedLock sl (bank.lock);
        // The bank takes ownership. The point goes to the end of the list, and rebuildCurve sorts
        // it into place.
        bank.points.add (point);
        selectedGeneration = bank.generation;
    }

    selected = point;
    rebuildCurve();
    repaint();
}

bool CurveGraph::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if ((key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey) && shownBank >= 0)
    {
        bool removed = false;
        {
            auto& bank = processor->banks[(size_t) shownBank];
            const juce::ScopedLock sl (bank.lock);

            if (auto* point = getSelectedPoint())
            {
                bank.points.removeObject (point);
                removed = true;
            }
        }

        if (removed)
        {
            // Laid out again without the lock: the curve takes each bank's lock in turn.
            selected = nullptr;
            rebuildCurve();
            repaint();
        }
    }

    // Each key is reported as used, even one that did nothing here, so JUCE passes it no further.
    return true;
}

//==================================================================================================
void CurveGraph::drawLevelDots (juce::Graphics& g)
{
    // A dot needs one value from each queue, so the smaller count is used, and both rings share
    // one index.
    const int v = juce::jmin (processor->detectorDotQueue->readIntoRing (detectorRing, dotWriteIndex),
                              processor->outputDotQueue->readIntoRing (outputRing, dotWriteIndex));
    const auto mark = findColour (theme::highlightColourId);
    const float w = (float) getWidth(), h = (float) getHeight();
    // The strips count from the floor at the top: a level's bin is its share of the input axis.
    const auto bin = [this] (float dB)
    { return juce::jlimit (0, histogramBins - 1, (int) ((histogramBins - 1) * xForLevel (dB) / (float) getWidth())); };

    // Only this paint's new pairs show, so they are drawn straight over the curve rather than kept in an image.
    for (int i = 0; i < v; ++i)
    {
        const int index = (dotWriteIndex + i) % dotRingLength;
        const float detectorDb = toDb (detectorRing[index]), outputDb = toDb (outputRing[index]);

        // Decays once per pair, not per paint, so the fade follows the data: a bin that is not hit
        // again falls to half after about 138 pairs.
        for (auto* histogram : { &leftHistogram, &rightHistogram })
            for (auto& value : *histogram)
                value *= 0.995f;

        // At -30 dB the share of the width is 0.37 and the bin (int) (59 * 0.37) = 21. Levels at
        // or below -60 dB fall into bin 0.
        leftHistogram[(size_t) bin (detectorDb)] = 1.0f;
        rightHistogram[(size_t) bin (outputDb)] = 1.0f;

        const float x = xForLevel (detectorDb), y = yForLevel (outputDb);
        // From 0 for the oldest pair to 1 for the newest, which raises the alpha from 0.27 to
        // 0.30. The test avoids 0 / 0 for a single pair.
        const float share = v > 1 ? (float) i / (float) (v - 1) : 0.0f;
        g.setColour (mark.withAlpha ((0.9f + 0.1f * share) * 0.3f).withRotatedHue ((x + y) / 300.0f * 0.05f));
        g.fillEllipse (x - 2.0f, y - 2.0f, 4.0f, 4.0f);
    }

    // The gradients have one more stop than the histograms have bins: the last one shows nothing.
    for (auto [gradient, histogram] :
         { std::pair { &leftGradient, &leftHistogram }, { &rightGradient, &rightHistogram } })
    {
        for (int c = 0; c < gradient->getNumColours(); ++c)
        {
            const float value = c < histogramBins ? (*histogram)[(size_t) c] : 0.0f;
            gradient->setColour (c, mark.withAlpha (value).withRotatedHue (-0.1f * value));
        }
    }

    g.setGradientFill (leftGradient);
    g.fillRect (0.0f, 0.0f, 4.0f, h);
    g.setGradientFill (rightGradient);
    g.fillRect (w - 4.0f, 0.0f, 4.0f, h);

    // Moved on after drawing, because the loop above counts from the old index.
    dotWriteIndex = (dotWriteIndex + v) % dotRingLength;
}

void CurveGraph::paintMorphedCurve (juce::Graphics& g)
{
    const float m = processor->morph.getNormalisedValue();

    if (! processor->morph.isActive() || m <= 0.0f || m >= 1.0f)
        return;

    morphedCurve.clear();

    for (int x = 0; x < getWidth(); x += 2)
    {
        // The gain is a change in dB added to the input level: -30 with a gain of -6 is drawn at
        // -36. levelForX gives no less than -60, so the conversion's -100 dB limit is not reached.
        const float level = levelForX ((float) x);
        const float y =
            yForLevel (processor->gainForLevel (juce::Decibels::decibelsToGain (level, -100.0f), m) + level);

        if (x == 0)
            morphedCurve.startNewSubPath ((float) x, y);
        else
            morphedCurve.lineTo ((float) x, y);
    }

    g.setColour (findColour (theme::shade2ColourId).withAlpha (0.5f).withMultipliedSaturation (0.5f));
    g.strokePath (morphedCurve, juce::PathStrokeType (1.25f));
}

void CurveGraph::paintPoints (juce::Graphics& g)
{
    if (shownBank < 0)
        return;

    auto& bank = processor->banks[(size_t) shownBank];
    const juce::ScopedLock sl (bank.lock);
    const auto mark = findColour (theme::highlightColourId);
    const auto mouse = getMouseXYRelative().toFloat();
    const bool over = isMouseOver();
    const bool held = isMouseButtonDown();

    for (int k = 0; k < bank.points.size(); ++k)
    {
        const auto* point = bank.points.getUnchecked (k);
        const auto colour = point == selected ? mark : findColour (theme::textColourId);
        const auto centre = juce::Point<float> (pointX (k), pointY (k));
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (centre));
        g.setColour (colour.withAlpha (0.66f));
        g.drawEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (centre), 2.0f);

        if (k + 1 >= bank.points.size())
            continue;

        const float x0 = centre.x, x1 = pointX (k + 1), y1 = pointY (k + 1);
        // With the pointer over the graph, the segment of the last press shows its handle; while a
        // button is held, so does the one under the pointer.
        const bool showHandle = (over && x0 <= mouseDownPosition.x && mouseDownPosition.x <= x1)
                                || (held && x0 <= mouse.x && mouse.x <= x1);

        if (! showHandle)
            continue;

        // The reverse of bendSegmentsAt: with x0 = 100, x1 = 200 and curve_x = 0.5 the handle sits
        // at x 150.
        const juce::Point<float> handle (x0 + point->curve_x * (x1 - x0), centre.y + point->curve_y * (y1 - centre.y));
        g.setColour (mark.withBrightness (0.75f).withMultipliedSaturation (0.5f));
        g.drawEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (handle), 1.5f);
        g.setColour (mark.withAlpha (0.25f));
        g.drawLine ({ handle, centre }, 1.5f);
        g.drawLine ({ handle, { x1, y1 } }, 1.5f);
    }
}

void CurveGraph::paintGrid (juce::Graphics& g)
{
    const auto grid = findColour (theme::shade2ColourId);
    const float w = (float) getWidth(), h = (float) getHeight();

    forEachHistoryGridLevel (60.0f,
                             [&] (int level, bool major)
                             {
                                 g.setColour (grid.withAlpha (major ? 0.2f : 0.1f));
                                 const float y = (1.0f - std::pow ((float) level / 60.0f, 1.0f / power)) * h;
                                 // The inset of 4 pixels keeps the lines off the histogram strips.
                                 g.drawLine (4.0f, y, w - 4.0f, y, 1.0f);
                             });
}

void CurveGraph::paint (juce::Graphics& g)
{
    updateShiftedColours();
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto background = findColour (theme::graphBackgroundColourId);
    fillWithCachedGradient (g, getWidth(), getHeight(),
                            juce::ColourGradient (background.withAlpha (0.85f), 0.2f * w, 0.0f,
                                                  background.withAlpha (0.55f), w, 0.0f, false));

    // Catches up on a rebuild that stopped early, for instance while the processor was busy.
    if (curve.isEmpty())
        rebuildCurve();

    const auto shade = findColour (theme::shade2ColourId);
    // The shade below the diagonal fades out within a twentieth of the way across; only that strip is filled.
    juce::Path below;
    // The gradient reaches zero on a line parallel to the diagonal, and these are its crossings
    // with the right and bottom edges. For 600 by 400 they are y = 43 and x = 65.
    const float stripRight = w > 0.0f ? 0.05f * (w + h * h / w) : h;
    const float stripBottom = h > 0.0f ? 0.05f * (h + w * w / h) : w;

    // In a long, thin component that line would miss an edge: 600 by 20 gives 30 against a height
    // of 20. The whole triangle is filled then.
    if (stripRight < h && stripBottom < w)
        below.addQuadrilateral (0.0f, h, w, 0.0f, w, stripRight, stripBottom, h);
    else
        below.addTriangle (0.0f, h, w, 0.0f, w, h);
    g.setGradientFill (juce::ColourGradient (shade.withAlpha (0.25f), w / 2.0f, h / 2.0f, shade.withAlpha (0.0f),
                                             w / 2.0f + 0.05f * h, h / 2.0f + 0.05f * w, false));
    g.fillPath (below);

    // drawLevelDots divides by the width, so an empty size must not get there.
    if (isEnabled() && w > 0.0f && h > 0.0f)
        drawLevelDots (g);

    if ((bool) processor->getStateProperty ("morphEnabled", false))
    {
        g.setColour (shade.withAlpha (0.33f));
        g.strokePath (previousBankCurve, juce::PathStrokeType (1.5f));
    }

    g.setColour (shade);
    g.strokePath (curve, juce::PathStrokeType (1.85f));
    paintMorphedCurve (g);
    paintPoints (g);
    paintGrid (g);
}

void CurveGraph::resized()
{
    // Below 30 pixels either way the old layout stays, and no bank is chosen until a larger size
    // arrives.
    if (getWidth() < 30 || getHeight() < 30)
        return;

    if (shownBank < 0)
    {
        setBank (TalvineAP::bankB); // so that the other bank's curve is bank B's
        setBank (TalvineAP::bankA);
    }

    rebuildCurve();
    // The gradient ends at the height, so a new size needs a new one. The levels survive in the
    // histograms, which colour it again at the next paint of the dots.
    leftGradient = edgeGradient ((float) getHeight());
    rightGradient = edgeGradient ((float) getHeight());
}

} // namespace tarnwick
