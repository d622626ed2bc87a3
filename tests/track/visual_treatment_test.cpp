/*
 * Checks how the visual treatment turns heat, pursuit, nitrous, cut-scenes and time of day into
 * colour and blur values, and how its platform half turns those into a contrast ramp and GX
 * colours. The first fixture builds a vault of looks and effects, then each frame sets the car's
 * state and calls Update for player 1's view. The transition, the radial blurs and the pursuit
 * breaker run on world time, while the pulse and the flash run on real time, so both global clocks
 * are set by hand. Those clocks, the other globals and the graphics backend are put back
 * afterwards.
 */
#include "track/visual_treatment.h"

#include "ai/iperpetrator.h"
#include "attrib/attrib_key.h"
#include "base/umath.h"
#include "base/utl_com.h"
#include "camera/cinematic_moment_camera.h"
#include "gameplay/inis.h"
#include "host/gx_backend.h"
#include "main/timer.h"
#include "render/eview.h"
#include "render/pixel_shading.h"
#include "render/render_state.h"
#include "sim/sim_fakes.h"
#include "support/nis_fake.h"
#include "support/vault_writer.h"
#include "track/loading_track_entry.h"
#include "track/visual_treatment_plat.h"
#include "vehicle/iengine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace visual_treatment_test
{
using namespace testsupport;

// The clocks count 1/4000-s ticks read back as float seconds; blends carry that error on.
constexpr float kClock = 1e-4f;
constexpr float kBlend = 1e-5f;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Heat and the pursuit flag are the two values the treatment is expected to read. Every other call
// aborts, so a new dependency on the car's state stops the test run instead of working on an
// invented value.
class Perpetrator : public IPerpetrator
{
  public:
    explicit Perpetrator(UTL::COM::Object *owner) : IPerpetrator(owner) {}
    float heat = 0.0f;
    bool pursued = false;
    float GetHeat() const override { return heat; }
    bool IsBeingPursued() const override { return pursued; }
    void SetHeat(float h) override { std::abort(); }
    const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const override { std::abort(); }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { std::abort(); }
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const override { std::abort(); }
    void AddCostToState(int cost) override { std::abort(); }
    int GetCostToState() const override { std::abort(); }
    void SetCostToState(int cost) override { std::abort(); }
    bool IsRacing() const override { std::abort(); }
    bool IsHiddenFromCars() const override { std::abort(); }
    bool IsHiddenFromHelicopters() const override { std::abort(); }
    bool IsPartiallyHidden(float &howHidden) const override { std::abort(); }
    void AddToPendingRepPointsFromCopDestruction(int amount) override { std::abort(); }
    void AddToPendingRepPointsNormal(int amount) override { std::abort(); }
    int GetPendingRepPointsNormal() const override { std::abort(); }
    int GetPendingRepPointsFromCopDestruction() const override { std::abort(); }
    void ClearPendingRepPoints() override { std::abort(); }
    void SetRacerInfo(GRacerInfo *info) override { std::abort(); }
    GRacerInfo *GetRacerInfo() const override { std::abort(); }
    float GetLastTrafficHitTime() const override { std::abort(); }
    void Set911CallTime(float time) override { std::abort(); }
    float Get911CallTime() const override { std::abort(); }
};

// As with Perpetrator, one question is answered, whether nitrous is engaged, and the rest abort.
class Engine : public IEngine
{
  public:
    explicit Engine(UTL::COM::Object *owner) : IEngine(owner) {}
    bool nos = false;
    bool IsNOSEngaged() const override { return nos; }
    float GetRPM() const override { std::abort(); }
    float GetRedline() const override { std::abort(); }
    float GetMaxRPM() const override { std::abort(); }
    float GetMinRPM() const override { std::abort(); }
    float GetPeakTorqueRPM() const override { std::abort(); }
    void MatchSpeed(float speed) override { std::abort(); }
    float GetNOSCapacity() const override { std::abort(); }
    float GetNOSFlowRate() const override { std::abort(); }
    float GetNOSBoost() const override { std::abort(); }
    bool HasNOS() const override { std::abort(); }
    void ChargeNOS(float amount) override { std::abort(); }
    float GetMaxHorsePower() const override { std::abort(); }
    float GetMinHorsePower() const override { std::abort(); }
    float GetHorsePower() const override { std::abort(); }
};

#pragma GCC diagnostic pop

// The player's car: its heat, pursuit and nitrous.
class Car : public UTL::COM::Object, public simtest::FakeISimable, public Perpetrator, public Engine
{
  public:
    // Object is the first base and so is built before the others, which receive a pointer to it.
    // The 3 agrees with the number of interface bases; Player has one and passes 1.
    Car() : UTL::COM::Object(3), simtest::FakeISimable(this), Perpetrator(this), Engine(this) {}
};

class Player : public UTL::COM::Object, public simtest::FakeIPlayer
{
  public:
    Player(ISimable *car, int port) : UTL::COM::Object(1), simtest::FakeIPlayer(this), mCar(car), mPort(port)
    {
        // Update is given a view and no player, so the car has to be found through the list of
        // local players and the render port.
        AddToList(PLAYER_LOCAL);
    }
    ISimable *GetSimable() const override { return mCar; }
    int GetRenderPort() const override { return mPort; }

  private:
    // Not owned. The car must outlive the player, which holds in the fixture because TearDown
    // destroys the player first.
    ISimable *mCar;
    int mPort;
};

UMath::Matrix4 Curve(float a, float b, float c, float d)
{
    // The rows are the four control points of a Bezier curve and column 1 holds their values. The
    // other columns stay zero, since the spline does not read them.
    UMath::Matrix4 m{};
    m[0][1] = a;
    m[1][1] = b;
    m[2][1] = c;
    m[3][1] = d;
    return m;
}

// The curve is run over length seconds and its value multiplied by magnitude. An effect stops when
// the heat is below heattrigger, so 0 suits effects that do not depend on heat; scale turns a
// value into an amount of radial blur.
struct EffectDesc
{
    const char *name;
    UMath::Matrix4 graph;
    float length, magnitude, heattrigger, scale;
};

// The four looks and the six effects. The looks differ in desaturation (midday 0.2, sunset 0.4,
// pursuit 0.8, cut-scene 0.6) and carry curves in all four columns.
std::vector<uint8_t> LookVault(const std::vector<EffectDesc> &effects)
{
    VaultSchema schema;
    schema.AddCommonTypes();
    // The offsets leave no gaps: three matrices of 64 bytes end at 192, the tint's 16 bytes at 208
    // and the four floats at 224. A field added here has to move the later offsets and the layout
    // size with it.
    schema.Class("visuallook")
        .Laid("DetailMapCurve", "UMath::Matrix4", 0)
        .Laid("BlackBloomCurve", "UMath::Matrix4", 64)
        .Laid("ColourBloomCurve", "UMath::Matrix4", 128)
        .Laid("ColourBloomTint", "UMath::Vector4", 192)
        .Laid("ColourBloomIntensity", "float", 208)
        .Laid("Desaturation", "float", 212)
        .Laid("DetailMapIntensity", "float", 216)
        .Laid("BlackBloomIntensity", "float", 220)
        .LayoutSize(224);
    schema.Class("visuallookeffect")
        .Field("graph", "UMath::Matrix4")
        .Field("length", "float")
        .Field("magnitude", "float")
        .Field("heattrigger", "float")
        .Field("radialblur_scale", "float");
    VaultDesc db("db");
    db.ExportDatabase().ExportClass("visuallook").ExportClass("visuallookeffect");
    // Every value is derived from the desaturation, so a check can tell which look it came from.
    // Black bloom intensity, for example, is 0.5 at midday and 1.1 in pursuit.
    auto look = [&](const char *name, float desaturation)
    {
        UMath::Matrix4 full{};
        // Each cell differs from its neighbours, so a swapped row or column shows up. Cell [3][0]
        // is 2 + 12 = 14 at midday and 8 + 12 = 20 in pursuit.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                full[r][c] = desaturation * 10.0f + static_cast<float>(r * 4 + c);
        db.Collection("visuallook", name)
            .Set("DetailMapCurve", AttribValue::Of(full))
            .Set("BlackBloomCurve", AttribValue::Of(full))
            .Set("ColourBloomCurve", AttribValue::Of(full))
            .Set("ColourBloomTint", AttribValue::Of(UMath::Vector4{desaturation, 0.5f, 0.25f, 1.0f}))
            .Set("ColourBloomIntensity", desaturation + 0.1f)
            .Set("Desaturation", desaturation)
            .Set("DetailMapIntensity", desaturation + 0.2f)
            .Set("BlackBloomIntensity", desaturation + 0.3f);
    };
    look("default", 0.2f);
    look("sunset", 0.4f);
    look("uves", 0.8f);
    look("copcam", 0.6f);
    for (const EffectDesc &e : effects)
        db.Collection("visuallookeffect", e.name)
            .Set("graph", AttribValue::Of(e.graph))
            .Set("length", e.length)
            .Set("magnitude", e.magnitude)
            .Set("heattrigger", e.heattrigger)
            .Set("radialblur_scale", e.scale);
    return BuildVaultPack(schema, {db});
}

std::vector<EffectDesc> StandardEffects()
{
    // This curve passes through 0.5 at its middle: 0.375 x 0.25 + 0.375 x 0.75 + 0.125 x 1 = 0.5.
    // The tests use that to check values half way along an effect.
    const UMath::Matrix4 rise = Curve(0.0f, 0.25f, 0.75f, 1.0f);
    return {
        {"uves_pulse", rise, 0.5f, 2.0f, 2.0f, 0.0f},
        {"uves_radialblur", rise, 1.0f, 0.5f, 2.0f, 0.0f},
        {"uves_transition", rise, 2.0f, 1.0f, 2.0f, 0.0f},
        {"camera_flash", rise, 0.0f, 1.0f, 0.0f, 0.0f},
        {"pursuitbreaker", rise, 1.0f, 1.0f, 0.0f, 0.5f},
        {"nos_radialblur", Curve(0.0f, 0.1f, 0.3f, 1.0f), 2.0f, 1.0f, 0.0f, 1.5f},
    };
}

// A treatment over the test vault, player 1's car, and both clocks under the test's hand.
class VisualTreatment : public testing::Test
{
  protected:
    void SetUp() override
    {
        savedWorld = WorldTimer;
        savedReal = RealTimer;
        savedTod = gTheTimeOfDay;
        // The two clocks get different values so that a start time shows which clock it was read
        // from. Neither is zero, because a start time of 0 stands for not running.
        SetWorld(10.0f);
        SetReal(100.0f);
        vault = std::make_unique<PackLoader>(LookVault(StandardEffects()));
        ASSERT_NE(vault->Load("db"), nullptr);
        // Must follow the vault's load, because the constructor looks up its looks and effects
        // there.
        treatment = std::make_unique<IVisualTreatment>();
        player = std::make_unique<Player>(static_cast<simtest::FakeISimable *>(&car), EVIEW_PLAYER1);
    }
    void TearDown() override
    {
        // The player leaves the list of local players before the treatment goes, and the treatment
        // goes before the vault that its attributes come from.
        player.reset();
        treatment.reset();
        vault.reset();
        WorldTimer = savedWorld;
        RealTimer = savedReal;
        gTheTimeOfDay = savedTod;
        gCinematicMomementCamera = 0;
    }
    static void SetWorld(float seconds) { WorldTimer.SetTime(seconds); }
    static void SetReal(float seconds) { RealTimer.SetTime(seconds); }
    // Does not advance the clocks. A test sets the time first, and two calls in a row are two
    // frames at the same moment.
    void Frame(float heat, bool pursued = false)
    {
        car.heat = heat;
        car.pursued = pursued;
        treatment->Update(eGetView(EVIEW_PLAYER1));
    }

    Timer savedWorld, savedReal;
    eTimeOfDay savedTod = eTOD_MIDDAY;
    std::unique_ptr<PackLoader> vault;
    std::unique_ptr<IVisualTreatment> treatment;
    Car car;
    std::unique_ptr<Player> player;
};

// The weights at t are (1-t)^3, 3t(1-t)^2, 3t^2(1-t) and t^3. At 0 and 1 a single weight of 1 is
// left, so the end values can be compared exactly.
TEST(VisualTreatmentSpline, BezierOfColumnOne)
{
    bMatrix4 m{};
    m[0][1] = 1.0f;
    m[1][1] = 2.0f;
    m[2][1] = 3.0f;
    m[3][1] = 5.0f;
    m[0][0] = 99.0f; // other columns are not read
    EXPECT_EQ(GetValueFromSpline(0.0f, &m), 1.0f);
    EXPECT_EQ(GetValueFromSpline(1.0f, &m), 5.0f);
    // 0.125 + 3 * 0.125 * 2 + 3 * 0.125 * 3 + 0.125 * 5
    EXPECT_FLOAT_EQ(GetValueFromSpline(0.5f, &m), 2.625f);
}

TEST_F(VisualTreatment, ConstructionAndResetLeaveEverythingIdle)
{
    EXPECT_EQ(treatment->State, HEAT_LOOK);
    EXPECT_EQ(treatment->PulseBrightness, 1.0f);
    // Negative values mean nothing yet: no heat level seen, no cut-scene override, and no pursuit
    // flag known. Zero could not serve, because it is a valid override and also the flag for no
    // pursuit.
    EXPECT_EQ(treatment->CurrentTarget, -1.0f);
    EXPECT_EQ(treatment->DesaturationTarget, -1.0f);
    EXPECT_EQ(treatment->ColourBloomIntensityTarget, -1.0f);
    EXPECT_EQ(treatment->IsBeingPursued, -1);
    EXPECT_FALSE(treatment->UvesTransition->IsActive());
    EXPECT_EQ(treatment->MiddayVisualLook.Desaturation(), 0.2f) << "the looks are found";
    EXPECT_EQ(treatment->NosRadialBlur->AttribEffect.radialblur_scale(), 1.5f) << "the effects are found";

    // Two frames are needed to have something to reset. The first one after a reset just records
    // the level, and the second, with the level up from 3 to 4, starts the effects.
    Frame(3.0f, true);
    Frame(4.0f, true);
    treatment->TriggerPulse(0.3f);
    treatment->State = FE_LOOK;
    treatment->Reset();
    EXPECT_EQ(treatment->State, HEAT_LOOK);
    EXPECT_EQ(treatment->CurrentTarget, -1.0f);
    EXPECT_EQ(treatment->IsBeingPursued, -1);
    for (VisualLookEffect *e :
         {treatment->UvesPulse, treatment->UvesRadialBlur, treatment->UvesTransition, treatment->CameraFlash})
    {
        EXPECT_FALSE(e->IsActive());
        EXPECT_EQ(e->PulseLength, 0.0f);
    }
    EXPECT_EQ(treatment->PulseBrightness, 1.0f);
}

// A rise counts against the level recorded on the frame before. After a fall to 1.5 the recorded
// level is lower, so reaching 2.0 is a new rise.
TEST_F(VisualTreatment, RisingHeatLevelTriggersOnceAndAgainAfterAFall)
{
    Frame(1.9f);
    EXPECT_FALSE(treatment->UvesTransition->IsActive()) << "the first frame after a reset never triggers";
    SetWorld(11.0f);
    SetReal(101.0f);
    Frame(2.0f);
    ASSERT_TRUE(treatment->UvesTransition->IsActive());
    // The start time doubles as a record of the trigger: it would move to the current time if the
    // effect were started again.
    EXPECT_NEAR(treatment->UvesTransition->StartTime, 11.0f, kClock) << "world time";
    EXPECT_NEAR(treatment->UvesRadialBlur->StartTime, 11.0f, kClock);
    EXPECT_NEAR(treatment->UvesPulse->StartTime, 101.0f, kClock) << "real time";
    EXPECT_EQ(treatment->UvesTransition->PulseLength, 2.0f);
    SetWorld(12.0f);
    Frame(2.0f);
    EXPECT_NEAR(treatment->UvesTransition->StartTime, 11.0f, kClock) << "the same level does not trigger again";

    SetWorld(13.0f);
    Frame(1.5f);
    EXPECT_FALSE(treatment->UvesTransition->IsActive()) << "below its heat trigger the effect stops";
    SetWorld(14.0f);
    Frame(2.0f);
    EXPECT_NEAR(treatment->UvesTransition->StartTime, 14.0f, kClock);
}

TEST_F(VisualTreatment, APursuitStartingTriggersEvenAtTheSameLevel)
{
    // The recorded pursuit flag is still -1 here, so a car already in pursuit does not count as a
    // pursuit that starts. After the reset, the frame without pursuit records 0, and the next one
    // is a real start at the same heat.
    Frame(3.0f, true);
    EXPECT_FALSE(treatment->UvesTransition->IsActive()) << "no pursuit flag seen before";
    treatment->Reset();
    Frame(3.0f, false);
    EXPECT_FALSE(treatment->UvesTransition->IsActive());
    Frame(3.0f, true);
    EXPECT_TRUE(treatment->UvesTransition->IsActive());
}

TEST_F(VisualTreatment, TheTransitionBlendsTowardsThePursuitLook)
{
    Frame(1.0f);
    EXPECT_NEAR(treatment->Desaturation, 0.2f, kBlend) << "midday look, no transition";
    // Starts the transition at world time 10. The blend is still at the start of its curve on this
    // frame.
    Frame(2.0f);
    SetWorld(11.0f); // half of the 2 s transition: the curve's middle, 0.5
    Frame(2.0f);
    // Midday 0.2 and pursuit 0.8 meet in the middle: 0.2 + 0.5 x (0.8 - 0.2) = 0.5.
    EXPECT_NEAR(treatment->Desaturation, 0.5f, kBlend);
    EXPECT_NEAR(treatment->ColourBloomTint.x, 0.5f, kBlend);
    EXPECT_FLOAT_EQ(treatment->ColourBloomTint.w, 1.0f);
    EXPECT_NEAR(treatment->BlackBloomIntensity, 0.8f, kBlend);
    // Curves: the first two columns blend (5 + 1 at row 0), the last two stay zero.
    EXPECT_NEAR(treatment->BlackBloomCurve[0][1], 6.0f, kBlend);
    // Halfway between the midday cell of 14 and the pursuit cell of 20.
    EXPECT_NEAR(treatment->DetailMapCurve[3][0], 17.0f, kBlend);
    EXPECT_EQ(treatment->ColourBloomCurve[1][2], 0.0f);
    EXPECT_EQ(treatment->ColourBloomCurve[3][3], 0.0f);

    // The base look changes while the transition is at its end. A desaturation of 0.8 then proves
    // that nothing of the base is left in the blend.
    gTheTimeOfDay = eTOD_SUNSET;
    SetWorld(15.0f); // past the length: fully the pursuit look
    Frame(2.0f);
    EXPECT_NEAR(treatment->Desaturation, 0.8f, kBlend);
    SetWorld(16.0f);
    Frame(1.0f); // below the trigger: this frame still the pursuit look, then the base, now sunset
    EXPECT_NEAR(treatment->Desaturation, 0.8f, kBlend);
    Frame(1.0f);
    EXPECT_NEAR(treatment->Desaturation, 0.4f, kBlend);
}

TEST_F(VisualTreatment, DuringACutSceneNothingTriggersAndThePursuitBreakerIsOff)
{
    // Records a level and a pursuit flag first. Without this frame the next one could not trigger
    // anyway, and the check would prove nothing about the scene.
    Frame(2.0f, false);
    gCinematicMomementCamera = 1;
    {
        // A cut-scene counts as playing for as long as this object lives. The pursuit breaker must
        // stay off even though the cinematic camera flag is set.
        nistest::PlayingNISFake scene;
        SetWorld(11.0f);
        Frame(3.0f, true);
        EXPECT_FALSE(treatment->UvesTransition->IsActive()) << "neither the level nor the pursuit counts";
        EXPECT_EQ(treatment->PursuitBreaker->Target, 0.0f);
        EXPECT_EQ(treatment->PursuitBreaker->StartWorldTime, 0.0f);
        Frame(4.0f, true);
        EXPECT_FALSE(treatment->UvesTransition->IsActive());
    }
    gCinematicMomementCamera = 0;
    Frame(5.0f, true);
    EXPECT_TRUE(treatment->UvesTransition->IsActive()) << "after the scene a rising level triggers again";
}

TEST_F(VisualTreatment, CutSceneOverridesReplaceTheBlendedValues)
{
    // Zero is a real override that removes the desaturation; a test for a positive value would
    // miss it.
    treatment->DesaturationTarget = 0.0f;
    treatment->ColourBloomIntensityTarget = 0.9f;
    Frame(1.0f);
    EXPECT_EQ(treatment->Desaturation, 0.0f);
    EXPECT_EQ(treatment->ColourBloomIntensity, 0.9f);
}

TEST_F(VisualTreatment, NitrousBlurJumpsOnAndDecaysAlongTheReversedCurve)
{
    car.nos = true;
    Frame(0.0f);
    Frame(0.0f);
    // The clock has not moved since the start, yet the amount is already full, so there is no ramp
    // on the way up.
    EXPECT_FLOAT_EQ(treatment->NosRadialBlurAmount, 1.5f) << "1 x its scale";
    EXPECT_NEAR(treatment->RadialBlur, 1.5f, kBlend);

    car.nos = false;
    Frame(0.0f); // the fall starts now (world 10 s), the value still held this frame
    // The fall is 0.5 s old out of 2 s, so the curve is read at 1 - 0.25 = 0.75.
    SetWorld(10.5f);
    Frame(0.0f);
    // A quarter of the 2 s length, reversed: the curve at 0.75.
    const float at75 = 0.015625f * 0.0f + 3 * 0.75f * 0.0625f * 0.1f + 3 * 0.5625f * 0.25f * 0.3f + 0.421875f;
    // The sum comes to 0.5625, which the scale of 1.5 turns into an amount of 0.84375.
    EXPECT_NEAR(treatment->NosRadialBlur->Current, at75, 1e-5f);
    EXPECT_NEAR(treatment->NosRadialBlurAmount, at75 * 1.5f, 1e-5f);
    SetWorld(11.0f);
    Frame(0.0f);
    EXPECT_NEAR(treatment->NosRadialBlur->Current, 0.275f, 1e-5f) << "the middle";
    // 2.5 s after the fall began, past the length of 2 s, so the value is held at the curve's
    // start of 0 and the start time is cleared.
    SetWorld(12.5f);
    Frame(0.0f);
    EXPECT_EQ(treatment->NosRadialBlur->Current, 0.0f);
    EXPECT_EQ(treatment->NosRadialBlurAmount, 0.0f);
    EXPECT_EQ(treatment->RadialBlur, 0.0f);
    EXPECT_EQ(treatment->NosRadialBlur->StartWorldTime, 0.0f) << "settled";
}

TEST_F(VisualTreatment, CinematicMomentBlendsThePursuitBreakerIn)
{
    gCinematicMomementCamera = 1;
    Frame(0.0f); // the target goes to 1 now (world 10 s)
    EXPECT_EQ(treatment->PursuitBreaker->Target, 1.0f);
    SetWorld(10.5f);
    Frame(0.0f);
    EXPECT_NEAR(treatment->PursuitBreakerBlend, 0.5f, kBlend) << "half of the 1 s curve";
    EXPECT_NEAR(treatment->RadialBlur, 0.25f, kBlend) << "the blend x its scale";
    // Asking for the target already set must not restart the curve, or a steady camera would hold
    // the blend at its first value.
    EXPECT_NEAR(treatment->PursuitBreaker->StartWorldTime, 10.0f, kClock) << "the same target keeps its start";

    gCinematicMomementCamera = 0;
    // The rise has had its full second, so the value is 1 when the target drops to 0. The way down
    // starts at world time 11 and is over well before 12.5.
    SetWorld(11.0f);
    Frame(0.0f); // back down from the current value along the reversed curve
    EXPECT_NEAR(treatment->PursuitBreaker->StartWorldTime, 11.0f, kClock);
    EXPECT_NEAR(treatment->PursuitBreakerBlend, 1.0f, kBlend);
    SetWorld(12.5f);
    Frame(0.0f);
    EXPECT_EQ(treatment->PursuitBreakerBlend, 0.0f);
    EXPECT_EQ(treatment->RadialBlur, 0.0f);
}

TEST_F(VisualTreatment, FlashTakesItsLengthOrNone)
{
    // Length 0 asks for the effect's own length. That is 0 for the flash as well, so there is
    // nothing to run.
    treatment->TriggerPulse(0.0f);
    EXPECT_FALSE(treatment->CameraFlash->IsActive()) << "length 0 and an effect of length 0";
    treatment->TriggerPulse(0.2f);
    ASSERT_TRUE(treatment->CameraFlash->IsActive());
    EXPECT_EQ(treatment->CameraFlash->PulseLength, 0.2f);
    EXPECT_NEAR(treatment->CameraFlash->StartTime, 100.0f, kClock) << "real time";
    SetReal(100.1f);
    Frame(0.0f);
    // 0.1 s of 0.2 s is the middle of the curve. The tolerance is wider because a clock error of
    // 1e-4 s is 5e-4 of so short a flash, and the curve rises a little faster than time there.
    EXPECT_NEAR(treatment->PulseBrightness, 0.5f, 1e-3f) << "half way along the flash";
    // Past the end the curve is read at its last point, so this frame still shows 1 and the effect
    // stops after it. The drop to 0 comes one frame later.
    SetReal(100.3f);
    Frame(0.0f);
    EXPECT_FLOAT_EQ(treatment->PulseBrightness, 1.0f) << "the end value on the frame it stops";
    EXPECT_FALSE(treatment->CameraFlash->IsActive());
    Frame(0.0f);
    EXPECT_EQ(treatment->PulseBrightness, 0.0f);
}

TEST_F(VisualTreatment, EffectBelowItsHeatTriggerGivesThisFramesValueAndStops)
{
    VisualLookEffect &pulse = *treatment->UvesPulse;
    pulse.Start(0.5f, false, true, false);
    SetReal(100.25f);
    // The start was at real time 100, so 0.25 s of 0.5 s have passed. A heat of 1 is under the
    // trigger of 2, which stops the effect after the value is computed.
    EXPECT_FLOAT_EQ(pulse.UpdateActive(1.0f), 1.0f) << "the middle (0.5) x magnitude 2";
    EXPECT_FALSE(pulse.IsActive());

    pulse.Start(0.5f, false, true, false);
    SetReal(101.0f);
    // 0.75 s have passed since the second start, more than the length. Unlike the flash, this
    // effect stays active at its end value of 1 x 2 until the heat falls.
    EXPECT_FLOAT_EQ(pulse.UpdateActive(3.0f), 2.0f) << "held at the end while the heat stays";
    EXPECT_TRUE(pulse.IsActive());
}

TEST_F(VisualTreatment, OtherStatesCopyTheirLookWithoutEffects)
{
    treatment->State = COPCAM_LOOK;
    Frame(5.0f, true);
    EXPECT_EQ(treatment->Desaturation, 0.6f);
    EXPECT_EQ(treatment->PulseBrightness, 0.0f);
    EXPECT_EQ(treatment->RadialBlur, 0.0f);
    // The cut-scene cell [3][3] is 6 + 15 = 21. The heat look would leave the last two columns at
    // zero.
    EXPECT_EQ(treatment->BlackBloomCurve[3][3], 21.0f) << "all four columns copied";
    EXPECT_EQ(treatment->HeatMeter, 0.0f) << "no heat read";
    // This state still follows the time of day: at sunset the desaturation is 0.4 and the colour
    // bloom intensity 0.4 + 0.1.
    treatment->State = FE_LOOK;
    gTheTimeOfDay = eTOD_SUNSET;
    Frame(5.0f, true);
    EXPECT_EQ(treatment->Desaturation, 0.4f);
    EXPECT_EQ(treatment->ColourBloomIntensity, 0.5f);
}

TEST_F(VisualTreatment, OpenAndCloseMakeAndForgetThePlatformObject)
{
    // Get returns the one current instance, so the fixture's own treatment has to go before
    // OpenVisualTreatment makes the platform object.
    treatment.reset();
    EXPECT_EQ(IVisualTreatment::Get(), nullptr);
    OpenVisualTreatment();
    ASSERT_NE(IVisualTreatment::Get(), nullptr);
    EXPECT_EQ(IVisualTreatment::Get(), pVisualTreatmentPlat);
    EXPECT_FLOAT_EQ(IVisualTreatment::Get()->Desaturation, 0.2f) << "updated once for player 1";
    CloseVisualTreatment();
    EXPECT_EQ(IVisualTreatment::Get(), nullptr);
    EXPECT_EQ(pVisualTreatmentPlat, nullptr);
}

// --- The platform half

class VisualTreatmentPlat : public testing::Test
{
  protected:
    void SetUp() override
    {
        savedSource = pContrastLinearSource;
        savedPixels = pContrastRampPixels;
        // The ramp is written through these global pointers, so they are aimed at the fixture's
        // buffers and must be put back before the buffers are freed.
        pContrastLinearSource = source.data();
        pContrastRampPixels = pixels.data();
        // The null backend takes the graphics calls during the test, and the returned backend is
        // kept so that TearDown can install it again.
        previous = HostGXSetBackend(&HostGXNullBackend());
        // Four equal control points give a constant curve, because the Bezier weights add up to 1.
        // Black bloom is thus 0.5 and colour bloom 2 at every position.
        for (int r = 0; r < 4; ++r)
        {
            plat.BlackBloomCurve[r][1] = 0.5f;
            plat.ColourBloomCurve[r][1] = 2.0f;
        }
        plat.BlackBloomIntensity = 1.0f;
        plat.ColourBloomIntensity = 1.0f;
    }
    void TearDown() override
    {
        HostGXSetBackend(previous);
        pContrastLinearSource = savedSource;
        pContrastRampPixels = savedPixels;
        zero_red = false;
        zero_green = false;
    }

    // One word per texel: the linear image with red in bits 16 to 23 and green in bits 8 to 15,
    // and the tiled copy made from it.
    std::vector<unsigned int> source = std::vector<unsigned int>(g_contrast_res * g_contrast_res);
    std::vector<unsigned int> pixels = std::vector<unsigned int>(g_contrast_res * g_contrast_res);
    unsigned int *savedSource = nullptr, *savedPixels = nullptr;
    HostGXBackend *previous = nullptr;
    IVisualTreatmentPlat plat;
};

TEST_F(VisualTreatmentPlat, RampHoldsBothCurvesInTheTiledLayout)
{
    // Black bloom along rows: j / 64 from 0 to 1 along 0 .. 1 (a straight line).
    plat.BlackBloomCurve[0][1] = 0.0f;
    plat.BlackBloomCurve[1][1] = 1.0f / 3.0f;
    plat.BlackBloomCurve[2][1] = 2.0f / 3.0f;
    plat.BlackBloomCurve[3][1] = 1.0f;
    plat.BlackBloomIntensity = 0.5f;
    plat.UpdateIndirectTexture();
    // Green: the colour curve (2, capped to 0.999) x 127.
    EXPECT_EQ(source[0], (127u << 16) | (126u << 8)) << "k 0: (0 x 0.5 + 0.5) x 255";
    // Row 32 of 64 gives k = 0.5, so red is (0.5 x 0.5 + 0.5) x 255 = 191.25, cut to 191. Red
    // depends on the row, not on column 5.
    EXPECT_EQ(source[32 * 64 + 5] >> 16, 191u) << "k 0.5: 0.75 x 255";
    EXPECT_EQ(source[32 * 64 + 5] & 0xFFu, 0u);
    std::vector<unsigned char> tiled(pixels.size() * 4);
    // Tiling the linear image again and comparing it with the ramp's pixels ties the two buffers
    // together, so the checks on the linear one also cover the other.
    eSwizzleRGBA8(source.data(), tiled.data(), g_contrast_res, g_contrast_res);
    EXPECT_EQ(std::memcmp(tiled.data(), pixels.data(), tiled.size()), 0);

    // The switches blank one channel each. With red off the word keeps its green of 126, and with
    // both off it is 0.
    zero_red = true;
    plat.UpdateIndirectTexture();
    EXPECT_EQ(source[0], 126u << 8);
    zero_green = true;
    plat.UpdateIndirectTexture();
    EXPECT_EQ(source[0], 0u);
}

// Both channels share one packed word, so a negative value that was not clamped could disturb bits
// outside its own byte.
TEST_F(VisualTreatmentPlat, NegativeCurveValuesClampToZero)
{
    for (int r = 0; r < 4; ++r)
    {
        plat.BlackBloomCurve[r][1] = -3.0f;
        plat.ColourBloomCurve[r][1] = -1.0f;
    }
    plat.UpdateIndirectTexture();
    EXPECT_EQ(source[10 * 64 + 10], 0u);
}

TEST_F(VisualTreatmentPlat, ContrastColoursComeFromTheCurrentValues)
{
    // Rendering writes to these three global colours, so they are saved here and restored at the
    // end for later tests.
    const GXColor saved[3] = {ZEPHPulseBrightness, ZEPHDesaturation, ZEPHColourTint};
    plat.Desaturation = 0.5f;
    plat.ColourBloomTint = bVector4(1.0f, 0.5f, 0.0f, 1.0f);
    plat.PulseBrightness = 0.25f;
    eView view; // inactive: no quad is drawn
    plat.RenderZEPHVisualLook(&view);
    // A pulse brightness of 0.25 would have given 63, so 50 shows that the value comes from
    // elsewhere.
    EXPECT_EQ(ZEPHPulseBrightness.r, 50) << "the tweakable, not the pulse";
    EXPECT_EQ(ZEPHPulseBrightness.a, 50);
    // 0.5 x 255 = 127.5 is cut to 127, not rounded up to 128.
    EXPECT_EQ(ZEPHDesaturation.g, 127);
    EXPECT_EQ(ZEPHDesaturation.a, 127);
    EXPECT_EQ(ZEPHColourTint.r, 255);
    EXPECT_EQ(ZEPHColourTint.g, 127);
    EXPECT_EQ(ZEPHColourTint.b, 0);
    // The tint's fourth component is 1, yet the alpha is 0, so that component is not passed on.
    EXPECT_EQ(ZEPHColourTint.a, 0);
    ZEPHPulseBrightness = saved[0];
    ZEPHDesaturation = saved[1];
    ZEPHColourTint = saved[2];
}
} // namespace visual_treatment_test
