/*
 * Drives the UI engine with scripted pad masks and mouse states, frame by frame, and compares what
 * the game was told and where the focus went. A test builds a rig holding one written package,
 * gives it input, steps frames of 20 ticks and reads the logs, which keep growing until they are
 * cleared. The navigation tests need no engine: they fill a button map with bare images and ask it
 * for the neighbour in a direction. The joypad test feeds masks straight into a pad object. The
 * mouse tests replace the two questions the engine asks the game, where the mouse is and whether
 * it touches an object.
 */
#include "ui/fe_joy_pad.h"

#include "fe_screen_fixture.h"
#include "support/fe_rig.h"
#include "support/fng_writer.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fengine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace fengine_input_test
{
using namespace testsupport;

constexpr uint32_t kInInit = 0x001744B3;
// A's extra response in the navigation test is keyed by this id, so it must equal the message sent
// for a press to the right. With another value the response would not run and the focus would move
// to B.
constexpr uint32_t kInPadRight = 0xB5971BF1;
constexpr uint32_t kInPadStart = 0xB5AF2461;

// Builds a response to msg that posts told to the game. With dontNavigate set, the command that
// blocks the focus move goes into the same response, ahead of the post.
FngMessage InTell(uint32_t msg, uint32_t told, bool dontNavigate = false)
{
    FngMessage m{msg, {}, {}};
    if (dontNavigate)
        m.Command(MR_DontNavigate);
    m.Command(MR_PostMessageToGame).Param(told);
    return m;
}

// Package "PAD": buttons A, B, C (GUIDs 1-3) in a row at x = -200, 0, 200, each telling the game
// 0x100 + GUID when pressed and 0x200 + GUID when released; the package tells 0x300 on
// "PAD_ACCEPT_RELEASED", 0x400 on "PAD_START", 0x500 on "PAD_ACCEPT" and 0x600 + direction on
// each direction. Pad 0 drives it; A has the focus.
struct InRig
{
    FERig rig;
    FEPackage *p = nullptr;
    FEObject *button[3] = {};

    // Writes the package, pushes it through the rig and focuses A. The responses in extraOnA are
    // added after A's two standard ones; B and C do not get them.
    explicit InRig(std::vector<FngMessage> extraOnA = {})
    {
        FngPackage package;
        package.name = "PAD";
        package.fileName = "C:PAD";
        package.buttonCount = 3;
        const char *names[] = {"A", "B", "C"};
        for (uint32_t i = 0; i < 3; ++i)
        {
            FngObject object;
            object.type = FE_Image;
            object.guid = i + 1;
            object.name = names[i];
            object.nameHash = FEHashUpper(names[i]);
            object.flags = FF_IsButton;
            object.scripts = {FngScript().Name("INIT").Header(kInInit, 100, 0, 0)};
            // The loop index is zero-based and GUIDs start at 1, hence the + 1: B has i = 1 and
            // tells 0x102 when pressed, 0x202 when released.
            object.responses = {InTell(FE_MSG_BUTTON_PRESSED, 0x100 + i + 1),
                                InTell(FE_MSG_BUTTON_RELEASED, 0x200 + i + 1)};
            if (i == 0)
                for (const FngMessage &m : extraOnA)
                    object.responses.push_back(m);
            package.objects.push_back(object);
        }
        package.packageResponses = {InTell(FE_MSG_PAD_ACCEPT_RELEASED, 0x300), InTell(kInPadStart, 0x400),
                                    InTell(FE_MSG_PAD_ACCEPT, 0x500)};
        // The direction number serves both as the index into the message table and as the offset
        // of the told value, so a test can write 0x600 + direction without knowing the message
        // hash.
        for (uint32_t d = 0; d < FEBM_Num_Directions; ++d)
            package.packageResponses.push_back(InTell(FEDirection_Message[d], 0x600 + d));
        rig.AddPackage("PAD", package.Write());
        p = rig.Push("PAD", 1);
        if (!p)
            return;
        p->bInputEnabled = true;
        for (uint32_t i = 0; i < 3; ++i)
        {
            // The objects exist in the engine's form after the push, so buttons are found by GUID
            // and placed here, not in the written description.
            button[i] = p->FindObjectByGUID(i + 1);
            FEObjData *data = button[i]->GetObjData();
            data->Col.a = 255;
            data->Pos = {-200.0f + 200.0f * static_cast<float>(i), 0.0f, 1.0f};
        }
        p->SetCurrentButton(button[0], false);
        // Drops whatever the push and the first focus logged, so that a test compares Told() with
        // the effect of its own input.
        rig.ClearLogs();
    }
    // What the game was told, in order.
    std::vector<uint32_t> Told() const
    {
        // Keeps the ids and their order. Several frames may be collected in one list; a test that
        // wants one frame clears the logs before stepping.
        std::vector<uint32_t> out;
        for (const auto &n : rig.notifications)
            out.push_back(n.msgID);
        return out;
    }
    // Gives "-" when no button has the focus or the button has no name, since a std::string must
    // not be built from a null pointer.
    std::string Focus() const { return p->pCurrentButton && p->pCurrentButton->pName ? p->pCurrentButton->pName : "-"; }
};

// At 20 ticks a frame, 320 ticks are 16 frames and 120 ticks are 6. A press at frame 0 fires at 0,
// 16, 22, 28 and 34; the next would be 40, but the key is up by then. The press at 42 starts over
// with the long delay and fires again at 42 + 16 = 58.
TEST(InPad, AHeldDirectionFiresAtOnceAfter320TicksThenEvery120)
{
    InRig r;
    // Without a focused button there is nothing to navigate from, which leaves the package's own
    // answer as the thing measured.
    r.p->SetCurrentButton(nullptr, false);
    // Down held for 40 frames of 20 ticks, released for 2, then pressed again.
    r.rig.SetPadScript({{0, 0, 1u << FEPAD_DOWN}, {40, 0, 0}, {42, 0, 1u << FEPAD_DOWN}});
    std::vector<uint32_t> fired;
    for (uint32_t frame = 0; frame < 60; ++frame)
    {
        // Clearing before each step makes the list below hold one frame, so a second message in
        // the same frame would fail the comparison.
        r.rig.ClearLogs();
        r.rig.Step(1, 20, false);
        if (!r.rig.notifications.empty())
        {
            EXPECT_EQ(r.Told(), (std::vector<uint32_t>{0x600 + FEBM_Dir_Down}));
            fired.push_back(frame);
        }
    }
    EXPECT_EQ(fired, (std::vector<uint32_t>{0, 16, 22, 28, 34, 42, 58}));
}

TEST(InPad, DiagonalsWinAndOneDirectionFiresAFrame)
{
    InRig r;
    r.p->SetCurrentButton(nullptr, false);
    // An entry is the first frame, the pad and the button mask, and the mask stays down until the
    // next entry. Up and left go down together at frame 0, but one after the other at frames 2 and
    // 3.
    r.rig.SetPadScript({{0, 0, (1u << FEPAD_UP) | (1u << FEPAD_LEFT)}, {1, 0, 0}, {2, 0, 1u << FEPAD_UP},
                        {3, 0, (1u << FEPAD_UP) | (1u << FEPAD_LEFT)}});
    r.rig.Step(1, 20, false);
    EXPECT_EQ(r.Told(), (std::vector<uint32_t>{0x600 + FEBM_Dir_UpLeft}));
    r.rig.Step(1, 20, false);
    // Frame 1 is the release between the two halves; clearing here also drops the diagonal already
    // checked.
    r.rig.ClearLogs();
    r.rig.Step(1, 20, false); // up alone
    r.rig.Step(1, 20, false); // left joins the held up: no diagonal
    EXPECT_EQ(r.Told(), (std::vector<uint32_t>{0x600 + FEBM_Dir_Up, 0x600 + FEBM_Dir_Left}));
}

TEST(InPad, APackageWithoutPadsHearsNothing)
{
    InRig r;
    // Controllers is a bit mask of pads, so 0 leaves no pad whose direction or accept could reach
    // the package.
    r.p->Controllers = 0;
    r.rig.SetPadScript({{0, 0, (1u << FEPAD_DOWN) | (1u << FEPAD_ACCEPT)}});
    r.rig.Step(2, 20, false);
    EXPECT_TRUE(r.Told().empty());
}

TEST(InPad, NavigationMovesTheFocusAndADontNavigateResponseKeepsIt)
{
    InRig r;
    r.rig.SetPadScript({{0, 0, 1u << FEPAD_RIGHT}, {1, 0, 0}, {2, 0, 1u << FEPAD_RIGHT}, {3, 0, 0},
                        {4, 0, 1u << FEPAD_RIGHT}});
    r.rig.Step(1, 20, false);
    EXPECT_EQ(r.Focus(), "B");
    // The highlight is delivered twice, first to the newly focused button and then to a special
    // target that is not an object.
    EXPECT_EQ(r.rig.Deliveries(FE_MSG_BUTTON_HIGHLIGHT), (std::vector<std::string>{"B 0", "-5 0"}));
    // Two frames are needed per move: the first lets go of the key and the second presses it anew.
    r.rig.Step(2, 20, false);
    EXPECT_EQ(r.Focus(), "C");
    r.rig.Step(2, 20, false); // nothing to the right without wrapping
    EXPECT_EQ(r.Focus(), "C");

    InRig keep({InTell(kInPadRight, 0x700, true)});
    keep.rig.SetPadScript({{0, 0, 1u << FEPAD_RIGHT}});
    keep.rig.Step(1, 20, false);
    EXPECT_EQ(keep.Focus(), "A");
    // The package answers a press to the right as well, yet 0x600 + direction is absent: a message
    // that A has answered does not go on to the package.
    EXPECT_EQ(keep.Told(), (std::vector<uint32_t>{0x700}));
}

TEST(InPad, AWrapPassFindsTheButtonAcrossTheScreen)
{
    InRig r;
    r.p->SetCurrentButton(r.button[2], false);
    r.rig.engine.SetWrapMode(Wrap_Horizontal);
    r.rig.SetPadScript({{0, 0, 1u << FEPAD_RIGHT}});
    r.rig.Step(1, 20, false);
    // C is at x = 200. Moved back by the screen width of 640, the search starts at -440, from
    // where A at -200 is 240 away and B at 0 is 440 away, so A wins.
    EXPECT_EQ(r.Focus(), "A");
    // Vertical wrapping alone does not reach across a row.
    r.p->SetCurrentButton(r.button[2], false);
    r.rig.engine.SetWrapMode(Wrap_Vertical);
    // Frame numbers run on from the start of the rig and do not restart with a new script. One
    // frame has passed, so the next two are frame 1, which releases the key, and frame 2, which
    // presses it.
    r.rig.SetPadScript({{0, 0, 0}, {2, 0, 1u << FEPAD_RIGHT}});
    r.rig.Step(2, 20, false);
    EXPECT_EQ(r.Focus(), "C");
}

// Accept stays down while the focus moves from A to B. The engine remembers which button took the
// press, so A gets its release at the move and the later physical release has no button left to go
// to.
TEST(InPad, AFocusMoveReleasesTheHeldAcceptTowardsTheOldButton)
{
    InRig r;
    const uint32_t accept = 1u << FEPAD_ACCEPT;
    r.rig.SetPadScript({{0, 0, accept}, {1, 0, accept | (1u << FEPAD_RIGHT)}, {2, 0, 0}});
    r.rig.Step(1, 20, false);
    EXPECT_EQ(r.Told(), (std::vector<uint32_t>{0x101}));
    EXPECT_EQ(r.rig.engine.GetHeldButton(FEPAD_ACCEPT), r.button[0]);
    r.rig.ClearLogs();
    r.rig.Step(1, 20, false);
    // The direction reaches the package (A has no response to it), then A hears the release.
    EXPECT_EQ(r.Told(), (std::vector<uint32_t>{0x600 + FEBM_Dir_Right, 0x201}));
    EXPECT_EQ(r.Focus(), "B");
    EXPECT_EQ(r.rig.engine.GetHeldButton(FEPAD_ACCEPT), nullptr);
    r.rig.ClearLogs();
    r.rig.Step(1, 20, false);
    // B has the focus now but did not take the press, so its 0x202 must not appear.
    EXPECT_EQ(r.Told(), (std::vector<uint32_t>{0x300})); // only the package hears the release
}

TEST(InPad, AReleaseOnTheSameButtonReachesItAndThePackage)
{
    InRig r;
    r.rig.SetPadScript({{0, 0, 1u << FEPAD_ACCEPT}, {1, 0, 0}});
    r.rig.Step(2, 20, false);
    // The press is answered by the button and does not reach the package, or 0x500 would be in the
    // list. The release goes to both, button first.
    EXPECT_EQ(r.Told(), (std::vector<uint32_t>{0x101, 0x201, 0x300}));
    // With no focus, accept reaches the package.
    r.p->SetCurrentButton(nullptr, false);
    r.rig.ClearLogs();
    // Two frames have run already, so the step below is frame 2 and sees the press at once.
    r.rig.SetPadScript({{0, 0, 0}, {2, 0, 1u << FEPAD_ACCEPT}});
    r.rig.Step(1, 20, false);
    EXPECT_EQ(r.Told(), (std::vector<uint32_t>{0x500}));
}

TEST(InPad, StartCountsAsAcceptWhenThePackageSaysSo)
{
    InRig r;
    r.rig.SetPadScript({{0, 0, 1u << FEPAD_START}});
    r.rig.Step(1, 20, false);
    EXPECT_EQ(r.Told(), (std::vector<uint32_t>{0x400}));

    InRig both;
    both.p->bStartEqualsAccept = true;
    both.rig.SetPadScript({{0, 0, 1u << FEPAD_START}});
    both.rig.Step(1, 20, false);
    // Start still sends its own message when it counts as accept: the focused button is pressed
    // first, then the package hears start.
    EXPECT_EQ(both.Told(), (std::vector<uint32_t>{0x101, 0x400}));
}

// ---- navigation scores ----

struct InMap
{
    FEButtonMap map;
    // Kept beside the map so that a test can name the expected result by index, and so that the
    // destructor can free the objects.
    std::vector<FEObject *> objects;

    explicit InMap(const std::vector<FEVector2> &at)
    {
        map.SetCount(static_cast<uint32_t>(at.size()));
        for (size_t i = 0; i < at.size(); ++i)
        {
            auto *object = new FEImage;
            // The data block has to be given its size before the position is written through it.
            object->SetDataSize(sizeof(FEImageData));
            object->GetObjData()->Pos = {at[i].x, at[i].y, 1.0f};
            map.SetButton(static_cast<uint32_t>(i), object);
            objects.push_back(object);
        }
    }
    // The objects were created with new in the constructor, so each is deleted here once.
    ~InMap()
    {
        for (FEObject *object : objects)
            delete object;
    }
    // Searches from button i with no package given. The result is one of the pointers in objects,
    // or null when nothing qualifies.
    FEObject *From(int i, long direction, uint32_t wrap = Wrap_None)
    {
        return map.GetButtonFrom(objects[i], direction, nullptr, wrap);
    }
};

// Angles start at the right and grow towards positive y, which is down on the screen: 30 degrees
// at distance 100 is about (86.6, 50).
FEVector2 InPolar(float degrees, float distance)
{
    const float radians = degrees * 3.14159265f / 180.0f;
    return {distance * std::cos(radians), distance * std::sin(radians)};
}

// The lowest score wins. Rivals straight ahead at 149.9 and 150.1 bracket the score of the slanted
// button: the first beats it and the second loses to it.
TEST(InNavigation, ThirtyDegreesAtADistanceOf100Scores150)
{
    // Against a button straight ahead, which scores its distance.
    InMap nearer({{0, 0}, InPolar(30, 100), {149.9f, 0}});
    EXPECT_EQ(nearer.From(0, FEBM_Dir_Right), nearer.objects[2]);
    InMap farther({{0, 0}, InPolar(30, 100), {150.1f, 0}});
    EXPECT_EQ(farther.From(0, FEBM_Dir_Right), farther.objects[1]);
}

TEST(InNavigation, WrappingReachesAcrossAScreenWidthOrHeight)
{
    // The origin moves a whole screen (640 by 480): the far button wins over the nearer one beside it.
    InMap row({{100, 0}, {320, 0}, {540, 0}});
    // From x = 100 the origin moves to 740, so the button at 540 is 200 away and the one at 320 is
    // 420 away.
    EXPECT_EQ(row.From(0, FEBM_Dir_Left, Wrap_Horizontal), row.objects[2]);
    EXPECT_EQ(row.From(2, FEBM_Dir_Right, Wrap_Horizontal), row.objects[0]);
    EXPECT_EQ(row.From(0, FEBM_Dir_Left, Wrap_Vertical), nullptr);
    InMap column({{0, 80}, {0, 240}, {0, 400}});
    // From y = 80 the origin moves to 560, which puts 400 at a distance of 160 and 240 at 320.
    EXPECT_EQ(column.From(0, FEBM_Dir_Up, Wrap_Vertical), column.objects[2]);
    EXPECT_EQ(column.From(2, FEBM_Dir_Down, Wrap_Vertical), column.objects[0]);
}

// The two maps swap the order of the mirrored buttons and index 1 wins in both, so order decides
// and not the side. An equal score must not replace the best one found so far.
TEST(InNavigation, ATieGoesToTheEarlierButton)
{
    // Mirror images about the direction score the same.
    InMap above({{0, 0}, InPolar(30, 100), InPolar(-30, 100)});
    EXPECT_EQ(above.From(0, FEBM_Dir_Right), above.objects[1]);
    InMap below({{0, 0}, InPolar(-30, 100), InPolar(30, 100)});
    EXPECT_EQ(below.From(0, FEBM_Dir_Right), below.objects[1]);
}

// The angle is a hard limit and not part of a trade against distance: 61 degrees is refused at a
// distance of 10 with no rival, while 59 degrees is accepted at 1000.
TEST(InNavigation, ButtonsBeyondSixtyDegreesAreNeverChosen)
{
    InMap wide({{0, 0}, InPolar(61, 10)});
    EXPECT_EQ(wide.From(0, FEBM_Dir_Right), nullptr);
    InMap within({{0, 0}, InPolar(59, 1000)});
    EXPECT_EQ(within.From(0, FEBM_Dir_Right), within.objects[1]);
    // Screen y grows downwards: a button below is reached with down.
    InMap below({{0, 0}, {0, 50}, {0, -50}});
    EXPECT_EQ(below.From(0, FEBM_Dir_Down), below.objects[1]);
    EXPECT_EQ(below.From(0, FEBM_Dir_Up), below.objects[2]);
}

TEST(InNavigation, IgnoredButtonsAndTheButtonItselfAreSkipped)
{
    InMap map({{0, 0}, {50, 0}, {100, 0}});
    // The flagged button is the nearer one and would win with 50 against 100 if it were
    // considered.
    map.objects[1]->Flags |= FF_IgnoreButton;
    EXPECT_EQ(map.From(0, FEBM_Dir_Right), map.objects[2]);
}

TEST(InJoyPad, CountsHoldsAndReleases)
{
    FEJoyPad pad;
    pad.Update(0x3, 20);
    EXPECT_TRUE(pad.WasPressed(0x3));
    pad.Update(0x1, 20);
    EXPECT_TRUE(pad.WasHeld(0x1));
    // One released bit is enough for the whole mask: 0x2 went up while 0x1 is still down.
    EXPECT_TRUE(pad.WasReleased(0x3));
    // The update that sees the press counts nothing, so two updates of 20 ticks give 20 and not
    // 40.
    EXPECT_EQ(pad.HeldFor(0x1), 20u);
    // An empty mask reports the largest 32-bit value, not 0, so it would pass a check for having
    // been held long enough.
    EXPECT_EQ(pad.HeldFor(0), 0xFFFFFFFFu);
    // Taking 30 from a count of 20 stops at 0; unsigned wraparound would turn it into a huge hold
    // time.
    pad.DecrementHold(0x1, 30);
    EXPECT_EQ(pad.HeldFor(0x1), 0u);
    // A fresh press counts from 0 again, whatever the count its last hold left behind.
    pad.Update(0x4, 0);
    pad.Update(0x4, 50);
    pad.DecrementHold(0x4, 30);
    EXPECT_EQ(pad.HeldFor(0x4), 20u);
    pad.Update(0x0, 10);
    // The index is the bit number, 2 for mask 0x4. Release leaves the 50 - 30 = 20 ticks in place;
    // the next press sets them to 0.
    EXPECT_EQ(pad.HeldCount[2], 20u);
    pad.Update(0x4, 10);
    EXPECT_EQ(pad.HeldFor(0x4), 0u);
    // The tables are indexed by pad button or direction, so these spot checks catch entries that
    // have shifted or hold the wrong name's hash.
    EXPECT_EQ(PadReleasedHash[FEPAD_BUTTON0 + 9], FEHash("PAD_BUTTON9_RELEASED"));
    EXPECT_EQ(PadButtonHash[FEPAD_BUTTON0 + 9], FEHash("PAD_BUTTON9"));
    EXPECT_EQ(FEDirection_Message[FEBM_Dir_DownLeft], FEHash("PAD_DOWNLEFT"));
}

// ---- mouse ----

class InMouseRig : public FERig
{
  public:
    // The answer given to every touch question, whatever the point or object; a test sets it
    // before stepping a frame.
    bool touch = false;
    FEMouseInfo info;
    void GetMouseInfo(FEMouseInfo &Info) override { Info = info; }
    bool DoesPointTouchObject(float, float, FEObject *) override { return touch; }

    // A package of the one mouse object (GUID 1) pushed on pad 0 with input and the mouse on.
    FEPackage *PushMouseObject(FngObject object)
    {
        FngPackage package;
        package.name = "MOUSE";
        package.fileName = "C:MOUSE";
        // The object is a copy, so the caller's description stays unchanged. Its GUID is
        // overwritten, while flags the caller set are kept beside the mouse flag.
        object.guid = 1;
        object.flags |= FF_MouseObject;
        object.scripts = {FngScript().Name("INIT").Header(kInInit, 100, 0, 0)};
        package.objects = {object};
        AddPackage("MOUSE", package.Write());
        FEPackage *p = Push("MOUSE", 1);
        // Null also covers a package that loaded but did not register its object for the mouse, so
        // callers assert on the result before going on.
        if (!p || p->NumMouseObjects != 1)
            return nullptr;
        p->bInputEnabled = true;
        engine.SetUseMouse(true);
        return p;
    }
};

TEST(InMouse, ThePointerEntersPressesReleasesAndLeaves)
{
    InMouseRig rig;
    FngObject object;
    object.type = FE_Image;
    object.name = "HOT";
    object.nameHash = FEHashUpper("HOT");
    FEPackage *p = rig.PushMouseObject(object);
    ASSERT_NE(p, nullptr);
    struct Frame
    {
        bool touch;
        uint16_t buttons;
        std::vector<std::string> messages;
    };
    // The rows depend on each other: enter, over and exit come from comparing touch with the row
    // before, and pressed, held and released from comparing the button mask. The pointer message
    // precedes the button message. Mask bit 0 is the left button and bit 1 the right.
    const Frame frames[] = {
        {true, 0, {"0x13F4BD45 HOT"}},                         // enter
        {true, 1, {"0xB30D0683 HOT", "0xF459B307 HOT"}},       // over, left pressed
        {false, 1, {"0xB30793C1 HOT", "0x1E646B2E HOT"}},      // exit, left held wherever it is
        {true, 0, {"0x13F4BD45 HOT", "0x7EABCA56 HOT"}},       // enter, left released inside
        {true, 2, {"0xB30D0683 HOT", "0xCE59C3DA HOT"}},       // over, right pressed
    };
    for (const Frame &f : frames)
    {
        rig.touch = f.touch;
        rig.info.ButtonMask = f.buttons;
        rig.ClearLogs();
        rig.Step(1, 20, false);
        EXPECT_EQ(rig.MessageTable(), f.messages);
    }
    // Without pad 0 the package takes no mouse.
    p->Controllers = 2;
    // The pointer still touches the object and the right button is still down, so an empty log can
    // come only from the changed pad mask.
    rig.ClearLogs();
    rig.Step(1, 20, false);
    EXPECT_TRUE(rig.MessageTable().empty());
}

// A string's centre comes from its font: "ABC", justified to its top left at (100, 50), is 30 by
// 24, so the game is asked about the pointer moved by (15, 12) from its own offset.
TEST(InMouse, AStringIsHitAboutTheCentreItsFontGivesIt)
{
    // Declared before the rig, so it is destroyed after it and the string has its font for as long
    // as the rig exists.
    fe_screen_fixture::HeldFont font;
    struct PointRig : InMouseRig
    {
        std::vector<std::pair<float, float>> points;
        bool DoesPointTouchObject(float x, float y, FEObject *) override
        {
            // Records the point that was asked about and answers no, so the pointer does not enter
            // the object.
            points.emplace_back(x, y);
            return false;
        }
    } rig;
    FngObject text;
    text.type = FE_String;
    text.data = fe_screen_fixture::Block(100.0f, 50.0f, 1.0f, 1.0f, false);
    text.tags = {fng::StringBufferLength(8), fng::StringText(u"ABC")};
    FEPackage *p = rig.PushMouseObject(text);
    ASSERT_NE(p, nullptr);
    p->FindObjectByGUID(1)->Handle = FEHashUpper("BODY");
    rig.info.XPos = 10;
    rig.info.YPos = 20;
    rig.Step(1, 20, false);
    // The pointer at (10, 20) plus half of 30 by 24 gives (25, 32). The list has one entry because
    // one frame asks once about the one mouse object.
    EXPECT_EQ(rig.points, (std::vector<std::pair<float, float>>{{25.0f, 32.0f}}));
}
} // namespace fengine_input_test
