/*
 * Keeps running averages over fixed rings by adjusting a total as each sample replaces the one in
 * its slot, rather than summing the ring again. AverageWindow adds a ring of time stamps beside
 * the values and also takes out samples that have grown too old. PidError feeds three averages
 * from one Record call, and its integral relies on the time and integral rings advancing together.
 */
#include "main/average.h"

#include "base/fastmem.h"

namespace
{
unsigned char SlotCount(int slots)
{
    // The ring counters are 8-bit: larger rings are a programmer error, clamped here.
    if (slots < 0)
        return 0;
    return static_cast<unsigned char>(slots > 255 ? 255 : slots);
}
} // namespace

AverageBase::AverageBase(int size, int slots)
    : nSize(static_cast<unsigned char>(size)), nSlots(SlotCount(slots)), nSamples(0), nCurrentSlot(0)
{
}

void *AverageBase::Allocate(unsigned size, const char *name)
{
    return gFastMem.Alloc(size, name);
}

void AverageBase::DeAllocate(void *p, unsigned size, const char *name)
{
    gFastMem.Free(p, size, name);
}

// The base starts with 0 slots and pData with the built-in buffer, so the FreeData inside Init
// finds nothing to release.
Average::Average(int slots) : AverageBase(sizeof(float), 0), pData(SmallDataBuffer)
{
    Init(slots);
}

Average::~Average()
{
    FreeData();
}

void Average::FreeData()
{
    if (pData != SmallDataBuffer)
        DeAllocate(pData, nSlots * sizeof(float), "Average::pData");
    pData = SmallDataBuffer;
}

void Average::Init(int slots)
{
    // Must run before nSlots changes: the size of the old block is worked out from it.
    FreeData();
    nSlots = SlotCount(slots);
    if (nSlots > kSmallDataSlots)
        pData = static_cast<float *>(Allocate(nSlots * sizeof(float), "Average::pData"));
    for (int i = 0; i < nSlots; ++i)
        pData[i] = 0.0f;
}

void Average::Record(float value)
{
    if (nSlots == 0)
        return; // no ring to record into
    if (nSamples < nSlots)
        ++nSamples;
    // The slot's old value leaves the total as the new one enters. With 3 full slots of 2, 4 and
    // 6, recording 8 over the 2 turns the total from 12 into 18 and the average into 6.
    fTotal += value - pData[nCurrentSlot];
    pData[nCurrentSlot] = value;
    fAverage = fTotal / nSamples;
    nCurrentSlot = static_cast<unsigned char>((nCurrentSlot + 1) % nSlots);
}

void Average::Reset(float value)
{
    for (int i = 0; i < nSlots; ++i)
        pData[i] = value;
    nSamples = 0;
    fTotal = value * nSlots;
}

void Average::Flush(float value)
{
    for (int i = 0; i < nSlots; ++i)
        pData[i] = value;
    nSamples = nSlots;
    fTotal = value * nSlots;
    fAverage = value;
}

// Sums the slots afresh, which drops the rounding error a step-by-step total gathers.
void Average::Recalculate()
{
    fTotal = 0.0f;
    for (int i = 0; i < nSlots; ++i)
        fTotal += pData[i];
    fAverage = fTotal / (nSamples > 0 ? nSamples : 1);
}

float Average::GetLastRecordedValue() const
{
    if (nSamples == 0)
        return 0.0f;
    // nCurrentSlot is the next slot to write, so the newest sample lies one before it, or in the
    // last slot after a wrap to 0.
    return pData[nCurrentSlot == 0 ? nSlots - 1 : nCurrentSlot - 1];
}

AverageWindow::AverageWindow(float timeWindow, float rate)
    : Average(static_cast<int>(timeWindow * rate + 0.5f)), fTimeWindow(timeWindow)
{
    AllocSize = static_cast<unsigned>((nSlots > 0 ? nSlots : 1) * sizeof(float));
    pTimeData = static_cast<float *>(Allocate(AllocSize, "AverageWindow::pTimeData"));
    for (int i = 0; i < nSlots; ++i)
        pTimeData[i] = 0.0f;
}

AverageWindow::~AverageWindow()
{
    DeAllocate(pTimeData, AllocSize, "AverageWindow::pTimeData");
}

void AverageWindow::Record(float value, float time)
{
    if (nSlots == 0)
        return; // no ring to record into
    const int current = nCurrentSlot;
    // Overwriting a live sample takes its value out of the total and leaves the count alone.
    if (pData[current] != 0.0f || pTimeData[current] != 0.0f)
        fTotal -= pData[current];
    else
        ++nSamples;
    fTotal += value;
    pData[current] = value;
    pTimeData[current] = time;
    // A slot holds a sample when its value or its stamp is non-zero, the same test as above, so
    // that a sample stamped at time 0 expires too. The walk visits each slot at most once.
    for (int visited = 0; visited < nSlots && time - pTimeData[iOldestValue] > fTimeWindow; ++visited)
    {
        if (pData[iOldestValue] != 0.0f || pTimeData[iOldestValue] != 0.0f)
        {
            fTotal -= pData[iOldestValue];
            pData[iOldestValue] = 0.0f;
            pTimeData[iOldestValue] = 0.0f;
            --nSamples;
        }
        iOldestValue = (iOldestValue + 1) % nSlots;
    }
    fAverage = nSamples > 0 ? fTotal / nSamples : 0.0f;
    nCurrentSlot = static_cast<unsigned char>((current + 1) % nSlots);
}

void AverageWindow::Reset(float value)
{
    for (int i = 0; i < nSlots; ++i)
    {
        pData[i] = value;
        pTimeData[i] = 0.0f;
    }
    nCurrentSlot = 0;
    fAverage = 0.0f;
    nSamples = 0;
    iOldestValue = 0;
    fTotal = value * nSlots;
}

PidError::PidError(int integralSamples, int derivativeSamples, float frequency)
    : aTimes(integralSamples), aIntegral(integralSamples), aDerivative(derivativeSamples), fFrequency(frequency)
{
}

void PidError::Record(float error, float dt, bool noDerivative, bool noIntegral)
{
    float previous = fCurrentError;
    fCurrentError = error;
    fPreviousError = previous;
    aTimes.Record(dt);
    // The mean of both errors times dt: going from 2 to 4 in 0.1 s gives 0.3. A suppressed sample
    // still records 0, which keeps this ring in step with aTimes.
    aIntegral.Record(noIntegral ? 0.0f : dt * (previous + 0.5f * (error - previous)));
    aDerivative.Record(noDerivative || !(dt > 0.00001f) ? 0.0f : (error - previous) / dt);
}

float PidError::GetErrorIntegral() const
{
    float time = aTimes.GetTotal();
    if (aIntegral.GetNumSamples() == 0 || time == 0.0f)
        return 0.0f;
    // Rescales as if each step had lasted 1 / fFrequency: 10 steps of 0.05 s at a constant error
    // of 1 total 0.5, and at 30 per second become 0.5 * 10 / (30 * 0.5) = 0.333.
    return aIntegral.GetTotal() * aIntegral.GetNumSamples() / (fFrequency * time);
}
