#pragma once
// Adaptive PID controllers: the output weighs the P, I and D terms of an error with three
// coefficients, and each update moves one coefficient (the terms take turns, TimeSlice seconds of
// world time each, the same phase for every controller) along an estimate of how the model error
// depends on it. The simple variant computes its terms from its own PidError record; the
// complicated one is handed them by its owner. The coefficient-rate windows come from FastMem at
// construction; nothing is allocated afterwards. Main thread only.
#include "main/average.h"

#include <cstddef>

enum ePIDTerm
{
    eP_TERM = 0,
    eI_TERM = 1,
    eD_TERM = 2,
    NUM_PID_TERMS = 3,
};

enum eAdaptationRule
{
    eMIT_RULE = 0,
    eNORMALIZED_MIT_RULE = 1,
    eSIGN_ERROR_RULE = 2,
    eSIGN_DATA_RULE = 3,
    eSIGN_SIGN_RULE = 4,
    eLYAPUNOV_RULE = 5,
    NUM_ADAPTATION_RULES = 6,
};

class AdaptivePIDControllerBase
{
  public:
    // timeWindow: seconds of coefficient and model-error rates that the averages keep.
    AdaptivePIDControllerBase(eAdaptationRule rule, float timeWindow);
    virtual ~AdaptivePIDControllerBase();
    AdaptivePIDControllerBase(const AdaptivePIDControllerBase &) = delete;
    AdaptivePIDControllerBase &operator=(const AdaptivePIDControllerBase &) = delete;

    // Owners build controllers from FastMem.
    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    virtual float GetTerm(ePIDTerm term) const = 0;

    // Sum of each coefficient times its clamped term.
    float GetOutput() const;
    // One adaptation step: modelError is actual - model, dt the step (s), lyapunovInput the
    // input of the Lyapunov rule.
    void UpdateBase(float modelError, float dt, float lyapunovInput);
    float GetNewCoefficientDerivative(ePIDTerm term, float modelError, float lyapunovInput) const;
    // d(model error) / d(coefficient), from the recent rates of both.
    float GetSensitivityDerivative(float coefficientRate) const;
    static float Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

    void ForceCoefficient(ePIDTerm term, float value) { Coefficient[term] = value; }
    float GetCoefficient(ePIDTerm term) const { return Coefficient[term]; }
    float GetClampedTerm(ePIDTerm term) const;
    void SetTimeSlice(float seconds) { TimeSlice = seconds; }
    void SetCoefficientClamp(ePIDTerm term, float min, float max)
    {
        CoefficientClamp[term][0] = min;
        CoefficientClamp[term][1] = max;
    }
    void SetTermClamp(ePIDTerm term, float min, float max)
    {
        TermClamp[term][0] = min;
        TermClamp[term][1] = max;
    }
    void SetTuningThreshold(ePIDTerm term, float threshold) { TuningThreshold[term] = threshold; }
    void SetAdaptationGain(ePIDTerm term, float gain) { AdaptationGain[term] = gain; }
    void SetAlpha(float alpha) { Alpha = alpha; }

    // The term being tuned at a world time (seconds).
    ePIDTerm GetTunedTerm(float now) const;
    // The mean of the recent rates of a coefficient.
    float GetCoefficientRate(ePIDTerm term) const { return pCoefficientDerivative[term]->GetValue(); }
    float GetModelErrorRate() const { return ModelErrorDerivative.GetValue(); }

  protected:
    float TermClamp[NUM_PID_TERMS][2];
    eAdaptationRule AdaptationRule;
    float TimeSlice; // seconds
    float CoefficientClamp[NUM_PID_TERMS][2];
    float TuningThreshold[NUM_PID_TERMS];
    float AdaptationGain[NUM_PID_TERMS];
    float Alpha; // regulariser of the normalised MIT rule
    float Coefficient[NUM_PID_TERMS];
    AverageWindow *pCoefficientDerivative[NUM_PID_TERMS];
    float ModelError;
    AverageWindow ModelErrorDerivative;
};

// Computes its terms from PIDController, which its owner records errors into.
class AdaptivePIDControllerSimple : public AdaptivePIDControllerBase
{
  public:
    AdaptivePIDControllerSimple(eAdaptationRule rule, float timeWindow, int integralSamples, int derivativeSamples);
    ~AdaptivePIDControllerSimple() override;

    // P: the current error; I: error x time over the window at 30 samples a second (0 before the
    // first sample); D: the mean rate of the error.
    float GetTerm(ePIDTerm term) const override;

    PidError PIDController;
};

// Handed its three terms by its owner before each update.
class AdaptivePIDControllerComplicated : public AdaptivePIDControllerBase
{
  public:
    AdaptivePIDControllerComplicated(eAdaptationRule rule, float timeWindow);
    ~AdaptivePIDControllerComplicated() override;

    float GetTerm(ePIDTerm term) const override { return CurrentTermValue[term]; }
    void SetTerm(ePIDTerm term, float value) { CurrentTermValue[term] = value; }
    void Update(float model, float actual, float dt, float lyapunovInput)
    {
        UpdateBase(actual - model, dt, lyapunovInput);
    }

  private:
    float CurrentTermValue[NUM_PID_TERMS];
};
