#include "ai/adaptive_pid_controller.h"

#include "base/fastmem.h"
#include "main/timer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Samples per second of the rate windows.
const float kRateSamplesPerSecond = 45.0f;
// A step of no time still gives a rate.
const float kMinStep = 0.001f;

float Clamp(float x, const float range[2])
{
    return std::min(std::max(x, range[0]), range[1]);
}
} // namespace

AdaptivePIDControllerBase::AdaptivePIDControllerBase(eAdaptationRule rule, float timeWindow)
    : AdaptationRule(rule), TimeSlice(0.2f), Alpha(1.0f), ModelError(0.0f),
      ModelErrorDerivative(timeWindow, kRateSamplesPerSecond)
{
    for (int i = 0; i < NUM_PID_TERMS; ++i)
    {
        // With these defaults terms pass almost unclamped, and the output stays 0 until a
        // coefficient is tuned or forced.
        TermClamp[i][0] = -99999.0f;
        TermClamp[i][1] = 99999.0f;
        CoefficientClamp[i][0] = 0.0f;
        CoefficientClamp[i][1] = 1.0f;
        TuningThreshold[i] = 0.01f;
        AdaptationGain[i] = 0.00005f;
        Coefficient[i] = 0.0f;
        void *memory = gFastMem.Alloc(sizeof(AverageWindow), "AdaptivePIDController");
        pCoefficientDerivative[i] = new (memory) AverageWindow(timeWindow, kRateSamplesPerSecond);
    }
}

AdaptivePIDControllerBase::~AdaptivePIDControllerBase()
{
    for (int i = 0; i < NUM_PID_TERMS; ++i)
    {
        // Placement new built the window, so its destructor must be called by hand before the
        // memory goes back with the size it was allocated with.
        pCoefficientDerivative[i]->~AverageWindow();
        gFastMem.Free(pCoefficientDerivative[i], sizeof(AverageWindow), "AdaptivePIDController");
        pCoefficientDerivative[i] = nullptr;
    }
}

void *AdaptivePIDControllerBase::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "AdaptivePIDController");
}

void AdaptivePIDControllerBase::operator delete(void *ptr, std::size_t size)
{
    gFastMem.Free(ptr, static_cast<unsigned>(size), "AdaptivePIDController");
}

float AdaptivePIDControllerBase::GetClampedTerm(ePIDTerm term) const
{
    return Clamp(GetTerm(term), TermClamp[term]);
}

float AdaptivePIDControllerBase::GetOutput() const
{
    float output = 0.0f;
    for (int i = 0; i < NUM_PID_TERMS; ++i)
        output += Coefficient[i] * GetClampedTerm(static_cast<ePIDTerm>(i));
    return output;
}

ePIDTerm AdaptivePIDControllerBase::GetTunedTerm(float now) const
{
    // Truncated toward zero; a clock before 0 (a wrapped timer) still picks one of the three.
    int slice = TruncateToInt(now / TimeSlice) % NUM_PID_TERMS;
    if (slice < 0)
        slice += NUM_PID_TERMS;
    return static_cast<ePIDTerm>(slice);
}

void AdaptivePIDControllerBase::UpdateBase(float modelError, float dt, float lyapunovInput)
{
    float now = WorldTimer.GetSeconds();
    ePIDTerm k = GetTunedTerm(now);
    float rate = 0.0f;
    // The threshold tests the unclamped term. Below it the coefficient holds and a rate of 0 is
    // recorded.
    if (std::fabs(GetTerm(k)) >= TuningThreshold[k])
    {
        rate = GetNewCoefficientDerivative(k, modelError, lyapunovInput);
        Coefficient[k] = Clamp(Coefficient[k] + rate * dt, CoefficientClamp[k]);
    }
    // Every window gets a sample each step, zeros included, so idle terms' averages decay. The
    // tuned rate is recorded as computed, even where the clamp stopped the coefficient.
    for (int i = 0; i < NUM_PID_TERMS; ++i)
        pCoefficientDerivative[i]->Record(i == k ? rate : 0.0f, now);
    // Needs the previous ModelError, so this comes before the assignment. An error going from 2.0
    // to 2.5 with dt = 0 records 0.5 / 0.001 = 500.
    ModelErrorDerivative.Record((modelError - ModelError) / std::max(dt, kMinStep), now);
    ModelError = modelError;
}

float AdaptivePIDControllerBase::GetNewCoefficientDerivative(ePIDTerm term, float e, float lyapunovInput) const
{
    float s = GetSensitivityDerivative(pCoefficientDerivative[term]->GetValue());
    float g = AdaptationGain[term];
    switch (AdaptationRule)
    {
        case eMIT_RULE:
            return -g * e * s;
        case eNORMALIZED_MIT_RULE:
            return -g * e * s / (Alpha + s * s);
        case eSIGN_ERROR_RULE:
            return -g * Sign(e) * s;
        case eSIGN_DATA_RULE:
            return -g * e * Sign(s);
        case eSIGN_SIGN_RULE:
            return -g * Sign(e) * Sign(s);
        case eLYAPUNOV_RULE:
            return -g * lyapunovInput * e;
        default:
            return 0.0f;
    }
}

float AdaptivePIDControllerBase::GetSensitivityDerivative(float coefficientRate) const
{
    float errorRate = ModelErrorDerivative.GetValue();
    // A coefficient that has hardly moved gives no usable quotient. The sign of the error rate
    // stands in, so tuning can start from rest.
    if (std::fabs(coefficientRate) <= 1e-9f)
        return std::fabs(errorRate) <= 0.001f ? 0.0f : Sign(errorRate);
    // Bounds the quotient when the divisor is small: 0.5 / 0.0001 = 5000 becomes 1000.
    return std::min(std::max(errorRate / coefficientRate, -1000.0f), 1000.0f);
}

AdaptivePIDControllerSimple::AdaptivePIDControllerSimple(eAdaptationRule rule, float timeWindow, int integralSamples,
                                                         int derivativeSamples)
    : AdaptivePIDControllerBase(rule, timeWindow), PIDController(integralSamples, derivativeSamples, 30.0f)
{
}

AdaptivePIDControllerSimple::~AdaptivePIDControllerSimple() {}

float AdaptivePIDControllerSimple::GetTerm(ePIDTerm term) const
{
    switch (term)
    {
        case eP_TERM:
            return PIDController.GetError();
        case eI_TERM:
            return PIDController.GetErrorIntegral();
        case eD_TERM:
            return PIDController.GetErrorDerivative();
        default:
            return 0.0f;
    }
}

// Terms start at 0, below the default threshold, so updates tune nothing until SetTerm is called.
AdaptivePIDControllerComplicated::AdaptivePIDControllerComplicated(eAdaptationRule rule, float timeWindow)
    : AdaptivePIDControllerBase(rule, timeWindow), CurrentTermValue{0.0f, 0.0f, 0.0f}
{
}

AdaptivePIDControllerComplicated::~AdaptivePIDControllerComplicated() {}
