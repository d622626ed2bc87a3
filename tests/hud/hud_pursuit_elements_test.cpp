// The pursuit elements and the menu zone trigger on the written test package: the busted
// message and the busted/evade bar, the police counts and messages, the backup timer, the
// cool-down meter, the milestone board's scroll, the heat ring, the pop-ups, the infractions, the
// radar's beeps, and the engage prompts with their dialogs and actions.
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "hud/hud_pursuit_elements.h"
#include "hud/menu_zone_trigger.h"
#include "hud/radar_detector.h"
#include "menus/car_customize_manager.h"
#include "hud_fixture.h"
#include "support/event_queue.h"
#include "ui/fe_script.h"
#include "ui/ui_sound_recorder.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace hudtest;
using namespace HudScripts;
// Both the package pushed in SetUp and the elements under test go by this name, so an element
// finds its objects by hash inside the written package. A mismatch would leave the lookups without
// their objects.
constexpr const char *kPackage = "HUD_PursuitTest.fng";

// One logged request. The unnamed bool argument of RequestGenericMessage is not kept, so no test
// here can check it.
struct MessageRequest
{
    // Holds an empty string when the request came with a null text, because std::string cannot be
    // built from a null pointer.
    std::string text;
    unsigned int script, icon, iconScript;
    GenericMessage_Priority priority;
};

// The first local player's HUD: its message slot records what it is asked to show.
class RecordingHud : public UTL::COM::Object, public IHud
{
  public:
    // Stands in for the HUD's message slot. It accepts each request and appends it to the log, so
    // the log's size is the number of requests made and its order is the order they came in.
    class Messages : public IGenericMessage
    {
      public:
        explicit Messages(UTL::COM::Object *owner) : IGenericMessage(owner) {}
        bool RequestGenericMessage(const char *text, bool, unsigned int script, unsigned int icon,
                                   unsigned int iconScript, GenericMessage_Priority priority) override
        {
            log.push_back({text != nullptr ? text : "", script, icon, iconScript, priority});
            return true;
        }
        void RequestGenericMessageZoomOut(unsigned int) override {}
        // The slot reports itself idle whatever has been logged. When a test sees no second
        // message, the element itself held it back and not a busy slot.
        bool IsGenericMessageShowing() const override { return false; }
        GenericMessage_Priority GetCurrentGenericMessagePriority() const override { return GenericMessage_Priority_None; }
        std::vector<MessageRequest> log;
    };
    // Handing this to messages works because the Object base is built before the members.
    RecordingHud() : UTL::COM::Object(16), messages(this) {}
    void JoyEnable() override {}
    // The interface asks for a non-const pointer from a const method, hence the cast.
    UTL::COM::Object *GetCOMObject() const override { return const_cast<RecordingHud *>(this); }
    Messages messages;
};

// The port calls a plain function, which has no fixture to write to, so the count lives at file
// scope. It outlasts a test and has to be zeroed before use.
int gBeeps = 0;
void HearBeep(const MMiscSound &message)
{
    // Other sounds may travel through the same message type. Those with an ID other than 0 are
    // left out of the count.
    if (message.GetSoundID() == 0)
        ++gBeeps;
}

// The last zone type heard. Empty means no message came, while "(null)" means one came without a
// type, so the two cases stay apart in a failure.
std::string gZoneType;
void HearSafeHouse(const MEnterSafeHouse &message)
{
    gZoneType = message.GetZoneType() != nullptr ? message.GetZoneType() : "(null)";
}

// Puts the written pursuit package on screen and makes the recording HUD the player's. Each test
// builds its elements as locals, which are destroyed when the test body ends, before TearDown pops
// the package whose objects they drive.
class PursuitElements : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        player.hud = &recording;
        mFE.rig.AddPackage(kPackage, testsupport::HudPursuitPackage().Write());
        cFEng::Get()->PushNoControlPackage(kPackage, 102);
    }
    void TearDown() override
    {
        cFEng::Get()->PopNoControlPackage(kPackage);
        // The recording HUD is a member of this fixture, so the player must drop the pointer
        // before the fixture goes.
        player.hud = nullptr;
        HudTest::TearDown();
    }
    // Looks the object up afresh at each call. The overload for names hashes them with FEHashUpper
    // first, so both forms end in the same search.
    FEObject *Obj(unsigned int hash) { return FEngFindObject(kPackage, hash); }
    FEObject *Obj(const char *name) { return Obj(FEHashUpper(name)); }
    bool Script(unsigned int hash, unsigned int script) { return FEngIsScriptSet(Obj(hash), script); }
    bool Script(const char *name, unsigned int script) { return FEngIsScriptSet(Obj(name), script); }
    std::string Text(unsigned int hash) { return mFE.Text(kPackage, hash); }
    float Width(unsigned int hash)
    {
        float w = 0.0f, h = 0.0f;
        FEngGetSize(Obj(hash), w, h);
        return w;
    }
    // Moves the running script's clock one past its length, so that an element waiting for the
    // script sees it as ended without the package being stepped. The object must have a current
    // script.
    static void Finish(FEObject *object) { object->pCurrentScript->CurTime = object->pCurrentScript->Length + 1; }

    RecordingHud recording;
    std::vector<MessageRequest> &Messages() { return recording.messages.log; }
};

// The order matters to the tests: 0 and 1 are the outer and inner busted bars, 2 is the centre, 3
// and 4 are the inner and outer evade bars. Positive values fill the first pair, negative values
// the last.
constexpr unsigned int kBars[5] = {0xE0E0169B, 0x8EEEBD33, 0x47A4E2A9, 0x8E3653A6, 0x30F39A6F};
// Full widths from the same layout the package is written with, so the expectations can be given
// as fractions and follow a change of the layout.
constexpr float kBarW = testsupport::HudLayout::kBustedBarW, kCentreW = testsupport::HudLayout::kCentreBarW;

// The flag decides, not the number: 0.995 without it is held down to 0.99, and 0.2 with it becomes
// exactly 1. The message belongs to the step up to 1, so a further busted call adds none.
TEST_F(PursuitElements, BustedIsStoredAsOneAndShownOnce)
{
    PursuitBoard board(&recording, kPackage, 0);
    board.SetTimeUntilBusted(0.995f, false);
    EXPECT_FLOAT_EQ(board.GetTimeUntilBusted(), 0.99f);
    EXPECT_TRUE(Messages().empty());
    board.SetTimeUntilBusted(0.2f, true);
    EXPECT_EQ(board.GetTimeUntilBusted(), 1.0f);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].script, 0x9D73BC15u) << "FLASHER1";
    EXPECT_EQ(Messages()[0].icon, 0u);
    EXPECT_EQ(Messages()[0].priority, GenericMessage_Priority_1);
    board.SetTimeUntilBusted(0.7f, true);
    EXPECT_EQ(Messages().size(), 1u) << "not again while it stays at 1";
}

TEST_F(PursuitElements, TheBustedAndEvadeBarsTakeTheirFractions)
{
    PursuitBoard board(&recording, kPackage, 0);
    board.SetInPursuit(true);
    // The right edge has to be read before the first Update, while the bar still has its written
    // size. It is compared again once the width has been changed.
    const float right0 = [&] {
        float x = 0, y = 0;
        FEngGetBottomRight(Obj(kBars[0]), x, y);
        return x;
    }();
    board.SetTimeUntilBusted(0.3f, false);
    board.Update(&player);
    // 0.3 gives half of the inner bar, which fits a fill running from 0.1 to 0.5: (0.3 - 0.1) /
    // 0.4 = 0.5. The outer bar takes over beyond 0.5 and is still empty here.
    const float busted[5] = {0.0f, 0.5f * kBarW, kCentreW, 0.0f, 0.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(Width(kBars[i]), busted[i], 1e-3f) << "bar " << i;
    EXPECT_TRUE(Script(kBars[2], 0x001CA7C0u)) << "SHOW";
    EXPECT_TRUE(Script(kBars[0], INIT));
    float x = 0, y = 0;
    FEngGetBottomRight(Obj(kBars[0]), x, y);
    EXPECT_NEAR(x, right0, 1e-3f) << "the busted side keeps its right edge";
    // On the evade side the sign is reversed but the split is the same: 0.7 is past 0.5, so the
    // inner bar is full and the outer one has (0.7 - 0.5) / 0.5 = 0.4 of its width.
    board.SetTimeUntilBusted(-0.7f, false);
    board.Update(&player);
    EXPECT_NEAR(Width(kBars[3]), kBarW, 1e-3f);
    EXPECT_NEAR(Width(kBars[4]), 0.4f * kBarW, 1e-3f);
    EXPECT_TRUE(Script(kBars[4], ALERT));
    // Coming back from -0.7 the outer evade bar must shrink to nothing again, so a width left over
    // from the update before would show here.
    board.SetTimeUntilBusted(-0.3f, false);
    board.Update(&player);
    EXPECT_NEAR(Width(kBars[3]), 0.5f * kBarW, 1e-3f) << "the inner evade bar, half way";
    EXPECT_NEAR(Width(kBars[4]), 0.0f, 1e-3f);
    board.SetTimeUntilBusted(0.05f, false);
    board.Update(&player);
    EXPECT_TRUE(Script(kBars[2], PULSE)) << "near the middle the centre pulses";
    board.SetTimeUntilBusted(0.15f, false);
    board.Update(&player);
    EXPECT_TRUE(Script(kBars[2], 0x001CA7C0u)) << "SHOW past a tenth";
    board.SetTimeUntilBusted(0.45f, false);
    board.Update(&player);
    EXPECT_TRUE(Script(kBars[0], INIT)) << "no alert below a half";
    board.SetTimeUntilBusted(0.8f, false);
    board.Update(&player);
    // The outer bar gets (0.8 - 0.5) / 0.5 = 0.6. The inner one is expected at 0.9 of its width,
    // where the inner evade bar was full at -0.7: the two sides are not exact mirror images.
    EXPECT_NEAR(Width(kBars[0]), 0.6f * kBarW, 1e-3f);
    EXPECT_NEAR(Width(kBars[1]), 0.9f * kBarW, 1e-3f);
    EXPECT_TRUE(Script(kBars[0], ALERT));
}

TEST_F(PursuitElements, ThePoliceCountLeavesOutTheHelicopterAndTheBackupAlertsAtTenSeconds)
{
    PursuitBoard board(&recording, kPackage, 0);
    board.SetInPursuit(true);
    board.SetNumCopsInPursuit(3);
    // No Update has run yet: the setter itself starts the icon's script. The same holds for the
    // damaged count below.
    EXPECT_TRUE(Script(0x3787231C, 0x4F90CF9Bu)) << "COPS_ICON ACTIVE";
    board.SetHeliInvolvedInPursuit(true);
    board.SetNumCopsDamaged(2);
    EXPECT_TRUE(Script(0x5FA70D4C, 0x4F90CF9Bu));
    board.SetPursuitRep(12345);
    const struct
    {
        float backup;
        unsigned int script;
    } rows[] = {{10.5f, APPEAR}, {10.0f, ALERT}, {0.0f, LEAVE}};
    // The rows run on one board and in this order, as a countdown would: the timer appears above
    // ten seconds, alerts at exactly 10.0, and leaves at 0.
    for (const auto &row : rows)
    {
        board.SetTimeUntilBackup(row.backup);
        board.Update(&player);
        EXPECT_TRUE(Script(0x8C20A763, row.script)) << row.backup;
    }
    // The texts are read after the loop, whose updates ran with all the values already set. Three
    // units less the helicopter gives 2.
    EXPECT_EQ(Text(0x814918CA), "2") << "three engaged units, one of them the helicopter";
    EXPECT_EQ(Text(0xA16F9F1E), "0");
    EXPECT_EQ(Text(0x5FA70D4C), "2");
    EXPECT_EQ(Text(0x875E92EB), "12,345");
    EXPECT_TRUE(Script(0xDE89E070, APPEAR));
    // A drop from 3 to 2 is what sets off the removal scripts, again straight from the setter. The
    // earlier rise to 3 had made the icon active.
    board.SetNumCopsInPursuit(2);
    EXPECT_TRUE(Script(0x3787231C, 0xFB12D252u)) << "INACTIVE";
    EXPECT_TRUE(Script(0x3B9919A8, 0x579DBC92u)) << "COP_REMOVED";
    board.SetInPursuit(false);
    board.Update(&player);
    EXPECT_TRUE(Script(0xDE89E070, LEAVE));
}

TEST_F(PursuitElements, TakenOutPoliceCarsShowTheirTypesMessage)
{
    // Several types share a label, such as "copcross" with "copsport" and "copsuv" with
    // "copsuvpatrol". A label of 0 means the type has no message, as for "copheli".
    const struct
    {
        const char *type;
        unsigned int label;
    } rows[] = {{"copcross", 0x8FE02B9F}, {"copsport", 0x8FE02B9F}, {"copmidsize", 0xF49A550A},
                {"copghost", 0x902311DA}, {"copgto", 0x9BFD379F},   {"copgtoghost", 0x65E97524},
                {"copsporthench", 0x4EE07213}, {"copsportghost", 0x4ED00512}, {"copsuv", 0x9BFD6AD3},
                {"copsuvpatrol", 0x9BFD6AD3}, {"copsuvl", 0x1BAAC57F}, {"copheli", 0u}};
    for (const auto &row : rows)
        EXPECT_EQ(PursuitBoard::CopDestroyedLabel(UCrc32(row.type)), row.label) << row.type;
    PursuitBoard board(&recording, kPackage, 0);
    // The first argument is the running count and the second the hash of the type just taken out.
    // A count above the stored one together with a known type gives a message.
    board.SetNumCopsDestroyed(1, UCrc32("copmidsize"), 2, 500);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].script, ZOOMIN);
    EXPECT_EQ(Messages()[0].icon, bStringHash("COPS_TAKENOUT_ICON"));
    EXPECT_EQ(Messages()[0].iconScript, 0x13FF94u);
    EXPECT_EQ(Messages()[0].priority, GenericMessage_Priority_4);
    // Two different reasons for silence: here the count rises to 2 but the type has no label, and
    // in the next call the type has a label but the count falls to 1.
    board.SetNumCopsDestroyed(2, UCrc32("copheli"), 2, 500);
    board.SetNumCopsDestroyed(1, UCrc32("copmidsize"), 2, 500);
    EXPECT_EQ(Messages().size(), 1u) << "no message for a type outside the table, nor for a lower count";
    board.SetInPursuit(true);
    board.Update(&player);
    // The 1 comes from the last call, so a lower count replaces the 2 stored before it even though
    // it brings no message.
    EXPECT_EQ(Text(0xA16F9F1E), "1") << "the count is stored all the same";
}

TEST_F(PursuitElements, TheCoolDownMeterShrinksAsTheTimeIsServed)
{
    PursuitBoard board(&recording, kPackage, 0);
    board.SetInPursuit(true);
    // Full evade, -1, is what brings the cool-down meter in. The times set next then decide how
    // wide it is.
    board.SetTimeUntilBusted(-1.0f, false);
    board.SetCooldownTimeRequired(60.0f);
    board.SetCooldownTimeRemaining(15.0f);
    board.SetTimeUntilHidden(2.0f);
    board.Update(&player);
    EXPECT_TRUE(Script(0x7B422BA3, 0x92975065u)) << "the meter rotates out";
    // With 15 seconds left of 60, the width is 1 - 15 / 60 = 0.75 of the full bar.
    EXPECT_NEAR(Width(0xCF817638), testsupport::HudLayout::kCoolDownBarW * 0.75f, 1e-3f);
    EXPECT_TRUE(Script(0x5C2A4F20, APPEAR)) << "hiding";
    board.SetTimeUntilHidden(0.0f);
    board.Update(&player);
    EXPECT_TRUE(Script(0x5C2A4F20, LEAVE));
}

// The bar flips to the cool-down meter through the package's own messages, in the frame the board
// asks for it: the flip sounds once, not at every update, and once more for the flip back when
// the pursuit flares up again.
TEST_F(PursuitElements, TheCoolDownFlipSoundsOncePerFlip)
{
    // Each Take below is compared with just the flips since the one before, so the recorder's list
    // has to be emptied at every stage, also where no sound is expected.
    fe_screen_fixture::UISoundRecorder sound;
    PursuitBoard board(&recording, kPackage, 0);
    board.SetInPursuit(true);
    // Update and Step must alternate. The board asks for the flip in Update, and the package's
    // messages and scripts move on in Step. Calling Update in each frame also shows that a
    // repeated request does not start the flip again.
    const auto frames = [&](int n)
    {
        for (int i = 0; i < n; ++i)
        {
            board.Update(&player);
            mFE.rig.Step(1, 20, false);
        }
    };
    const std::vector<int> flip = {UISND_COMMON_COOL_DOWN_FLIP};
    board.SetTimeUntilBusted(0.2f, false);
    frames(3);
    EXPECT_TRUE(sound.Take().empty()) << "no flip while the pursuit is on";
    EXPECT_TRUE(Script(0x7B422BA3, INIT)) << "the bar shows from the start";
    board.SetTimeUntilBusted(-1.0f, false);
    // Six frames rather than three, so that one side can rotate out and the other rotate in before
    // the scripts are checked.
    frames(6);
    EXPECT_EQ(sound.Take(), flip);
    EXPECT_TRUE(Script(0x7B422BA3, 0x92975065u)) << "the bar rotated out";
    EXPECT_TRUE(Script(0x84A226EC, 0x13F51124u)) << "the cool-down meter rotated in";
    board.SetTimeUntilBusted(0.2f, false);
    frames(6);
    EXPECT_EQ(sound.Take(), flip) << "the flip back";
    EXPECT_TRUE(Script(0x84A226EC, 0x92975065u));
    EXPECT_TRUE(Script(0x7B422BA3, APPEAR)) << "the bar is back";
    board.SetTimeUntilBusted(-1.0f, false);
    frames(6);
    EXPECT_EQ(sound.Take(), flip) << "a second cool-down flips again";
    // The pursuit ends while the cool-down meter is showing, so it is the meter that leaves, and
    // the bar is not flipped back first.
    board.SetInPursuit(false);
    frames(3);
    EXPECT_TRUE(sound.Take().empty()) << "the escape takes the board away without a flip";
    EXPECT_TRUE(Script(0x84A226EC, LEAVE));
}

TEST_F(PursuitElements, TheMilestoneBoardScrollsItsDetailsEveryThreeSeconds)
{
    MilestoneBoard board(&recording, kPackage, 0);
    board.SetInPursuit(true);
    board.SetNumberOfMilestones(3);
    board.SetMilestoneComplete(1, true);
    // Hides the details first, so that the SHOW found after the update must have been set by the
    // board.
    HudSetScript(Obj(0xF4405EC0), HIDE);
    board.Update(&player);
    EXPECT_EQ(board.GetVisibleMilestone(), 0);
    EXPECT_TRUE(Script(0xF4405EC0, 0x001CA7C0u)) << "the details show";
    EXPECT_EQ(Text(0x894662C5), "1") << "one complete";
    // The wait is measured on the clock moved by Advance, not in updates: 2.9 seconds is too
    // short, and 2.9 + 0.2 = 3.1 is past the three seconds.
    Advance(2.9f);
    board.Update(&player);
    EXPECT_TRUE(Script(0xF4405EC0, 0x001CA7C0u)) << "not three seconds yet";
    Advance(0.2f);
    board.Update(&player);
    EXPECT_TRUE(Script(0xF4405EC0, 0xAFF37F61u)) << "FLIP_OUT";
    // The board changes milestone between the two halves of the flip and waits for FLIP_OUT to
    // end. The package is not stepped in this test, so the script is ended by hand.
    Finish(Obj(0xF4405EC0));
    board.Update(&player);
    EXPECT_TRUE(Script(0xF4405EC0, 0xD6C950A0u)) << "FLIP_IN";
    EXPECT_EQ(board.GetVisibleMilestone(), 2) << "the next incomplete one, past the complete one";
    // Milestones count from 0 and icons from 1, so the completed milestone 1 is MILSTONE_ICON_2.
    // With three milestones set, the fourth icon stays hidden.
    EXPECT_TRUE(Script("MILSTONE_ICON_1", 0x001CA7C0u));
    EXPECT_TRUE(Script("MILSTONE_ICON_4", HIDE));
    EXPECT_EQ(static_cast<unsigned int>(FEngGetObjectColor(Obj("MILSTONE_ICON_2"))) >> 24, 63u) << "complete: dim";
    board.SetInPursuit(false);
    // Puts the group on screen first, so that there is something for the board to take away once
    // the pursuit is over.
    HudSetScript(Obj("MILESTONE_INFO_GROUP"), APPEAR);
    board.Update(&player);
    EXPECT_TRUE(Script("MILESTONE_INFO_GROUP", LEAVE));
}

TEST_F(PursuitElements, AMilestoneValueBelowZeroCountsAsZero)
{
    MilestoneBoard board(&recording, kPackage, 0);
    board.SetInPursuit(true);
    board.SetNumberOfMilestones(2);
    // -3 is raised to 0, the value already held, so the board sees no change and the visible index
    // stays at -1, meaning none. The 2 that follows is a real change and brings up milestone 1.
    board.SetMilestoneCurrValue(1, -3.0f);
    EXPECT_EQ(board.GetVisibleMilestone(), -1) << "no change from 0: nothing to show";
    board.SetMilestoneCurrValue(1, 2.0f);
    EXPECT_EQ(board.GetVisibleMilestone(), 1);
}

TEST_F(PursuitElements, TheHeatRingFillsHalfABarPerHalfLevel)
{
    float first = 0.0f, second = 0.0f;
    // Each half of the ring turns from 175 degrees when empty to 0 when full. At zero heat both
    // are empty.
    HeatMeter::RingRotations(0.0f, first, second);
    EXPECT_FLOAT_EQ(first, 175.0f);
    EXPECT_FLOAT_EQ(second, 175.0f);
    HeatMeter heat(&recording, kPackage, 0);
    heat.SetPursuitHeat(2.6f);
    heat.Update(&player);
    // Reads the turn straight from the object's data. The cast holds for multi-image objects
    // alone, so the hash passed in must name one.
    const auto rotation = [&](unsigned int hash)
    { return reinterpret_cast<const FEMultiImageData *>(Obj(hash)->GetObjData())->PivotRot.z; };
    // At 2.6 the part above the whole level is 0.6. The first half is full at 0, and the second
    // has 0.1 of a level: 175 - 350 * 0.1 = 140.
    EXPECT_NEAR(rotation(0x862824C9), 0.0f, 1e-3f);
    EXPECT_NEAR(rotation(0x4B2CBE1B), 140.0f, 1e-3f);
    EXPECT_EQ(Text(0x7F91DA62), "x2");
    EXPECT_TRUE(Script(0x7F91DA62, INIT)) << "the second half of a level";
    EXPECT_TRUE(Script(0x6F85ED55, ACTIVATE));
    heat.SetPursuitHeat(3.25f);
    heat.Update(&player);
    EXPECT_EQ(Text(0x7F91DA62), "x3");
    EXPECT_TRUE(Script(0x7F91DA62, 0x41E1FEDCu)) << "LEVEL_CHANGE in a level's first half";
    EXPECT_NEAR(rotation(0x862824C9), 175.0f - 350.0f * 0.25f, 1e-3f);
    EXPECT_NEAR(rotation(0x4B2CBE1B), 175.0f, 1e-3f);
    // 0.8 of the way through a level is past three quarters, which turns the active state into a
    // warning. The 1.75 below sits exactly on that limit and stays active.
    heat.SetPursuitHeat(2.8f);
    heat.Update(&player);
    EXPECT_TRUE(Script(0x6F85ED55, 0xDA600155u)) << "WARNING";
    // The boundaries: a whole level shows its multiplier, half way is the second half, three
    // quarters still only active.
    heat.SetPursuitHeat(1.0f);
    heat.Update(&player);
    EXPECT_TRUE(Shown(Obj(0x7F91DA62)));
    EXPECT_EQ(Text(0x7F91DA62), "x1");
    heat.SetPursuitHeat(1.5f);
    heat.Update(&player);
    EXPECT_TRUE(Script(0x7F91DA62, INIT)) << "half way through a level";
    heat.SetPursuitHeat(1.75f);
    heat.Update(&player);
    EXPECT_TRUE(Script(0x6F85ED55, ACTIVATE)) << "three quarters";
    // Both the pursuit's heat and the vehicle's are cleared before the meter is expected to go
    // back to rest and hide its multiplier.
    heat.SetPursuitHeat(0.0f);
    heat.SetVehicleHeat(0.0f);
    heat.Update(&player);
    EXPECT_TRUE(Script(0x6F85ED55, INIT));
    EXPECT_FALSE(Shown(Obj(0x7F91DA62)));
}

TEST_F(PursuitElements, PopUpsShowFor120UpdatesAndTheCostKeepsItsHighest)
{
    CostToState cost(&recording, kPackage, 0);
    cost.SetCostToState(500);
    EXPECT_EQ(cost.GetShownCost(), 0) << "not in a pursuit: ignored";
    cost.SetInPursuit(true);
    cost.SetCostToState(500);
    // 300 is below the highest cost so far and is dropped. Without this rule the shown cost could
    // fall during a pursuit.
    cost.SetCostToState(300);
    EXPECT_EQ(cost.GetShownCost(), 500);
    cost.Update(&player);
    cost.SetCostToState(500);
    // One update has taken the count from 120 to 119. Had the equal cost counted as a rise, the
    // count would have started again at 120.
    EXPECT_EQ(cost.GetFramesLeft(), 119) << "the same cost again is no rise";
    // One update has already run, so these 119 make 120 in all. The pop-up must still be showing
    // after the last of them.
    for (int i = 1; i < 120; ++i)
        cost.Update(&player);
    EXPECT_TRUE(Script("CTS_GROUP", APPEAR));
    EXPECT_EQ(Text(0x3FF5F33C), "500");
    cost.Update(&player);
    EXPECT_TRUE(Script("CTS_GROUP", LEAVE)) << "the 121st update takes it away";
    // Zero is the exception to keeping the highest: it clears the stored cost and the remaining
    // updates at once.
    cost.SetCostToState(0);
    EXPECT_EQ(cost.GetShownCost(), 0);
    EXPECT_EQ(cost.GetFramesLeft(), 0) << "a reset shows nothing";

    Reputation rep(&recording, kPackage, 0);
    // The reputation pop-up needs no pursuit, unlike the cost. A new value starts the same count
    // of 120 updates.
    rep.SetReputationCareer(2500);
    EXPECT_EQ(rep.GetFramesLeft(), 120);
    for (int i = 0; i < 120; ++i)
        rep.Update(&player);
    EXPECT_EQ(Text(0x9B0AC8CA), "2,500");
    EXPECT_TRUE(Script(0xEA903012, APPEAR));
    rep.Update(&player);
    EXPECT_TRUE(Script(0xEA903012, LEAVE));
    rep.SetReputationCareer(2500);
    EXPECT_EQ(rep.GetFramesLeft(), 0) << "an unchanged value is no news";
}

// The disc's lines rest at "HIDE" once their "INIT" has run and go back to it when their time is up.
TEST_F(PursuitElements, AFifthInfractionIsNotListed)
{
    Infractions list(&recording, kPackage, 0);
    // Lets the lines finish INIT and come to rest at HIDE before any are asked for.
    mFE.rig.Step(1, 2, false);
    // There are four lines. The first and fourth texts are checked afterwards, so a fifth request
    // that overwrote either end of the list would be noticed.
    for (const char *text : {"SPEEDING", "RACING", "RECKLESS", "ASSAULT", "HIT AND RUN"})
        list.RequestInfraction(text);
    EXPECT_EQ(mFE.Text(kPackage, FEHashUpper("INFRACTION_TEXT_1")), "SPEEDING");
    EXPECT_EQ(mFE.Text(kPackage, FEHashUpper("INFRACTION_TEXT_4")), "ASSAULT");
    EXPECT_TRUE(Script("GENERIC_ICONS", APPEAR));
    // The lines' time runs with the package's ticks, not with Update. This stops ten ticks short
    // of the limit, and the step of 20 below goes ten past it.
    mFE.rig.Step(1, testsupport::HudLayout::kInfractionShowTicks - 10, false);
    list.Update(&player);
    EXPECT_TRUE(Script("GENERIC_ICONS", APPEAR)) << "lines still shown";
    mFE.rig.Step(1, 20, false);
    // The lines have gone back to HIDE by their own scripts before the list is updated. The icons
    // leave in the Update that follows, when no line is showing.
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(Script(("INFRACTION_GROUP_" + std::to_string(i)).c_str(), HIDE)) << i;
    list.Update(&player);
    EXPECT_TRUE(Script("GENERIC_ICONS", LEAVE));
}

TEST_F(PursuitElements, TheRadarBeepsFasterAsTheTargetNears)
{
    // The period is 1.5 times the range, with the range raised to at least 0.1: 0.05 gives 1.5 *
    // 0.1 = 0.15, and 0.5 gives 0.75.
    EXPECT_FLOAT_EQ(RadarDetector::BeepPeriod(0.05f), 0.15f) << "the threshold 0.1 applies";
    EXPECT_FLOAT_EQ(RadarDetector::BeepPeriod(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(RadarDetector::BeepPeriod(2.0f), 3.0f);
    gBeeps = 0;
    // The handler stays on the port until it is destroyed at the end of the test. Left there, it
    // would go on counting beeps from later tests.
    Vexil::_h_HHANDLER__ *handler = Vexil::Handler(&HearBeep)._AddToPort(UCrc32("Snd"));
    RadarDetector radar(&recording, kPackage, 0);
    for (float range : {0.05f, 0.5f})
    {
        radar.SetTarget(kTargetCop, range, 0.5f);
        EXPECT_EQ(RadarDetector::mStaticRange, range);
        gBeeps = 0;
        radar.Update(&player); // the cycle starts
        // Checks both sides of the period: 0.01 short of it there is no beep, and 0.02 later, 0.01
        // past it, there is exactly one.
        Advance(RadarDetector::BeepPeriod(range) - 0.01f);
        radar.Update(&player);
        EXPECT_EQ(gBeeps, 0) << range;
        Advance(0.02f);
        radar.Update(&player);
        EXPECT_EQ(gBeeps, 1) << range;
        EXPECT_FLOAT_EQ(radar.GetLedAmount(), 0.3f);
        EXPECT_TRUE(Script("Radar_Icon", INIT));
    }
    radar.SetTarget(kTargetSpeedTrap, 0.5f, 0.0f);
    radar.Update(&player);
    EXPECT_TRUE(Script("Radar_Icon", 0xFA44E387u)) << "SPEEDTRAP";
    radar.SetInPursuit(true);
    radar.Update(&player);
    EXPECT_FALSE(radar.IsCycleRunning()) << "silent in an active pursuit";
    EXPECT_TRUE(Script("Radar_DirectionArrow", HIDE));
    // The range is a static member shared by every detector. Clearing the target sets it back to 0
    // without an Update, and so nothing of it is carried into a later test.
    radar.SetTarget(kTargetNone, 0.0f, 0.0f);
    EXPECT_EQ(RadarDetector::mStaticRange, 0.0f);
    Vexil::Handler::Destroy(handler);
}

// ---- the menu zone trigger ----

TEST_F(PursuitElements, AZoneShowsItsPromptUntilTheCarLeaves)
{
    MenuZoneTrigger zone(&recording, kPackage, 0);
    EXPECT_FALSE(zone.IsPlayerInsideTrigger());
    zone.EnterTrigger("safehouse");
    EXPECT_TRUE(zone.IsType("safehouse"));
    EXPECT_FALSE(zone.IsType("carlot"));
    EXPECT_EQ(FEngGetTextureHash(static_cast<FEImage *>(Obj("EventIcon"))),
              cFrontendDatabase::GetSafehouseIconHash("safehouse"));
    EXPECT_TRUE(Script("EventIcon", APPEAR));
    EXPECT_TRUE(Script(0x0A729B1B, APPEAR)) << "the up direction";
    // Being inside is judged by the icon's blink script, not by EnterTrigger alone. The script is
    // set by hand here; the PlayersHudZone test reaches it by letting APPEAR run out.
    HudSetScript(Obj("EventIcon"), MenuZoneTrigger::kBlinkScript);
    EXPECT_TRUE(zone.IsPlayerInsideTrigger());
    zone.ExitTrigger();
    EXPECT_FALSE(zone.IsType("safehouse"));
    EXPECT_TRUE(Script("EventIcon", LEAVE));
    EXPECT_TRUE(Script(0x0A729B1B, LEAVE));
    gZoneType.clear();
    Vexil::_h_HHANDLER__ *handler = Vexil::Handler(&HearSafeHouse)._AddToPort(UCrc32("Gameplay"));
    zone.RequestZoneInfoDialog(0);
    // Runs whatever was queued before the string is checked, so that a message wrongly posted from
    // outside a zone would have arrived by now.
    EventManager::RunEvents();
    EXPECT_EQ(gZoneType, "") << "outside a zone nothing is posted";
    // The zones are entered one after another with no ExitTrigger between them, so each entry must
    // replace the type of the one before.
    for (const char *type : {"safehouse", "carlot", "customshop"})
    {
        zone.EnterTrigger(type);
        zone.RequestZoneInfoDialog(0);
        EventManager::RunEvents();
        EXPECT_EQ(gZoneType, type);
    }
    Vexil::Handler::Destroy(handler);
}

TEST_F(PursuitElements, TheZoneKeepsItsTypeAfterTheNameItWasGivenGoes)
{
    MenuZoneTrigger zone(&recording, kPackage, 0);
    // The name sits in its own heap block, which is freed right after EnterTrigger. A zone that
    // kept the pointer instead of the characters would then be reading released memory.
    auto name = std::make_unique<std::vector<char>>(std::vector<char>{'c', 'a', 'r', 'l', 'o', 't', '\0'});
    zone.EnterTrigger(name->data());
    name.reset();
    EXPECT_TRUE(zone.IsType("carlot"));
    EXPECT_STREQ(zone.GetZoneType(), "carlot");
    zone.ExitTrigger();
    EXPECT_FALSE(zone.IsType("carlot"));
}

TEST_F(PursuitElements, APhoneMessageInterruptsTheZonePromptForSixSeconds)
{
    MenuZoneTrigger zone(&recording, kPackage, 0);
    // Inside comes first, so that the second pass really leaves a zone. After the logo's time is
    // up, the up arrow must be back in the first pass and stay away in the second.
    for (bool inside : {true, false})
    {
        if (inside)
            zone.EnterTrigger("carlot");
        else
            zone.ExitTrigger();
        zone.RequestSponsorLogo();
        zone.Update(&player);
        EXPECT_TRUE(Script(0xDA8141D4, APPEAR)) << "the phone logo";
        EXPECT_TRUE(Script(0xA206A0B4, APPEAR)) << "the right direction";
        // The logo's time also runs on the clock: at 5.9 seconds it still shows, and at 6.1 it is
        // gone.
        Advance(5.9f);
        zone.Update(&player);
        EXPECT_TRUE(Script(0xA206A0B4, APPEAR));
        Advance(0.2f);
        zone.Update(&player);
        EXPECT_TRUE(Script(0xA206A0B4, LEAVE));
        EXPECT_TRUE(Script(0xDA8141D4, LEAVE));
        EXPECT_EQ(Script(0x0A729B1B, APPEAR), inside) << "the zone prompt comes back only inside";
    }
}

TEST_F(PursuitElements, TheZonesActionLeavesForItsScreen)
{
    MenuZoneTrigger zone(&recording, kPackage, 0);
    const struct
    {
        // "customshop" is listed without an event because the career has no current car with a
        // customisation record at this point. The second half of the test supplies one.
        const char *type;
        int garage; // -1: no event
        const char *screen;
    } rows[] = {{"safehouse", GARAGETYPE_CAREER_SAFEHOUSE, "MainMenu_Sub.fng"},
                {"carlot", GARAGETYPE_CAR_LOT, "Car_Select.fng"},
                {"customshop", -1, nullptr},
                {"garage", -1, nullptr}};
    for (const auto &row : rows)
    {
        // Empties the queue of the previous row's event, so that the count below belongs to this
        // row alone.
        EventManager::RunEvents();
        zone.EnterTrigger(row.type);
        zone.RequestDoAction();
        const std::vector<const Event *> quits = testsupport::QueuedEvents("EQuitToFE");
        ASSERT_EQ(quits.size(), row.garage >= 0 ? 1u : 0u) << row.type;
        if (row.garage < 0)
            continue;
        // The cast relies on QueuedEvents having picked the events by this very name, and the
        // assertion above makes sure there is a first one.
        const auto *quit = static_cast<const EQuitToFE *>(quits[0]);
        EXPECT_EQ(quit->fGarageType, row.garage) << row.type;
        EXPECT_STREQ(quit->fFirstScreenName, row.screen);
    }
    // The career's current car goes to the shop once it has a customisation record, and the
    // shop's main screen is handed that car, entered from the open world.
    UserProfile &profile = database.CurrentUserProfiles[0];
    FECarRecord *car = profile.PlayersCarStable.CreateNewCarRecord();
    ASSERT_NE(car, nullptr);
    profile.TheCareerSettings.SetCurrentCar(car->Handle);
    // Both globals start from known values, so that a change seen later must come from the zone's
    // action.
    g_TheCustomizeEntryPoint = CEP_MAIN_MENU;
    g_pCustomizeCarRecordToUse = nullptr;
    // The first pass has a current car without a customisation record: no event is queued and no
    // car is handed over. The second gives the same car a record, and both happen.
    for (bool record : {false, true})
    {
        EventManager::RunEvents();
        if (record)
            car->Customization = profile.PlayersCarStable.CreateNewCustomizationRecord()->Handle;
        zone.EnterTrigger("customshop");
        zone.RequestDoAction();
        const std::vector<const Event *> quits = testsupport::QueuedEvents("EQuitToFE");
        ASSERT_EQ(quits.size(), record ? 1u : 0u);
        EXPECT_EQ(g_pCustomizeCarRecordToUse, record ? car : nullptr);
        if (!record)
            continue;
        const auto *quit = static_cast<const EQuitToFE *>(quits[0]);
        EXPECT_EQ(quit->fGarageType, GARAGETYPE_CUSTOMIZATION_SHOP);
        EXPECT_STREQ(quit->fFirstScreenName, "CustomizeMain.fng");
        EXPECT_EQ(g_TheCustomizeEntryPoint, CEP_GAMEPLAY);
    }
    // The car pointer refers to a record of this test's profile and would outlive it, so the queue
    // is run and both globals are put back.
    EventManager::RunEvents();
    g_TheCustomizeEntryPoint = CEP_MAIN_MENU;
    g_pCustomizeCarRecordToUse = nullptr;
    zone.ExitTrigger();
    zone.RequestEventInfoDialog(0);
    EXPECT_EQ(testsupport::CountQueuedEvents("ERequestEventInfoDialog"), 0) << "no race trigger: nothing";
}

// The player's own HUD package, as the disc has it: its event icon chains from "APPEAR" to
// "BLINK", which is what tells the engage button that the car stands in a trigger.
class PlayersHudZone : public HudTest
{
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        cFEng::Get()->PushNoControlPackage(testsupport::HudLayout::kPackage, 102);
    }
    void TearDown() override
    {
        cFEng::Get()->PopNoControlPackage(testsupport::HudLayout::kPackage);
        HudTest::TearDown();
    }
    FEObject *Obj(unsigned int hash) { return FEngFindObject(testsupport::HudLayout::kPackage, hash); }
};

TEST_F(PlayersHudZone, TheEventIconBlinksOnceItHasAppeared)
{
    // This trigger has no owning HUD, since the test looks at the icon's scripts alone.
    MenuZoneTrigger zone(nullptr, testsupport::HudLayout::kPackage, 0);
    FEObject *icon = Obj(FEHashUpper("EventIcon"));
    ASSERT_NE(icon, nullptr);
    zone.EnterTrigger("safehouse");
    EXPECT_TRUE(FEngIsScriptSet(icon, APPEAR));
    EXPECT_TRUE(FEngIsScriptSet(Obj(0x0A729B1B), APPEAR)) << "the up direction";
    EXPECT_FALSE(zone.IsPlayerInsideTrigger()) << "not before the icon has appeared";
    // Puts APPEAR past its end. The Service call that follows lets the package notice this and
    // chain to BLINK, after which the trigger reports the player as inside.
    icon->pCurrentScript->CurTime = icon->pCurrentScript->Length + 1;
    mFE.Service();
    EXPECT_TRUE(zone.IsPlayerInsideTrigger());
    // LEAVE replaces the blink script on the icon, which is why the player counts as outside at
    // once, without another Service.
    zone.ExitTrigger();
    EXPECT_TRUE(FEngIsScriptSet(icon, LEAVE));
    EXPECT_FALSE(zone.IsPlayerInsideTrigger());
}
} // namespace
