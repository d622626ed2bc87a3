/*
 * Builds the three loading screens in memory reserved beforehand, and picks which tip a load
 * shows. Control starts at WhatTipScreenShouldIUseToday, whose result reaches LoadingTips as the
 * screen argument; the Create functions then build a screen in its block through Build. The tips
 * and controller screens ask for a streamed picture in their constructors and appear only when its
 * callback comes, which may be after the screen has gone. An in-use flag per block, set in Build
 * and cleared in the destructor, keeps one living screen to a block. The tips screen reports to
 * the loading flow through two statics, mDoneLoading coming in and mDoneShowingLoadingTips going
 * out, and both outlive it.
 */
#include "menus/loading_tips_entry.h"

#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/race_database_entry.h"
#include "input/io_module.h"
#include "main/build_region.h"
#include "profile/fe_database_entry.h"
#include "render/texture.h"
#include "render/video_mode.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fe_package_manager.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"

#include <new>

// Row numbers are the eGameTips values, so rows and enum must keep the same order. Rows 0 to 2
// have an empty Bin mask, so the random draw cannot pick them; they are reached only through the
// special tests. Names may repeat: rows 0 and 26 share picture and labels, but only row 0 must be
// read. The last row matches any non-empty bin mask and stands for the controller screen.
const GameTipInfo GameTipInfoTable[kNumGameTipRows] = {
    {"TIP_STRIKEOUT", 0, 0, 0x400},
    {"TIP_ENGAGE_MECHANIC", 0, 0, 0x400},
    {"TIP_WORLDMAP", 0, 0, 0x400},
    {"TIP_CUSTOMIZATION_SHOPS", 0xD800, 0x10, 0x200},
    {"TIP_CARLOTS", 0x2400, 0x10, 0x200},
    {"TIP_ENGAGE_MECHANIC", 0xE000, 0x10, 0x200},
    {"TIP_SMS", 0xE200, 0x10, 0x200},
    {"TIP_UNLOCKS", 0x4800, 0x10, 0x200},
    {"TIP_SPEEDBREAKER", 0x1440, 0x10, 0x200},
    {"TIP_ROADBLOCKS", 0x5540, 0x10, 0x200},
    {"TIP_SUVRAM", 0xA80, 0x10, 0x200},
    {"TIP_CROSS", 0x2A, 0x10, 0x200},
    {"TIP_HELICOPTER", 0x150, 0x10, 0x200},
    {"TIP_ROLLING_ROADBLOCK", 0xA800, 0x10, 0x200},
    {"TIP_BOX_FORMATION", 0x5400, 0x10, 0x200},
    {"TIP_PURSUIT_BREAKERS", 0xE490, 0x10, 0x200},
    {"TIP_HIDING_SPOTS", 0xE924, 0x10, 0x200},
    {"TIP_BUSTED", 0x1210, 0x10, 0x200},
    {"TIP_WORLDMAP", 0x5400, 0x10, 0x200},
    {"TIP_RIVAL_CHALLENGES", 0xC000, 0x10, 0x200},
    {"TIP_MARKER_REWARDS", 0x2A00, 0x10, 0x200},
    {"TIP_BLACKLIST", 0x108A, 0x10, 0x200},
    {"TIP_BOUNTY", 0x4A0, 0x10, 0x200},
    {"TIP_CHALLENGE_SERIES", 0x96, 0x10, 0x200},
    {"TIP_RAP_SHEET", 0x328, 0x10, 0x200},
    {"TIP_SAFEHOUSE", 0xE000, 0x10, 0x200},
    {"TIP_STRIKEOUT", 0x1F80, 0x10, 0x200},
    {"GAME_TIP_USE_CONTROLLER_CONFIG", 0xFFFFFFFF, 0xFFFF, 0x200},
};

namespace
{
// Objects, scripts and messages of the loading packages.
constexpr uint32_t kTipDescription = 0xC5FBC710;
constexpr uint32_t kTipHeader = 0x0D555245;
constexpr uint32_t kTipImage = 0xC9D77CB6;
constexpr uint32_t kTipGroup = 0x3248E720; // the tip's group; the controller layout's too
constexpr uint32_t kTipAppear = 0x5079C8F8;
constexpr uint32_t kShowAcceptPrompt = 0x9938A38F;
constexpr uint32_t kLanguageObject = 0xCF281D29;
constexpr uint32_t kLanguageScript = 0x5D7C6A21;
constexpr uint32_t kLoadingObject = 0x06D91704;
constexpr uint32_t kNotCareer = 0xDE511657;
constexpr uint32_t kLayoutImage = 0x922A39C4;
constexpr uint32_t kSteerImage = 0x4592229C;
constexpr int kSoundGeneralLoading = eLOAD_GeneralLoading;
constexpr float kMustReadSeconds = 5.0f;

// Bits of the career's special flags, tested with Has; of these three, only kSpecialMapTipDone is
// set here.
constexpr unsigned int kSpecialCareerStarted = 0x1;
constexpr unsigned int kSpecialIntroDone = 0x20;
constexpr unsigned int kSpecialMapTipDone = 0x80000;

// Null when there is no front-end database, so callers check before use.
CareerSettings *Career()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}

bool InCareer()
{
    return FEDatabase != nullptr && FEDatabase->IsCareerMode();
}

// False both when a startup race is set and when no race database exists, so false alone does not
// prove that a race is waiting.
bool RaceDatabaseWithoutStartupRace()
{
    return GRaceDatabase::mObj != nullptr && GRaceDatabase::mObj->GetStartupRace() == nullptr;
}

void SendWidescreen(const char *package)
{
    if (eIsWidescreen() && cFEng::mInstance != nullptr)
        cFEng::mInstance->QueuePackageMessage(bStringHash("CURRENT_GEN_WIDESCREEN"), package, nullptr);
}

void SetAllowControllerError(bool allow)
{
    if (FEManager *fe = FEManager::Get())
        fe->bAllowControllerError = allow;
}

// The pointer leads into the profile itself: a write through it changes the player's stored
// settings, as PrepToShowControllerConfig does for a wheel.
PlayerSettings *PlayerZeroSettings()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->GetOptions()->ThePlayerSettings[0] : nullptr;
}

int PlayerZeroPort()
{
    return FEDatabase != nullptr ? FEDatabase->PlayerJoyports[0] : 0;
}

// The object hash for a numbered name: "BUTTON_%d" with 3 gives the hash of "BUTTON_3". The
// formatted name must fit in 32 characters with its terminator.
unsigned int NumberedName(const char *format, int n)
{
    char name[32];
    FEngSNPrintf(name, sizeof(name), format, n);
    return FEHashUpper(name);
}

// One block of the screen's size and alignment from the main pool, once.
template <class Screen>
void Reserve(void *&block)
{
    // A block that exists is kept, so calling this again costs nothing. After a failed allocation
    // the pointer stays null and the next call tries again.
    if (block == nullptr)
        block = bMalloc(static_cast<int>(sizeof(Screen)), static_cast<int>(alignof(Screen)) << ALLOC_ALIGNMENT_SHIFT);
}

// The screen built in its block. A second screen of the class while the first lives would
// overwrite it: that package gets no screen.
template <class Screen>
MenuScreen *Build(void *&block, bool &inUse, ScreenConstructorData *sd)
{
    // Normally the Init function has reserved the block already; this covers a screen created
    // before that.
    Reserve<Screen>(block);
    if (block == nullptr || inUse)
    {
        bReleasePrintf("%s: its loading screen is in use already\n", sd->PackageFilename);
        return nullptr;
    }
    // Set before the constructor runs, because the controller screen starts its texture load there
    // and its callback bridge ignores a screen whose flag is clear. The destructor clears it
    // again.
    inUse = true;
    // Placement new takes no memory, and the empty operator delete of these classes gives none
    // back, so deleting the screen only runs its destructor.
    return new (block) Screen(sd);
}

bool gLoadingScreenInUse = false;
bool gLoadingTipsInUse = false;
bool gLoadingControllerInUse = false;
} // namespace

MenuScreen *CreateLoadingScreen(ScreenConstructorData *sd)
{
    return Build<LoadingScreen>(LoadingScreen::sBlock, gLoadingScreenInUse, sd);
}

MenuScreen *CreateLoadingTipsScreen(ScreenConstructorData *sd)
{
    return Build<LoadingTips>(LoadingTips::sBlock, gLoadingTipsInUse, sd);
}

MenuScreen *CreateLoadingControllerScreen(ScreenConstructorData *sd)
{
    return Build<LoadingControllerScreen>(LoadingControllerScreen::sBlock, gLoadingControllerInUse, sd);
}

// ---- LoadingScreen ----

void LoadingScreen::InitLoadingScreen()
{
    Reserve<LoadingScreen>(sBlock);
}

LoadingScreen::LoadingScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    FEManager *fe = FEManager::Get();
    // The language object is animated only on a first boot in a region that offers the language
    // choice.
    if (fe != nullptr && fe->IsFirstBoot() && BuildRegion::ShowLanguageSelect())
        FEngSetScript(GetPackageName(), kLanguageObject, kLanguageScript, true);
    bSawLoadingScreen = true;
    if (FEObject *object = FEngFindObject(GetPackageName(), kLoadingObject))
        FEngSetVisible(object);
    SendWidescreen(GetPackageName());
    // The loading sound state and the "FELoad" sound control are switched on here and off in the
    // destructor with the same arguments; the two pairs must stay matched.
    new ESndGameState(kSoundGeneralLoading, true);
    SetSoundControlState(true, SNDSTATE_OFF, "FELoad");
}

LoadingScreen::~LoadingScreen()
{
    // A tips package still in control when the plain screen goes is taken down with it, by a
    // queued pop of one package.
    if (cFEng::mInstance != nullptr && cFEng::mInstance->IsPackageInControl(LoadingTips::kPackage))
        cFEng::mInstance->QueuePackagePop(1);
    new ESndGameState(kSoundGeneralLoading, false);
    SetSoundControlState(false, SNDSTATE_OFF, "FELoad");
    gLoadingScreenInUse = false;
}

// ---- LoadingTips ----

void LoadingTips::InitLoadingTipsScreen()
{
    Reserve<LoadingTips>(sBlock);
}

const GameTipInfo *LoadingTips::GetGameTip(int tip)
{
    // The bound is the last ordinary tip, 26. Numbers 27 (controller) and 28 (none) belong to
    // other screens and fall back to row 16, so the result is never null.
    if (tip >= 0 && tip <= GAME_TIP_STRIKEOUT)
        return &GameTipInfoTable[tip];
    return &GameTipInfoTable[GAME_TIP_HIDING_SPOTS];
}

bool LoadingTips::TipTestLastCarWithTwoStrikes(int type)
{
    if (!InCareer() || !RaceDatabaseWithoutStartupRace() || type != LoadingScreen::LS_LOADING_GAME_FROM_FE)
        return false;
    UserProfile *profile = FEDatabase->GetUserProfile(0);
    FEPlayerCarDB &stable = profile->PlayersCarStable;
    // The warning fits only when losing this car would leave no other career car.
    if (stable.GetNumAvailableCareerCars() != 1)
        return false;
    FECarRecord *car = stable.GetCarRecordByHandle(profile->TheCareerSettings.GetCurrentCar());
    FECareerRecord *record = car != nullptr ? stable.GetCareerRecordByHandle(car->CareerHandle) : nullptr;
    // One bust short of the limit: with MaxBusted 3 it holds at TimesBusted 2, and not at 1 or 3.
    return record != nullptr && record->TheImpoundData.TimesBusted == record->TheImpoundData.MaxBusted - 1;
}

bool LoadingTips::TipTestFirstTimeIntoSafeHouse(int type)
{
    const CareerSettings *career = Career();
    // InCareer comes first because it also proves FEDatabase non-null for the last term.
    return InCareer() && type == LoadingScreen::LS_LOADING_FE && career != nullptr && !career->Has(kSpecialIntroDone) &&
           FEDatabase->IsPostRivalMode();
}

bool LoadingTips::TipTestFirstTimeOutOfSafeHouse(int type)
{
    CareerSettings *career = Career();
    if (!InCareer() || !RaceDatabaseWithoutStartupRace() || type != LoadingScreen::LS_LOADING_GAME_FROM_FE ||
        career == nullptr || !career->Has(kSpecialIntroDone) || career->Has(kSpecialMapTipDone))
        return false;
    // Asking uses the tip up: a second call for the same load returns false. Call it only when the
    // answer will be shown.
    career->Set(kSpecialMapTipDone);
    return true;
}

int LoadingTips::GetARandomTipScreen(int type)
{
    const CareerSettings *career = Career();
    const bool game = type == LoadingScreen::LS_LOADING_GAME_FROM_FE;
    // Before a career has started, a load into the game takes rows of bins 13 to 16 (0x1E000). A
    // started career replaces this with its own single bin, for example bin 15 gives 0x8000.
    uint32_t bins = game ? 0x1E000u : 0u;
    // Shifting a 32-bit value by 32 or more is undefined, so such a bin gives an empty mask and
    // therefore no tip.
    if (career != nullptr && career->Has(kSpecialCareerStarted))
        bins = career->GetCurrentBin() < 32 ? 1u << career->GetCurrentBin() : 0u;
    // Ordinary rows have category 0x10, which is accepted only without a startup race. With one,
    // the mask is 0x1 and only the controller row (0xFFFF) matches, so a load into such a race
    // shows the control layout.
    const uint32_t categories = RaceDatabaseWithoutStartupRace() ? 0x11u : 0x1u;
    // No row carries 0x100, so a front-end load finds no candidate and gets the plain screen. A
    // game load matches the 0x200 rows; must-read rows (0x400) match neither mask.
    const uint32_t flags = game ? 0x20Fu : 0x100u;
    int candidates[kNumGameTipRows];
    int count = 0;
    for (int i = 0; i < kNumGameTipRows; ++i)
    {
        const GameTipInfo &row = GameTipInfoTable[i];
        // All three masks must overlap. In a started career at bin 1 (mask 0x2), loading the game
        // without a startup race, rows 11, 21, 23 and 27 pass, and the draw is among those four.
        if ((row.Bin & bins) != 0 && (row.Category & categories) != 0 && (row.Flags & flags) != 0)
            candidates[count++] = i;
    }
    // Returns before the seed is touched, so a load without candidates does not advance the tip
    // stream.
    if (count == 0)
        return GAME_TIP_NONE;
    // The tips draw from a stream of their own, started from the general generator's seed: a
    // loading screen does not change the random draws of the race that follows it.
    if (!sTipSeedTaken)
    {
        sTipSeed = bDefaultSeed;
        sTipSeedTaken = true;
    }
    return candidates[bRandom(count, &sTipSeed)];
}

int LoadingTips::WhatTipScreenShouldIUseToday(int type)
{
    // The order is the priority. The map-intro test comes last of the three because it marks its
    // tip as shown: when the two-strikes warning wins, the map tip is not used up and can still
    // come on a later load.
    if (TipTestLastCarWithTwoStrikes(type))
        return GAME_TIP_LAST_CAR_AND_2_STRIKES;
    if (TipTestFirstTimeIntoSafeHouse(type))
        return GAME_TIP_INTRO_TIP;
    if (TipTestFirstTimeOutOfSafeHouse(type))
        return GAME_TIP_MAP_INTRO_TIP;
    return GetARandomTipScreen(type);
}

LoadingTips::LoadingTips(ScreenConstructorData *sd) : MenuScreen(sd)
{
    CurrentTip = GetGameTip(static_cast<int>(sd->Arg));
    // A tip that need not be read counts as done from the start, so it does not hold the loading
    // flow; a must-read tip starts at 0 and waits for accept.
    mDoneShowingLoadingTips = (CurrentTip->Flags & kTipMustRead) == 0;
    // Static, so the value from the previous load has to be cleared before this screen's ticks
    // look at it.
    mDoneLoading = 0;
    // Must follow the choice of CurrentTip, whose name gives the texture hash.
    StartLoadingTipImage();
}

LoadingTips::~LoadingTips()
{
    // Releases the picture asked for in StartLoadingTipImage, using the same hash; TipTextureHash
    // must not change in between.
    eUnloadStreamingTexture(&TipTextureHash, 1);
    gLoadingTipsInUse = false;
}

void LoadingTips::StartLoadingTipImage()
{
    TipTextureHash = bStringHash(CurrentTip->Name);
    eLoadStreamingTexture(&TipTextureHash, 1, LoadingTips_FinishLoadingTexBridge, this, 0);
}

void LoadingTips::FinishLoadingTexCallback(void *)
{
    // The parameter is ignored, since it may point to a screen already destroyed. The lookup by
    // package name gives null, or another class, when no tips screen is up, and the cast then
    // yields nothing.
    if (auto *screen = dynamic_cast<LoadingTips *>(FEngFindScreen(kPackage)))
        screen->ShowTipInfo();
}

void LoadingTips_FinishLoadingTexBridge(void *param)
{
    LoadingTips::FinishLoadingTexCallback(param);
}

void LoadingTips::ShowTipInfo()
{
    const GameTipInfo *tip = CurrentTip != nullptr ? CurrentTip : GetGameTip(GAME_TIP_HIDING_SPOTS);
    const char *package = GetPackageName();
    // Labels are built from the tip's name: "TIP_BUSTED" gives "TIP_BUSTED_DESC" and
    // "TIP_BUSTED_HEADER".
    FEngSetLanguageHash(package, kTipDescription, FEngHashString("%s_DESC", tip->Name));
    FEngSetLanguageHash(package, kTipHeader, FEngHashString("%s_HEADER", tip->Name));
    if (FEImage *image = FEngFindImage(package, kTipImage))
        FEngSetTextureHash(image, TipTextureHash);
    FEngSetScript(package, kTipGroup, kTipAppear, true);
    // Starts the reading time. Until now DisplayTime is kNoTime, which keeps the prompt back.
    DisplayTime = RealTimer;
}

void LoadingTips::AllowInput()
{
    // The tick handler calls this on every tick once the wait is over; the flag lets the prompt go
    // out once per screen.
    if (mPressAcceptHasBeenShown)
        return;
    mPressAcceptHasBeenShown = true;
    if (cFEng::mInstance != nullptr)
        cFEng::mInstance->QueuePackageMessage(kShowAcceptPrompt, nullptr, nullptr);
    SetAllowControllerError(true);
}

void LoadingTips::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    // Only a must-read tip reacts to input or ticks. Accept reports the tip as done and withdraws
    // the controller-error permission that AllowInput gave. The prompt needs both loading done and
    // more than 5 s on show: if loading ends 3 s after the tip appears, it comes about 2 s later;
    // if after 20 s, on the next tick.
    const bool mustRead = CurrentTip != nullptr && (CurrentTip->Flags & kTipMustRead) != 0;
    if ((msg == FE_MSG_PAD_ACCEPT || msg == FE_MSG_BUTTON_PRESSED) && mustRead)
    {
        mDoneShowingLoadingTips = 1;
        SetAllowControllerError(false);
    }
    else if (msg == FE_MSG_TICK && mDoneLoading && mustRead && DisplayTime.GetPackedTime() != Timer::kNoTime &&
             (RealTimer - DisplayTime).GetSeconds() > kMustReadSeconds)
        // The wait counts from the tip's appearance; a tip whose picture has not come yet waits.
        AllowInput();
}

// ---- LoadingControllerScreen ----

void LoadingControllerScreen::InitLoadingControllerScreen()
{
    Reserve<LoadingControllerScreen>(sBlock);
}

LoadingControllerScreen::LoadingControllerScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    SendWidescreen(GetPackageName());
    // The order matters: hiding clears WhichControllerTexture, so it has to come before the load
    // that sets it, or the destructor would not unload the picture. The group stays hidden until
    // the load's callback shows it.
    HideControllerConfig();
    SetupControllerConfig();
    PrepToShowControllerConfig();
}

LoadingControllerScreen::~LoadingControllerScreen()
{
    ClearLoadedControllerTexture();
    gLoadingControllerInUse = false;
}

void LoadingControllerScreen::HideControllerConfig()
{
    FEngSetScript(GetPackageName(), kTipGroup, FE_SCRIPT_HIDE, true);
    WhichControllerTexture = 0;
}

void LoadingControllerScreen::ShowControllerConfig()
{
    FEngSetScript(GetPackageName(), kTipGroup, FE_SCRIPT_SHOW, true);
}

void LoadingControllerScreen::SetupControllerConfig()
{
    const char *package = GetPackageName();
    if (!InCareer() && cFEng::mInstance != nullptr)
        cFEng::mInstance->QueuePackageMessage(kNotCareer, package, nullptr);
    const PlayerSettings *settings = PlayerZeroSettings();
    // Without a profile the screen shows configuration 0 with analog steering.
    const int config = settings != nullptr ? settings->Config : 0;
    const bool analog = settings == nullptr || settings->DriveWithAnalog;
    for (int n = 1; n <= kNumButtonNameStrings; ++n)
    {
        FEObject *name = FEngFindObject(package, NumberedName("CButton_%d", n));
        FEObject *button = FEngFindObject(package, NumberedName("BUTTON_%d", n));
        // Objects are numbered from 1 and button names from 0, hence n - 1. A configuration out of
        // range gives label 0, which hides both the name and its button instead of looking up a
        // missing entry.
        const unsigned int label = config >= 0 && config < kNumControllerConfigs
                                       ? FindButtonNameHashForFEString(config, n - 1, PlayerZeroPort())
                                       : 0;
        for (FEObject *object : {name, button})
            if (object != nullptr)
                label != 0 ? FEngSetVisible(object) : FEngSetInvisible(object);
        // The type check guards the cast, as the object found under that hash need not be a
        // string.
        if (label != 0 && name != nullptr && name->Type == FE_String)
            FEngSetLanguageHash(static_cast<FEString *>(name), label);
    }
    if (FEImage *image = FEngFindImage(package, kSteerImage))
        FEngSetTextureHash(image, analog ? 0x00148E38u : 0x0B30961Bu);
    for (uint32_t hidden : {0x0F274B86u, 0x673D77BCu, 0x351AE442u})
        if (FEObject *object = FEngFindObject(package, hidden))
            FEngSetInvisible(object);
    const uint32_t images[] = {0x81B57400u, 0x81B57401u, 0x81B57402u};
    const uint32_t textures[] = {0x02959349u, 0x6851AAF5u, 0x03B7F86Du};
    for (int i = 0; i < 3; ++i)
        if (FEImage *image = FEngFindImage(package, images[i]))
            FEngSetTextureHash(image, textures[i]);
}

void LoadingControllerScreen::PrepToShowControllerConfig()
{
    PlayerSettings *settings = PlayerZeroSettings();
    unsigned int picture;
    if (IsJoystickTypeWheel(static_cast<JoystickPort>(PlayerZeroPort())))
    {
        // This writes to the profile's own settings, so the reset to configuration 0 lasts beyond
        // this screen.
        if (settings != nullptr)
            settings->Config = 0;
        picture = 0xB511476B;
    }
    else
        picture = settings == nullptr || settings->DriveWithAnalog ? 0xED543BABu : 0xED543BACu;
    // Kept in the member because the loader is given its address and ClearLoadedControllerTexture
    // later unloads by it.
    WhichControllerTexture = picture;
    if (FEImage *image = FEngFindImage(GetPackageName(), kLayoutImage))
        FEngSetTextureHash(image, picture);
    eLoadStreamingTexture(&WhichControllerTexture, 1, FinishLoadingControllerTextureCallbackBridge, this, 0);
}

void LoadingControllerScreen::FinishLoadingControllerTextureCallback()
{
    ShowControllerConfig();
}

void LoadingControllerScreen::ClearLoadedControllerTexture()
{
    // Zero means nothing was loaded; clearing the hash afterwards makes a second call harmless.
    if (WhichControllerTexture != 0)
        eUnloadStreamingTexture(&WhichControllerTexture, 1);
    WhichControllerTexture = 0;
}

// The parameter is compared as a plain address and used as a screen only after all the tests pass.
// As each screen of this class is built at the start of the same block, the address alone cannot
// tell a living screen from a destroyed one; the in-use flag does.
void FinishLoadingControllerTextureCallbackBridge(void *param)
{
    // The picture may come after its screen has gone: only the living screen in its block hears.
    if (param != nullptr && param == LoadingControllerScreen::sBlock && gLoadingControllerInUse)
        static_cast<LoadingControllerScreen *>(param)->FinishLoadingControllerTextureCallback();
}
