/*
 * Checks the running averages by feeding them short sequences with hand-worked results: a fixed
 * ring, a ring whose samples also expire by age, a ring of vectors, and an error tracker that
 * keeps its integral and derivative in such rings. Recording updates a running total and the
 * average, while Recalculate rebuilds them from the slots.
 */
#include "main/average.h"

#include <gtest/gtest.h>

// The fourth sample replaces the first: (6 + 9 + 12) / 3 = 9. Reset writes its value to the slots,
// total 3 x 2 = 6, but counts no samples; Flush also counts the ring as full.
TEST(Average, RingOfThree)
{
    Average a(3);
    const float recorded[] = {3, 6, 9, 12};
    const float expected[] = {3, 4.5f, 6, 9};
    for (int i = 0; i < 4; ++i)
    {
        a.Record(recorded[i]);
        EXPECT_FLOAT_EQ(a.GetValue(), expected[i]) << i;
    }
    EXPECT_TRUE(a.FullySampled());
    EXPECT_EQ(a.GetLastRecordedValue(), 12.0f);
    EXPECT_FLOAT_EQ(a.GetTotal(), 27.0f);
    a.Recalculate();
    EXPECT_FLOAT_EQ(a.GetValue(), 9.0f);

    a.Reset(2.0f);
    EXPECT_EQ(a.GetNumSamples(), 0);
    EXPECT_EQ(a.GetLastRecordedValue(), 0.0f);
    EXPECT_FLOAT_EQ(a.GetTotal(), 6.0f);
    EXPECT_FLOAT_EQ(a.GetValue(), 9.0f); // unchanged by Reset
    a.Flush(4.0f);
    EXPECT_TRUE(a.FullySampled());
    EXPECT_FLOAT_EQ(a.GetValue(), 4.0f);
    EXPECT_FLOAT_EQ(a.GetTotal(), 12.0f);
}

TEST(Average, LargeRingsAllocateAndResize)
{
    Average a(8);
    for (int i = 1; i <= 10; ++i)
        a.Record(static_cast<float>(i));
    // The ring holds eight, so 9 and 10 have replaced 1 and 2.
    EXPECT_FLOAT_EQ(a.GetValue(), (3 + 4 + 5 + 6 + 7 + 8 + 9 + 10) / 8.0f);
    EXPECT_EQ(a.GetLastRecordedValue(), 10.0f);
    a.Init(2); // back to the inline buffer; samples and totals stay
    EXPECT_EQ(a.GetNumSlots(), 2);
    // The sum over the two slots now in use is 0: the ten recorded values were not carried into
    // them.
    a.Recalculate();
    EXPECT_EQ(a.GetTotal(), 0.0f);

    Average empty;
    empty.Record(5.0f); // no ring: nothing happens
    EXPECT_EQ(empty.GetNumSamples(), 0);
    EXPECT_EQ(empty.GetValue(), 0.0f);
}

TEST(AverageWindow, SlotCountsAndExpiry)
{
    // Slots are window length times sample rate: 0.55 x 60 = 33.
    EXPECT_EQ(AverageWindow(0.55f, 60.0f).GetNumSlots(), 33);
    EXPECT_EQ(AverageWindow(0.15f, 60.0f).GetNumSlots(), 9);

    AverageWindow w(1.0f, 10.0f);
    EXPECT_EQ(w.GetNumSlots(), 10);
    w.Record(2.0f, 0.0f);
    w.Record(4.0f, 0.5f);
    EXPECT_FLOAT_EQ(w.GetValue(), 3.0f);
    w.Record(6.0f, 1.2f); // 1.2 - 0 > 1: the sample at time 0 expires
    EXPECT_EQ(w.GetNumSamples(), 2);
    EXPECT_FLOAT_EQ(w.GetValue(), 5.0f);
    // The samples are 1.9 and 1.2 seconds old by now, both beyond the one second window.
    w.Record(8.0f, 2.4f); // both older samples go
    EXPECT_EQ(w.GetNumSamples(), 1);
    EXPECT_FLOAT_EQ(w.GetValue(), 8.0f);

    // Unlike Average, the value drops to 0 here, though the total is still slots times the given
    // value, 10 x 1.
    w.Reset(1.0f);
    EXPECT_EQ(w.GetNumSamples(), 0);
    EXPECT_EQ(w.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(w.GetTotal(), 10.0f);
}

// Nothing is old enough to expire, so only the lack of slots removes samples, leaving (3 + 4 + 5)
// / 3 = 4.
TEST(AverageWindow, FullRingOverwritesOldest)
{
    AverageWindow w(10.0f, 0.3f); // 3 slots, a long window
    for (int i = 1; i <= 5; ++i)
        w.Record(static_cast<float>(i), 0.1f * i);
    EXPECT_EQ(w.GetNumSamples(), 3);
    EXPECT_FLOAT_EQ(w.GetValue(), 4.0f);
}

TEST(TAverage, VectorsOverTheirSamples)
{
    tAverage<bVector3> a(2);
    a.Record(bVector3(2, 0, 0));
    a.Record(bVector3(4, 2, 0));
    EXPECT_FLOAT_EQ(a.GetValue().x, 3.0f);
    a.Record(bVector3(6, 0, 2));
    EXPECT_FLOAT_EQ(a.GetValue().x, 5.0f);
    EXPECT_FLOAT_EQ(a.GetValue().y, 1.0f);
    a.Recalculate();
    EXPECT_FLOAT_EQ(a.GetTotal().x, 10.0f);
}

// Each integral sample is the mean of the previous and current error times the step: (0 + 1) / 2 x
// 0.5 = 0.25, then (1 + 2) / 2 x 0.5 = 0.75.
TEST(PidError, TrapezoidAndDerivativeSamples)
{
    PidError e(10, 5);
    EXPECT_EQ(e.fFrequency, 30.0f);
    e.Record(1.0f, 0.5f, false, false);
    e.Record(2.0f, 0.5f, false, false);
    EXPECT_EQ(e.GetError(), 2.0f);
    EXPECT_EQ(e.fPreviousError, 1.0f);
    EXPECT_FLOAT_EQ(e.aIntegral.GetLastRecordedValue(), 0.75f);
    EXPECT_FLOAT_EQ(e.GetErrorInstaneousDerivative(), 2.0f);
    EXPECT_FLOAT_EQ(e.GetErrorDerivative(), (2.0f + 2.0f) / 2.0f); // samples 2 (from 0 to 1) and 2
    // Integral = total x samples / (frequency x time total).
    EXPECT_FLOAT_EQ(e.GetErrorIntegral(), (0.25f + 0.75f) * 2 / (30.0f * 1.0f));

    // With both flags set the jump from 2 to 5 leaves no trace; otherwise the samples would be
    // 1.75 and 6.
    e.Record(5.0f, 0.5f, true, true);
    EXPECT_EQ(e.aIntegral.GetLastRecordedValue(), 0.0f);
    EXPECT_EQ(e.aDerivative.GetLastRecordedValue(), 0.0f);
}

// A zero step, or no samples at all, would mean dividing by zero, so both cases must give 0.
TEST(PidError, ZeroTimeStepRecordsNoDerivative)
{
    PidError e(4, 4);
    e.Record(1.0f, 0.0f, false, false);
    EXPECT_EQ(e.GetErrorInstaneousDerivative(), 0.0f);
    EXPECT_EQ(e.aIntegral.GetLastRecordedValue(), 0.0f);
    EXPECT_EQ(PidError(4, 4).GetErrorIntegral(), 0.0f);
}
