#pragma once
// Running averages: Average over the last n samples, AverageWindow over the samples of the last
// so many seconds, tAverage<T> over vectors, and PidError, the error record of a PID loop built
// on three averages. Rings of up to 5 floats live inside the object; larger ones come from
// gFastMem. Ring sizes are 8-bit (at most 255 slots). Objects own their buffers: not copyable.
#include "base/bvector.h"

class AverageBase
{
  public:
    AverageBase(int size, int slots);
    virtual ~AverageBase() = default;
    AverageBase(const AverageBase &) = delete;
    AverageBase &operator=(const AverageBase &) = delete;

    virtual void Recalculate() = 0;

    bool FullySampled() const { return nSamples == nSlots; }
    int GetNumSamples() const { return nSamples; }
    int GetNumSlots() const { return nSlots; }

    static void *Allocate(unsigned size, const char *name);
    static void DeAllocate(void *p, unsigned size, const char *name);

  protected:
    unsigned char nSize;        // element size in bytes
    unsigned char nSlots;       // ring size
    unsigned char nSamples;     // valid samples, up to nSlots
    unsigned char nCurrentSlot; // next slot to write
};

class Average : public AverageBase
{
  public:
    static constexpr int kSmallDataSlots = 5;

    Average() : Average(0) {}
    explicit Average(int slots);
    ~Average() override;

    // Sets the ring size and clears its values; samples and totals are left as they were.
    void Init(int slots);
    void Record(float value);
    // Every slot = value, no samples counted, total = value * slots (the average is unchanged).
    void Reset(float value);
    // Every slot = value and counted: the average becomes value.
    void Flush(float value);
    void Recalculate() override;
    float GetValue() const { return fAverage; }
    float GetTotal() const { return fTotal; }
    float GetLastRecordedValue() const;

  protected:
    float fTotal = 0.0f;
    float fAverage = 0.0f;
    float *pData;
    float SmallDataBuffer[kSmallDataSlots] = {};

  private:
    void FreeData();
};

class AverageWindow : public Average
{
  public:
    // integer(timeWindow * rate + 0.5) slots, each with a time stamp (0 = empty).
    AverageWindow(float timeWindow, float rate);
    ~AverageWindow() override;

    // Stores the sample and drops the samples older than timeWindow (seconds) before time.
    void Record(float value, float time);
    void Reset(float value);

  protected:
    float fTimeWindow;
    int iOldestValue = 0;
    float *pTimeData;
    unsigned AllocSize; // bytes of pTimeData
};

// Running average of vectors (and anything else with +, - and * float).
template <typename T>
class tAverage : public AverageBase
{
  public:
    explicit tAverage(int slots) : AverageBase(sizeof(T), slots)
    {
        pData = static_cast<T *>(Allocate(DataBytes(), "tAverage::pData"));
        for (int i = 0; i < nSlots; ++i)
            pData[i] = Zero();
        Total = Zero();
        Average = Zero();
    }
    ~tAverage() override { DeAllocate(pData, DataBytes(), "tAverage::pData"); }

    void Record(const T &value)
    {
        if (nSlots == 0)
            return;
        if (nSamples < nSlots)
            ++nSamples;
        Total = Total + (value - pData[nCurrentSlot]);
        pData[nCurrentSlot] = value;
        Average = Total * (1.0f / nSamples);
        nCurrentSlot = static_cast<unsigned char>((nCurrentSlot + 1) % nSlots);
    }
    // Total over the first nSamples entries; Average = Total / max(nSamples, 1).
    void Recalculate() override
    {
        Total = Zero();
        for (int i = 0; i < nSamples; ++i)
            Total = Total + pData[i];
        Average = Total * (1.0f / (nSamples > 0 ? nSamples : 1));
    }
    const T &GetValue() const { return Average; }
    const T &GetTotal() const { return Total; }

  protected:
    T *pData;
    T Total;
    T Average;

  private:
    unsigned DataBytes() const { return static_cast<unsigned>(sizeof(T) * (nSlots > 0 ? nSlots : 1)); }
    static T Zero() { return T{}; }
};

// The error record of a PID loop: recent time steps, integral samples (trapezoids) and
// derivative samples.
class PidError
{
  public:
    // aTimes and aIntegral get integralSamples slots, aDerivative derivativeSamples.
    PidError(int integralSamples, int derivativeSamples, float frequency = 30.0f);

    // The flags suppress the derivative and the integral sample (0 is recorded instead). A time
    // step of at most 0.00001 s records a zero derivative rather than dividing by it.
    void Record(float error, float dt, bool noDerivative, bool noIntegral);

    float GetError() const { return fCurrentError; }
    // Sum of error x time over the window, rescaled to fFrequency samples per second; 0 without
    // samples.
    float GetErrorIntegral() const;
    float GetErrorDerivative() const { return aDerivative.GetValue(); }
    // The last derivative sample: (error - previous) / dt of the last Record.
    float GetErrorInstaneousDerivative() const { return aDerivative.GetLastRecordedValue(); }

    Average aTimes;
    Average aIntegral;
    Average aDerivative;
    float fFrequency;
    float fCurrentError = 0.0f;
    float fPreviousError = 0.0f;
};
