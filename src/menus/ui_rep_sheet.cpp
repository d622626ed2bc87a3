/*
 * Runs the reputation overview, where the player browses rivals and opens their sheets, and
 * supplies the helpers the sheets share for titles, money, tutorials, confirmations and race
 * starts. The rival on show is the bin number in FEDatabase->iCurrentViewBin, so it carries over
 * from screen to screen. Setup builds the option icons, starts the image loads and calls
 * UpdateInfo; pad up and down change the bin and refresh the same text and flags. Activating an
 * icon stores its id in selection, and the page change follows when the exit completes. A switch
 * argument of 1 marks the in-game variant of a screen, 0 the front-end one.
 */
#include "menus/ui_rep_sheet.h"

#include "audio/jvx_sound.h"
#include "cars/ride_info.h"
#include "data/resource_file.h"
#include "events/event_catalogue.h"
#include "gameplay/gmanager.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "menus/menu_screen_creators.h"
#include "profile/fe_database_entry.h"
#include "render/texture.h"
#include "ui/dialog_interface.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"
#include "ui/screen_factory.h"
#include "ui/ui_startup.h"

GRaceParameters *theRace = nullptr;

using RepSheet::Career;
using RepSheet::SetVisible;

namespace
{
constexpr uint32_t kBountyLine = 0xB514E2D8;
constexpr uint32_t kBountyLabel = 0xCE6B99B1;
constexpr uint32_t kCashLine = 0xF91A59F6;
constexpr uint32_t kCashLabel = 0x073B79E0;
constexpr uint32_t kSheetTitle = 0x242657CE;
constexpr uint32_t kInGameTitleLabel = 0x96CA2471;
constexpr uint32_t kFrontEndTitleLabel = 0x3A64DE21;
constexpr uint32_t kOverviewTitle = 0xB71B576D;
constexpr uint32_t kRivalAlias = 0x7AC3D0C9;
constexpr uint32_t kRivalChallengeText = 0x79CF0442;
constexpr uint32_t kScrollNextScript = 0xAF9D73F2;
constexpr uint32_t kScrollPrevScript = 0x9E5E6B5F;
// The idle and fade colours differ only in their top byte.
constexpr uint32_t kInGameIdleColour = 0xFFFFAE40;
constexpr uint32_t kInGameFadeColour = 0x00FFAE40;
constexpr uint32_t kOverviewFadeScript = 0x014035FB;

// Ids given to the icons and matched again in OpenSelection. They are compared as values and do
// not index kIcons, so the gap before the biography does no harm.
enum eRepSheetOption : uint32_t
{
    kOptionRaces = 0,
    kOptionMilestones = 1,
    kOptionBounty = 2,
    kOptionBiography = 4,
};

struct RepSheetIconEntry
{
    uint32_t id;
    uint32_t icon;
    uint32_t name;
};

constexpr RepSheetIconEntry kIcons[4] = {
    {kOptionRaces, 0xEFC9662E, 0x84E4A54C},
    {kOptionMilestones, 0xD807E9B3, 0x216F1B81},
    {kOptionBounty, 0x021A4B0C, 0xE451941E},
    {kOptionBiography, 0xE97E4E83, 0x2D159737},
};

// The overview option last activated; the overview's Setup resets it.
uint32_t selection = 0;

// The bin the career has reached. Bins count down as the career advances, so a higher number is a
// rival already passed. Gives 0 when there is no database.
int CurrentBin()
{
    const CareerSettings *career = Career();
    return career != nullptr ? career->GetCurrentBin() : 0;
}

// The argument reaches the next screen as its constructor data's Arg, which is how the overview
// learns whether it runs in game.
void Switch(const char *package, intptr_t arg)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageSwitch(package, arg, 0, false);
}

void QueueMessage(uint32_t msg, const char *package)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(msg, package, nullptr);
}

// Replaces a missing string with empty text, so the result can go straight to a "%s" or serve as a
// format.
const char *Text(uint32_t label)
{
    const char *text = GetLocalizedString(label);
    return text != nullptr ? text : "";
}

// The career car shown behind the front-end overview.
void ShowCareerCar()
{
    if (FEDatabase == nullptr)
        return;
    UserProfile *profile = FEDatabase->GetUserProfile(0);
    RideInfo ride;
    // Starts the ride from placeholder values; BuildRideForPlayer then fills it from the career's
    // current car in the player's stable.
    ride.Init(static_cast<CarType>(-1), static_cast<CarRenderUsage>(0), 0, 0);
    profile->PlayersCarStable.BuildRideForPlayer(profile->TheCareerSettings.GetCurrentCar(), 0, &ride);
    CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR, CarViewer::eCARVIEWER_PLAYER1_CAR);
}

// True as soon as one boss race of the bin is open in career mode. Hashes that match no race are
// skipped, and a missing bin or database counts as nothing available.
bool AnyBossRaceAvailable(const GRaceBin *bin)
{
    GRaceDatabase *database = GRaceDatabase::mObj;
    if (bin == nullptr || database == nullptr)
        return false;
    for (unsigned int i = 0; i < bin->GetBossRaceCount(); ++i)
    {
        GRaceParameters *race = database->GetRaceFromHash(bin->GetBossRaceHash(i));
        if (race != nullptr && race->GetIsAvailable(GRace::kRaceContext_Career))
            return true;
    }
    return false;
}
} // namespace

// ---- shared by the sheets ----

namespace RepSheet
{
// Points at the settings inside profile 0, or is null without a database, so callers must test it.
CareerSettings *Career()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}

// An object that the package lacks is passed over, which lets screens with different layouts share
// the callers.
void SetVisible(const char *package, uint32_t hash, bool visible)
{
    if (FEObject *object = FEngFindObject(package, hash))
        visible ? FEngSetVisible(object) : FEngSetInvisible(object);
}

// Returns true when a movie was launched. If the tutorial is already done, the package is sent the
// movie-finished message instead, so the caller's handler for that message runs either way.
bool PlaySheetTutorial(const char *package, bool inGame, const char *movie, bool done, UITrackMapStreamer **streamer)
{
    if (done)
    {
        if (cFEng *feng = cFEng::Get())
            feng->QueueGameMessage(FE_MSG_MOVIE_FINISHED, package, 0xFF);
        return false;
    }
    if (inGame)
    {
        // In game the caller's map streamer is destroyed before the movie starts and its pointer
        // is cleared, so the caller must expect null afterwards. In the front end the streamer is
        // left untouched.
        delete *streamer;
        *streamer = nullptr;
        InGameAnyTutorialScreen::LaunchMovie(movie, package);
        SetVisible(kInGameBackground, kInGameBackgroundObject, false);
    }
    else
        FEAnyTutorialScreen::LaunchMovie(movie, package);
    FEngSetScript(package, kTutorialHint, FE_SCRIPT_HIDE, true);
    SetVisible(package, FEHashUpper("TRACK_MAP"), false);
    return true;
}

// The flag matters just for Korean, Chinese, Japanese and Thai: on the rival challenge they use
// the default texture, elsewhere one of their own. Other languages get the same texture in both
// cases.
uint32_t DefeatedTexture(int language, bool rivalChallenge)
{
    switch (language)
    {
        case eLANGUAGE_FRENCH:
            return 0x087B81CD;
        case eLANGUAGE_GERMAN:
            return 0x087B846E;
        case eLANGUAGE_ITALIAN:
            return 0x087B8ECE;
        case eLANGUAGE_SPANISH:
            return 0x087BB8D4;
        case eLANGUAGE_DUTCH:
            return 0x087B79BD;
        case eLANGUAGE_SWEDISH:
            return 0x087BB9BF;
        case eLANGUAGE_DANISH:
            return 0x087B7723;
        case eLANGUAGE_KOREAN:
            return rivalChallenge ? 0x087B7D0A : 0x087B96BC;
        case eLANGUAGE_CHINESE:
            return rivalChallenge ? 0x087B7D0A : 0x087B73C4;
        case eLANGUAGE_JAPANESE:
            return rivalChallenge ? 0x087B7D0A : 0x087B90AB;
        case eLANGUAGE_THAI:
            return rivalChallenge ? 0x087B7D0A : 0x087BBC0D;
        case eLANGUAGE_POLISH:
            return 0x087BABFB;
        case eLANGUAGE_FINNISH:
            return 0x087B80AD;
        default:
            return 0x087B7D0A;
    }
}

float SpeedInUnits(float metresPerSecond, bool metric)
{
    return metresPerSecond * (metric ? kMsToKmh : kMsToMph);
}

// A SpeedoUnits of 1 means metric; without a database the answer is false, so speeds are converted
// to miles per hour.
bool IsMetric()
{
    return FEDatabase != nullptr && FEDatabase->GetUserProfile(0)->GetOptions()->TheGameplaySettings.SpeedoUnits == 1;
}

// Moves through the bins from current up to kLastRivalBin and wraps at both ends. With current 12,
// next from 13 gives 12 and next from 12 gives kLastRivalBin; previous from kLastRivalBin gives 12
// again. While current is still kLastRivalBin there is a single rival to see, so the view stays
// put.
int StepViewBin(int view, int current, eScrollDir dir)
{
    if (current == kLastRivalBin)
        return view;
    if (dir == eSD_NEXT)
    {
        const int bin = view - 1;
        return bin < 0 || bin < current ? kLastRivalBin : bin;
    }
    const int bin = view + 1;
    return bin > kLastRivalBin ? current : bin;
}

int ViewBin()
{
    return FEDatabase != nullptr ? FEDatabase->iCurrentViewBin : 0;
}

// The bounty is the total over the stable of cars, while the cash comes from the career settings.
// Either is shown as 0 when its source is missing.
void PrintBountyAndCash(const char *package)
{
    const int bounty =
        FEDatabase != nullptr ? static_cast<int>(FEDatabase->GetUserProfile(0)->PlayersCarStable.GetTotalBounty()) : 0;
    const CareerSettings *career = Career();
    FEPrintf(package, static_cast<int>(kBountyLine), "%s %$d", Text(kBountyLabel), bounty);
    FEPrintf(package, static_cast<int>(kCashLine), "%s %$d", Text(kCashLabel),
             career != nullptr ? static_cast<int>(career->GetCash()) : 0);
}

void PrintSheetTitle(const char *package, bool inGame)
{
    char title[32];
    // The localized label is itself the format string, with the bin number as its argument, so it
    // goes through the checked formatter. The finished title is then printed with "%s" so that it
    // is not read as a format a second time.
    FECheckedSNPrintf(title, sizeof(title), Text(inGame ? kInGameTitleLabel : kFrontEndTitleLabel),
                      {FEFormatArg::Int(ViewBin())});
    FEPrintf(package, static_cast<int>(kSheetTitle), "%s", title);
}

void ShowConfirmation(const char *package, bool inGame, uint32_t textLabel)
{
    DialogInterface::ShowTwoButtons(package, inGame ? "InGameDialog.fng" : "", dialog_alert, 0x70E01038, 0x417B25E4,
                                    dialog_message_yes, dialog_message_no, dialog_message_no, first_dialog_button2,
                                    textLabel);
}

// The argument has to agree with the package chosen, because the overview's constructor decides
// from it alone whether it is in game.
void BackToOverview(bool inGame)
{
    Switch(inGame ? "InGameReputationOverview.fng" : "SafeHouseReputationOverview.fng", inGame ? 1 : 0);
}

// In game the race sheet is told to close and the manager starts the race by its event hash. In
// the front end a custom race made from the given one is set as the startup race first. A missing
// race, database or custom race ends the call with nothing started.
void StartRace(GRaceParameters *race, bool inGame)
{
    if (race == nullptr)
        return;
    if (inGame)
    {
        new ERaceSheetOff;
        if (GManager *manager = GManager::Get())
            manager->StartRaceFromInGame(race->GetEventHash());
        return;
    }
    GRaceDatabase *database = GRaceDatabase::mObj;
    if (database == nullptr)
        return;
    GRaceCustom *custom = database->AllocCustomRace(race);
    if (custom == nullptr)
        return;
    database->SetStartupRace(custom, GRace::kRaceContext_Career);
    // Freed only after SetStartupRace has been given it; custom must not be used past this point.
    database->FreeCustomRace(custom);
    RaceStarter::StartRace();
}

// Player 0 takes over the port of the controller that sent the message, decoded from the message's
// first parameter.
void TakeSendersPort(uint32_t param1)
{
    if (FEDatabase != nullptr)
        FEDatabase->SetPlayersJoystickPort(0, FEngMapJoyParamToJoyport(param1));
}
} // namespace RepSheet

// ---- the overview ----

MenuScreen *CreateUISafeHouseRepSheetMain(ScreenConstructorData *sd)
{
    return new uiRepSheetMain(sd);
}

// Only remembers the choice. The page is changed later, in OpenSelection, once the exit has
// completed.
void RepSheetIcon::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    if (msg == FE_MSG_BUTTON_PRESSED)
        selection = id;
}

// Missing constructor data means the front end. RivalStreamer is built from bIsInGame, so that
// member must stay declared before it: members are initialised in declaration order, not in the
// order listed here.
uiRepSheetMain::uiRepSheetMain(ScreenConstructorData *sd)
    : IconScrollerMenu(sd), bIsInGame(sd != nullptr && sd->Arg != 0), RivalStreamer(GetPackageName(), bIsInGame)
{
    if (bIsInGame)
    {
        Options.SetIdleColor(kInGameIdleColour);
        Options.SetFadeColor(kInGameFadeColour);
        new EFadeScreenOff(kOverviewFadeScript);
    }
    else
    {
        // Only the front end has a car behind the menu. The garage screen may be absent, so it is
        // tested before its camera request is cleared.
        ShowCareerCar();
        if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
            garage->CameraPushRequested = false;
    }
    Setup();
}

// The waiting is done in the body because the members and the base class still exist there, so a
// late callback can still ask for the package name and show the stamp.
uiRepSheetMain::~uiRepSheetMain()
{
    if (DefeatedTextureHash != 0)
        eUnloadStreamingTexture(&DefeatedTextureHash, 1);
    // The stamp's load may still be pending, and its callback carries this screen.
    WaitForResourceLoadingComplete();
}

void uiRepSheetMain::Setup()
{
    const char *package = GetPackageName();
    // With the career still at the first rival there is nothing to scroll to, the same case in
    // which StepViewBin refuses to move, so the arrows are hidden.
    if (CurrentBin() == RepSheet::kLastRivalBin)
        for (uint32_t arrow : kScrollArrows)
            SetVisible(package, arrow, false);
    for (const RepSheetIconEntry &entry : kIcons)
        AddOptionWithIcon(new RepSheetIcon(entry.icon, entry.name, entry.id));
    selection = 0;
    const int last = FEngGetLastButton(package);
    if (bFadeInIconsImmediately)
        Options.StartFadeIn();
    // Must follow the loop that adds the icons, since it selects one of them. It restores the
    // option stored as this package's last button.
    SetInitialOption(last);
    IconScrollerMenu::RefreshHeader();
    FEngSetLanguageHash(package, kOverviewTitle, bIsInGame ? 0x2E3919E9 : 0xCACE5999);
    pRivalImg = FEngFindImage(package, RepSheet::kRivalImage);
    pTagImg = FEngFindImage(package, RepSheet::kTagImage);
    // The image pointers are looked up once and kept, because ScrollRival passes them again for
    // each new rival.
    RivalStreamer.Init(RepSheet::ViewBin(), pRivalImg, pTagImg, nullptr);
    // Hidden before the load is requested; the callback makes it visible. Hiding it after the
    // request could undo a callback that had already run.
    SetVisible(package, RepSheet::kStampImage, false);
    // Held in a member because the loader is given its address and the destructor needs the same
    // hash to unload the texture.
    DefeatedTextureHash = GetDefeatedTexture();
    if (FEImage *stamp = FEngFindImage(package, RepSheet::kStampImage))
        FEngSetTextureHash(stamp, DefeatedTextureHash);
    eLoadStreamingTexture(&DefeatedTextureHash, 1, &uiRepSheetMain::TextureLoadedCallback, this, 0);
    UpdateInfo();
}

uint32_t uiRepSheetMain::GetDefeatedTexture() const
{
    return RepSheet::DefeatedTexture(GetCurrentLanguage(), false);
}

// The loader's callback has no object of its own, so the screen comes back as the untyped pointer
// that Setup passed with the request.
void uiRepSheetMain::TextureLoadedCallback(void *screen)
{
    static_cast<uiRepSheetMain *>(screen)->NotifyTextureLoaded();
}

void uiRepSheetMain::NotifyTextureLoaded()
{
    SetVisible(GetPackageName(), RepSheet::kStampImage, true);
}

// Meeting the requirement exactly is enough: 3 wins of 3 shows the mark. A requirement of 0, which
// is also what a missing bin gives, counts as met.
void uiRepSheetMain::ShowRequirementMark(uint32_t mark, int value, int required)
{
    FEngSetScript(GetPackageName(), mark, value >= required ? kMarkScript : FE_SCRIPT_HIDE, true);
}

// Rewrites everything that depends on the viewed bin and sets the two boss flags that the
// challenge button and the select sound read later. It must therefore run after each change of
// bin. Race wins and challenges belong to the bin, but the bounty is the player's total.
void uiRepSheetMain::UpdateInfo()
{
    const char *package = GetPackageName();
    const int view = RepSheet::ViewBin();
    GRaceBin *bin = GRaceDatabase::mObj != nullptr ? GRaceDatabase::mObj->GetBinNumber(view) : nullptr;
    const int wins = bin != nullptr ? static_cast<int>(bin->GetAwardedRaceWins()) : 0;
    const int winsNeeded = bin != nullptr ? bin->GetRequiredRaceWins() : 0;
    const int challenges = bin != nullptr ? static_cast<int>(bin->GetCompletedChallenges()) : 0;
    const int challengesNeeded = bin != nullptr ? bin->GetRequiredChallenges() : 0;
    const int bounty =
        FEDatabase != nullptr ? static_cast<int>(FEDatabase->GetUserProfile(0)->PlayersCarStable.GetTotalBounty()) : 0;
    const int bountyNeeded = bin != nullptr ? bin->GetRequiredBounty() : 0;
    FEPrintf(package, static_cast<int>(0x15D80973), "%d", wins);
    FEPrintf(package, static_cast<int>(0xDE7AD199), "%d", winsNeeded);
    FEPrintf(package, static_cast<int>(0xD802FBA8), "%d", challenges);
    FEPrintf(package, static_cast<int>(0x7242962E), "%d", challengesNeeded);
    FEPrintf(package, static_cast<int>(FEHashUpper("BOUNTY_DATA")), "%$d", bounty);
    FEPrintf(package, static_cast<int>(0x055C6E5F), "%$d", bountyNeeded);
    ShowRequirementMark(kRaceWinsMark, wins, winsNeeded);
    ShowRequirementMark(kChallengesMark, challenges, challengesNeeded);
    ShowRequirementMark(kBountyMark, bounty, bountyNeeded);

    RepSheet::PrintSheetTitle(package, bIsInGame);
    // The bin is padded to two digits in the label's name, so bin 7 looks up
    // "BLACKLIST_RIVAL_07_AKA".
    FEPrintf(package, static_cast<int>(kRivalAlias), "%s", Text(FEngHashString("BLACKLIST_RIVAL_%02d_AKA", view)));
    FEPrintf(package, static_cast<int>(kRivalChallengeText), "%s",
             Text(FEngHashString("BLACKLIST_RIVAL_%02d_CHALLENGE", view)));

    bBossAvailable = AnyBossRaceAvailable(bin);
    const CareerSettings *career = Career();
    // With the career at bin 12, rival 13 is already beaten and rival 12 is not. Finishing the
    // career marks them all as beaten, including the last one, whose bin can never be above the
    // current one.
    bBossBeaten = (career != nullptr && career->HasBeatenCareer()) || view > CurrentBin();
    // Hidden first for all three cases below; the beaten case shows it again. Being beaten takes
    // precedence over an available boss race, so the challenge is not offered for a past rival.
    SetVisible(package, kBeatenObject, false);
    if (bBossBeaten)
    {
        SetVisible(package, kChallengeObject, false);
        SetVisible(package, kBeatenObject, true);
        QueueMessage(kMsgBeaten, package);
    }
    else if (bBossAvailable)
    {
        QueueMessage(FEngHashString("RIVAL_CHALLENGE_ACTIVATED"), package);
        SetVisible(package, kChallengeObject, true);
    }
    else
    {
        QueueMessage(FEngHashString("RIVAL_CHALLENGE_DEACTIVATED"), package);
        SetVisible(package, kChallengeObject, false);
    }
    RepSheet::PrintBountyAndCash(package);
}

// Stores the new bin before anything is refreshed, because UpdateInfo reads it back through
// ViewBin.
void uiRepSheetMain::ScrollRival(eScrollDir dir)
{
    if (FEDatabase == nullptr)
        return;
    const int before = FEDatabase->iCurrentViewBin;
    FEDatabase->iCurrentViewBin = RepSheet::StepViewBin(before, CurrentBin(), dir);
    // When there is a single rival the step returns the same bin, and leaving here avoids
    // replaying the scroll script and loading the same images again.
    if (FEDatabase->iCurrentViewBin == before)
        return;
    FEngSetScript(GetPackageName(), RepSheet::kRivalImage, dir == eSD_NEXT ? kScrollNextScript : kScrollPrevScript,
                  true);
    RivalStreamer.Init(FEDatabase->iCurrentViewBin, pRivalImg, pTagImg, nullptr);
    UpdateInfo();
}

// The argument tells the opened sheet which variant it is. A selection matching no option leaves
// the overview where it is.
void uiRepSheetMain::OpenSelection()
{
    const bool inGame = bIsInGame;
    const intptr_t arg = inGame ? 1 : 0;
    switch (selection)
    {
        case kOptionRaces:
            Switch(inGame ? "InGameRaceSheet.fng" : "SafeHouseRaceSheet.fng", arg);
            break;
        case kOptionMilestones:
            Switch(inGame ? "InGameMilestones.fng" : "SafeHouseMilestones.fng", arg);
            break;
        case kOptionBounty:
            Switch(inGame ? "InGameBounty.fng" : "SafeHouseBounty.fng", arg);
            break;
        case kOptionBiography:
            Switch(inGame ? "InGameRivalBio.fng" : "SafeHouseRivalBio.fng", arg);
            break;
        default:
            break;
    }
}

void uiRepSheetMain::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The base class handles the message first; the code below adds to its work and does not
    // replace it.
    IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_PAD_UP:
            // Previous raises the bin number and next lowers it, so pad up goes back towards
            // rivals met earlier until it wraps.
            ScrollRival(eSD_PREV);
            break;
        case FE_MSG_PAD_DOWN:
            ScrollRival(eSD_NEXT);
            break;
        case RepSheet::kPadButton4:
            // Uses the flags from the last UpdateInfo, so the challenge opens for the rival on
            // screen, and only while a boss race is available and the rival is unbeaten.
            if (!bBossBeaten && bBossAvailable)
                Switch(bIsInGame ? "InGameRivalChallenge.fng" : "SafeHouseRivalChallenge.fng", bIsInGame ? 1 : 0);
            break;
        case FE_MSG_EXIT_COMPLETE:
            // The exit itself does not say why the screen closed, so the last button message
            // decides between opening the chosen sheet and going back.
            if (PrevButtonMessage == FE_MSG_BUTTON_PRESSED)
                OpenSelection();
            else if (PrevButtonMessage == FE_MSG_PAD_BACK)
            {
                // Going back in game closes the race sheet through an event instead of switching
                // to another package.
                if (bIsInGame)
                    new ERaceSheetOff;
                else
                    Switch("MainMenu_Sub.fng", 0);
            }
            break;
        default:
            break;
    }
}

// Drops the select sound for a beaten rival, for whom there is no challenge to open. Other sounds
// keep the trigger they came with.
eMenuSoundTriggers uiRepSheetMain::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    if (msg == RepSheet::kSelectSoundMessage && bBossBeaten)
        return UISND_NONE;
    return trigger;
}
