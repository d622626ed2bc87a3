/*
 * Keeps the figures of the last pursuit and drives the two screens that present them. PopulateData
 * and AddMilestone fill the static mPursuitData, which both screens read, so the figures must be
 * in place before a screen is built. PostRacePursuitScreen turns that record, the infraction
 * manager and the milestones into datum rows drawn by its slots; a view change discards the rows
 * and builds them anew. PostRaceMilestonesScreen is a message-driven sequence in which the end of
 * one entry's animation starts the next, while a running total grows. Destroying the results
 * screen also sends a pending safehouse exit.
 */
#include "hud/post_race_pursuit_screen.h"

#include "ai/iperpetrator.h"
#include "base/message.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/gmilestone.h"
#include "gameplay/race_parameters.h"
#include "hud/in_game_screen_creators.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "police/ipursuit.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/language.h"

// Static, so the record outlives the screens: it can be filled before one exists and read again by
// the next.
PursuitData PostRacePursuitScreen::mPursuitData;

void PursuitData::ClearData()
{
    // Saved first because the assignment below resets every field. Without this a pending exit
    // would drop to 0 and the results screen would close without entering the safehouse.
    const int exitToSafehouse = mExitToSafehouse;
    *this = PursuitData();
    mExitToSafehouse = exitToSafehouse;
}

void PursuitData::PopulateData(const IPursuit *pursuit, const IPerpetrator *perp, int exitToSafehouse)
{
    // Written even for a null pursuit, which reads as not active. The figures below differ: they
    // change only when a pursuit is given.
    mPursuitIsActive = pursuit != nullptr && !pursuit->IsPursuitBailed();
    // With a pursuit given, its figures replace the old ones outright, zeros included; nothing is
    // accumulated across calls.
    if (pursuit != nullptr)
    {
        mPursuitLength = pursuit->GetPursuitDuration();
        mNumCopsDamaged = pursuit->GetNumCopsDamaged();
        mNumCopsDestroyed = pursuit->GetNumCopsDestroyed();
        mNumSpikeStripsDodged = pursuit->GetNumSpikeStripsDodged();
        mNumRoadblocksDodged = pursuit->GetNumRoadblocksDodged();
        mCostToStateAchieved = pursuit->CalcTotalCostToState();
    }
    // Only a positive amount is stored. If 500 was pending on one call and 0 on the next, the
    // record still holds 500 until ClearData.
    if (perp != nullptr)
    {
        // Paid-out reputation reads 0: the screens keep showing what was pending.
        if (perp->GetPendingRepPointsNormal() > 0)
            mRepAchievedNormal = perp->GetPendingRepPointsNormal();
        if (perp->GetPendingRepPointsFromCopDestruction() > 0)
            mRepAchievedCopDestruction = perp->GetPendingRepPointsFromCopDestruction();
    }
    // Three cases: -1 leaves a pending exit alone, 0 cancels it and a positive value requests it.
    if (exitToSafehouse >= 0)
        mExitToSafehouse = exitToSafehouse;
}

bool PursuitData::AddMilestone(GMilestone *milestone)
{
    // Tested before the write: with 32 entries held the next index would be 32, one past the end
    // of the array.
    if (mNumMilestonesThisPursuit >= kMaxMilestones)
        return false;
    mMilestonesCompleted[mNumMilestonesThisPursuit++] = milestone;
    return true;
}

GMilestone *PursuitData::GetMilestone(int index) const
{
    // The bound is the capacity, not the number held. Unused entries are still null from
    // initialisation because AddMilestone fills from the front, so with two milestones held index
    // 2 gives null and ends a walk.
    return index >= 0 && index < kMaxMilestones ? mMilestonesCompleted[index] : nullptr;
}

// ---- the pursuit-results screen ----

namespace
{
constexpr int FERESULTTYPE_PURSUIT = 1;
constexpr uint32_t kScriptInit = 0x001744B3;   // "INIT"
constexpr uint32_t kScriptShow = 0x001CA7C0;   // "SHOW"
constexpr uint32_t kScriptHide = 0x0016A259;   // "HIDE"
constexpr uint32_t kScriptGrey = 0x00163C76;   // "GREY"
constexpr uint32_t kScriptAppear = 0x5079C8F8; // "APPEAR"
constexpr uint32_t kPadAccept = 0x406415E3;    // "PAD_ACCEPT"
constexpr uint32_t kPadButton4 = 0xC519BFC3;   // "PAD_BUTTON4"
constexpr uint32_t kStartMessage = 0x35F8620B; // "INIT_COMPLETE"
constexpr uint32_t kTick = 0xC98356BA;

// Milestone and challenge types (attribute keys of their names).
constexpr uint32_t kBountyInPursuit = 0x2377E50D;    // "bounty_in_pursuit"
constexpr uint32_t kPursuitLength = 0x033FA23A;      // "pursuit_length"
constexpr uint32_t kTotalInfractions = 0xA61CAC24;   // "total_infractions"
constexpr uint32_t kCostToState = 0xFD989A3A;        // "cost_to_state_in_pursuit"
constexpr uint32_t kRoadblocksDodged = 0xEB45F99D;   // "roadblocks_dodged"
constexpr uint32_t kSpikesDodged = 0xCDF36FC2;       // "tire_spikes_dodged"
constexpr uint32_t kCopsDamaged = 0x850A64BC;        // "cops_damaged"
constexpr uint32_t kCopsDestroyed = 0x4FC942CA;      // "cops_destroyed"
constexpr uint32_t kPursuitEvasionTime = 0x5392E4FD; // "pursuit_evasion_time"

void Script(FEObject *object, uint32_t script)
{
    // Lets callers pass on a failed lookup unchecked; an element missing from the package is
    // simply not animated.
    if (object != nullptr)
        FEngSetScript(object, script, true);
}

FEString *String(const char *package, const char *format, int n)
{
    char name[32];
    // The formatted name must fit 32 bytes with its terminator. The longest pattern in use,
    // "COLUMN1_DATA%d", needs 14 for a one-digit row.
    FEngSNPrintf(name, sizeof(name), format, n);
    return FEngFindString(package, FEHashUpper(name));
}

FEImage *Image(const char *package, const char *format, int n)
{
    char name[32];
    FEngSNPrintf(name, sizeof(name), format, n);
    FEObject *object = FEngFindObject(package, FEHashUpper(name));
    // static_cast checks nothing at run time, so the type test must come first. An object of
    // another type gives null, like a missing one.
    return object != nullptr && object->Type == FE_Image ? static_cast<FEImage *>(object) : nullptr;
}

// The milestone row type of a milestone or challenge type.
PursuitResultsDatumType MilestoneRowType(uint32_t typeKey)
{
    // Tested first, so a type that the database reports as time-formatted becomes a plain time row
    // whatever its key.
    if (cFrontendDatabase::IsMilestoneTimeFormat(typeKey))
        return PursuitResultsDatumType_Milestone_Time;
    if (typeKey == kPursuitEvasionTime)
        return PursuitResultsDatumType_Milestone_Time_PursuitRemaining;
    return PursuitResultsDatumType_Milestone_Number;
}

// The milestone type whose text format a milestone row uses.
uint32_t MilestoneRowFormat(PursuitResultsDatumType type)
{
    // Goes back from row type to a key, since a datum keeps the row type and not the original key.
    // One key stands for the whole group: a "cops_destroyed" milestone is a Milestone_Number row
    // and is formatted as "cops_damaged".
    switch (type)
    {
        case PursuitResultsDatumType_Milestone_Time:
            return kPursuitLength;
        case PursuitResultsDatumType_Milestone_Time_PursuitRemaining:
            return kPursuitEvasionTime;
        default:
            return kCopsDamaged;
    }
}

bool InFrontEnd()
{
    // Decides which views the button offers, which caption it carries and where accept leads, so
    // these three stay in step.
    return TheGameFlowManager.GetState() == GAMEFLOW_STATE_IN_FRONTEND;
}

const GRaceParameters *CurrentRace()
{
    // Null without a race status; callers must test the result before using it.
    return GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
}

// A pursuit race that is not the final epic chase: its challenge stands in for the milestones.
bool ChallengeRace()
{
    const GRaceParameters *race = CurrentRace();
    // Without a database the final chase cannot be recognised, and a pursuit race then counts as a
    // challenge.
    return race != nullptr && race->GetIsPursuitRace() && !(FEDatabase != nullptr && FEDatabase->IsFinalEpicChase());
}

bool PursuitRace()
{
    const GRaceParameters *race = CurrentRace();
    return race != nullptr && race->GetIsPursuitRace();
}

// An Off row differs by kind: a milestone or check row shows its empty box, while a plain figure
// has no box and just hides the check. Greyed keeps the check but plays its grey script.
void Marks(const PursuitResultsArraySlot &slot, PursuitResultsDatumCheckType checked, bool milestone)
{
    if (checked == PursuitResultsDatumCheckType_On)
        Script(slot.mItemChecked, kScriptShow);
    else if (checked == PursuitResultsDatumCheckType_Greyed)
        Script(slot.mItemChecked, kScriptGrey);
    else if (milestone)
        Script(slot.mItemEmpty, kScriptShow);
    else
        Script(slot.mItemChecked, kScriptHide);
}
} // namespace

void PursuitResultsArraySlot::Update(ArrayDatum *datum, bool highlighted)
{
    // The base update runs even for a null datum; the rest of the slot is then left untouched.
    ArraySlot::Update(datum, highlighted);
    auto *row = static_cast<PursuitResultsDatum *>(datum);
    if (row == nullptr)
        return;
    // A slot is reused for different rows as the list scrolls or the view changes, so marks and
    // line are reset before the row type is looked at. Otherwise a grey line or a check from the
    // previous row would remain.
    Script(mItemChecked, kScriptHide);
    Script(mItemEmpty, kScriptHide);
    Script(mLine, kScriptInit);
    if (mItemName != nullptr)
    {
        Script(mItemName, kScriptInit);
        FEngSetLanguageHash(mItemName, row->mName);
    }
    switch (row->mType)
    {
        case PursuitResultsDatumType_Number:
            // The cast drops any fraction: 12.9 is printed as 12.
            FEPrintf(mItemNumber, "%$d", static_cast<int>(row->mNumber));
            Script(mItemNumber, kScriptInit);
            Marks(*this, row->mChecked, false);
            return;
        case PursuitResultsDatumType_Time:
        {
            char text[32];
            Timer().SetTime(row->mNumber).PrintToString(text, 0);
            FEngSetPrintedText(mItemNumber, text);
            Script(mItemNumber, kScriptInit);
            Marks(*this, row->mChecked, false);
            return;
        }
        case PursuitResultsDatumType_Milestone_Number:
        case PursuitResultsDatumType_Milestone_Time:
        case PursuitResultsDatumType_Milestone_Time_PursuitRemaining:
        {
            char text[64];
            // The last argument is true only for a row that is Off, that is, a goal neither
            // reached nor already awarded.
            cFrontendDatabase::SetMilestoneDescriptionString(text, sizeof(text), MilestoneRowFormat(row->mType),
                                                             row->mNumber, row->mGoal,
                                                             row->mChecked == PursuitResultsDatumCheckType_Off);
            FEngSetPrintedText(mItemNumber, text);
            Script(mItemNumber, kScriptInit);
            // Must follow the reset to INIT above, which would undo the grey.
            if (row->mChecked == PursuitResultsDatumCheckType_Greyed)
                Script(mLine, kScriptGrey);
            Marks(*this, row->mChecked, true);
            return;
        }
        case PursuitResultsDatumType_Check:
            // A check row has no figure, so text left in the slot by an earlier row is hidden.
            Script(mItemNumber, kScriptHide);
            Marks(*this, row->mChecked, true);
            return;
    }
}

PostRacePursuitScreen::PostRacePursuitScreen(ScreenConstructorData *sd) : ArrayScrollerMenu(sd, 1, kRows, false)
{
    const char *package = GetPackageName();
    for (int n = 1; n <= kRows; ++n)
    {
        char line[32];
        FEngSNPrintf(line, sizeof(line), "LINE%d_GROUP", n);
        AddSlot(new PursuitResultsArraySlot(FEngFindObject(package, FEHashUpper(line)),
                                            String(package, "COLUMN1_DATA%d", n), String(package, "COLUMN2_DATA%d", n),
                                            Image(package, "CHECK%d", n), Image(package, "EMPTY%d", n)));
    }
    // Comes after the loop because it adds the rows and sets the position, which need the slots.
    // The mode is still its default here, so the pursuit's figures are the first view.
    Initialize();
}

PostRacePursuitScreen::~PostRacePursuitScreen()
{
    // The flag is cleared before the message is posted. As the record is static, a flag left set
    // would send the player to the safehouse again when a later results screen closes.
    if (mPursuitData.mExitToSafehouse != 0)
    {
        mPursuitData.mExitToSafehouse = 0;
        MEnterSafeHouse("safehouse").Post(UCrc32("Gameplay"));
    }
}

void PostRacePursuitScreen::Initialize()
{
    // This is the inherited ClearData, which concerns the scroller's rows, not
    // PursuitData::ClearData. The pursuit's figures survive a change of view.
    ClearData();
    const char *package = GetPackageName();
    // These defaults serve the pursuit view. The caption goes with the view the button leads to:
    // 0x7448870B is set both for infractions in the front end and for milestones, and in play the
    // press after milestones returns to the pursuit view.
    uint32_t title = 0xFEA872D4;
    uint32_t caption = 0xAEAEB62F;
    switch (mPostPursuitScreenMode)
    {
        case POSTPURSUITSCREENMODE_INFRACTIONS:
            title = 0xFB415E78;
            caption = InFrontEnd() ? 0x7448870B : (PursuitRace() ? 0x9145A5F2 : 0x74413352);
            SetupInfractions();
            break;
        case POSTPURSUITSCREENMODE_MILESTONES:
            title = PursuitRace() ? 0x334FA7FB : 0x578B767B;
            caption = 0x7448870B;
            SetupMilestones();
            break;
        default:
            SetupPursuit();
            break;
    }
    FEngSetLanguageHash(package, kViewTitle, title);
    FEngSetLanguageHash(package, m_RaceButtonHash, caption);
    // Done once the new rows are in, so a view opens at its first row rather than at the old
    // scroll position.
    SetInitialPosition(0);
    RefreshHeader();
}

void PostRacePursuitScreen::SetupPursuit()
{
    const PursuitData &d = mPursuitData;
    // Goal and check mark are unused by these rows, hence the fixed 0 and Off.
    const auto add = [this](PursuitResultsDatumType type, uint32_t name, float number)
    { AddDatum(new PursuitResultsDatum(type, name, number, 0.0f, PursuitResultsDatumCheckType_Off)); };
    add(PursuitResultsDatumType_Time, 0x4D64888D, d.mPursuitLength);
    add(PursuitResultsDatumType_Number, 0xA999F6E2, static_cast<float>(d.mNumCopsDamaged));
    add(PursuitResultsDatumType_Number, 0x23F6E732, static_cast<float>(d.mNumCopsDestroyed));
    add(PursuitResultsDatumType_Number, 0x0291C816, static_cast<float>(d.mNumSpikeStripsDodged));
    add(PursuitResultsDatumType_Number, 0x29DABA15, static_cast<float>(d.mNumRoadblocksDodged));
    add(PursuitResultsDatumType_Number, 0xD9BB7D2D, static_cast<float>(d.mCostToStateAchieved));
    // Read from the manager when the view is built, not from mPursuitData, so it shows the
    // manager's count at that moment. No manager reads as 0.
    const GInfractionManager *infractions = GInfractionManager::Get();
    add(PursuitResultsDatumType_Number, 0xB7DFFF96,
        infractions != nullptr ? static_cast<float>(infractions->GetNumInfractions()) : 0.0f);
}

void PostRacePursuitScreen::SetupInfractions()
{
    // Table order is row order. The local kRows hides the class constant of the same name, which
    // is the number of slots.
    static const struct
    {
        GInfractionManager::InfractionType type;
        uint32_t name;
    } kRows[] = {
        {GInfractionManager::kInfraction_Racing, 0x4B0FF103},    {GInfractionManager::kInfraction_Speeding, 0x8EC1A6EC},
        {GInfractionManager::kInfraction_Reckless, 0x370F331D},  {GInfractionManager::kInfraction_Assault, 0x8462A784},
        {GInfractionManager::kInfraction_HitAndRun, 0xDFF254BA}, {GInfractionManager::kInfraction_Damage, 0x7DBD5B34},
        {GInfractionManager::kInfraction_Resist, 0x2B1DE2A9},    {GInfractionManager::kInfraction_OffRoad, 0xB0EF5C12},
    };
    const GInfractionManager *infractions = GInfractionManager::Get();
    for (const auto &row : kRows)
    {
        // Every infraction gets a row, committed or not; without a manager all of them show the
        // empty box.
        const bool on = infractions != nullptr && infractions->DidInfractionOccur(row.type);
        AddDatum(new PursuitResultsDatum(PursuitResultsDatumType_Check, row.name, 0.0f, 0.0f,
                                         on ? PursuitResultsDatumCheckType_On : PursuitResultsDatumCheckType_Off));
    }
}

void PostRacePursuitScreen::SetupMilestones()
{
    // Without a race status the view stays empty, even for career milestones.
    if (!GRaceStatus::Exists())
        return;
    GManager *gm = GManager::Get();
    if (ChallengeRace())
    {
        const GRaceParameters *race = CurrentRace();
        const uint32_t type = race->GetChallengeType();
        const float best = gm != nullptr ? gm->GetBestValue(type) : 0.0f;
        const float goal = race->GetChallengeGoal();
        // A single row replaces the milestone list. Reaching the goal exactly counts: best 5
        // against goal 5 is On, 4 is Off.
        AddDatum(new PursuitResultsDatum(
            MilestoneRowType(type), cFrontendDatabase::GetChallengeHeaderHash(race->GetLocalizationTag()), best, goal,
            best >= goal ? PursuitResultsDatumCheckType_On : PursuitResultsDatumCheckType_Off));
        return;
    }
    if (gm == nullptr || FEDatabase == nullptr)
        return;
    const unsigned int bin = FEDatabase->GetUserProfile(0)->TheCareerSettings.GetCurrentBin();
    // Both calls take the same flag and bin, so the walk keeps to one selection: the milestones of
    // the player's current bin.
    for (GMilestone *m = gm->GetFirstMilestone(false, bin); m != nullptr; m = gm->GetNextMilestone(m, false, bin))
    {
        PursuitResultsDatumCheckType checked = PursuitResultsDatumCheckType_Off;
        // Pending escape is tested first and wins over awarded. On therefore marks what this
        // pursuit has at stake, Greyed what was gained earlier.
        if (m->GetIsDonePendingEscape())
            checked = PursuitResultsDatumCheckType_On;
        else if (m->GetIsAwarded())
            checked = PursuitResultsDatumCheckType_Greyed;
        AddDatum(new PursuitResultsDatum(MilestoneRowType(m->GetTypeKey()),
                                         cFrontendDatabase::GetMilestoneHeaderHash(m->GetLocalizationTag()),
                                         m->GetCurrentValue(), m->GetRequiredValue(), checked));
    }
}

void PostRacePursuitScreen::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base class sees the message before the view can change, so it still works on the old
    // rows.
    ArrayScrollerMenu::NotificationMessage(msg, object, param1, param2);
    if (msg == kPadButton4)
    {
        // The front end switches between pursuit and infractions and does not lead to the
        // milestones. In play the modes go round 0, 1, 2 and back to 0.
        if (InFrontEnd())
            mPostPursuitScreenMode = mPostPursuitScreenMode == POSTPURSUITSCREENMODE_INFRACTIONS
                                         ? POSTPURSUITSCREENMODE_PURSUIT
                                         : POSTPURSUITSCREENMODE_INFRACTIONS;
        else
            mPostPursuitScreenMode = static_cast<PostPursuitScreenMode>((mPostPursuitScreenMode + 1) % 3);
        // Rows, title and caption all depend on the mode, so the whole view is rebuilt.
        Initialize();
    }
    else if (msg == kPadAccept)
        Accept();
}

void PostRacePursuitScreen::Accept()
{
    if (InFrontEnd())
    {
        // Without a database this is false and accept leads to the car select.
        const bool quickRace = FEDatabase != nullptr && FEDatabase->MatchesGameMode(eFE_GAME_MODE_QUICK_RACE);
        if (cFEng::mInstance != nullptr)
            cFEng::mInstance->QueuePackageSwitch(quickRace ? "ChallengeSeries.fng" : "Car_Select.fng", 0, 0, false);
        return;
    }
    const GRaceStatus *race = GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
    const GRacerInfo *first = race != nullptr ? race->GetRacerInfo(0u) : nullptr;
    // Leaving for the front end needs a pursuit race in racing mode whose first racer has
    // finished. The null tests come first in each chain, as the later calls rely on them.
    if (race != nullptr && race->GetPlayMode() == GRaceStatus::kPlayMode_Racing && first != nullptr &&
        first->IsFinishedRacing() && PursuitRace())
    {
        // In challenge mode with an autosave due, the memory card screen is entered instead of the
        // quit event being raised here.
        if (FEDatabase != nullptr && FEDatabase->MatchesGameMode(eFE_GAME_MODE_CHALLENGE) &&
            MemoryCard::s_pThis != nullptr && MemoryCard::s_pThis->ShouldDoAutoSave(false))
            MemcardEnter(nullptr, nullptr, 0x000100B1, nullptr, nullptr, 0, 0);
        else
            new EQuitToFE(GARAGETYPE_MAIN_FE, nullptr);
        return;
    }
    // In play, any other case, such as a pursuit outside a race, just resumes the game.
    new EUnPause();
}

// ---- the milestone-rewards screen ----

namespace
{
uint32_t SlotScript(bool isMilestone, uint32_t typeKey)
{
    static const struct
    {
        uint32_t key;
        const char *script;
    } kSlots[] = {
        {kBountyInPursuit, "POS1"},  {kTotalInfractions, "POS2"},   {kCostToState, "POS3"},
        {kRoadblocksDodged, "POS4"}, {kSpikesDodged, "POS5"},       {kCopsDamaged, "POS6"},
        {kCopsDestroyed, "POS00"},   {kPursuitEvasionTime, "POS8"},
    };
    // The one type with two places: POS7 as a milestone, POS0 as the pursuit's own bounty entry.
    // The types in the table use one place whichever way they are shown.
    if (typeKey == kPursuitLength)
        return FEHashUpper(isMilestone ? "POS7" : "POS0");
    for (const auto &slot : kSlots)
        if (slot.key == typeKey)
            return FEHashUpper(slot.script);
    // 0 means the type has no place; SetMilestoneAnimationScriptHash reports that as false.
    return 0;
}
} // namespace

PostRaceMilestonesScreen::PostRaceMilestonesScreen(ScreenConstructorData *sd)
    : MenuScreen(sd), mpDataBigIcon(FEngFindImage(GetPackageName(), kBigIcon))
{
}

bool PostRaceMilestonesScreen::SetMilestoneAnimationScriptHash(bool isMilestone, int typeKey)
{
    // Only stored here. The tick handler plays it once the icon's APPEAR script has ended.
    mCurrMilestoneScriptHash = static_cast<int>(SlotScript(isMilestone, static_cast<uint32_t>(typeKey)));
    return mCurrMilestoneScriptHash != 0;
}

void PostRaceMilestonesScreen::StartAnimations(bool isMilestone, int typeKey, float bounty, const char *text)
{
    const char *package = GetPackageName();
    // Added before the total is printed, so the line includes this entry: 1000 followed by 500
    // shows 1500. Call this once per entry, as a repeat would count the bounty twice.
    mBountyEarned += bounty;
    SetMilestoneAnimationScriptHash(isMilestone, typeKey);
    FEngSetTextureHash(mpDataBigIcon,
                       cFrontendDatabase::GetMilestoneIconHash(static_cast<unsigned int>(typeKey), isMilestone));
    FEPrintf(package, static_cast<int>(kEntryText), "%s", text);
    // An entry that earned nothing still appears, but without its bounty line.
    FEObject *bountyLine = FEngFindObject(package, kEntryBounty);
    if (bounty > 0.0f)
        FEngSetVisible(bountyLine);
    else
        FEngSetInvisible(bountyLine);
    FEPrintf(package, static_cast<int>(kEntryBounty), "%s: %$0.0f", GetTranslatedString(0x29B1B96A), bounty);
    FEPrintf(package, static_cast<int>(kTotal), "%s: %$0.0f", GetTranslatedString(0x5CCF949A), mBountyEarned);
    // Started last, when texture, texts and the follow-up script are set, because the end of
    // APPEAR is what triggers the move to the entry's place.
    Script(mpDataBigIcon, kScriptAppear);
}

bool PostRaceMilestonesScreen::StartBountyAnimations(bool copDestruction)
{
    const PursuitData &d = PostRacePursuitScreen::mPursuitData;
    char text[64];
    if (copDestruction)
    {
        // Uses the number of cops destroyed in the text and the reputation for them as the bounty;
        // the two are separate figures of the record.
        FEngSNPrintf(text, sizeof(text), "%s: %$d", GetTranslatedString(0x23F6E732), d.mNumCopsDestroyed);
        StartAnimations(false, static_cast<int>(kCopsDestroyed), static_cast<float>(d.mRepAchievedCopDestruction),
                        text);
    }
    else
    {
        FEngSNPrintf(text, sizeof(text), "%s", GetTranslatedString(0x4D64888D));
        // Passing false for isMilestone selects POS0, so a pursuit-length milestone shown later
        // gets a place of its own.
        StartAnimations(false, static_cast<int>(kPursuitLength), static_cast<float>(d.mRepAchievedNormal), text);
    }
    return true;
}

bool PostRaceMilestonesScreen::StartMilestoneAnimations()
{
    // The index starts at -1, so the first call shows entry 0. With two milestones held, the third
    // call finds null at index 2 and plays the closing animation.
    ++mCurrMilestoneIndex;
    GMilestone *m = PostRacePursuitScreen::mPursuitData.GetMilestone(mCurrMilestoneIndex);
    if (m == nullptr)
    {
        StartMilestoneDoneAnimations();
        return false;
    }
    char goal[64];
    cFrontendDatabase::SetMilestoneDescriptionString(goal, sizeof(goal), m->GetTypeKey(), m->GetCurrentValue(),
                                                     m->GetRequiredValue(), false);
    char text[64];
    FEngSNPrintf(text, sizeof(text), "%s: %s",
                 GetTranslatedString(cFrontendDatabase::GetMilestoneHeaderHash(m->GetLocalizationTag())), goal);
    StartAnimations(true, static_cast<int>(m->GetTypeKey()), m->GetBounty(), text);
    return true;
}

bool PostRaceMilestonesScreen::StartChallengeAnimations()
{
    ++mCurrMilestoneIndex;
    const GRaceParameters *race = CurrentRace();
    // Only index 0 has something to show, since a race has one challenge. The next call, at index
    // 1, closes the sequence. The index is shared with the milestone path.
    if (mCurrMilestoneIndex != 0 || !ChallengeRace() || race == nullptr)
    {
        StartMilestoneDoneAnimations();
        return false;
    }
    const uint32_t type = race->GetChallengeType();
    const float best = GManager::Get() != nullptr ? GManager::Get()->GetBestValue(type) : 0.0f;
    char goal[64];
    cFrontendDatabase::SetMilestoneDescriptionString(goal, sizeof(goal), type, best, race->GetChallengeGoal(), false);
    char text[64];
    FEngSNPrintf(text, sizeof(text), "%s: %s",
                 GetTranslatedString(cFrontendDatabase::GetChallengeHeaderHash(race->GetLocalizationTag())), goal);
    // The race's reputation serves as the bounty. Nothing here compares best with the goal; the
    // entry is shown either way.
    StartAnimations(true, static_cast<int>(type), static_cast<float>(race->GetReputation()), text);
    return true;
}

void PostRaceMilestonesScreen::StartMilestoneDoneAnimations()
{
    const char *package = GetPackageName();
    // HIDE takes the icon off APPEAR, so later ticks no longer try to move it to a place.
    Script(mpDataBigIcon, kScriptHide);
    FEngSetScript(package, kEntryText, FEHashUpper("LEAVE"), true);
    FEngSetScript(package, kEntryBounty, FEHashUpper("LEAVE"), true);
    FEngSetScript(package, 0x962B9C62, FEHashUpper("POS2"), true);
    FEngSetScript(package, 0xEC85C7E4, FEHashUpper("POS2"), true);
}

void PostRaceMilestonesScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    switch (msg)
    {
        case kStartMessage:
            // The first entry is the normal reputation, shown even when it is 0. Everything after
            // it is started by kEntryDone.
            StartBountyAnimations(false);
            return;
        case kEntryDone:
            // The flag is set before the amount is tested, so this step is considered once. With
            // no reputation from destroyed cops, control falls through and the same message starts
            // the first milestone or the challenge.
            if (!mCopDestructionBountyShown)
            {
                mCopDestructionBountyShown = true;
                if (PostRacePursuitScreen::mPursuitData.mRepAchievedCopDestruction > 0)
                {
                    StartBountyAnimations(true);
                    return;
                }
            }
            if (ChallengeRace())
                StartChallengeAnimations();
            else
                StartMilestoneAnimations();
            return;
        case kTick:
            // Both tests are needed: APPEAR must still be the icon's script and must have
            // finished. Playing the place script replaces APPEAR, so the move starts once per
            // entry and not on every tick.
            if (FEngIsScriptSet(mpDataBigIcon, kScriptAppear) && !FEngIsScriptRunning(mpDataBigIcon, kScriptAppear))
                Script(mpDataBigIcon, static_cast<uint32_t>(mCurrMilestoneScriptHash));
            return;
        case kPadAccept:
            // Accept does not wait for the remaining entries. The package is popped before the
            // pursuit results are requested, and the request is made even without a front-end
            // instance.
            if (cFEng::mInstance != nullptr)
                cFEng::mInstance->QueuePackagePop(1);
            new EShowResults(FERESULTTYPE_PURSUIT, false);
            return;
        default:
            return;
    }
}

MenuScreen *CreatePostRacePursuitScreen(ScreenConstructorData *sd)
{
    return new PostRacePursuitScreen(sd);
}

MenuScreen *CreatePostRaceMilestonesScreen(ScreenConstructorData *sd)
{
    return new PostRaceMilestonesScreen(sd);
}
