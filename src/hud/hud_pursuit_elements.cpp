/*
 * Shows a police pursuit on the HUD: the board with its busted and cooldown meters, the
 * milestones, the heat, the cost and reputation pop-ups and the infraction lines. Setters store
 * values, and some act at once by starting a script or posting a message to the first local
 * player; Update later picks scripts, texts and bar widths from what is stored. Much of the state
 * is held by the FEng scripts themselves, since the code asks which script an object is in before
 * starting the next one. Replacing a script or skipping one of these tests can therefore restart
 * an animation on every frame or leave an element stuck.
 */
#include "hud/hud_pursuit_elements.h"

#include "audio/jvx_sound.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/iplayer.h"
#include "hud/hud_race_elements.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"

namespace
{
using namespace HudScripts;
// These script ids add to the ones from HudScripts. They are used both to start a script and to
// ask whether it is set, so a wrong value would break the tests as well as the animation.
constexpr unsigned int SHOW = 0x001CA7C0;
constexpr unsigned int ACTIVE = 0x4F90CF9B;
constexpr unsigned int INACTIVE = 0xFB12D252;
constexpr unsigned int ROTATE_IN = 0x13F51124;
constexpr unsigned int ROTATE_OUT = 0x92975065;
constexpr unsigned int FLIP_IN = 0xD6C950A0;
constexpr unsigned int FLIP_OUT = 0xAFF37F61;
constexpr unsigned int WARNING = 0xDA600155;
constexpr unsigned int COP_REMOVED = 0x579DBC92;
constexpr unsigned int LEVEL_CHANGE = 0x41E1FEDC;
constexpr unsigned int FLASHER1 = 0x9D73BC15;

// A time as the HUD prints it (timer text style 4).
void PrintTime(char *out, float seconds)
{
    // No size is passed on, so out must have room for the whole text; the callers here give it 32
    // characters.
    Timer t;
    t.SetTime(seconds);
    t.PrintToString(out, 4);
}

// The first local player's message slot, where the pursuit's messages show.
IGenericMessage *FirstPlayerMessage()
{
    // The callers test the result for null before they post anything.
    return HudGenericMessage(IPlayer::First(PLAYER_LOCAL));
}

// True as long as the script is the one that was set, even after it has finished;
// FEngIsScriptRunning tells whether it is still playing.
bool IsScript(FEObject *object, unsigned int script)
{
    return FEngIsScriptSet(object, script);
}

// "APPEAR" turned into "LEAVE": what an element does when its values say it has nothing to show.
void LeaveIfAppeared(FEObject *object)
{
    // Once LEAVE is set the test fails, so this can be called on every frame and still starts the
    // exit once.
    if (IsScript(object, APPEAR))
        HudSetScript(object, LEAVE);
}
} // namespace

// ---- PursuitBoard ----

PursuitBoard::PursuitBoard(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IPursuitBoard(owner)
{
    mpDataPursuitBoardGroup = RegisterGroup(0xDE89E070);
    mpDataPursuitMeterGroup = RegisterGroup(0x7B422BA3);
    mpDataPursuitIconsGroup = RegisterGroup(0xE0B1430B);
    mpDataPursuitSummaryGroup = RegisterGroup(0x8674E6D4);
    mpDataPursuitCooldownMeterGroup = RegisterGroup(0x84A226EC);
    mpDataBackupTimerTextGroup = RegisterGroup(0x6A144066);
    RegisterString(0x3C165F39); // "BACKUP_TEXT"
    RegisterString(0xBEE44775); // "BACKUP_TIMER"
    mpDataPursuitTimer = FindString(0xFC39CB0A);
    mpDataBackupTimer = FindString(0xBEE44775);
    mpDataPursuitCopsNumbers = FindString(0x814918CA);
    mpDataCopsTakenOut = FindString(0xA16F9F1E);
    mpDataCopsDamaged = FindObject(0x5FA70D4C);
    mpDataPursuitSummaryTotal = FindString(0x875E92EB);
    // The order matters: BustedBarFractions and UpdateBustedBars address the bars by index, with 0
    // and 1 for the busted side, 2 for the centre, and 3 and 4 for the escaping side.
    static const unsigned int kBars[kNumBustedBars] = {0xE0E0169B, 0x8EEEBD33, 0x47A4E2A9, 0x8E3653A6, 0x30F39A6F};
    for (int i = 0; i < kNumBustedBars; ++i)
    {
        mpDataBustedBar[i] = FindObject(kBars[i]);
        float h = 0.0f;
        // The package's widths are kept as the 100 percent mark, because the bars themselves are
        // resized during a pursuit.
        FEngGetSize(mpDataBustedBar[i], mBustedBarOriginalWidth[i], h);
    }
    mpDataCooldownBar = FindObject(0xCF817638);
    float h = 0.0f;
    FEngGetSize(mpDataCooldownBar, mCooldownBarOriginalWidth, h);
    mpDataBackupBacking = FindObject(0x8C20A763);
    mpDataHidingBacking = FindObject(0x5C2A4F20);
}

// The value 1 is reserved for an actual bust. A time of 1.2 without one is stored as 0.99, so the
// message below cannot appear early. There is no lower limit here, and Update reads -1 or less as
// the cooldown.
void PursuitBoard::SetTimeUntilBusted(float time, bool busted)
{
    const float t = busted ? 1.0f : (time > 0.99f ? 0.99f : time);
    // Also keeps the busted message to one post: a second call with busted set finds 1 already
    // stored and returns here.
    if (t == mTimeUntilBusted)
        return;
    mTimeUntilBusted = t;
    if (t < 1.0f)
        return;
    if (IGenericMessage *message = FirstPlayerMessage())
        message->RequestGenericMessage(GetLocalizedString(kBustedLabel), false, FLASHER1, 0, 0,
                                       GenericMessage_Priority_1);
}

void PursuitBoard::SetNumCopsInPursuit(int count)
{
    if (count == mNumCopsFullyEngaged)
        return;
    FEObject *icon = FindObject(0x3787231C); // "COPS_ICON"
    if (count > mNumCopsFullyEngaged)
    {
        // An animation that is still playing is not restarted when another car joins.
        if (!FEngIsScriptRunning(icon, ACTIVE))
            HudSetScript(icon, ACTIVE);
    }
    else
    {
        HudEnsureScript(icon, INACTIVE);
        HudEnsureScript(FindObject(0x3B9919A8), COP_REMOVED); // "COPS_LEAVE_ICON"
    }
    // Stored last, because the test for joining or leaving above needs the old count.
    mNumCopsFullyEngaged = count;
}

// Compares the type with the hash of each name in turn. Several types share a label, such as
// copcross and copsport, and a type without a row returns 0, which the caller takes as "no
// message".
unsigned int PursuitBoard::CopDestroyedLabel(UCrc32 type)
{
    struct Row
    {
        const char *name;
        unsigned int label;
    };
    static const Row kRows[] = {
        {"copcross", 0x8FE02B9F},      {"copsport", 0x8FE02B9F},      {"copmidsize", 0xF49A550A},
        {"copghost", 0x902311DA},      {"copgto", 0x9BFD379F},        {"copgtoghost", 0x65E97524},
        {"copsporthench", 0x4EE07213}, {"copsportghost", 0x4ED00512}, {"copsuv", 0x9BFD6AD3},
        {"copsuvpatrol", 0x9BFD6AD3},  {"copsuvl", 0x1BAAC57F},
    };
    for (const Row &row : kRows)
        if (UCrc32(row.name) == type)
            return row.label;
    return 0;
}

void PursuitBoard::SetNumCopsDestroyed(int count, UCrc32 type, int multiplier, int points)
{
    if (count == mNumCopsDestroyed)
        return;
    // Decided before the new count is stored. A falling count, such as a reset to 0, gives label 0
    // and so updates the number silently.
    const unsigned int label = count > mNumCopsDestroyed ? CopDestroyedLabel(type) : 0;
    mNumCopsDestroyed = count;
    IGenericMessage *message = label != 0 ? FirstPlayerMessage() : nullptr;
    if (message == nullptr)
        return;
    // The text is the language file's: its conversions are checked against the one number.
    char text[64];
    // The number shown is the product: a multiplier of 3 and 250 points read 750.
    FECheckedSNPrintf(text, sizeof(text), GetLocalizedString(label), {FEFormatArg::Int(multiplier * points)});
    message->RequestGenericMessage(text, false, ZOOMIN, bStringHash("COPS_TAKENOUT_ICON"), 0x13FF94,
                                   GenericMessage_Priority_4);
}

void PursuitBoard::SetNumCopsDamaged(int count)
{
    // Just a rise plays the animation; a reset is stored without one.
    if (count > mNumCopsDamaged)
        HudEnsureScript(mpDataCopsDamaged, ACTIVE);
    mNumCopsDamaged = count;
}

// Splits b, which runs from -1 (escaping) to 1 (busted), over the bars. Between -0.1 and 0.1 the
// four outer ones are empty. At 0.3 bar 1 is half full; at 0.75 bar 1 is at 0.9 and bar 0 half
// full. On the other side, -0.3 half fills bar 3, and -0.75 fills bar 3 and half fills bar 4.
void PursuitBoard::BustedBarFractions(float b, float f[kNumBustedBars])
{
    f[0] = b > 0.5f ? 2.0f * (b - 0.5f) : 0.0f;
    f[1] = b > 0.5f ? 0.9f : (b > 0.1f ? 2.0f * b - 0.1f : 0.0f);
    f[2] = 1.0f;
    f[3] = b < -0.5f ? 1.0f : (b < -0.1f ? -2.0f * b - 0.1f : 0.0f);
    f[4] = b < -0.5f ? -2.0f * (b + 0.5f) : 0.0f;
}

// Resizes a bar while one edge stays in place: the corner is read before the resize and written
// back after it. The width comes from the original and not from the current size, so repeated
// calls do not add up.
void PursuitBoard::SetBarWidth(FEObject *bar, float original, float fraction, bool anchorRight)
{
    if (bar == nullptr)
        return;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f, w = 0.0f, h = 0.0f;
    FEngGetTopLeft(bar, left, top);
    FEngGetBottomRight(bar, right, bottom);
    FEngGetSize(bar, w, h);
    FEngSetSize(bar, original * fraction, h);
    if (anchorRight)
        FEngSetBottomRight(bar, right, bottom);
    else
        FEngSetTopLeft(bar, left, top);
}

void PursuitBoard::UpdateOutOfPursuit()
{
    LeaveIfAppeared(mpDataPursuitBoardGroup);
    // The meter may be in a script other than APPEAR, for instance ROTATE_OUT after a cooldown, so
    // the test is against the two scripts that mean it is already gone or going.
    if (!IsScript(mpDataPursuitMeterGroup, LEAVE) && !IsScript(mpDataPursuitMeterGroup, HIDE))
        HudSetScript(mpDataPursuitMeterGroup, LEAVE);
    // ROTATE_IN covers a pursuit that ended during the cooldown, when this group is the one being
    // shown.
    if (IsScript(mpDataPursuitCooldownMeterGroup, APPEAR) || IsScript(mpDataPursuitCooldownMeterGroup, ROTATE_IN))
        HudSetScript(mpDataPursuitCooldownMeterGroup, LEAVE);
    LeaveIfAppeared(mpDataPursuitIconsGroup);
}

void PursuitBoard::UpdateCoolDown()
{
    // The script of the cooldown group is the record of whether the meter has flipped over to the
    // cooldown side; no separate flag is kept, and UpdateInPursuit uses the same test to flip
    // back.
    if (!IsScript(mpDataPursuitCooldownMeterGroup, ROTATE_IN))
    {
        HudSetScript(mpDataPursuitMeterGroup, ROTATE_OUT);
        if (g_pJVXSound != nullptr)
            g_pJVXSound->PlayUISoundFX(UISND_COMMON_COOL_DOWN_FLIP);
    }
    // This is the share still remaining, so the bar grows as the time runs down: with 5 of 20
    // seconds left it is 0.25 and the bar is 0.75 wide. A required time of 0 shows a full bar.
    const float served = mCooldownTimeRequired > 0.0f ? mCooldownTimeRemaining / mCooldownTimeRequired : 0.0f;
    SetBarWidth(mpDataCooldownBar, mCooldownBarOriginalWidth, 1.0f - served, false);
    if (mTimeUntilHidden > 0.0f)
        HudEnsureScript(mpDataHidingBacking, APPEAR);
    else
        LeaveIfAppeared(mpDataHidingBacking);
}

void PursuitBoard::UpdateBustedBars()
{
    const float b = mTimeUntilBusted;
    float f[kNumBustedBars];
    BustedBarFractions(b, f);
    // Bars 0 and 1 keep their right edge and grow to the left; bars 3 and 4 keep their left edge
    // and grow to the right.
    static const bool kAnchorRight[kNumBustedBars] = {true, true, false, false, false};
    for (int i = 0; i < kNumBustedBars; ++i)
        if (i != 2) // the centre bar keeps its width
            SetBarWidth(mpDataBustedBar[i], mBustedBarOriginalWidth[i], f[i], kAnchorRight[i]);
    // The outermost bars alert exactly when they have any width. The centre pulses strictly
    // between -0.1 and 0.1, where all four others are empty.
    HudEnsureScript(mpDataBustedBar[0], b > 0.5f ? ALERT : INIT);
    HudEnsureScript(mpDataBustedBar[2], b > -0.1f && b < 0.1f ? PULSE : SHOW);
    HudEnsureScript(mpDataBustedBar[4], b < -0.5f ? ALERT : INIT);
}

void PursuitBoard::UpdateInPursuit()
{
    // There are two ways back to the meter: flipping over from the cooldown side, with its sound,
    // or appearing from hidden. In any other script the meter is already up and is left alone.
    if (IsScript(mpDataPursuitCooldownMeterGroup, ROTATE_IN))
    {
        HudSetScript(mpDataPursuitCooldownMeterGroup, ROTATE_OUT);
        if (g_pJVXSound != nullptr)
            g_pJVXSound->PlayUISoundFX(UISND_COMMON_COOL_DOWN_FLIP);
    }
    else if (IsScript(mpDataPursuitMeterGroup, HIDE) || IsScript(mpDataPursuitMeterGroup, LEAVE))
        HudSetScript(mpDataPursuitMeterGroup, APPEAR);
    LeaveIfAppeared(mpDataHidingBacking);
    // The helicopter is no police car of the count.
    FEPrintf(mpDataPursuitCopsNumbers, "%$d", mNumCopsFullyEngaged - (mHeliInvolved ? 1 : 0));
    FEPrintf(mpDataCopsTakenOut, "%$d", mNumCopsDestroyed);
    FEPrintf(pPackageName, mpDataCopsDamaged, "%$d", mNumCopsDamaged);
    if (mTimeUntilBackup > 0.0f)
    {
        // The backing alerts once the time has come down to kBackupAlertSeconds. At 0 or less it
        // leaves, and the timer's text is no longer rewritten.
        HudEnsureScript(mpDataBackupBacking, mTimeUntilBackup <= kBackupAlertSeconds ? ALERT : APPEAR);
        char time[32];
        PrintTime(time, mTimeUntilBackup);
        FEPrintf(mpDataBackupTimer, "%s", time);
    }
    else
        HudEnsureScript(mpDataBackupBacking, LEAVE);
    UpdateBustedBars();
}

void PursuitBoard::Update(IPlayer *)
{
    if (!mInPursuit)
    {
        UpdateOutOfPursuit();
        return;
    }
    // From here on the board is up; the timer, the total and the summary are refreshed in both
    // phases of a pursuit before the branch below.
    HudEnsureScript(mpDataPursuitBoardGroup, APPEAR);
    char time[32];
    PrintTime(time, mPursuitDuration);
    FEPrintf(mpDataPursuitTimer, "%s", time);
    FEPrintf(mpDataPursuitSummaryTotal, "%$d", mPursuitRep);
    HudEnsureScript(mpDataPursuitSummaryGroup, APPEAR);
    // The busted value doubles as the phase: -1 or lower means the cooldown, anything above it an
    // active chase.
    if (mTimeUntilBusted <= -1.0f)
        UpdateCoolDown();
    else
        UpdateInPursuit();
}

// ---- MilestoneBoard ----

MilestoneBoard::MilestoneBoard(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IMilestoneBoard(owner)
{
    mInfoGroup = RegisterGroup(FEHashUpper("MILESTONE_INFO_GROUP"));
    mIconGroup = RegisterGroup(FEHashUpper("MILESTONE_ICON_GROUP"));
    mTotal = FindString(0x894662C5);
    for (int i = 0; i < kMaxMilestones; ++i)
    {
        // The names in the package count from 1 and the arrays from 0, so index 0 is the icon
        // ending in _1.
        mIcons[i] = FindImage(FEngHashString("MILSTONE_ICON_%d", i + 1));
        mBackings[i] = FindObject(FEngHashString("MILESTONE_ICON_BACKING_%d", i + 1));
    }
    mDetailsBacking = FindObject(0x5C697702);
    mDetailsGroup = FindObject(0xF4405EC0);
    mGoalString = FindString(0xC3E48FBF);
    // Read once, when the board is built; without a database the member keeps its initial value.
    if (FEDatabase != nullptr)
        mPlayerBinNumber = FEDatabase->CurrentUserProfiles[0].TheCareerSettings.GetCurrentBin();
}

void MilestoneBoard::SetNumberOfMilestones(int count)
{
    // Limits the count to the slots that exist, since the loops below use it to index the fixed
    // arrays; -2 becomes 0.
    mNumMilestones = count < 0 ? 0 : (count > kMaxMilestones ? kMaxMilestones : count);
}

void MilestoneBoard::SetMilestoneIconHash(unsigned char index, unsigned int textureHash)
{
    // As in the other indexed setters, an index that ValidIndex rejects is ignored without a
    // report.
    if (ValidIndex(index))
        mMilestones[index].mMilestoneIconHash = textureHash;
}

void MilestoneBoard::SetMilestoneType(unsigned char index, unsigned int type)
{
    if (ValidIndex(index))
        mMilestones[index].mType = type;
}

void MilestoneBoard::SetMilestoneGoal(unsigned char index, float goal)
{
    if (ValidIndex(index))
        mMilestones[index].mGoal = goal;
}

void MilestoneBoard::SetMilestoneComplete(unsigned char index, bool complete)
{
    if (ValidIndex(index))
        mMilestones[index].mComplete = complete;
}

void MilestoneBoard::SetMilestoneHeaderHash(unsigned char index, unsigned int label)
{
    if (ValidIndex(index))
        mMilestones[index].mHeaderHash = static_cast<int>(label);
}

void MilestoneBoard::SetMilestoneCurrValue(unsigned char index, float value)
{
    if (!ValidIndex(index))
        return;
    MilestoneBoard_Milestone &m = mMilestones[index];
    // Clamped before the comparison, so going from -1 to -5 counts as no change.
    const float v = value < 0.0f ? 0.0f : value;
    if (v == m.mCurrVal)
        return;
    m.mCurrVal = v;
    // The value is stored above even for finished and timed milestones, but these do not take over
    // the details panel. A running time changes all the while and would restart the animations
    // over and over.
    if (m.mComplete || cFrontendDatabase::IsMilestoneTimeFormat(m.mType))
        return;
    // Progress brings its milestone to the panel at once, and restarting the scroll timer gives it
    // a full interval there.
    mMilestoneSetVisible = index;
    HudSetScript(mBackings[index], PULSE);
    HudSetScript(mDetailsBacking, PULSE);
    HudSetScript(mDetailsGroup, FLIP_IN);
    mScrollTimer = WorldTimer;
}

int MilestoneBoard::NumIncomplete() const
{
    int n = 0;
    for (int i = 0; i < mNumMilestones; ++i)
        n += mMilestones[i].mComplete ? 0 : 1;
    return n;
}

int MilestoneBoard::NumComplete() const
{
    return mNumMilestones - NumIncomplete();
}

// Returns 0 when everything is complete, which looks like a valid index; UpdateScroll therefore
// asks just when something is left.
int MilestoneBoard::FirstIncomplete() const
{
    for (int i = 0; i < mNumMilestones; ++i)
        if (!mMilestones[i].mComplete)
            return i;
    return 0;
}

// Searches forward and wraps around. With four milestones, 2 shown and 3 complete, step 1 gives 3,
// which is skipped, and step 2 gives (2 + 2) % 4 = 0. With one or none left to do, the current one
// stays.
int MilestoneBoard::NextVisible() const
{
    if (NumIncomplete() <= 1)
        return mMilestoneSetVisible;
    for (int step = 1; step <= mNumMilestones; ++step)
    {
        const int i = (mMilestoneSetVisible + step) % mNumMilestones;
        if (i >= 0 && !IsComplete(i))
            return i;
    }
    return mMilestoneSetVisible;
}

// Turns the panel over in stages across several frames: once the interval is over it flips out,
// and when that has finished playing the next milestone is chosen and it flips in. The text thus
// changes while the panel is turned away.
void MilestoneBoard::UpdateScroll(int incomplete)
{
    if (incomplete == 0)
    {
        // -1 stands for no milestone; UpdateIcons then highlights nothing and Update writes no
        // goal text.
        mMilestoneSetVisible = -1;
        return;
    }
    if (incomplete == 1)
    {
        mMilestoneSetVisible = FirstIncomplete();
        return;
    }
    // Update resets the timer outside a pursuit, so an invalid timer means that the board has just
    // come up and starts at the first open milestone.
    if (!HudTimeValid(mScrollTimer))
    {
        mScrollTimer = WorldTimer;
        mMilestoneSetVisible = FirstIncomplete();
    }
    if (HudSecondsSince(mScrollTimer) < kScrollSeconds)
        return;
    if (IsScript(mDetailsGroup, SHOW))
        HudSetScript(mDetailsGroup, FLIP_OUT);
    else if (IsScript(mDetailsGroup, FLIP_OUT) && !FEngIsScriptRunning(mDetailsGroup, FLIP_OUT))
    {
        HudSetScript(mDetailsGroup, FLIP_IN);
        mScrollTimer = WorldTimer;
        mMilestoneSetVisible = NextVisible();
    }
}

void MilestoneBoard::UpdateIcons()
{
    // Runs over all slots and not just the used ones, so icons left from a longer list are hidden.
    for (int i = 0; i < kMaxMilestones; ++i)
    {
        if (i == mMilestoneSetVisible && i < mNumMilestones)
        {
            // A pulse started by SetMilestoneCurrValue is allowed to finish before the steady
            // highlight replaces it.
            if (!IsScript(mBackings[i], HIGHLIGHT) && !FEngIsScriptRunning(mBackings[i], PULSE))
                HudSetScript(mBackings[i], HIGHLIGHT);
        }
        else
            HudEnsureScript(mBackings[i], INIT);
        if (i >= mNumMilestones)
        {
            HudEnsureScript(mIcons[i], HIDE);
            continue;
        }
        HudEnsureScript(mIcons[i], SHOW);
        FEngSetTextureHash(mIcons[i], mMilestones[i].mMilestoneIconHash);
        // A completed icon is drawn at a quarter of full alpha: 63.75, cut to 63. The colour's RGB
        // is read back and kept.
        const unsigned int alpha = mMilestones[i].mComplete ? static_cast<unsigned int>(0.25f * 255.0f) : 255u;
        const unsigned int rgb = static_cast<unsigned int>(FEngGetObjectColor(mIcons[i])) & 0x00FFFFFFu;
        FEngSetColor(mIcons[i], alpha << 24 | rgb);
    }
}

void MilestoneBoard::Update(IPlayer *)
{
    if (!mInPursuit || mNumMilestones == 0)
    {
        mScrollTimer = Timer(0);
        LeaveIfAppeared(mInfoGroup);
        LeaveIfAppeared(mIconGroup);
        return;
    }
    const int incomplete = NumIncomplete();
    if (incomplete > 0)
    {
        // The panel is moved to SHOW from HIDE alone, so a flip or pulse in progress is not cut
        // off.
        if (IsScript(mDetailsBacking, HIDE))
            HudSetScript(mDetailsBacking, SHOW);
        if (IsScript(mDetailsGroup, HIDE))
            HudSetScript(mDetailsGroup, SHOW);
    }
    else
    {
        HudEnsureScript(mDetailsBacking, HIDE);
        HudEnsureScript(mDetailsGroup, HIDE);
    }
    HudEnsureScript(mInfoGroup, APPEAR);
    HudEnsureScript(mIconGroup, APPEAR);
    FEPrintf(mTotal, "%d", NumComplete());
    // The scroll runs first because both the icons and the goal text below use the milestone it
    // selects.
    UpdateScroll(incomplete);
    UpdateIcons();
    if (mMilestoneSetVisible >= 0 && mMilestoneSetVisible < mNumMilestones)
    {
        const MilestoneBoard_Milestone &m = mMilestones[mMilestoneSetVisible];
        char text[128];
        cFrontendDatabase::SetMilestoneDescriptionString(text, sizeof(text), m.mType, m.mCurrVal, m.mGoal, true);
        FEPrintf(mGoalString, "%s", text);
    }
}

// ---- HeatMeter ----

HeatMeter::HeatMeter(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IHeatMeter(owner)
{
    mGroup = RegisterGroup(0xC46A80A9); // "HEAT_METER_GROUP"
    mRing[0] = RegisterMultiImage(0x862824C9);
    mRing[1] = RegisterMultiImage(0x4B2CBE1B);
    mMultiplier = FindString(0x7F91DA62);
    mIcon = FindObject(0x6F85ED55); // "HEAT_ICON_GROUP"
}

void HeatMeter::SetVehicleHeat(float heat)
{
    if (heat != mVehicleHeat)
        mHeatChanged = true;
    mVehicleHeat = heat;
}

void HeatMeter::SetPursuitHeat(float heat)
{
    if (heat != mPursuitHeat)
        mHeatChanged = true;
    mPursuitHeat = heat;
}

// Each ring covers half a level, from 175 degrees when empty to 0 when full. At 0.25 they stand at
// 87.5 and 175, at 0.75 at 0 and 87.5, so the second starts when the first is full.
void HeatMeter::RingRotations(float f, float &first, float &second)
{
    first = 175.0f - 350.0f * (f < 0.5f ? f : 0.5f);
    second = 175.0f - 350.0f * (f - 0.5f > 0.0f ? f - 0.5f : 0.0f);
}

void HeatMeter::Update(IPlayer *)
{
    mHeatChanged = false;
    // The pursuit's heat takes precedence while there is any; otherwise the vehicle's own heat is
    // shown.
    const float h = mPursuitHeat > 0.0f ? mPursuitHeat : mVehicleHeat;
    // The whole part is the multiplier and the rest fills the rings: a heat of 2.6 shows x2, with
    // rings at 0 and 140 degrees.
    const int level = static_cast<int>(h);
    const float f = h - static_cast<float>(level);
    float first = 0.0f, second = 0.0f;
    RingRotations(f, first, second);
    FEngSetMultiImageRot(mRing[0], first);
    FEngSetMultiImageRot(mRing[1], second);
    if (h >= 1.0f)
    {
        FEPrintf(mMultiplier, "x%d", level);
        FEngSetVisible(mMultiplier);
        // The level-change script covers the first half of a level. Below a heat of 1 there is no
        // multiplier at all.
        HudEnsureScript(mMultiplier, f < 0.5f ? LEVEL_CHANGE : INIT);
    }
    else
        FEngSetInvisible(mMultiplier);
    // The warning starts past three quarters of a level, when the next one is near: 2.75 is still
    // normal, 2.8 warns.
    HudEnsureScript(mIcon, h <= 0.0f ? INIT : (f <= 0.75f ? ACTIVATE : WARNING));
}

// ---- CostToState ----

CostToState::CostToState(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), ICostToState(owner)
{
    mGroup = RegisterGroup(FEHashUpper("CTS_GROUP"));
    // Starts hidden, because nothing is to be shown until a cost arrives.
    HudSetScript(mGroup, HIDE);
    mValue = FindString(0x3FF5F33C);
    mTitle = FindString(0x64247241);
}

// Just a higher cost is shown; a lower one is ignored unless it is 0, which resets the mark
// silently. After 500, a cost of 300 does nothing, but 0 followed by 300 shows 300. Outside a
// pursuit even the 0 is ignored.
void CostToState::SetCostToState(int cost)
{
    if (!mInPursuit)
        return;
    if (cost > mCostToState)
    {
        mCostToState = cost;
        mNumFramesLeftToShow = kShowFrames;
    }
    else if (cost == 0)
        mCostToState = 0;
}

void CostToState::Update(IPlayer *)
{
    if (mValue == nullptr)
        return;
    // The display time is counted in Update calls, not in seconds, and a higher cost meanwhile
    // starts the count afresh.
    if (mNumFramesLeftToShow > 0)
    {
        --mNumFramesLeftToShow;
        FEngSetLanguageHash(mTitle, 0x3DD874C5);
        FEPrintf(mValue, "%$d", mCostToState);
        // The flag makes the entry and exit scripts start once per showing, although this runs on
        // every frame.
        if (!mCostToStateOn)
        {
            HudSetScript(mGroup, APPEAR);
            mCostToStateOn = true;
        }
    }
    else if (mCostToStateOn)
    {
        HudSetScript(mGroup, LEAVE);
        mCostToStateOn = false;
    }
}

// ---- Reputation ----

Reputation::Reputation(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IReputation(owner)
{
    mGroup = RegisterGroup(0xEA903012); // "REP_GROUP"
    HudSetScript(mGroup, HIDE);
    mValue = FindString(0x9B0AC8CA);
    mTitle = FindString(0x41A55ECF);
}

// Any change is shown, a loss as well as a gain; an equal value does not prolong the display.
void Reputation::SetReputationCareer(int points)
{
    if (points == mReputation)
        return;
    mReputation = points;
    mNumFramesLeftToShow = kShowFrames;
}

void Reputation::Update(IPlayer *)
{
    if (mValue == nullptr)
        return;
    if (mNumFramesLeftToShow > 0)
    {
        --mNumFramesLeftToShow;
        FEngSetLanguageHash(mTitle, 0x7D0171E4);
        FEPrintf(mValue, "%$d", mReputation);
        // Keeps no on/off flag as CostToState does: the group's own script tells whether it still
        // has to leave.
        HudEnsureScript(mGroup, APPEAR);
    }
    else
        LeaveIfAppeared(mGroup);
}

// ---- Infractions ----

Infractions::Infractions(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IInfractions(owner)
{
    mHeader = RegisterGroup(FEHashUpper("INFRACTIONS_HEADER_GROUP"));
    mIcons = RegisterObject(FEHashUpper("GENERIC_ICONS"));
    mTotal = RegisterString(FEHashUpper("TOTAL_INFRACTIONS_TEXT"));
    for (int i = 0; i < kNumLines; ++i)
        mLines[i] = RegisterGroup(FEngHashString("INFRACTION_GROUP_%d", i + 1));
}

void Infractions::RequestInfraction(const char *text)
{
    // Takes the first line that is hidden and stops there. If all lines are in use the text is
    // dropped, but the icons and the total below are still updated.
    for (FEObject *line : mLines)
    {
        if (line == nullptr || !IsScript(line, HIDE))
            continue;
        HudSetScript(line, APPEAR);
        // The line's text is the group's first string.
        for (FEObject *child = static_cast<FEGroup *>(line)->GetFirstChild(); child != nullptr; child = child->GetNext())
            if (child->Type == FE_String)
            {
                // The text is passed as an argument and not as the format, so a percent sign in it
                // is printed as it stands; null prints an empty line.
                FEPrintf(static_cast<FEString *>(child), "%s", text != nullptr ? text : "");
                break;
            }
        break;
    }
    HudSetScript(mIcons, APPEAR);
    // The total is the manager's and not a count of requests made here; without a manager it is 0.
    const int total = GInfractionManager::Exists() ? static_cast<int>(GInfractionManager::Get()->GetNumInfractions()) : 0;
    FEPrintf(mTotal, "%d", total);
}

void Infractions::Update(IPlayer *)
{
    // The icons stay as long as a single line is not back in HIDE, so the header icons do not
    // vanish before the texts.
    for (FEObject *line : mLines)
        if (line != nullptr && !IsScript(line, HIDE))
            return;
    if (IsScript(mIcons, APPEAR) || IsScript(mIcons, PULSE))
        HudSetScript(mIcons, LEAVE);
}

// ---- GetAwayMeter, BustedMeter ----

GetAwayMeter::GetAwayMeter(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IGetAwayMeter(owner)
{
    RegisterGroup(FEHashUpper("GetawayDistanceMeter"));
    mBar = FindObject(FEHashUpper("Getaway_Distance_Bar"));
    mNumber = FindObject(FEHashUpper("Distance_Number"));
}

// Looks up no objects; this element just keeps the busted state given to it.
BustedMeter::BustedMeter(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IBustedMeter(owner)
{
}

// Nothing here ever sets the flasher flag (the pursuit board shows the busted message); clearing
// it on a release is kept on purpose.
void BustedMeter::SetIsBusted(bool busted)
{
    mIsBusted = busted;
    if (!busted)
        mBustedFlasherShown = false;
}
