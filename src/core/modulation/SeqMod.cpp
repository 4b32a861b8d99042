/*
 * Plays a ring of grid values as a modulation signal and can record a parameter's movements into
 * it. For each block, process turns the transport position into a place in the pattern, reads the
 * interpolated value there and then lets record draw into the grid, so a drawn step is heard from
 * the next block on. Drawing, loading and changed settings all end in applyShapeLocked, which
 * rebuilds the points between step starts. The grid and the last drawn index are shared between
 * threads and are touched only under gridLock.
 */
#include "core/modulation/SeqMod.h"

#include "core/modulation/ModulatorSupport.h"
#include "dsp/StoredValue.h"

#include <cmath>

namespace tarnwick
{

namespace
{
const juce::Identifier gridKey ("autoData");

constexpr double stepStartTolerance = 0.00001;
constexpr double shortestPatternMeasures = 1.0 / 64.0;

/** x wrapped into 0..1, for negative positions too. */
double wrapIntoPattern (double x)
{
    const double wrapped = x - std::floor (x);
    return wrapped < 1.0 ? wrapped : 0.0; // a tiny negative x rounds up to 1
}

// The remainder of a negative index is negative in C++, so the size is added before the second
// remainder: -1 gives 127 and 128 gives 0.
int wrapIndex (int index)
{
    return ((index % SeqMod::gridSize) + SeqMod::gridSize) % SeqMod::gridSize;
}
} // namespace

SeqMod::SeqMod()
{
    modType = sequencerType;

    ParameterSetup (steps).skewForCentre (16.0f).wholeNumbers().defaultPlain (16.0f).startPlain (16.0f);
    ParameterSetup (shape)
        .wholeNumbers()
        .choices ({ "linear", "bezier", "quad", "exp" })
        .defaultPlain (1.0f)
        .startPlain (1.0f);
    ParameterSetup (skew).units ("%").defaultPlain (0.0f).startPlain (0.0f);
    ParameterSetup (dest).wholeNumbers().choices ({ "next", "prev", "max", "min", "zero" }).startPlain (1.0f);
    ParameterSetup (amt).units ("%").defaultPlain (100.0f).startPlain (100.0f);

    // Pattern lengths of an eighth of a measure to eight measures, one measure at the middle of the travel.
    len.setModeRange (ParameterValueObject::beatQuantisedMode, { 0.125f, 8.0f }, 0, ParameterValueObject::noScaleMask);
    len.setBeatQuantisation (ParameterValueObject::beatStraight);
    len.textPrefix = "1/";
    ParameterSetup (len)
        .skewForCentre (1.0f)
        .choices ({ "1/8", "1/4", "1/2", "1", "2", "4", "8" })
        .defaultPlain (1.0f)
        .startPlain (1.0f);

    setCurrentState (new ModState());
    // "Len" is left out because it changes only how fast the pattern is read, not the grid's
    // contents.
    listenToParameters (*this, { &steps, &shape, &skew, &dest, &amt });
}

SeqMod::~SeqMod()
{
    // Clearing the weak references first makes an attach call still waiting on the message thread
    // find nothing and do nothing.
    masterReference.clear();
}

int SeqMod::getNumSteps() const
{
    // A whole number read back through the skewed range can come out just below itself.
    return juce::jlimit (4, 64, (int) ParameterValueObject::wholePart (steps.getPlainValue()));
}

// Returns a copy, so callers can go through the values without holding the lock.
std::array<float, SeqMod::gridSize> SeqMod::getGrid() const
{
    const juce::ScopedLock sl (gridLock);
    return grid;
}

//==============================================================================
int SeqMod::stepIndexAt (double position) const
{
    const int numSteps = getNumSteps();
    // With 16 steps, position 0.3 gives 4.8, so step 4 and grid index 32. Just below 1 the
    // tolerance can lift the result to the step count, which wrapIndex brings back to index 0.
    const auto step = std::floor (wrapIntoPattern (position) * numSteps + stepStartTolerance * numSteps);
    return wrapIndex ((int) std::floor (step * gridSize / numSteps));
}

float SeqMod::getValueAt (float position) const
{
    const double p = wrapIntoPattern (position) * gridSize;
    const double below = std::floor (p);
    const int lower = wrapIndex ((int) below);
    // Past the last grid point the upper neighbour is point 0, so the end of the pattern blends
    // into its start.
    const int upper = wrapIndex ((int) std::ceil (p));
    const auto fraction = (float) (p - below);

    const juce::ScopedLock sl (gridLock);
    const float value = grid[(size_t) lower] + (grid[(size_t) upper] - grid[(size_t) lower]) * fraction;
    return juce::jlimit (-1.0f, 1.0f, value);
}

float SeqMod::getPlayPosition() const
{
    if (getCurrentState() == nullptr)
        return 0.0f;

    const auto position = playHead.getPosition();
    const double ppq = position->getPpqPosition().orFallback (0.0);
    const int numerator = playHead.getTimeSigNumerator();

    // Bar number and fraction both come from the metre, so the position runs on steadily in any of them.
    const double bars = ppq / (numerator > 0 ? numerator : 4);
    const double barNumber = std::floor (bars);
    const double barFraction = bars - barNumber;
    const double length = juce::jmax ((double) len.getPlainValue(), shortestPatternMeasures);

    double inPattern = barFraction;

    // A pattern of 2 measures at bar 5.25 is in its second bar: 1 / 2 + 0.25 / 2 = 0.625. One of
    // 0.25 measures restarts within each bar: at 0.6 of a bar, 0.1 remains, which is 0.4 of the
    // pattern.
    if (length > 1.0)
        inPattern = (barNumber - length * std::floor (barNumber / length)) / length + barFraction / length;
    else if (length < 1.0)
        inPattern = std::fmod (barFraction, length) / length;

    return (float) wrapIntoPattern (inPattern);
}

//==============================================================================
void SeqMod::process (const ModState::Ptr& state)
{
    beginBlock (state);

    const float position = getPlayPosition();
    const float v = getValueAt (position);
    const bool bipolar = range.getPlainValue() > 0.5f;

    state->value = bipolar ? v : juce::jlimit (0.0f, 1.0f, (v + 1.0f) * 0.5f);
    state->elapsed = position;

    const bool playing = playHead.getPosition()->getIsPlaying();

    if (playing)
        setCurrentState (state);

    record (position, playing);
}

void SeqMod::record (float position, bool playing)
{
    auto* target = recordTarget.load();

    if (! recording || target == nullptr)
        return;

    auto* valueObject = target->getValueObject();

    if (valueObject == nullptr)
        return;

    if (target->isGestureInProgress())
    {
        // The host value, which the modulation offset does not move: the gesture's distance from where it began.
        const float distance = target->getValue() - recordBaseValue;
        drawStep (position, distance);
        valueObject->modulationHold = true;

        // While the transport stands still the position stays inside one step. Giving the
        // following step the same value makes the curve between them flat when the destination is
        // "next".
        if (! playing)
            drawStep (position + 1.0f / (float) getNumSteps(), distance);
    }
    else
    {
        // While armed, each block without a gesture puts the parameter back to its base value, so
        // the movement lives on only in the grid.
        target->setValue (recordBaseValue);
        valueObject->modulationHold = false;
    }
}

void SeqMod::setRecordTarget (MidiParam* parameter)
{
    recordEnabled = true;

    if (parameter != nullptr)
    {
        recordBaseValue = parameter->getValue();
        // Distances from the base can be negative, as a move from 0.6 to 0.2 gives -0.4, so the
        // output is switched to the bipolar range.
        range.setNormalisedValue (1.0f, false, 0.0);
        recordTarget = parameter;
        recording = true;
        return;
    }

    recording = false;

    // A gesture cut short by disarming must not leave its parameter without modulation.
    if (auto* previous = recordTarget.exchange (nullptr))
        if (auto* valueObject = previous->getValueObject())
            valueObject->modulationHold = false;

    const juce::ScopedLock sl (gridLock);
    lastDrawnIndex = -1;
}

//==============================================================================
void SeqMod::fillSteps (float value)
{
    // This writes the points between step starts too and does not reshape, so the grid is flat
    // until the next shaping.
    const juce::ScopedLock sl (gridLock);
    grid.fill (juce::jlimit (-1.0f, 1.0f, value));
}

void SeqMod::setDrawing (bool shouldDraw)
{
    drawing = shouldDraw;

    if (! shouldDraw)
    {
        // Forgetting the last index keeps a later stroke from being joined to the end of this one.
        const juce::ScopedLock sl (gridLock);
        lastDrawnIndex = -1;
    }
}

void SeqMod::drawStep (float position, float value)
{
    value = juce::jlimit (-1.0f, 1.0f, value);
    const int index = stepIndexAt (position);

    const juce::ScopedLock sl (gridLock);

    if (drawing && lastDrawnIndex != -1 && lastDrawnIndex != index)
        fillPassedSteps (lastDrawnIndex, index, value);

    grid[(size_t) index] = value;
    lastDrawnIndex = index;
    applyShapeLocked();
}

void SeqMod::fillPassedSteps (int from, int to, float value)
{
    // The walk goes the shorter way around the ring; each step start it passes takes the value in between.
    const int distance = std::abs (from - to);
    // From 120 to 8 the distance is 112, more than half the ring, so the walk goes forward over
    // the end in 16 points.
    const bool wraps = gridSize / 2 < distance;
    const int length = wraps ? gridSize - distance : distance;
    const int direction = (to < from) != wraps ? -1 : 1;
    const float startValue = grid[(size_t) from];

    for (int g = from, l = 0; g != to; g = wrapIndex (g + direction), ++l)
    {
        const float t = (float) l / (float) length;

        if (t < 0.0f || t > 1.0f)
            break;

        // Several grid points belong to one step, and the last one visited decides its value. With
        // 16 steps, walking from 0 to 32, step start 8 is written for points 8 to 15 and keeps t =
        // 15/32.
        const int start = stepIndexAt ((double) g / gridSize);

        if (start != from && start != to)
            grid[(size_t) start] = startValue + (value - startValue) * t;
    }
}

//==============================================================================
void SeqMod::applyShape()
{
    const juce::ScopedLock sl (gridLock);
    applyShapeLocked();
}

// The caller must hold gridLock. Step starts are only read and the points between them only
// written, so shaping again with the same settings gives the same grid.
void SeqMod::applyShapeLocked()
{
    const int numSteps = getNumSteps();
    const double w = 1.0 / numSteps;
    shapeIndex = (int) ParameterValueObject::wholePart (shape.getPlainValue());
    destIndex = (int) ParameterValueObject::wholePart (dest.getPlainValue());
    const float amount = amt.getPlainValue();
    const float skewPercent = skew.getPlainValue();
    const float v = skew.getNormalisedValue();
    // A skew of 0 % is v = 0.5 and gives k = 0.5, the straight line. The ends give -0.1 and 1.1,
    // slightly beyond the plain slow and fast curves.
    const float k = 1.2f * v - 0.1f;

    for (int d = 0; d < gridSize; ++d)
    {
        const double at = (double) d / gridSize;
        const double s = at - std::fmod (at, w);
        // Adding 1 keeps the position positive for the first step, whose previous step is the last
        // one of the ring.
        const int previous = stepIndexAt (std::fmod (s - w + 1.0, 1.0));
        const int start = stepIndexAt (s);
        const int next = stepIndexAt (s + w);

        // With 5 steps, step 1 begins at 25.6 and is stored at point 25, which by its position
        // still lies in step 0; the test against next protects it. Equal start and next would
        // leave no span to divide by.
        if (start == d || next == d || next == start)
            continue; // step starts keep their values

        const float h = grid[(size_t) start];
        float l = grid[(size_t) next];
        // The last step ends at point 0 of the ring, which counts as 128 here: with 16 steps,
        // point 124 is (124 - 120) / (128 - 120) = 0.5 of the way.
        const float base = (float) (d - start) / (float) ((next == 0 ? gridSize : next) - start);

        switch (destIndex)
        {
            case previousStep: l = grid[(size_t) previous]; break;
            case maximum: l = 1.0f; break;
            case minimum: l = -1.0f; break;
            case zero: l = 0.0f; break;
            default: break;
        }

        // The amount pulls the destination towards the step's own value: from 0.2 towards 1 at 50
        // % it becomes 0.6, and at 0 % the step stays flat.
        if (! juce::exactlyEqual (amount, 100.0f))
            l = amount / 100.0f * (l - h) + h;

        const float t = juce::jlimit (0.0f, 1.0f, base);
        float u = 0.0f;

        switch (shapeIndex)
        {
            case linearShape: u = h + base * ((skewPercent * 2.0f / 100.0f + 1.0f) * (l - h)); break;
            case bezierShape: u = bezierCurve (t, k) * (l - h) + h; break;
            case quadShape:
                u = (bezierCurve (t, 1.0f - k) * base + (1.0f - base) * bezierCurve (t, k)) * (l - h) + h;
                break;
            case expShape: u = std::pow (base, 3.75f * v + 0.25f) * (l - h) + h; break;
            default: break;
        }

        // The clamp is needed because a skewed line can overshoot: at +100 % its slope is tripled,
        // at -100 % it runs away from the destination.
        grid[(size_t) d] = juce::jlimit (-1.0f, 1.0f, u);
    }
}

// Lowering "Steps" overwrites the former step starts that now lie between steps, and raising it
// again does not bring their values back.
void SeqMod::changeListenerCallback (juce::ChangeBroadcaster*)
{
    applyShape();
}

//==============================================================================
void SeqMod::saveState (juce::ValueTree tree)
{
    saveParameters (tree, { &steps, &shape, &skew, &dest, &amt, &len, &range, &sync });

    juce::Array<juce::var> values;

    for (float value : getGrid())
        values.add ((double) value);

    tree.setProperty (gridKey, values, nullptr);
}

void SeqMod::loadState (juce::ValueTree tree)
{
    if (juce::Thread::currentThreadShouldExit())
        return;

    // The parameters come before the grid because the final shaping uses the loaded step count to
    // tell which stored points are step starts to keep.
    loadParameters (tree, { &steps, &shape, &skew, &dest, &amt, &len, &range, &sync });

    {
        const juce::ScopedLock sl (gridLock);

        // A shorter pattern fills the grid from its start and leaves the points beyond it as they were.
        if (const auto* stored = tree[gridKey].getArray())
            for (int i = 0; i < juce::jmin (gridSize, stored->size()); ++i)
                grid[(size_t) i] = readNumber (stored->getReference (i), 0.0f, -1.0f, 1.0f);
        else
            grid.fill (0.0f);
    }

    applyShape();
}

} // namespace tarnwick
