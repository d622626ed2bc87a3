// The driving gauges: speedometer digits and units, needle and dial angles, gear letters, the
// speed breaker's bar while the breaker is on, the drag HUD's shift messages on upshifts only, the
// nitrous scripts and the engine-heat thresholds.
#include "hud/hud_gauges.h"
#include "sim/sim.h"
#include "support/fe_render_rig.h"
#include "support/hud_package_builder.h"
#include "hud_fixture.h"

#include <limits>
#include <string>

namespace
{
using namespace hudtest;
using testsupport::HudLayout;

// Tests reach the gauges in two ways: Build() makes the whole HUD and the gauge is found through
// its COM object, or a gauge is constructed directly over a pushed package with the fixture's
// owner. Both write to package objects, which the checks read back by name or hash.
class Gauges : public HudTest
{
  protected:
    std::string Text(const char *package, const char *name) { return mFE.Text(package, FEHashUpper(name)); }
    // A missing object comes back as null, and Shown() reads null as hidden. Tests that
    // dereference the result or measure it assert that it is there first.
    FEObject *In(const char *package, const char *name) { return FEngFindObject(package, FEHashUpper(name)); }
    // A package of the test's own objects, in the HUD's font.
    static testsupport::hudpkg::Builder Package(const char *name)
    {
        testsupport::hudpkg::Builder b;
        b.package.name = name;
        b.package.fileName = std::string("C:") + name;
        // The font is the package's single resource. Text objects added to the builder depend on
        // it, so every package made here starts with it.
        b.package.resources = {{1, testsupport::HudLayout::kFontName, 2, 0}};
        return b;
    }
    // Call this once the objects are complete: Write() turns the builder into package data, so
    // later changes to b do not reach the pushed package. The data has to be in the rig before the
    // push, which goes by name alone.
    void Push(testsupport::hudpkg::Builder &b)
    {
        mFE.rig.AddPackage(b.package.name, b.package.Write());
        mFE.feng.PushNoControlPackage(b.package.name.c_str(), 102);
    }
    static constexpr uint8_t kWhite[3] = {255, 255, 255};
    // A fixture member, so it outlives the gauges that test bodies construct on the stack with a
    // pointer to it.
    UTL::COM::Object owner{8};
};

// Each row goes through the same gauge, so a digit hidden by one row must come back in a later
// one. The conversions: 27.8 m/s * 3.6 = 100.08, shown as 100; 27.8 * 2.237 = 62.2, shown as 62.
// Results over three digits stop at 999, infinity included, and NaN reads as 0.
TEST_F(Gauges, TheSpeedometerShowsTheUnitsDigitsWithoutLeadingZeros)
{
    Build();
    // Find returns the interface; SetSpeed and Update are called on the concrete gauge, hence the
    // cast.
    auto *speedo = static_cast<Speedometer *>(hud->GetCOMObject()->Find<ISpeedometer>());
    const char *pkg = HudLayout::kPackage;
    const struct
    {
        float speed; // m/s
        int units;   // SpeedoUnits
        const char *hundreds, *tens, *ones;
        bool showHundreds, showTens;
    } rows[] = {
        {27.8f, 1, "1", "0", "0", true, true},   // 100 km/h
        {27.8f, 0, "0", "6", "2", false, true},  // 62 mph
        {-27.8f, 0, "0", "6", "2", false, true}, // reversing: the magnitude
        {2.0f, 0, "0", "0", "4", false, false},  // 4 mph
        {300.0f, 1, "9", "9", "9", true, true},  // 1080 km/h: the digits' most
        {std::numeric_limits<float>::quiet_NaN(), 1, "0", "0", "0", false, false},
        {std::numeric_limits<float>::infinity(), 0, "9", "9", "9", true, true},
        {-1e30f, 1, "9", "9", "9", true, true},
    };
    for (const auto &row : rows)
    {
        // The units are read from the user profile in the database that SetUp installed as
        // FEDatabase, so a change here takes effect on the next row without rebuilding the HUD.
        database.CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.SpeedoUnits = row.units;
        speedo->SetSpeed(row.speed);
        speedo->Update(&player);
        EXPECT_EQ(Text(pkg, "SPEED_DIGIT_3"), row.hundreds) << row.speed;
        EXPECT_EQ(Text(pkg, "SPEED_DIGIT_2"), row.tens) << row.speed;
        EXPECT_EQ(Text(pkg, "SPEED_DIGIT_1"), row.ones) << row.speed;
        // A leading zero is hidden, not blanked: its text is still "0", so text and visibility are
        // checked separately. The ones digit stays visible even at 0.
        EXPECT_EQ(Shown(In(pkg, "SPEED_DIGIT_3")), row.showHundreds) << row.speed;
        EXPECT_EQ(Shown(In(pkg, "SPEED_DIGIT_2")), row.showTens) << row.speed;
        EXPECT_TRUE(Shown(In(pkg, "SPEED_DIGIT_1"))) << row.speed;
    }
}

// These are plain static calculations and need no HUD, so the test does without the fixture.
TEST(GaugeAngles, NeedlesFollowTheScaleAndTheDials)
{
    // A 7500-rpm car reads on the 8000 scale.
    EXPECT_FLOAT_EQ(CalcAngleForRPM(0.0f, 7500.0f), 66.0f);
    // The dial runs from 66 to 294 degrees, 228 in all, so half scale is 66 + 228 * 4000 / 8000 =
    // 180.
    EXPECT_FLOAT_EQ(CalcAngleForRPM(4000.0f, 7500.0f), 180.0f);
    EXPECT_FLOAT_EQ(CalcAngleForRPM(8000.0f, 7500.0f), 294.0f);
    EXPECT_FLOAT_EQ(CalcAngleForRPM(12000.0f, 7500.0f), 294.0f) << "clamped at full scale";
    EXPECT_FLOAT_EQ(DragTachometer::CalcAngleForRPMDrag(0.0f, 7500.0f), -43.0f);
    // The drag dial spans 87.5 degrees from -43 on the same 8000 scale: -43 + 87.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(DragTachometer::CalcAngleForRPMDrag(4000.0f, 7500.0f), 0.75f);
    EXPECT_FLOAT_EQ(DragTachometer::CalcAngleForRPMDrag(8000.0f, 7500.0f), 44.5f);
    EXPECT_FLOAT_EQ(TurboMeter::CalcNeedleAngle(0.0f, -45.0f, 45.0f), 0.0f);
    // The needle's place on its dial is 0.5 + psi / 40, and the angle is negated. Zero pressure is
    // therefore mid-dial: -(200 + 70 * 0.5) = -235. At 40 psi the place is 1.5, giving -(-45 + 90
    // * 1.5) = -90, beyond the dial's end.
    EXPECT_FLOAT_EQ(TurboMeter::CalcNeedleAngle(0.0f, 200.0f, 270.0f), -235.0f);
    EXPECT_FLOAT_EQ(TurboMeter::CalcNeedleAngle(40.0f, -45.0f, 45.0f), -90.0f) << "no clamping";
    const struct
    {
        GearID gear;
        // The value 10 covers a gear without a letter of its own, which reads as neutral.
        char letter;
    } gears[] = {{G_REVERSE, 'R'}, {G_NEUTRAL, 'N'}, {G_FIRST, '1'}, {G_EIGHTH, '8'}, {static_cast<GearID>(10), 'N'}};
    for (const auto &g : gears)
        EXPECT_EQ(Tachometer::GetLetterForGear(g.gear), g.letter) << g.gear;
}

// The breaker's fade of the HUD (FadeAll(false) as it starts, true as it ends) has the disc's
// package fade the bar's group in and out; only while it is in does the bar follow the charge.
TEST_F(Gauges, TheSpeedBreakerBarFollowsTheChargeOnlyWhileTheBreakerIsOn)
{
    Build();
    auto *breaker = static_cast<SpeedBreakerMeter *>(hud->GetCOMObject()->Find<ISpeedBreakerMeter>());
    ASSERT_NE(breaker, nullptr);
    FEObject *group = FEngFindObject(HudLayout::kPackage, 0x82D60021);
    FEObject *bar = FEngFindObject(HudLayout::kPackage, 0x1FDAF669);
    ASSERT_NE(bar, nullptr);
    // The full size and left edge have to be measured before the first Update, since every later
    // width is compared with them.
    float full = 0.0f, h = 0.0f, left = 0.0f, top = 0.0f;
    FEngGetSize(bar, full, h);
    FEngGetTopLeft(bar, left, top);
    // Each measurement also checks the left edge, so the bar may shrink only from its right end.
    const auto width = [&]
    {
        float w = 0.0f, ht = 0.0f, x = 0.0f, y = 0.0f;
        FEngGetSize(bar, w, ht);
        FEngGetTopLeft(bar, x, y);
        EXPECT_FLOAT_EQ(x, left) << "the left end stays put";
        return w;
    };
    // A half charge set while the breaker is off must not shorten the bar.
    breaker->SetPursuitLevel(0.5f);
    breaker->Update(&player);
    EXPECT_FLOAT_EQ(width(), full) << "the breaker is off";
    hud->FadeAll(false);
    // The fade is carried out by the package, so a service has to run before its script can be
    // seen. The rows below mean nothing unless the group is in, hence the assertion.
    mFE.Service();
    ASSERT_TRUE(FEngIsScriptSet(group, HudScripts::FADEIN));
    const struct
    {
        float level;
        unsigned int script;
    } rows[] = {{0.8f, HudScripts::REGULAR}, {0.31f, HudScripts::REGULAR}, {0.3f, HudScripts::ALERT},
                {0.1f, HudScripts::ALERT}, {0.5f, HudScripts::REGULAR}};
    // The alert begins at exactly 0.3, as 0.31 is still regular. The last row returns from alert
    // to regular, and its 0.5 is the charge the bar must keep after the breaker ends, so its place
    // in the table matters.
    for (const auto &row : rows)
    {
        breaker->SetPursuitLevel(row.level);
        breaker->Update(&player);
        EXPECT_FLOAT_EQ(width(), full * row.level) << row.level;
        EXPECT_TRUE(FEngIsScriptSet(bar, row.script)) << row.level;
    }
    hud->FadeAll(true);
    mFE.Service();
    EXPECT_FALSE(FEngIsScriptSet(group, HudScripts::FADEIN));
    breaker->SetPursuitLevel(0.9f);
    breaker->Update(&player);
    EXPECT_FLOAT_EQ(width(), full * 0.5f) << "the breaker is over: its bar keeps the last charge it showed";
}

// The breaker's icon lights while any charge is left and goes out at an empty one.
TEST_F(Gauges, TheSpeedBreakerIconLightsWhileAnyChargeIsLeft)
{
    Build();
    auto *breaker = static_cast<SpeedBreakerMeter *>(hud->GetCOMObject()->Find<ISpeedBreakerMeter>());
    ASSERT_NE(breaker, nullptr);
    FEObject *icon = In(HudLayout::kPackage, "SPEEDBREAKER_METER_ICON_GROUP");
    ASSERT_NE(icon, nullptr);
    // The levels cross zero in both directions, and 0.01 shows that the limit is zero itself and
    // not some small charge.
    for (float level : {0.5f, 0.0f, 0.01f, 0.0f})
    {
        breaker->SetPursuitLevel(level);
        breaker->Update(&player);
        EXPECT_TRUE(FEngIsScriptSet(icon, level > 0.0f ? HudScripts::ACTIVATE : HudScripts::INIT)) << level;
    }
}

// The updater judges a shift against the gear it was given before, so the order of the SetGear
// calls is the test. The gears go third, second, neutral, first, third, fourth, and GOOD must stay
// unset until the step from first to third.
TEST_F(Gauges, ShiftMessagesFollowUpshiftsOnly)
{
    mFE.rig.AddPackage("HUD_Drag.fng", testsupport::HudDragPackage().Write());
    mFE.feng.PushNoControlPackage("HUD_Drag.fng", 102);
    ShiftUpdater shift(&owner, "HUD_Drag.fng", 0);
    FEObject *group = In("HUD_Drag.fng", "SHIFT_GROUP");
    // This only gives the updater a gear to compare the next one with.
    shift.SetGear(static_cast<GearID>(G_FIRST + 2), SHIFT_STATUS_NONE, SHIFT_POTENTIAL_NONE, true);
    shift.Update(&player);
    shift.SetGear(static_cast<GearID>(G_FIRST + 1), SHIFT_STATUS_GOOD, SHIFT_POTENTIAL_NONE, true);
    shift.Update(&player);
    EXPECT_FALSE(FEngIsScriptSet(group, FEHashUpper("GOOD"))) << "a downshift shows nothing";
    // Neutral has to come in between: going straight from second to first would be another
    // downshift and would not exercise the step out of neutral.
    shift.SetGear(G_NEUTRAL, SHIFT_STATUS_NONE, SHIFT_POTENTIAL_NONE, true);
    shift.Update(&player);
    shift.SetGear(G_FIRST, SHIFT_STATUS_GOOD, SHIFT_POTENTIAL_NONE, true);
    shift.Update(&player);
    EXPECT_FALSE(FEngIsScriptSet(group, FEHashUpper("GOOD"))) << "from neutral into first shows nothing";
    shift.SetGear(static_cast<GearID>(G_FIRST + 2), SHIFT_STATUS_GOOD, SHIFT_POTENTIAL_NONE, true);
    shift.Update(&player);
    EXPECT_TRUE(FEngIsScriptSet(group, FEHashUpper("GOOD")));
    // The last argument is false here, which marks staging: it overrides the status, so even a
    // perfect upshift reads as early.
    shift.SetGear(static_cast<GearID>(G_FIRST + 3), SHIFT_STATUS_PERFECT, SHIFT_POTENTIAL_NONE, false);
    shift.Update(&player);
    EXPECT_TRUE(FEngIsScriptSet(group, FEHashUpper("EARLY"))) << "while staging every shift is early";
    // The light: pulses by the potential, the overheat group once the engine is hot.
    FEObject *light = In("HUD_Drag.fng", "Shift_light");
    // The gear stays at fourth, so there is no new shift and only the potential drives the light.
    shift.SetGear(static_cast<GearID>(G_FIRST + 3), SHIFT_STATUS_NONE, SHIFT_POTENTIAL_PERFECT, true);
    shift.Update(&player);
    EXPECT_TRUE(FEngIsScriptSet(light, FEHashUpper("PulseGreen")));
    EXPECT_TRUE(Shown(light));
    shift.SetEngineTemp(0.8f);
    shift.SetGear(static_cast<GearID>(G_FIRST + 3), SHIFT_STATUS_NONE, SHIFT_POTENTIAL_MISS, true);
    shift.Update(&player);
    EXPECT_FALSE(Shown(light));
    EXPECT_TRUE(FEngIsScriptSet(In("HUD_Drag.fng", "ENGINE_HEAT_SHIFTLIGHT_GROUP"), FEHashUpper("OVERHEAT_PULSE")));
}

// Both gauges are stepped through values that rise and fall, so each script must follow the
// current value and not stick at an earlier one.
TEST_F(Gauges, NitrousAndEngineHeatSetTheirScriptsByValue)
{
    mFE.rig.AddPackage("HUD_Drag.fng", testsupport::HudDragPackage().Write());
    mFE.feng.PushNoControlPackage("HUD_Drag.fng", 102);
    NitrousGauge nos(&owner, "HUD_Drag.fng", 0);
    FEObject *icon = FEngFindObject("HUD_Drag.fng", 0x27DDF583);
    const struct
    {
        float nos;
        unsigned int script;
    } fills[] = {{0.8f, HudScripts::ACTIVATE}, {0.7f, HudScripts::PULSE}, {0.75f, HudScripts::ACTIVATE},
                 {0.75f, HudScripts::ACTIVATE}, {1e-6f, HudScripts::PULSE}, {0.0f, HudScripts::INIT}};
    // In use to the last drop; holding steady is not in use.
    for (const auto &f : fills)
    {
        // The script is checked without an Update, so SetNos itself has to choose it. It compares
        // with the previous fill: 0.8 to 0.7 is a drop and pulses, 0.7 to 0.75 is a rise and does
        // not, and an empty tank goes to INIT although it is a drop too.
        nos.SetNos(f.nos);
        EXPECT_TRUE(FEngIsScriptSet(icon, f.script)) << f.nos;
    }
    EngineTempGauge heat(&owner, "HUD_Drag.fng", 0);
    FEObject *light = In("HUD_Drag.fng", "ENGINE_HEAT_ICON_GROUP");
    // The cast is unchecked, and the turn is later read through the object's multi-image data, so
    // this name must belong to a multi-image.
    auto *bar = static_cast<FEMultiImage *>(In("HUD_Drag.fng", "ENGINE_METER"));
    ASSERT_NE(bar, nullptr);
    // The bar turns by -26.5 * (1 - heat) degrees: at 0.3 that is -26.5 * 0.7 = -18.55. The icon
    // is still out at exactly 0.1 and lit at 0.15; 0.5 is not yet an overheat, 0.8 is.
    const struct
    {
        float heat;
        unsigned int script;
        float turn; // degrees
    } heats[] = {{0.05f, HudScripts::INIT, -25.175f},   {0.3f, HudScripts::ACTIVATE, -18.55f},
                 {0.8f, FEHashUpper("OVERHEAT_PULSE"), -5.3f}, {0.5f, HudScripts::ACTIVATE, -13.25f},
                 {0.15f, HudScripts::ACTIVATE, -22.525f}, {0.1f, HudScripts::INIT, -23.85f}};
    for (const auto &h : heats)
    {
        heat.SetEngineTemp(h.heat);
        heat.Update(&player);
        EXPECT_TRUE(FEngIsScriptSet(light, h.script)) << h.heat;
        EXPECT_NEAR(reinterpret_cast<const FEMultiImageData *>(bar->pData)->PivotRot.z, h.turn, 1e-4f) << h.heat;
    }
}

// The tachometer's gear letter, dimmed while the gear changes, its shift light lit from an up
// potential on, and, as a split-screen bar, its red-line script from the red line on; the drag
// tachometer's gear the same in white.
TEST_F(Gauges, TheTachometersGearShiftLightAndRedLine)
{
    testsupport::hudpkg::Builder b = Package("HUD_Tach.fng");
    // The needle and the light declare the REDLINE and GREEN scripts that the checks below look
    // for.
    b.Image("3rdPersonNeedle", 1, kWhite, 0, 0, 100, 4, 0, 1, {"REDLINE"});
    b.Text("3rdPersonGear", 0, 20, 0);
    b.Image("Shift_light", 1, kWhite, 0, 40, 10, 10, 0, 1, {"GREEN"});
    Push(b);
    FEObject *needle = In("HUD_Tach.fng", "3rdPersonNeedle");
    FEObject *gear = In("HUD_Tach.fng", "3rdPersonGear");
    FEObject *light = In("HUD_Tach.fng", "Shift_light");
    // The user mode is global and is put back by hand at the end. The checks in between are
    // non-fatal for that reason: a failed ASSERT would return from the body and leave split screen
    // on for later tests.
    const Sim::eUserMode savedMode = Sim::Internal::mUserMode;
    const auto colour = [](FEObject *o) { return static_cast<uint32_t>(FEngGetObjectColor(o)); };

    Tachometer tach(&owner, "HUD_Tach.fng", 0);
    // The red line is 7000. The 5000 rpm set next stays below it, so the first table sees the gear
    // and the light alone.
    tach.SetRevLimiter(7000.0f, 7500.0f);
    tach.SetRpm(5000.0f);
    tach.SetGear(G_FIRST, SHIFT_POTENTIAL_NONE, true);
    // Alpha is the top byte: 0xFF normally, 0x88 while shifting, over black. A down potential
    // leaves the light at INIT, up turns it green, and a missed shift keeps it green.
    const struct
    {
        bool shifting;
        ShiftPotential potential;
        uint32_t gearColour;
        unsigned int light;
    } rows[] = {
        {false, SHIFT_POTENTIAL_NONE, 0xFF000000u, HudScripts::INIT},
        {true, SHIFT_POTENTIAL_DOWN, 0x88000000u, HudScripts::INIT},
        {false, SHIFT_POTENTIAL_UP, 0xFF000000u, HudScripts::GREEN},
        {false, SHIFT_POTENTIAL_MISS, 0xFF000000u, HudScripts::GREEN},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.potential);
        tach.SetShifting(row.shifting);
        tach.SetGear(G_FIRST, row.potential, true);
        tach.Update(&player);
        EXPECT_EQ(Text("HUD_Tach.fng", "3rdPersonGear"), "1");
        EXPECT_EQ(colour(gear), row.gearColour);
        EXPECT_TRUE(FEngIsScriptSet(light, row.light));
    }

    // The same tachometer is kept across the switch, so the mode must take effect after
    // construction.
    Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN;
    const struct
    {
        float rpm;
        unsigned int script;
    } bars[] = {{6999.0f, HudScripts::INIT}, {7000.0f, HudScripts::REDLINE}, {7400.0f, HudScripts::REDLINE}};
    for (const auto &bar : bars)
    {
        tach.SetRpm(bar.rpm);
        tach.Update(&player);
        EXPECT_TRUE(FEngIsScriptSet(needle, bar.script)) << bar.rpm;
    }
    Sim::Internal::mUserMode = savedMode;

    // This gauge writes to the same gear text as the one above. Second gear is used so that "2"
    // cannot be left over from the earlier "1".
    DragTachometer drag(&owner, "HUD_Tach.fng", 0);
    drag.SetRevLimiter(7000.0f, 7500.0f);
    drag.SetGear(static_cast<GearID>(G_FIRST + 1), SHIFT_POTENTIAL_NONE, true);
    // Shifting comes first, so the second pass also shows the letter returning from dim to full.
    for (bool shifting : {true, false})
    {
        drag.SetShifting(shifting);
        drag.Update(&player);
        EXPECT_EQ(Text("HUD_Tach.fng", "3rdPersonGear"), "2");
        EXPECT_EQ(colour(gear), shifting ? 0x88FFFFFFu : 0xFFFFFFFFu) << shifting;
    }
}

// The boost needle turns over the drag dial (200..270) in a drag race and over -45..45 in any
// other; the nitrous bar turns 175 degrees over its range, 180 in split screen.
TEST_F(Gauges, TheDialsTurnByTheirValues)
{
    testsupport::hudpkg::Builder b = Package("HUD_Dials.fng");
    b.Image("3rdperson_TurboDial", 1, kWhite, 0, 0, 100, 4, 0);
    b.Image("NOS_BAR", 1, kWhite, 0, 20, 100, 4, 0, 12);
    // The bar is looked up by hash, so its name is cleared and the hash set directly. This must
    // directly follow the bar's Image call, because back() is the object added last, and come
    // before Push writes the package.
    b.package.objects.back().name.clear();
    b.package.objects.back().nameHash = 0xEDFB6D37;
    Push(b);
    // For a rotation about z alone, the angle is twice atan2(z, w). Using both parts keeps turns
    // past 180 degrees: -252.5 has a half angle of -126.25, which atan2 returns as it is.
    const auto turn = [](FEObject *o)
    {
        const FEQuaternion &q = o->GetObjData()->Rot;
        return 2.0f * std::atan2(q.z, q.w) * 180.0f / 3.14159265f;
    };
    const auto barTurn = [](const char *package)
    {
        auto *bar = static_cast<FEMultiImage *>(FEngFindObject(package, 0xEDFB6D37));
        // An ASSERT returns without a value and cannot be used in a lambda that returns a float,
        // so a missing bar is reported here and read as 0.
        EXPECT_NE(bar, nullptr);
        if (bar == nullptr)
            return 0.0f;
        return reinterpret_cast<const FEMultiImageData *>(bar->pData)->PivotRot.z;
    };

    FEObject *needle = In("HUD_Dials.fng", "3rdperson_TurboDial");
    for (GRace::Type type : {GRace::kRaceType_Circuit, GRace::kRaceType_Drag})
    {
        SCOPED_TRACE(type);
        // The race is in place before the meter is built, and each type gets a new meter. At 10
        // psi the needle is at 0.5 + 10 / 40 = 0.75 of its dial: -22.5 degrees on the circuit,
        // -252.5 in the drag race.
        Race(type, true);
        TurboMeter turbo(&owner, "HUD_Dials.fng", 0);
        turbo.SetInductionPsi(10.0f);
        turbo.Update(&player);
        EXPECT_NEAR(turn(needle), type == GRace::kRaceType_Drag ? -(200.0f + 70.0f * 0.75f) : -(-45.0f + 90.0f * 0.75f),
                    0.01f);
    }

    const Sim::eUserMode savedMode = Sim::Internal::mUserMode;
    const struct
    {
        const char *package;
        bool split;
        float full;
    } rows[] = {{"HUD_Dials.fng", false, 175.0f}, {"HUD_Dials.fng", true, 180.0f}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.package << (row.split ? " split" : ""));
        Sim::Internal::mUserMode = row.split ? Sim::USER_SPLIT_SCREEN : Sim::USER_SINGLE;
        // A new gauge is built after each mode change. The bar turns by the share that is gone:
        // with 0.25 left it is 175 * 0.75 = 131.25 degrees, or 135 in split screen.
        NitrousGauge nos(&owner, row.package, 0);
        nos.SetNos(0.25f);
        nos.Update(&player);
        EXPECT_FLOAT_EQ(barTurn(row.package), row.full * 0.75f);
    }
    Sim::Internal::mUserMode = savedMode;
}

// The drag HUD's shift light: dark for a potential of up or below, and on a missed shift the
// overheat group instead of the red pulse once the engine is past half heat.
TEST_F(Gauges, TheShiftLightGoesDarkUpToAnUpPotentialAndOverheatsPastHalfHeat)
{
    mFE.rig.AddPackage("HUD_Drag.fng", testsupport::HudDragPackage().Write());
    mFE.feng.PushNoControlPackage("HUD_Drag.fng", 102);
    ShiftUpdater shift(&owner, "HUD_Drag.fng", 0);
    FEObject *light = In("HUD_Drag.fng", "Shift_light");
    FEObject *overheat = In("HUD_Drag.fng", "ENGINE_HEAT_SHIFTLIGHT_GROUP");
    // Half heat itself is not yet hot: a miss at 0.5 still lights the red pulse, and at 0.6 the
    // overheat group replaces it. The last row, cold again, checks that the group is hidden once
    // more.
    const struct
    {
        ShiftPotential potential;
        float heat;
        bool lit, hot;
    } rows[] = {
        {SHIFT_POTENTIAL_GOOD, 0.0f, true, false}, {SHIFT_POTENTIAL_UP, 0.0f, false, false},
        {SHIFT_POTENTIAL_MISS, 0.5f, true, false}, {SHIFT_POTENTIAL_MISS, 0.6f, false, true},
        {SHIFT_POTENTIAL_DOWN, 0.0f, false, false},
    };
    // The gear is set once up front and repeated in every row, so no row counts as a shift.
    shift.SetGear(static_cast<GearID>(G_FIRST + 2), SHIFT_STATUS_NONE, SHIFT_POTENTIAL_NONE, true);
    for (const auto &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.potential << " at heat " << row.heat);
        // Heat and potential are both set before Update, since the light depends on the two
        // together.
        shift.SetEngineTemp(row.heat);
        shift.SetGear(static_cast<GearID>(G_FIRST + 2), SHIFT_STATUS_NONE, row.potential, true);
        shift.Update(&player);
        EXPECT_EQ(Shown(light), row.lit);
        EXPECT_EQ(Shown(overheat), row.hot);
        if (row.potential == SHIFT_POTENTIAL_MISS && row.lit)
        {
            EXPECT_TRUE(FEngIsScriptSet(light, FEHashUpper("PulseRed")));
        }
    }
}
} // namespace
