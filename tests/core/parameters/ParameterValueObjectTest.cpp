/*
 * Exercises the value object one behaviour at a time: ranges and quantisation first, then
 * modulation depths, listeners and recorded automation. Each test builds its own object, so
 * nothing carries over from one to the next. Two tests run a second thread against the object and
 * join it before the object and the flags the thread captures go out of scope.
 */
#include "core/parameters/ParameterValueObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace tarnwick
{
namespace
{

// The counters are atomic because the removal test lets one thread call this listener while
// another reads the count. It reads the value back from inside the callback, so the object has to
// allow reads while it is notifying.
struct CountingListener : ParameterValueObject::Listener
{
    void valueObjectChanged (ParameterValueObject& changed) override
    {
        ++calls;
        lastSeen = changed.getPlainValue();
    }

    std::atomic<int> calls { 0 };
    std::atomic<float> lastSeen { 0.0f };
};

TEST (ParameterValueObject, StartsAsAnUnquantisedZeroToOneValue)
{
    ParameterValueObject vo;
    EXPECT_EQ (vo.getPlainValue(), 0.0f);
    EXPECT_EQ (vo.getRange().start, 0.0f);
    EXPECT_EQ (vo.getRange().end, 1.0f);
    EXPECT_TRUE (vo.getLabel().isEmpty());
    EXPECT_FALSE (vo.isQuantised());
    EXPECT_TRUE ((bool) vo.activeValue.getValue());
    EXPECT_FALSE ((bool) vo.gestureValue.getValue());

    vo.setPlainValue (5.0e-9f, false);
    EXPECT_EQ (vo.getPlainValue(), 0.0f) << "a value this close to zero is zero";
}

TEST (ParameterValueObject, ScaleMasksMoveNotesUpToTheNextAllowedPitch)
{
    struct Case
    {
        int mask, baseKey;
        float in, out;
    };

    // Bit n of the mask allows the note n semitones above the key, and 2741 has bits 0, 2, 4, 5,
    // 7, 9 and 11. The fraction is dropped towards zero, then the note climbs to the next allowed
    // one: 6.2 becomes 6, which is not allowed, so 7. With key 2, the note 3 is one semitone above
    // the key, so it moves to 4. Masks 0 and 1 leave the value alone, fraction included.
    const Case cases[] = {
        { 2741, 0, 1.5f, 2.0f },    { 2741, 0, 4.9f, 4.0f },   { 2741, 0, 6.2f, 7.0f }, { 2741, 0, 11.5f, 11.0f },
        { 2741, 0, -0.5f, 0.0f },   { 2741, 0, -1.5f, -1.0f }, { 2741, 2, 3.0f, 4.0f }, { 2741, 0, 12.5f, 12.0f },
        { 4095, 0, 3.7f, 3.0f },    { 4095, 0, -3.7f, -3.0f }, { 1, 0, 3.7f, 3.7f },    { 0, 0, 3.7f, 3.7f },
        { 4095, 0, 0.9995f, 1.0f }, // within 0.001 of a whole note: that note, not the one below
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParameterValueObject::quantiseToScale (c.in, c.baseKey, c.mask), c.out)
            << "mask " << c.mask << " key " << c.baseKey << " value " << c.in;
}

TEST (ParameterValueObject, AStoredKeyFarBelowTheValueStillQuantisesAtOnce)
{
    // A hugely negative range once made the octave search loop for ever.
    EXPECT_EQ (ParameterValueObject::quantiseToScale (1.5f, -1200000000, 2741), 2.0f);
    // Neighbouring floats are 64 apart at this size, so a step of a semitone or two cannot show in
    // the result.
    EXPECT_EQ (ParameterValueObject::quantiseToScale (-1.0e9f, 0, 2741), -1.0e9f);

    // A value that is no number has no octave: it comes back as it was, rather than shifting by a garbage count.
    const auto infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ (ParameterValueObject::quantiseToScale (infinity, 0, 2741), infinity);
    EXPECT_TRUE (std::isnan (ParameterValueObject::quantiseToScale (std::nanf (""), 0, 2741)));
}

TEST (ParameterValueObject, BeatModesRoundToMusicalLengths)
{
    struct Case
    {
        int mode;
        double in, out;
    };

    // The sign is kept and very small lengths fall to 0. In mode 3, 0.36 goes to 0.5 although 0.25
    // is closer by plain distance (0.11 against 0.14), so a simple nearest-value rounding would
    // fail here. In mode 4, 0.25 lies midway between 1/6 and 1/3 and takes the shorter.
    const Case cases[] = {
        { 3, 0.3, 0.25 },    { 3, 0.36, 0.5 },    { 3, 0.003, 0.0 },       { 3, -0.3, -0.25 },
        { 2, 0.375, 0.375 }, { 2, 0.5, 0.375 },   { 4, 1.0 / 3, 1.0 / 3 }, { 4, 0.25, 1.0 / 6 },
        { 5, 0.45, 0.5 },    { 5, 0.375, 0.375 }, { 5, 0.33, 1.0 / 3 },    { 5, 0.27, 0.25 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (ParameterValueObject::roundToBeat (c.in, c.mode), c.out, 1e-9) << "mode " << c.mode << " " << c.in;
}

TEST (ParameterValueObject, SwitchingQuantisationChangesTheActiveRangeAndLabel)
{
    ParameterValueObject vo;
    vo.setUnits ("Hz");

    // Whole numbers are a flag on the object, not a beat mode: integerValues is set while
    // getBeatMode stays 0 and isQuantised stays false. Code that asks isQuantised alone does not
    // learn of it.
    vo.setBeatQuantisation (ParameterValueObject::beatAllInts);
    EXPECT_TRUE (vo.integerValues);
    EXPECT_EQ (vo.getBeatMode(), 0);
    EXPECT_FALSE (vo.isQuantised());

    vo.setBeatQuantisation (ParameterValueObject::beatStraight);
    EXPECT_EQ (vo.getActiveMode(), ParameterValueObject::beatQuantisedMode);
    EXPECT_EQ (vo.getLabel(), "meas");
    EXPECT_NEAR (vo.getRange().start, 1.0f / 64.0f, 1e-7f);
    EXPECT_EQ (vo.getPlainValue(), 1.0f / 64.0f) << "clamped into the beat range";

    vo.setBeatQuantisation (ParameterValueObject::beatOff);
    EXPECT_EQ (vo.getLabel(), "Hz");
    EXPECT_FALSE (vo.isQuantised());
}

TEST (ParameterValueObject, PitchQuantisationClampsIntoItsRangeAndTellsListenersOnce)
{
    ParameterValueObject vo;
    CountingListener listener;
    // 30 is kept although the starting range ends at 1, so setting a value does not clamp it. The
    // switch to pitch does, from 30 to 24. The listener joins after this call, so its count covers
    // the switch alone.
    vo.setPlainValue (30.0f, false);
    vo.addListener (&listener);

    vo.setPitchQuantisation (ParameterValueObject::allSemitonesMask);

    EXPECT_EQ (vo.getPlainValue(), 24.0f);
    EXPECT_EQ (listener.calls.load(), 1);
    EXPECT_EQ (vo.getLabel(), "semis");
    vo.removeListener (&listener);
}

TEST (ParameterValueObject, DefaultIsAProportionOfTheFullRange)
{
    ParameterValueObject vo;
    vo.setModeRange (ParameterValueObject::unquantisedMode, { 20.0f, 20000.0f }, 0, 1);
    vo.setDefaultValue (1000.0f, false);
    // The default is given as a plain value but read back as a proportion: (1000 - 20) / (20000 -
    // 20), about 0.049.
    EXPECT_FLOAT_EQ (vo.getDefaultValue(), 980.0f / 19980.0f);
}

TEST (ParameterValueObject, ReadingADepthBeyondTheArrayGivesZeroWithoutGrowingIt)
{
    ParameterValueObject vo;
    EXPECT_EQ (vo.getModScalar (7), 0.0f);
    EXPECT_EQ (vo.getModScalar (-1), 0.0f);
    EXPECT_EQ (vo.getNumModScalars(), 0);

    // Writing index 9 grows the array to ten entries, and the ones skipped on the way read as 0.
    vo.setModScalar (9, 0.25f);
    EXPECT_EQ (vo.getNumModScalars(), 10);
    EXPECT_EQ (vo.getModScalar (9), 0.25f);
    EXPECT_EQ (vo.getModScalar (3), 0.0f);

    vo.setModScalar (ParameterValueObject::maxModulators, 1.0f);
    EXPECT_EQ (vo.getNumModScalars(), 10) << "beyond the last modulator is ignored";
}

TEST (ParameterValueObject, DepthsGrowWhileAnotherThreadReadsThem)
{
    ParameterValueObject vo;
    std::atomic<bool> done { false };
    std::atomic<float> seen { 0.0f };

    std::thread reader (
        [&]
        {
            while (! done)
            {
                float sum = 0.0f;

                // Depths only go from 0 to 1 here, so a sum taken half-way through the growth must
                // still lie between 0 and maxModulators.
                for (int i = 0; i < ParameterValueObject::maxModulators; ++i)
                    sum += vo.getModScalar (i);

                seen = sum;
            }
        });

    for (int i = 0; i < ParameterValueObject::maxModulators; ++i)
        vo.setModScalar (i, 1.0f);

    done = true;
    reader.join();

    EXPECT_FLOAT_EQ (vo.getModScalarSum(), (float) ParameterValueObject::maxModulators);
    EXPECT_LE (seen.load(), (float) ParameterValueObject::maxModulators);
}

TEST (ParameterValueObject, ListenersAreCalledLastAddedFirstAndMayLeaveDuringTheCall)
{
    ParameterValueObject vo;
    std::vector<int> order;

    struct Recorder : ParameterValueObject::Listener
    {
        Recorder (std::vector<int>& o, int i) : order (o), id (i) {}
        void valueObjectChanged (ParameterValueObject&) override
        {
            order.push_back (id);

            if (onCall)
                onCall();
        }

        std::vector<int>& order;
        int id;
        std::function<void()> onCall;
    };

    // The second listener is added twice, yet one removal silences it, and the null pointer leads
    // to no call.
    Recorder first (order, 1), second (order, 2), third (order, 3);
    vo.addListener (&first);
    vo.addListener (&second);
    vo.addListener (&second);
    vo.addListener (nullptr);
    vo.addListener (&third);
    third.onCall = [&] { vo.removeListener (&second); };

    vo.setPlainValue (0.5f, true);
    EXPECT_EQ (order, (std::vector<int> { 3, 1 })) << "the listener removed by the third is not called";

    order.clear();
    vo.setPlainValue (0.5f, true);
    EXPECT_TRUE (order.empty()) << "an unchanged value tells nobody";
}

TEST (ParameterValueObject, AListenerRemovedOnAnotherThreadIsNeverCalledAfterwards)
{
    ParameterValueObject vo;
    std::atomic<bool> done { false };

    std::thread audio (
        [&]
        {
            float v = 0.0f;

            // The value flips between 1 and 0, so each call is a real change; an unchanged value
            // would notify nobody and the race would not be tried.
            while (! done)
                vo.setPlainValue (v = 1.0f - v, true);
        });

    for (int i = 0; i < 2000; ++i)
    {
        auto listener = std::make_unique<CountingListener>();
        vo.addListener (listener.get());
        vo.removeListener (listener.get());
        // The count is taken once removeListener has returned. Removal must therefore wait for a
        // call already running on the other thread, or the count could still rise and the listener
        // be destroyed under it.
        const int callsAtRemoval = listener->calls;
        std::this_thread::yield();
        EXPECT_EQ (listener->calls.load(), callsAtRemoval);
    } // deleted here: a call still running on the audio thread would touch freed memory

    done = true;
    audio.join();
}

TEST (ParameterValueObject, AutomationKeepsOnePointPerTimeAndPlaysTheLatest)
{
    ParameterValueObject vo;
    // The points arrive out of time order. They are kept sorted by time, and the first value
    // recorded for a time wins, so 0.9 does not replace 0.5 at 200. The value played is that of
    // the latest time, not of the latest call.
    vo.recordAutomationPoint (0.5f, 200.0);
    vo.recordAutomationPoint (0.2f, 100.0);
    vo.recordAutomationPoint (0.9f, 200.0);

    const auto record = vo.getAutomationRecord();
    ASSERT_EQ (record.size(), 2);
    EXPECT_EQ (record[0].time, 100.0);
    EXPECT_EQ (record[1].value, 0.5f);
    EXPECT_EQ (vo.getPlainValue(), 0.5f);
}

} // namespace
} // namespace tarnwick
