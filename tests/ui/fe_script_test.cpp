/*
 * Runs animation scripts by chosen ticks and checks the time they end at, the events they issue,
 * the values their tracks write and the dirty bits they leave. A test that needs a running script
 * builds a ScriptFixture, adds scripts, keys and events to its object, starts one with SetScript
 * and then calls Update, whose messages land in a recording queue. The interpolation tests work
 * below that level, on a bare key track or on the blend functions themselves.
 * FEPackage::uHoldDirtyFlags is static and so shared by all tests: those that clear it set it back
 * to all ones before they end.
 */
#include "fe_object_builder.h"
#include "ui/fe_hash.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fe_builder;

namespace fe_script_test
{
// Events carry their time in the message ID, so a test reads which ones fired.
constexpr uint32_t kEventBase = 0x1000;
// The target word of an event meant for the package that plays it; such an event arrives with the
// target FE_MSG_TARGET_PACKAGE and with pFromPackage set.
constexpr uint32_t kToPackage = 0xFFFFFFFC;

// One row of the timing table: the script and its optional chain target, the time it stands at,
// the tick it is given, and what must come out of that single update.
struct ScriptCase
{
    const char *what;
    FEPlayActions mode;
    int length;
    std::vector<uint32_t> eventTimes;
    int chainLength; // 0: no chain
    std::vector<uint32_t> chainEventTimes;
    // Written straight into CurTime, so a row can begin anywhere, even on the way back of a
    // ping-pong (190 in a script of length 100).
    int start;
    long tick;
    std::vector<uint32_t> fired; // event times, in order (chain events + 0x100)
    // CurTime of whichever script is current after the update, so the chain target's time when
    // endsInChain is set.
    int endTime;
    bool endsInChain;
};

// An update covers the times from its start up to but not including its end, except that a script
// reaching its length also fires the events at the length. In the wrapping loop 95 + 10 = 105
// becomes 5: 96 and 100 fire, then 2, while 5 waits for the next update and 94 was already past.
// In the chain row 390 + 30 is 20 over 400, so the target starts at 0, fires 0 and 19, and stands
// at 20 with its event there still to come.
const ScriptCase kScriptCases[] = {
    {"once past its end fires 0 to length and parks",
     AT_Once,
     400,
     {0, 200, 399, 400},
     0,
     {},
     0,
     500,
     {0, 200, 399, 400},
     401,
     false},
    {"once within its length", AT_Once, 400, {0, 100, 150}, 0, {}, 100, 50, {100}, 150, false},
    {"loop wraps and fires both ends", AT_Loop, 100, {2, 5, 94, 96, 100}, 0, {}, 95, 10, {96, 100, 2}, 5, false},
    {"loop to exactly its length", AT_Loop, 100, {0, 100}, 0, {}, 50, 50, {100}, 0, false},
    {"chain starts the target with the time over",
     AT_Once,
     400,
     {389, 395, 400},
     100,
     {0, 19, 20},
     390,
     30,
     {395, 400, 0x100 + 0, 0x100 + 19},
     20,
     true},
    {"ping-pong turns without events", AT_PingPong, 100, {95, 100, 105}, 0, {}, 90, 20, {}, 110, false},
    {"ping-pong on the way out", AT_PingPong, 100, {5, 50}, 0, {}, 0, 30, {5}, 30, false},
    {"ping-pong back to its start", AT_PingPong, 100, {5}, 0, {}, 190, 15, {}, 5, false},
    {"loop of length 0 holds time 0", AT_Loop, 0, {0}, 0, {}, 0, 30, {}, 0, false},
    {"loop on a negative tick fires to its end and from its start",
     AT_Loop,
     100,
     {10, 40, 60, 100},
     0,
     {},
     50,
     -20,
     {60, 100, 10},
     30,
     false},
    {"once on a negative tick fires nothing", AT_Once, 100, {10, 40, 60}, 0, {}, 50, -20, {}, 30, false},
    {"a negative tick past the start holds time 0", AT_Once, 100, {0, 10}, 0, {}, 5, -20, {}, 0, false},
    {"loop on a zero tick fires nothing", AT_Loop, 100, {10, 50, 60}, 0, {}, 50, 0, {}, 50, false},
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside ScriptCase; a
// failing row is then shown by its description instead of its raw bytes.
void PrintTo(const ScriptCase &c, std::ostream *os)
{
    *os << c.what;
}

// An executing package with a single object, updated against a queue that keeps the messages.
// Tests add scripts to the object and must not delete it, since it is in the package's list.
class ScriptFixture
{
  public:
    // bExecuting is set by hand because a package that is not executing evaluates its tracks but
    // issues no events, which would leave Fired empty.
    ScriptFixture()
    {
        package = new FEPackage;
        package->bExecuting = true;
        object = MakeObject();
        package->Objects.AddTail(object);
    }
    // The body runs before the members are destroyed, so the queue still exists while the package
    // goes.
    ~ScriptFixture() { delete package; }
    void Update(long tick) { package->Update(&queue, tick); }
    std::vector<uint32_t> Fired() const
    {
        // Turns message IDs back into event times: 0x1000 + 200 gives 200. It suits only tests
        // whose events all have IDs built on kEventBase, as a smaller ID would wrap round to a
        // huge number.
        std::vector<uint32_t> times;
        for (uint32_t id : queue.IDs())
            times.push_back(id - kEventBase);
        return times;
    }

    RecordingMessageQueue queue;
    FEPackage *package;
    FEObject *object;
};
} // namespace fe_script_test

using namespace fe_script_test;

class FEScriptTimeTest : public ::testing::TestWithParam<ScriptCase>
{
};

// Each row gets a new ScriptFixture and exactly one Update, so the messages in the queue are those
// of that tick alone.
TEST_P(FEScriptTimeTest, AdvancesIssuesEventsAndEnds)
{
    const ScriptCase &c = GetParam();
    ScriptFixture f;
    FEScript *script = AddScript(f.object, "INIT", c.length, c.mode);
    for (uint32_t t : c.eventTimes)
        AddEvent(script, kEventBase + t, kToPackage, t);
    FEScript *chain = nullptr;
    if (c.chainLength)
    {
        // The target's events get a further 0x100 in their IDs, so an event at 19 reads back as
        // 0x100 + 19 and cannot be taken for one of the first script's.
        chain = AddScript(f.object, "NEXT", c.chainLength, AT_Once);
        for (uint32_t t : c.chainEventTimes)
            AddEvent(chain, kEventBase + 0x100 + t, kToPackage, t);
        script->pChainTo = chain;
    }
    f.object->SetScript(script, true);
    // Set after SetScript, so that starting the script cannot overwrite the row's start time.
    script->CurTime = c.start;
    f.Update(c.tick);
    EXPECT_EQ(f.Fired(), c.fired) << c.what;
    // Read again from the object, because a chain makes another script current during the update.
    FEScript *current = f.object->pCurrentScript;
    EXPECT_EQ(current, c.endsInChain ? chain : script) << c.what;
    EXPECT_EQ(current->CurTime, c.endTime) << c.what;
    // A script that hands over to its chain target is rewound to 0, not parked one past its length
    // like a script without a chain.
    if (c.endsInChain)
        EXPECT_EQ(script->CurTime, 0);
    for (const RecordedMessage &m : f.queue.Messages)
    {
        EXPECT_EQ(m.Target, FE_MSG_TARGET_PACKAGE);
        EXPECT_EQ(m.pFrom, f.object);
        EXPECT_EQ(m.pFromPackage, f.package);
        EXPECT_EQ(m.ControlMask, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FEScriptTimeTest, ::testing::ValuesIn(kScriptCases));

// A play-once script that passes its end is parked at length + 1, here 401. From then on updates
// neither move its time nor write its tracks, until FF_DirtyCode asks for the values again.
TEST(FEScript, AParkedScriptEvaluatesNothingUntilASetterMarksIt)
{
    ScriptFixture f;
    FEScript *script = AddScript(f.object, "INIT", 400, AT_Once, 1);
    FEKeyTrack &track = SetupTrack(script, 0, FETrack_Position, PT_Vector3, IT_Linear);
    AddKey(track, 0, FEVector3(0, 0, 0));
    AddKey(track, 400, FEVector3(40, 0, 0));
    AddEvent(script, kEventBase + 400, kToPackage, 400);
    f.object->SetScript(script, true);
    f.Update(500);
    EXPECT_EQ(script->CurTime, 401);
    EXPECT_FLOAT_EQ(Data(f.object)->Pos.x, 40.0f);
    EXPECT_EQ(f.queue.Messages.size(), 1u);

    Data(f.object)->Pos.x = 7.0f; // not through a setter
    // Had the tracks been evaluated, the last key would have put 40 back over the 7; the event at
    // 400 must not be issued a second time either.
    f.Update(10);
    EXPECT_EQ(script->CurTime, 401);
    EXPECT_FLOAT_EQ(Data(f.object)->Pos.x, 7.0f);
    EXPECT_EQ(f.queue.Messages.size(), 1u);

    f.object->Flags |= FF_DirtyCode; // a setter's mark: evaluated again
    f.Update(10);
    EXPECT_FLOAT_EQ(Data(f.object)->Pos.x, 40.0f);
}

// The event at the length belongs to the pass that is ending, and must be neither lost nor doubled
// when an update lands exactly on it.
TEST(FEScript, AnEventAtTheLengthFiresOncePerPass)
{
    ScriptFixture f;
    FEScript *script = AddScript(f.object, "INIT", 100, AT_Loop);
    AddEvent(script, kEventBase + 100, kToPackage, 100);
    f.object->SetScript(script, true);
    for (int i = 0; i < 10; ++i)
        f.Update(60); // 600 ticks: six passes
    // The time runs 60, 20, 80, 40, 0 and then the same again. Updates 2, 4 and 5 of each five
    // reach the length, the fifth by landing on 100 exactly, which gives 3 + 3 = 6 messages.
    EXPECT_EQ(f.queue.Messages.size(), 6u);

    // The second update takes the time from 60 past 100 and fires the event; the script is then
    // parked, so the last two updates add nothing.
    ScriptFixture once;
    FEScript *single = AddScript(once.object, "INIT", 100, AT_Once);
    AddEvent(single, kEventBase + 100, kToPackage, 100);
    once.object->SetScript(single, true);
    for (int i = 0; i < 4; ++i)
        once.Update(60);
    EXPECT_EQ(once.queue.Messages.size(), 1u);
}

// Each event has its own time from 1 to 7, so the messages come in the order the events are listed
// and can be checked by index.
TEST(FEScript, EventsGoToTheirTargets)
{
    ScriptFixture f;
    FEObject *button = MakeObject();
    f.package->Objects.AddTail(button);
    AddScript(button, "INIT", 10, AT_Once);
    FEScript *script = AddScript(f.object, "INIT", 100, AT_Once);
    AddEvent(script, 0x11, 0, 1);
    AddEvent(script, 0x12, 0xFFFFFFFF, 2);
    AddEvent(script, 0x13, 0xFFFFFFFB, 3);
    AddEvent(script, 0x14, 0xFFFFFFFA, 4);
    AddEvent(script, 0x15, button->GUID, 5);
    AddEvent(script, 0x16, 0x7FFFFFF0, 6); // no such object: every package
    AddEvent(script, FE_MSG_SET_CURRENT_BUTTON, button->GUID, 7);
    f.object->SetScript(script, true);
    f.package->InitializePackage();
    // Started again after InitializePackage, so that the update runs from the beginning. It needs
    // 8 ticks to include the event at 7, because the end of an update's span is left out.
    f.object->SetScript(script, true);
    f.Update(8);
    // The first six events give one message each; the change of focus accounts for the other two.
    ASSERT_EQ(f.queue.Messages.size(), 8u);
    EXPECT_EQ(f.queue.Messages[0].Target, FE_MSG_TARGET_ALL_PACKAGES);
    EXPECT_TRUE(f.queue.Messages[1].SentToGame);
    EXPECT_EQ(f.queue.Messages[2].Target, FE_MSG_TARGET_SOUND);
    EXPECT_EQ(f.queue.Messages[3].Target, FE_MSG_TARGET_INPUT_SWITCH);
    EXPECT_EQ(f.queue.Messages[4].Target, FEMsgTargetValue(button));
    EXPECT_EQ(f.queue.Messages[5].Target, FE_MSG_TARGET_ALL_PACKAGES);
    EXPECT_EQ(f.queue.Messages[6].MsgID, 0xABC08912u); // the focus moved, with its messages
    EXPECT_EQ(f.package->pCurrentButton, button);
    EXPECT_EQ(FEHashUpper("SET CURRENT BUTTON"), FE_MSG_SET_CURRENT_BUTTON);
}

// Without bExecuting the script is neither parked nor wrapped and its events stay silent, but its
// tracks still follow the time.
TEST(FEScript, ANonExecutingPackageOnlyEvaluates)
{
    ScriptFixture f;
    f.package->bExecuting = false;
    FEScript *script = AddScript(f.object, "INIT", 100, AT_Once, 1);
    FEKeyTrack &track = SetupTrack(script, 0, FETrack_Position, PT_Vector3, IT_Linear);
    AddKey(track, 0, FEVector3(0, 0, 0));
    AddKey(track, 100, FEVector3(10, 0, 0));
    AddEvent(script, kEventBase, kToPackage, 0);
    f.object->SetScript(script, true);
    // Halfway between the keys at 0 and 100 gives 5. The next update takes the time to 150, where
    // the position holds the last key's 10.
    f.Update(50);
    EXPECT_FLOAT_EQ(Data(f.object)->Pos.x, 5.0f);
    f.Update(100);
    EXPECT_EQ(script->CurTime, 150); // the time keeps growing
    EXPECT_FLOAT_EQ(Data(f.object)->Pos.x, 10.0f);
    EXPECT_TRUE(f.queue.Messages.empty());
}

// ---- interpolation ----

namespace fe_script_test
{
// A key track on its own, with no script, object or package, so that FEKeyInterp can be asked for
// any time directly.
struct TrackFixture
{
    TrackFixture(FEParamType type, FEInterpMethod interp, FEPlayActions mode, int length)
    {
        track.ParamType = static_cast<uint8_t>(type);
        // Taken from the table by type, so the size always agrees with the kind of value the keys
        // hold.
        track.ParamSize = static_cast<uint8_t>(FEKeyTypeSize[type]);
        track.InterpType = static_cast<uint8_t>(interp);
        track.InterpAction = static_cast<uint8_t>(mode);
        track.Length = length;
    }
    float X(long t)
    {
        // A starting value no test expects, so a call that writes nothing shows up as -99 instead
        // of passing by chance.
        FEVector3 out(-99, -99, -99);
        FEKeyInterp(&track, t, &out);
        return out.x;
    }
    int Int(long t)
    {
        int out = -99;
        FEKeyInterp(&track, t, &out);
        return out;
    }
    FEKeyTrack track;
};

// One row: the keys of a linear track of length 100, the time asked for, and the x expected from
// the keys alone, before the base key is added.
struct LinearCase
{
    FEPlayActions mode;
    std::vector<std::pair<long, float>> keys;
    long t;
    float x;
};

// A loop also blends from its last key, through the end of the track, to its first key. With keys
// at 20 and 60 that stretch is (100 - 60) + 20 = 60 long: time 80 is 20 into it and time 10 is 50
// into it, so x falls from 10 to about 6.67 and 1.67.
const LinearCase kLinearCases[] = {
    {AT_Once, {{0, 0}, {100, 10}}, 25, 2.5f},
    {AT_Once, {{0, 0}, {100, 10}}, 150, 10.0f}, // after the last key: the last
    {AT_Once, {{50, 4}, {100, 10}}, 10, 4.0f},  // before the first key: the first
    {AT_Once, {{50, 4}, {50, 8}}, 50, 4.0f},    // two keys at one time
    {AT_Loop, {{0, 0}, {60, 10}}, 80, 5.0f},    // from the key at 60 towards the key at 0, f = 20 / 40
    {AT_Loop, {{20, 0}, {60, 10}}, 10, 10.0f - 10.0f * (50.0f / 60.0f)}, // before the first key
    {AT_Loop, {{0, 0}, {60, 10}}, 60, 10.0f},
    {AT_PingPong, {{0, 0}, {100, 10}}, 150, 5.0f}, // the way back mirrors the time
    {AT_Loop, {{0, 0}, {100, 10}}, 120, 10.0f},    // a loop span of nothing holds the last key
    {AT_Loop, {{0, 0}, {100, 10}}, 0, 0.0f},       // at the first key with the last at the end: the first
    {AT_Loop, {{20, 0}, {60, 10}}, 80, 10.0f - 10.0f * (20.0f / 60.0f)}, // across the loop, span 40 + 20
};

void PrintTo(const LinearCase &c, std::ostream *os)
{
    *os << "mode " << c.mode << " at " << c.t;
}
} // namespace fe_script_test

class FELinearTrackTest : public ::testing::TestWithParam<fe_script_test::LinearCase>
{
};

TEST_P(FELinearTrackTest, BlendsTheKeysAroundTheTime)
{
    const auto &c = GetParam();
    fe_script_test::TrackFixture f(PT_Vector3, IT_Linear, c.mode, 100);
    // Delta keys are offsets from the base key, so a base of 1 shows that it is added once in
    // every row: the first row gives 1 + 2.5 = 3.5.
    f.track.BaseKey.Val.v3 = FEVector3(1, 0, 0);
    for (const auto &[time, x] : c.keys)
        AddKey(f.track, time, FEVector3(x, 0, 0));
    EXPECT_NEAR(f.X(c.t), 1.0f + c.x, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FELinearTrackTest, ::testing::ValuesIn(fe_script_test::kLinearCases));

TEST(FEKeyInterp, IntegerBlendsRoundHalfUpTowardZero)
{
    int out = 0;
    const int a = 0, three = 3, minusThree = -3, base = 0, ten = 10;
    FELerpInteger(&a, &three, 0.5f, &base, &out);
    EXPECT_EQ(out, 2);
    FELerpInteger(&a, &minusThree, 0.5f, &base, &out);
    EXPECT_EQ(out, -1);
    FELerpInteger(&a, &three, 0.5f, &ten, &out);
    EXPECT_EQ(out, 12);

    fe_script_test::TrackFixture f(PT_Int, IT_Linear, AT_Once, 100);
    AddKey(f.track, 0, 0);
    AddKey(f.track, 100, -3);
    EXPECT_EQ(f.Int(50), -1);
    // Colour channels are blended as signed integers by the same rounding: -3 gives -1 without
    // being clamped to 0, 255 gives 127.5 and so 128, and 1 gives 0.5 and so 1.
    FEColor from = Color(0, 0, 0, 0), to = Color(3, -3, 255, 1), zero = Color(0, 0, 0, 0), colour;
    FELerpColor(&from, &to, 0.5f, &zero, &colour);
    EXPECT_EQ(colour.r, 2);
    EXPECT_EQ(colour.g, -1);
    EXPECT_EQ(colour.b, 128);
    EXPECT_EQ(colour.a, 1);
}

// A step track does not blend: a key's value holds until the time of the next key, so 49 still
// shows the key at 10 and 50 already shows the key at 50.
TEST(FEKeyInterp, StepTracksShowTheLastKeyAtOrBeforeTheTime)
{
    fe_script_test::TrackFixture f(PT_Int, IT_None, AT_Once, 100);
    f.track.BaseKey.Val.i = 1000; // never added to a step track's keys
    EXPECT_EQ(f.Int(30), 1000);   // no delta keys: the base
    AddKey(f.track, 10, 1);
    AddKey(f.track, 50, 2);
    AddKey(f.track, 100, 3);
    EXPECT_EQ(f.Int(0), 1); // before the first key: its value
    EXPECT_EQ(f.Int(49), 1);
    EXPECT_EQ(f.Int(50), 2);
    EXPECT_EQ(f.Int(99), 2);
    EXPECT_EQ(f.Int(120), 3); // past the length: the value at the end
    // A negative time gives the base key, unlike time 0, which already shows the first delta key
    // although that key lies at 10.
    EXPECT_EQ(f.Int(-5), 1000);
    f.track.InterpAction = AT_PingPong;
    EXPECT_EQ(f.Int(160), 1); // the way back: the mirrored time 40, after the key at 10
}

// A quaternion and its negative are the same rotation, so a blend has to flip one of them when
// their dot product is negative, or it would turn the long way round.
TEST(FEKeyInterp, SlerpTakesTheShorterArc)
{
    const float h = std::sqrt(0.5f);
    const FEQuaternion identity(0, 0, 0, 1);
    const FEQuaternion farQuarter(0, 0, -h, -h); // the quarter turn about z, negated
    FEQuaternion out;
    FELerpQuaternion(&identity, &farQuarter, 0.5f, &identity, &out);
    // The angle is 22.5 degrees, half of the 45 degree turn, since a quaternion holds the sine and
    // cosine of half its angle.
    const float s = std::sin(0.3926991f), c = std::cos(0.3926991f); // an eighth turn
    EXPECT_NEAR(out.z, s, 1e-3f);
    EXPECT_NEAR(out.w, c, 1e-3f);

    // Nearly equal rotations blend straight and come out normalised.
    const FEQuaternion near(0, 0, 0.01f, 0.99995f);
    FELerpQuaternion(&identity, &near, 0.5f, &identity, &out);
    // A straight blend of two unit quaternions comes out slightly short, so the squared length
    // shows whether it was normalised.
    EXPECT_NEAR(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w, 1.0f, 1e-5f);
    EXPECT_NEAR(out.z, 0.005f, 1e-4f);

    // Just below the straight-blend threshold (cos 20 degrees) the blend is spherical: a quarter of the way
    // is a quarter of the angle, where a straight blend would fall short.
    const float half = 0.3490659f; // 20 degrees
    const FEQuaternion twenty(0, 0, std::sin(half), std::cos(half));
    FELerpQuaternion(&identity, &twenty, 0.25f, &identity, &out);
    // The spherical result is sin(5 degrees), about 0.08716. The tolerance of 0.0002 is smaller
    // than the gap of about 0.0007 to the straight blend, so the two cannot be confused.
    EXPECT_NEAR(out.z, std::sin(half / 4.0f), 2e-4f); // a straight blend gives 0.08647

    // The blend goes on the left of the base.
    const FEQuaternion x90(h, 0, 0, h);
    FELerpQuaternion(&identity, &identity, 0.5f, &x90, &out);
    EXPECT_NEAR(out.x, h, 1e-5f);
}

// A track with no delta keys can never change, so the fast form writes its base value once, marks
// the track settled and skips it from then on.
TEST(FEKeyInterp, FastFormSettlesATrackWithoutKeys)
{
    fe_script_test::TrackFixture f(PT_Float, IT_Linear, AT_Once, 100);
    f.track.BaseKey.Val.f = 3.0f;
    float out = 0.0f;
    FEKeyInterpFast(&f.track, 10, &out);
    EXPECT_FLOAT_EQ(out, 3.0f);
    EXPECT_TRUE(f.track.IsSettled());
    out = 0.0f;
    FEKeyInterpFast(&f.track, 10, &out); // settled: nothing written
    EXPECT_FLOAT_EQ(out, 0.0f);

    // The settled mark is cleared first, so that it is the spline type, and not the mark, that
    // keeps the output untouched.
    f.track.ClearSettled();
    f.track.InterpType = IT_Spline; // never evaluated
    FEKeyInterpFast(&f.track, 10, &out);
    EXPECT_FLOAT_EQ(out, 0.0f);
}

// While the colour track gives an alpha of 0 the object cannot be seen, so its other tracks are
// left alone; the position must neither be written nor marked dirty.
TEST(FEScript, AlphaZeroFreezesEveryTrackButColour)
{
    ScriptFixture f;
    FEScript *script = AddScript(f.object, "INIT", 100, AT_Once, 2);
    FEKeyTrack &colour = SetupTrack(script, 0, FETrack_Color, PT_Color, IT_Linear);
    AddKey(colour, 0, Color(0, 0, 0, 0));
    AddKey(colour, 100, Color(200, 0, 0, 0));
    FEKeyTrack &position = SetupTrack(script, 1, FETrack_Position, PT_Vector3, IT_Linear);
    AddKey(position, 0, FEVector3(0, 0, 0));
    AddKey(position, 100, FEVector3(100, 0, 0));
    f.object->SetScript(script, true);
    FEPackage::uHoldDirtyFlags = 0;
    Data(f.object)->Pos.x = 7.0f;
    // Red is halfway from 0 to 200, while the position keeps the 7 set by hand instead of the 50
    // its track would give.
    f.Update(50);
    EXPECT_EQ(Data(f.object)->Col.r, 100);
    EXPECT_FLOAT_EQ(Data(f.object)->Pos.x, 7.0f);
    EXPECT_EQ(f.object->Flags & FF_DirtyTransform, 0u);
    EXPECT_NE(f.object->Flags & FF_DirtyColor, 0u);

    // Both keys need an alpha, since the colour track blends between them. The time ran on while
    // the position was frozen, so the next update of 10 puts it at 60 at once, not at 10.
    colour.GetFirstDeltaKey()->Val.c.a = 255;
    colour.GetFirstDeltaKey()->GetNext()->Val.c.a = 255;
    f.Update(10);
    EXPECT_FLOAT_EQ(Data(f.object)->Pos.x, 60.0f);
    EXPECT_NE(f.object->Flags & FF_DirtyTransform, 0u);
    EXPECT_NE(f.object->Flags & FF_Dirty, 0u);
    // Other tests read the same static, so it must not stay at 0.
    FEPackage::uHoldDirtyFlags = 0xFFFFFFFF;
}

TEST(FEScript, DirtyBitsClearOnceTracksSettleUnlessHeld)
{
    ScriptFixture f;
    FEScript *script = AddScript(f.object, "INIT", 100, AT_Once, 2);
    // Neither track gets delta keys, so both write their base value on the first update and are
    // settled after it.
    SetupTrack(script, 0, FETrack_Color, PT_Color, IT_Linear).BaseKey.Val.c = Color(1, 2, 3, 255);
    SetupTrack(script, 1, FETrack_Size, PT_Vector3, IT_Linear).BaseKey.Val.v3 = FEVector3(1, 1, 1);
    f.object->SetScript(script, true);

    FEPackage::uHoldDirtyFlags = 0xFFFFFFFF; // no render since the last update: nothing clears
    f.Update(1);
    f.Update(1);
    EXPECT_EQ(f.object->Flags & FF_DirtyMask, FF_Dirty | FF_DirtyTransform | FF_DirtyColor);

    FEPackage::uHoldDirtyFlags = 0;
    f.Update(1); // every track settled: the specific bits clear, FF_Dirty still tells the renderer
    EXPECT_EQ(f.object->Flags & FF_DirtyMask, FF_Dirty);
    f.Update(1); // and clears on the next update
    EXPECT_EQ(f.object->Flags & FF_DirtyMask, 0u);
    EXPECT_EQ(Data(f.object)->Col.g, 2);
    EXPECT_FLOAT_EQ(Data(f.object)->Size.z, 1.0f);

    // A setter marks the object with FF_DirtyCode. The update uses that mark up, but FF_Dirty
    // stays set for the renderer.
    f.object->SetPosition(FEVector3(5, 0, 0), false);
    f.Update(1);
    EXPECT_EQ(f.object->Flags & FF_DirtyCode, 0u); // cleared at the end of the update
    EXPECT_NE(f.object->Flags & FF_Dirty, 0u);     // but seen on entry
    FEPackage::uHoldDirtyFlags = 0xFFFFFFFF;
}

// A child's place depends on its group, so moving the group has to mark the child too, though
// nothing touched the child itself.
TEST(FEScript, AGroupPassesItsDirtyBitsToItsChildren)
{
    ScriptFixture f;
    FEGroup *group = MakeObject<FEGroup>();
    f.package->Objects.AddTail(group);
    FEObject *child = MakeObject();
    group->Children.AddTail(child);
    AddScript(group, "INIT", 10, AT_Once);
    AddScript(child, "INIT", 10, AT_Once);
    f.package->InitializePackage();
    FEPackage::uHoldDirtyFlags = 0;
    // Three updates run both scripts past their length of 10 and let the starting dirty bits drain
    // away, so that a bit seen later can only come from the move.
    f.Update(20);
    f.Update(20);
    f.Update(20);
    EXPECT_EQ(child->Flags & FF_DirtyMask, 0u);
    group->SetPosition(FEVector3(3, 0, 0), true);
    f.Update(1);
    EXPECT_NE(child->Flags & FF_DirtyCode, 0u);
    FEPackage::uHoldDirtyFlags = 0xFFFFFFFF;
}

// Track offsets come from package data, so each one is checked against the object's data size
// before anything is written; a track that does not fit is skipped and the others still run.
TEST(FEScript, ATrackPastTheDataBlockIsNeverEvaluated)
{
    ScriptFixture f;
    FEObject *neighbour = MakeObject(sizeof(FEObjData));
    // The pattern makes a stray write into this second block visible, byte by byte.
    memset(neighbour->pData, 0x5A, neighbour->DataSize);
    FEScript *script = AddScript(f.object, "INIT", 100, AT_Once, 3);
    // Word 21 is an animated image's frame number: past this object's 68 bytes.
    SetupTrack(script, 0, FETrack_FrameNumber, PT_Int, IT_None).BaseKey.Val.i = 0x12345678;
    FEKeyTrack &negative = SetupTrack(script, 1, FETrack_Position, PT_Vector3, IT_Linear);
    // Offsets count four-byte words, so -4 would write 16 bytes before the start of the data.
    negative.LongOffset = -4;
    negative.BaseKey.Val.v3 = FEVector3(9, 9, 9);
    SetupTrack(script, 2, FETrack_Size, PT_Vector3, IT_Linear).BaseKey.Val.v3 = FEVector3(2, 2, 2);
    f.object->SetScript(script, true);
    f.Update(10);
    // The single-track forms are called directly as well, because they must refuse a bad offset
    // without relying on the update to filter it.
    FEKeyInterp(script, 0, 10, f.object);
    FEInterpNone(script, 0, 10, f.object);
    FEInterpLinear(script, 1, 10, f.object);
    for (uint32_t i = 0; i < neighbour->DataSize; ++i)
        ASSERT_EQ(neighbour->pData[i], 0x5A) << i;
    EXPECT_FLOAT_EQ(Data(f.object)->Size.x, 2.0f); // the track that fits is evaluated
    // Word 21 starts at byte 84 and the integer there needs 4 bytes, so 84 bytes are too few and
    // 88 just enough.
    EXPECT_FALSE(script->pTracks[0].FitsData(84));
    EXPECT_TRUE(script->pTracks[0].FitsData(88));
    // This object was never put in a package's list, so the test has to free it.
    delete neighbour;
}

TEST(FEScript, CopiesAndTrackCounts)
{
    FEScript *script = new FEScript;
    script->SetName("Highlight");
    EXPECT_EQ(script->ID, FEHashUpper("HIGHLIGHT"));
    script->Length = 50;
    script->Flags = AT_Loop;
    script->SetTrackCount(2);
    FEKeyTrack &track = script->pTracks[1];
    track.LongOffset = FETrackOffsets[FETrack_Size];
    // Length and LongOffset share one word: the offset in the low byte, the length above it.
    track.Length = -5;
    // With the offset 14 the word is 0xFFFFFB0E: the low byte must survive a negative length, and
    // the length must come back with its sign.
    uint32_t word;
    memcpy(&word, reinterpret_cast<const uint8_t *>(&track) + 4, sizeof(word));
    EXPECT_EQ(word, (static_cast<uint32_t>(-5) << 8) | static_cast<uint32_t>(FETrackOffsets[FETrack_Size]));
    track.Length = 50;
    EXPECT_EQ(track.Length, 50);
    EXPECT_EQ(track.LongOffset, 14);
    EXPECT_EQ(script->FindTrack(FETrack_Size), &track);
    EXPECT_EQ(script->FindTrack(FETrack_Pivot), nullptr);
    AddKey(track, 10, FEVector3(1, 2, 3));
    AddKey(track, 20, FEVector3(4, 5, 6));
    AddEvent(script, 0x99, 0, 5);

    // With false the copy gets delta keys of its own; with true, below, it refers to the keys of
    // the script it was made from, which must therefore outlive it.
    FEScript *copy = new FEScript(*script, false);
    EXPECT_EQ(copy->ID, script->ID);
    EXPECT_EQ(copy->Events.Count, 1);
    EXPECT_EQ(copy->pTracks[1].DeltaKeys.GetNumElements(), 2u);
    EXPECT_NE(copy->pTracks[1].GetFirstDeltaKey(), track.GetFirstDeltaKey());
    EXPECT_EQ(copy->pChainTo, nullptr);
    FEScript *shared = new FEScript(*script, true);
    FEScript *sharedAgain = new FEScript(*shared, false); // a copy of a reference refers too
    EXPECT_EQ(sharedAgain->pTracks[1].GetFirstDeltaKey(), track.GetFirstDeltaKey());
    EXPECT_EQ(track.GetKeyAt(-1), &track.BaseKey);
    // The lookup gives the first key at or after the time, so 15 finds the key at 20; beyond the
    // last key it stays on the last, and a negative time gives the base key.
    EXPECT_EQ(track.GetKeyAt(15)->tTime, 20);
    EXPECT_EQ(track.GetKeyAt(99)->tTime, 20);
    EXPECT_EQ(track.GetDeltaKeyAt(0)->tTime, 10);
    delete sharedAgain;
    delete shared;
    delete copy;
    // Deleting the copies, including those that only refer to these keys, must leave the owner's
    // keys in place.
    EXPECT_EQ(track.DeltaKeys.GetNumElements(), 2u);

    // Growing the list from one event to three keeps the first and zeroes the new ones.
    script->Events.SetCount(3);
    EXPECT_EQ(script->Events.pEvent[0].EventID, 0x99u);
    EXPECT_EQ(script->Events.pEvent[2].EventID, 0u);
    // Init returns the script to its empty state and drops its tracks, so the reference held in
    // track must not be used after this.
    script->Init();
    EXPECT_EQ(script->TrackCount, 0u);
    EXPECT_EQ(script->Events.Count, 0);
    EXPECT_EQ(script->pName, nullptr);
    delete script;
}

// A move-to track starts from wherever the object is, by writing the object's present value into
// its first delta key. A loop has to do this on every wrap, or the object would jump back to the
// old starting point.
TEST(FEScript, ALoopPreparesItsMoveToTracksAgain)
{
    ScriptFixture f;
    FEScript *script = AddScript(f.object, "INIT", 100, AT_Loop, 1);
    FEKeyTrack &track = SetupTrack(script, 0, FETrack_Position, PT_Vector3, IT_MoveToLinear, AT_Loop);
    AddKey(track, 0, FEVector3(0, 0, 0));
    AddKey(track, 50, FEVector3(10, 0, 0));
    f.object->SetScript(script, true);
    f.Update(95); // after the last key: back towards the first, f = 45 / 50
    EXPECT_NEAR(Data(f.object)->Pos.x, 1.0f, 1e-4f);
    Data(f.object)->Pos.x = 30.0f; // moved by something else
    f.Update(10);                  // wraps to 5 and starts again from where the object is
    EXPECT_FLOAT_EQ(track.GetFirstDeltaKey()->Val.v3.x, 30.0f);
    // Five ticks into the 50 between the keys, from 30 towards 10: 30 - 20 * 5 / 50 = 28.
    EXPECT_NEAR(Data(f.object)->Pos.x, 28.0f, 1e-4f);
}
