#include "ai/adaptive_pid_controller.h"
#include "main/timer.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Gives access to the rate windows, to set up a known sensitivity.
class Probe : public AdaptivePIDControllerComplicated
{
  public:
    explicit Probe(eAdaptationRule rule) : AdaptivePIDControllerComplicated(rule, 1.0f) {}
    void SeedRates(ePIDTerm term, float coefficientRate, float modelErrorRate)
    {
        pCoefficientDerivative[term]->Record(coefficientRate, 1.0f);
        ModelErrorDerivative.Record(modelErrorRate, 1.0f);
    }
};

// Sets the world clock for the test and puts it back.
class AdaptivePID : public ::testing::Test
{
  protected:
    void SetUp() override { saved = WorldTimer; }
    void TearDown() override { WorldTimer = saved; }
    void At(float seconds) { WorldTimer.SetTime(seconds); }
    Timer saved;
};

TEST_F(AdaptivePID, AFreshControllerGivesZero)
{
    AdaptivePIDControllerComplicated c(eMIT_RULE, 1.0f);
    c.SetTerm(eP_TERM, 5.0f);
    c.SetTerm(eI_TERM, -3.0f);
    c.SetTerm(eD_TERM, 2.0f);
    EXPECT_EQ(c.GetOutput(), 0.0f);

    std::unique_ptr<AdaptivePIDControllerSimple> s(new AdaptivePIDControllerSimple(eMIT_RULE, 1.0f, 10, 4));
    s->PIDController.Record(4.0f, 1.0f / 30.0f, false, false);
    EXPECT_EQ(s->GetOutput(), 0.0f);
}

TEST_F(AdaptivePID, OutputWeighsTheClampedTerms)
{
    AdaptivePIDControllerComplicated c(eMIT_RULE, 1.0f);
    c.ForceCoefficient(eP_TERM, 0.5f);
    c.ForceCoefficient(eI_TERM, 0.25f);
    c.ForceCoefficient(eD_TERM, 2.0f); // forced outside the coefficient clamp: kept
    c.SetTerm(eP_TERM, 4.0f);
    c.SetTerm(eI_TERM, 8.0f);
    c.SetTerm(eD_TERM, -9.0f);
    c.SetTermClamp(eD_TERM, -1.0f, 1.0f);
    EXPECT_FLOAT_EQ(c.GetOutput(), 0.5f * 4.0f + 0.25f * 8.0f + 2.0f * -1.0f);
}

TEST_F(AdaptivePID, TermsTakeTurnsBySliceOfWorldTime)
{
    AdaptivePIDControllerComplicated c(eMIT_RULE, 1.0f);
    EXPECT_EQ(c.GetTunedTerm(0.05f), eP_TERM);
    EXPECT_EQ(c.GetTunedTerm(0.25f), eI_TERM);
    EXPECT_EQ(c.GetTunedTerm(0.45f), eD_TERM);
    EXPECT_EQ(c.GetTunedTerm(0.65f), eP_TERM);
    c.SetTimeSlice(1.0f);
    EXPECT_EQ(c.GetTunedTerm(1.5f), eI_TERM);
    EXPECT_EQ(c.GetTunedTerm(-0.5f), eP_TERM); // a clock before 0 still picks a term
}

TEST_F(AdaptivePID, ATermBelowItsThresholdIsNeverAdapted)
{
    AdaptivePIDControllerComplicated c(eMIT_RULE, 1.0f);
    c.SetAdaptationGain(eI_TERM, 1.0f);
    c.ForceCoefficient(eI_TERM, 0.5f);
    c.SetTerm(eI_TERM, 0.005f); // below the threshold of 0.01
    At(0.25f);                  // the I slice

    c.Update(0.0f, 1.0f, 0.1f, 0.0f); // model-error rate 10 recorded; no adaptation
    EXPECT_EQ(c.GetCoefficient(eI_TERM), 0.5f);
    EXPECT_EQ(c.GetCoefficientRate(eI_TERM), 0.0f);

    c.SetTerm(eI_TERM, -0.01f); // exactly at the threshold in magnitude: adapted
    c.Update(0.0f, 1.0f, 0.1f, 0.0f);
    // Sensitivity: the sign of the error rate (1); rate -1 x 1 x 1.
    EXPECT_FLOAT_EQ(c.GetCoefficient(eI_TERM), 0.4f);
    EXPECT_FLOAT_EQ(c.GetCoefficientRate(eI_TERM), -0.5f); // 0 and -1

    c.SetTerm(eI_TERM, 0.0f);
    c.Update(0.0f, 1.0f, 0.1f, 0.0f);
    EXPECT_FLOAT_EQ(c.GetCoefficient(eI_TERM), 0.4f);
    EXPECT_FLOAT_EQ(c.GetCoefficientRate(eI_TERM), -1.0f / 3.0f); // a zero rate was recorded
    // The other terms only ever record zeros.
    EXPECT_EQ(c.GetCoefficientRate(eP_TERM), 0.0f);
    EXPECT_EQ(c.GetCoefficient(eP_TERM), 0.0f);
}

TEST_F(AdaptivePID, AdaptedCoefficientsStayInTheirClamp)
{
    AdaptivePIDControllerComplicated c(eSIGN_SIGN_RULE, 1.0f);
    c.SetAdaptationGain(eP_TERM, 100.0f);
    c.SetCoefficientClamp(eP_TERM, 0.1f, 0.3f);
    c.ForceCoefficient(eP_TERM, 5.0f); // outside until the next adaptation of P
    c.SetTerm(eP_TERM, 1.0f);
    At(0.05f);
    c.Update(0.0f, 1.0f, 0.1f, 0.0f); // no sensitivity yet: rate 0, but re-clamped
    EXPECT_FLOAT_EQ(c.GetCoefficient(eP_TERM), 0.3f);
    c.Update(0.0f, 2.0f, 0.1f, 0.0f); // rate -100: down to the floor
    EXPECT_FLOAT_EQ(c.GetCoefficient(eP_TERM), 0.1f);
    c.Update(0.0f, -50.0f, 0.1f, 0.0f);
    EXPECT_GE(c.GetCoefficient(eP_TERM), 0.1f);
    EXPECT_LE(c.GetCoefficient(eP_TERM), 0.3f);
}

TEST_F(AdaptivePID, AStepOfNoTimeUsesAMillisecond)
{
    AdaptivePIDControllerComplicated c(eMIT_RULE, 1.0f);
    At(1.0f);
    c.Update(0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(c.GetModelErrorRate(), 1000.0f);
}

TEST_F(AdaptivePID, SensitivityFromTheTwoRates)
{
    struct Case
    {
        float errorRate, coefficientRate, expected;
    };
    const Case cases[] = {
        {0.0005f, 0.0f, 0.0f},    // within the band: no sensitivity
        {-0.0005f, 0.0f, 0.0f},   //
        {0.002f, 0.0f, 1.0f},     // the sign rule
        {-0.5f, 0.0f, -1.0f},     //
        {8.0f, 2.0f, 4.0f},       // the ratio
        {10.0f, 0.001f, 1000.0f}, // clamped
        {10.0f, -0.001f, -1000.0f},
    };
    for (const Case &k : cases)
    {
        Probe p(eMIT_RULE);
        p.SeedRates(eP_TERM, 0.0f, k.errorRate);
        EXPECT_FLOAT_EQ(p.GetSensitivityDerivative(k.coefficientRate), k.expected) << k.errorRate;
    }
}

TEST_F(AdaptivePID, TheSixRules)
{
    struct Case
    {
        eAdaptationRule rule;
        float expected;
    };
    // gain 0.5, model error -2, sensitivity 8 / 2 = 4, Lyapunov input 3.
    const Case cases[] = {
        {eMIT_RULE, 4.0f},
        {eNORMALIZED_MIT_RULE, 4.0f / 17.0f},
        {eSIGN_ERROR_RULE, 2.0f},
        {eSIGN_DATA_RULE, 1.0f},
        {eSIGN_SIGN_RULE, 0.5f},
        {eLYAPUNOV_RULE, 3.0f},
        {NUM_ADAPTATION_RULES, 0.0f},
    };
    for (const Case &k : cases)
    {
        Probe p(k.rule);
        p.SetAdaptationGain(eD_TERM, 0.5f);
        p.SeedRates(eD_TERM, 2.0f, 8.0f);
        EXPECT_FLOAT_EQ(p.GetNewCoefficientDerivative(eD_TERM, -2.0f, 3.0f), k.expected) << k.rule;
    }
}

TEST_F(AdaptivePID, SimpleTermsComeFromItsErrorRecord)
{
    AdaptivePIDControllerSimple s(eMIT_RULE, 1.0f, 10, 4);
    EXPECT_EQ(s.GetTerm(eI_TERM), 0.0f); // no sample yet
    const float dt = 1.0f / 30.0f;
    s.PIDController.Record(1.0f, dt, false, false);
    s.PIDController.Record(1.0f, dt, false, false);
    EXPECT_FLOAT_EQ(s.GetTerm(eP_TERM), 1.0f);
    EXPECT_NEAR(s.GetTerm(eI_TERM), 0.5f * dt + 1.0f * dt, 1e-6f); // error x time
    EXPECT_NEAR(s.GetTerm(eD_TERM), (30.0f + 0.0f) / 2.0f, 1e-3f);
    // At 60 samples a second the integral is rescaled to 30.
    AdaptivePIDControllerSimple fast(eMIT_RULE, 1.0f, 10, 4);
    fast.PIDController.Record(2.0f, 1.0f / 60.0f, false, false);
    fast.PIDController.Record(2.0f, 1.0f / 60.0f, false, false);
    EXPECT_NEAR(fast.GetTerm(eI_TERM), (1.0f + 2.0f) / 60.0f * 2.0f / (30.0f * 2.0f / 60.0f), 1e-5f);
}
} // namespace
