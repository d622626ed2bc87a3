/*
 * Plays the end of a race or a speed trap in three stages: slow motion, a camera shot, then a card
 * with the photo and the result. Two timers hold the stage, and the tick message moves from
 * StartIceCam to ShowCard as each one runs out. SillyTextureStreamerManager loads the photo in the
 * background through handle-based callbacks, starting in the constructor. The pad acts only once
 * the card is up: it accepts, opens the results or asks for a restart. Accepting a race branches
 * by context and, for a career boss race, by the races left in the bin. A confirmed restart is
 * only flagged, and the destructor starts it.
 */
#include "hud/photo_finish_screen.h"

#include "attrib/attrib_key.h"
#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "camera/camera_director.h"
#include "camera/ice_manager.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "hud/hide_hud_entry.h"
#include "menus/ui_streamer_handles.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "sim/isimable.h"
#include "track/track_streamer.h"
#include "ui/dialog_interface.h"
#include "ui/fe_checked_format.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/language.h"
#include "ui/screen_factory.h"

#include <cstring>

namespace
{
// Streaming callbacks carry a handle instead of a pointer, so one that arrives after its manager
// was removed finds null and does nothing.
UIStreamerHandles<SillyTextureStreamerManager, 4> sHandles;

constexpr uint32_t kScriptAppear = 0x5079C8F8; // "APPEAR"
constexpr uint32_t kScriptHide = 0x0016A259;   // "HIDE"
constexpr uint32_t kScriptContinue = 0x0013C37B;
constexpr uint32_t kPadAccept = 0x406415E3;  // "PAD_ACCEPT"
constexpr uint32_t kPadButton4 = 0xC519BFC3; // "PAD_BUTTON4": the results
constexpr uint32_t kPadButton5 = 0xC519BFC4; // "PAD_BUTTON5": restart
constexpr uint32_t kConfirmCancelled = 0xB4623F67;
constexpr uint32_t kTick = 0xC98356BA;
constexpr uint32_t kLabelKmh = 0x8569A25F;
constexpr uint32_t kLabelMph = 0x8569AB44;
constexpr uint32_t kLabelBounty = 0x060C058A;
constexpr uint32_t kLabelAt = 0x474;
constexpr uint32_t kLabelTrapScore = 0x7F54569D;
constexpr uint32_t kLabelCash = 0xB7F2B3C8;
constexpr uint32_t kLabelRestart = 0x4D3399A8;
constexpr uint32_t kLabelSpecialEvent = 0x4C54B7EA;
constexpr uint32_t kLabelNotAvailable = 0x0FC1BF40;
constexpr uint32_t kLabelEngineBlown = 0x01E66364;
constexpr uint32_t kLabelTotalled = 0xB7B75185;
constexpr uint32_t kLabelKnockedOut = 0x5D82DBA2;
constexpr uint32_t kLabelBusted = 0x532B5186;
constexpr uint32_t kLabelOutOfTime = 0x556ED1B2;
constexpr unsigned int kSpecialEventFlag = 0x2000;
// The factors agree with each other: 2.23699 times 1.60931 is about 3.6, so converting through mph
// gives the same km/h as the direct factor.
constexpr float kMpsToMph = 2.23699f;
constexpr float kMpsToKmh = 3.6f;
constexpr float kMphToKmh = 1.60931f;
constexpr float kKmhToMps = 0.27778f;
constexpr const char *kBackground = "InGameBackground.fng";
constexpr const char *kDialogPackage = "InGameDialog.fng";

// A label's text; "" when the language has none.
const char *Localized(uint32_t label)
{
    const char *text = GetLocalizedString(label);
    return text != nullptr ? text : "";
}

bool Running(const Timer &t)
{
    // Zero and kNoTime both mean stopped. The screen stops a timer by assigning Timer(0).
    return t.GetPackedTime() != 0 && t.GetPackedTime() != Timer::kNoTime;
}

float SecondsSince(const Timer &t)
{
    // Now() copies the same clock, so the difference is valid, but only for a timer that Running
    // accepts.
    return (RealTimer - t).GetSeconds();
}

// Now, as a running timer: a start on tick 0 would read as not running.
Timer Now()
{
    return RealTimer.GetPackedTime() == 0 ? Timer(1) : RealTimer;
}

bool Metric()
{
    // Without a profile database the answer is false, and the card shows mph.
    return FEDatabase != nullptr &&
           FEDatabase->CurrentUserProfiles[0].TheOptionsSettings.TheGameplaySettings.SpeedoUnits == 1;
}

GRaceStatus *Race()
{
    return GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
}

GRaceParameters *RaceParameters()
{
    GRaceStatus *race = Race();
    return race != nullptr ? race->GetRaceParameters() : nullptr;
}

bool CareerBossRace()
{
    const GRaceStatus *race = Race();
    return race != nullptr && race->GetRaceContext() == GRace::kRaceContext_Career &&
           race->GetRaceParameters() != nullptr && race->GetRaceParameters()->GetIsBossRace();
}

void EnsureScript(FEObject *object, uint32_t script)
{
    // Leaves a script that is already set alone, so that its animation does not start over. A null
    // object is ignored.
    if (object != nullptr && !FEngIsScriptSet(object, script))
        FEngSetScript(object, script, true);
}

void QueueOwn(const char *package, const char *message)
{
    if (cFEng::mInstance != nullptr)
        cFEng::mInstance->QueuePackageMessage(bStringHash(message), package, nullptr);
}

void PopOne()
{
    if (cFEng::mInstance != nullptr)
        cFEng::mInstance->QueuePackagePop(1);
}

// The card's word for a racer whose race did not end on its own finish, 0 for one that finished.
// Its clock stopped where it dropped out (a knock-out at the winner's finish stops it on the
// winner's time) and it crossed no line at any speed, so neither is shown as its result; a bust
// and the clock's end have words of their own here, as on the HUD.
uint32_t CardEndLabel(const GRacerInfo &racer)
{
    // Only the not-available answer is refined further. A finisher's 0 is returned as it is, so a
    // racer marked both finished and busted still counts as finished.
    const uint32_t label = RacerEndLabel(racer);
    if (label != kLabelNotAvailable)
        return label;
    if (racer.mBusted)
        return kLabelBusted;
    return racer.mOutOfTime ? kLabelOutOfTime : label;
}

// The card's speed and summary ("time AT speed"); a racer out of the race shows how it went out in
// place of both.
void ResultTexts(uint32_t ended, const char *raceTime, float speed, const char *unit, char (&speedText)[64],
                 char (&summary)[64])
{
    if (ended != 0)
    {
        // The text goes through "%s" so that a percent sign in a translation is not read as a
        // format.
        FEngSNPrintf(speedText, sizeof(speedText), "%s", Localized(ended));
        FEngSNPrintf(summary, sizeof(summary), "%s", Localized(ended));
        return;
    }
    FEngSNPrintf(speedText, sizeof(speedText), "%$0.0f %s", speed, unit);
    // The summary embeds speedText, which therefore has to be formatted first.
    FEngSNPrintf(summary, sizeof(summary), "%s %s %s", raceTime, Localized(kLabelAt), speedText);
}
} // namespace

int FindPlayerRacerIndex(const GRaceStatus &race)
{
    // Takes the lowest index whose car exists and is a player's. Racers without a car are skipped,
    // and an empty race gives -1.
    for (unsigned int i = 0; i < race.GetRacerCount(); ++i)
    {
        const ISimable *car = race.GetRacerInfo(i)->GetSimable();
        if (car != nullptr && car->IsPlayer())
            return static_cast<int>(i);
    }
    return -1;
}

// The order sets the priority. A racer both knocked out and marked finished is reported as knocked
// out, and 0 is returned only when none of the three failures is set.
uint32_t RacerEndLabel(const GRacerInfo &racer)
{
    if (racer.mEngineBlown)
        return kLabelEngineBlown;
    if (racer.mTotalled)
        return kLabelTotalled;
    if (racer.mKnockedOut)
        return kLabelKnockedOut;
    return racer.mFinishedRacing ? 0 : kLabelNotAvailable;
}

// ---- the texture streamer ----

SillyTextureStreamerManager::SillyTextureStreamerManager(const char *bundle)
{
    // A null bundle becomes an empty name, and a name too long for the buffer is cut to its size
    // less one.
    std::strncpy(BundleFileName, bundle != nullptr ? bundle : "", sizeof(BundleFileName) - 1);
    // Registered before the request below, whose callback finds this manager through the handle.
    mHandle = sHandles.Add(this);
    // Zone switching stays off for the manager's whole life. The destructor turns it back on as
    // its last step.
    TheTrackStreamer.DisableZoneSwitching();
    TheTrackStreamer.MakeSpaceInPool(kPoolBytes, MakeSpaceInPoolCallbackBridge, mHandle);
}

SillyTextureStreamerManager::~SillyTextureStreamerManager()
{
    // Until the pool callback has run, the tracker still holds a request for this manager, so
    // loading is waited for while the handle is still registered.
    if (!mMakeSpaceInPoolComplete)
        TheTrackStreamer.WaitForCurrentLoadingToComplete();
    // Removed before the next wait: a load that completes during it finds no manager and cannot
    // start another texture in the middle of the teardown.
    sHandles.Remove(this);
    eWaitForStreamingTexturePackLoading(nullptr);
    // Covers slots that were requested but never finished as well, which UnloadAll skips. The
    // textures go before the pack they came from.
    for (load_info &info : LoadInfos)
        if (info.LoadingTexture != 0)
            eUnloadStreamingTexture(&info.LoadingTexture, 1);
    eUnloadStreamingTexturePack(BundleFileName);
    TheTrackStreamer.EnableZoneSwitching();
}

void SillyTextureStreamerManager::MakeSpaceInPoolCallback()
{
    mMakeSpaceInPoolComplete = true;
    // The pack is requested only now that the pool has room. Its completion comes back through
    // LoadCallback, the same function that handles finished textures.
    eLoadStreamingTexturePack(BundleFileName, LoadCallbackBridge, sHandles.Param(mHandle), 0);
}

void SillyTextureStreamerManager::MakeSpaceInPoolCallbackBridge(int handle)
{
    if (SillyTextureStreamerManager *manager = sHandles.Find(handle))
        manager->MakeSpaceInPoolCallback();
}

void SillyTextureStreamerManager::LoadCallbackBridge(void *handle)
{
    if (SillyTextureStreamerManager *manager = sHandles.Find(handle))
        manager->LoadCallback();
}

// Finishes the texture in progress, if there is one, then starts the next, so one texture loads at
// a time. With two queued, the first call starts slot 0, the second finishes it and starts slot 1,
// and the third finishes slot 1 and refreshes the packages.
void SillyTextureStreamerManager::LoadCallback()
{
    mCurrentlyLoading = false;
    // A negative index means that no texture was in progress: the call comes from the pack's
    // completion or directly from Load.
    if (mCurrentLoadingIndex >= 0)
    {
        load_info &done = LoadInfos[mCurrentLoadingIndex];
        if (done.LoadIntoImage != nullptr)
        {
            FEngSetTextureHash(done.LoadIntoImage, done.LoadingTexture);
            FEngSetVisible(done.LoadIntoImage);
        }
        done.IsLoaded = true;
        mCurrentLoadingIndex = -1;
    }
    for (int i = 0; i < kMaxTextures; ++i)
    {
        load_info &next = LoadInfos[i];
        if (next.LoadingTexture == 0 || next.IsLoaded)
            continue;
        // The state is set before the request, so it is already right if the completion arrives
        // during the call.
        mCurrentlyLoading = true;
        mCurrentLoadingIndex = i;
        eLoadStreamingTexture(&next.LoadingTexture, 1, LoadCallbackBridge, sHandles.Param(mHandle), kTexturePool);
        return;
    }
    // Reached only when no slot is waiting, so the packages are refreshed once at the end of a
    // chain and not after each texture.
    if (cFEng::mInstance != nullptr)
        cFEng::mInstance->MakeLoadedPackagesDirty();
}

void SillyTextureStreamerManager::Load(uint32_t texture, FEImage *image)
{
    for (load_info &info : LoadInfos)
    {
        // Texture 0 marks a free slot. If none is free, the loop ends and the request has no
        // effect.
        if (info.LoadingTexture != 0)
            continue;
        info.LoadingTexture = texture;
        info.LoadIntoImage = image;
        // Hidden until LoadCallback has given the image its texture, so the old picture does not
        // show meanwhile.
        if (image != nullptr)
            FEngSetInvisible(image);
        // Starts the chain only when it is idle. A running chain scans the slots again after each
        // load and picks this one up itself.
        if (!mCurrentlyLoading)
            LoadCallback();
        return;
    }
}

void SillyTextureStreamerManager::UnloadAll()
{
    for (load_info &info : LoadInfos)
    {
        // A slot still waiting or loading is left as it is, since its texture may be in use by the
        // streamer. The destructor unloads it after waiting.
        if (!info.IsLoaded)
            continue;
        eUnloadStreamingTexture(&info.LoadingTexture, 1);
        info.LoadingTexture = 0;
        info.IsLoaded = false;
    }
}

// ---- the screen ----

MenuScreen *PhotoFinishScreen::Create(ScreenConstructorData *sd)
{
    return new PhotoFinishScreen(sd);
}

PhotoFinishScreen::PhotoFinishScreen(ScreenConstructorData *sd)
    : MenuScreen(sd), fResultType(static_cast<FERESULTTYPE>(sd != nullptr ? sd->Arg : 0)), StreamTex(kTexturePack)
{
    if (fResultType == FERESULTTYPE_RACE)
    {
        const GRaceParameters *parms = RaceParameters();
        // A career boss race uses the rival photo whatever its parameters name. Other races take
        // the photo from their parameters.
        const char *photo =
            CareerBossRace() ? "PHOTOFINISH_RIVAL" : (parms != nullptr ? parms->GetPhotoFinishTexture() : nullptr);
        // The hash is kept because ShowCard compares it with known photo names to choose the
        // card's layout.
        mPhotoHash = static_cast<int>(bStringHash(photo != nullptr ? photo : ""));
        StreamTex.Load(static_cast<uint32_t>(mPhotoHash), FEngFindImage(GetPackageName(), kPhotoImage));
    }
    // Starts the first stage. The tick handler calls StartIceCam once kSlowdownSeconds have
    // passed.
    mSlowdownTimer = Now();
    CameraAI::StartCinematicSlowdown(EVIEW_PLAYER1, kSlowdownSeconds);
    SetSoundControlState(true, SNDSTATE_FADEOUT, "CinemSlow");
    const UMath::Vector4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    new EMomentStrm(zero, zero, zero, 0u, nullptr, 0x9FE1EE17u);
}

PhotoFinishScreen::~PhotoFinishScreen()
{
    // Runs ahead of the streamer's own destructor, which follows this body because StreamTex is a
    // member.
    StreamTex.UnloadAll();
    if (mRestartSelected != 0)
    {
        // The restart is held back until the screen is going away. The confirmation only sets the
        // flag and lifts the pause.
        mRestartSelected = 0;
        new ERestartRace();
    }
    TheICEManager.SetGenericCameraToPlay("", "");
    new ESndGameState(eFE_CameraScreen, false);
    SetSoundControlState(false, SNDSTATE_PAUSE, "PhotoFin");
    mActive = 0;
}

void PhotoFinishScreen::StartIceCam()
{
    // One timer stops as the other starts, so the tick handler sees one stage at a time and the
    // pad stays locked across the change.
    mSlowdownTimer = Timer(0);
    mIceCamTimer = Now();
    HideEverySingleHud();
    // The card's push took no pause: this request is the race's only one, lifted by the pop that
    // empties the stack (the accept's, the restart's or the boss race's).
    FEManager::RequestPauseSimulation(GetPackageName());
    // The simulation has just been asked to pause, so the camera runs on real time until ShowCard
    // switches it back.
    TheICEManager.SetUseRealTime(true);
    // A speed trap and a race each replace this name, which is left for any other result type. A
    // race without a camera of its own passes an empty name.
    const char *track = "DefaultFinish";
    if (fResultType == FERESULTTYPE_SPEEDTRAP)
        track = "DefaultSpeed";
    else if (fResultType == FERESULTTYPE_RACE)
    {
        const GRaceParameters *parms = RaceParameters();
        track = parms != nullptr && parms->GetPhotoFinishCamera() != nullptr ? parms->GetPhotoFinishCamera() : "";
    }
    new ECinematicMoment("Cinematics", track, 0.0f);
}

void PhotoFinishScreen::ShowCard()
{
    const char *package = GetPackageName();
    // With both timers stopped the card counts as up, and from here on NotificationMessage serves
    // the pad.
    mIceCamTimer = Timer(0);
    EnsureScript(FEngFindObject(package, kContinueButton), kScriptContinue);
    if (fResultType == FERESULTTYPE_SPEEDTRAP)
    {
        EnsureScript(FEngFindObject(package, kSpeedTrapBadge), kScriptAppear);
        FEngSetScript(package, FEHashUpper("SPEEDTRAP_GROUP"), kScriptAppear, true);
        QueueOwn(package, "SPEEDTRAP");
    }
    else
    {
        const char *group = "SPRINT_GROUP";
        // The layout follows the photo: the toll booth and rival pictures have groups of their
        // own, and any other picture uses the sprint group.
        if (mPhotoHash == static_cast<int>(bStringHash("PHOTOFINISH_TOOBOOTH")))
            group = "TOLL_BOOTH_GROUP";
        else if (mPhotoHash == static_cast<int>(bStringHash("PHOTOFINISH_RIVAL")))
            group = "RIVAL_GROUP";
        FEngSetScript(package, FEHashUpper(group), kScriptAppear, true);
        EnsureScript(FEngFindObject(package, kPhotoImage), kScriptAppear);
    }
    // Must follow the group scripts above, because SetupRace finds out which text fields to fill
    // by asking which group has its appear script set.
    Setup();
    TheICEManager.SetUseRealTime(false);
    MMiscSound shutter(2);
    shutter.SetPort(UCrc32("Snd"));
    shutter.Deliver();
    new ESndGameState(eFE_CameraScreen, true);
    SoundPause(true, eSNDPAUSE_PHOTOFINISH);
    // Ends the fade-out state that the constructor switched on under the same name.
    SetSoundControlState(false, SNDSTATE_FADEOUT, "CinemSlow");
    SetSoundControlState(true, SNDSTATE_PAUSE, "PhotoFinish");
}

void PhotoFinishScreen::Setup()
{
    if (FEManager *fe = FEManager::Get())
        fe->AllowControllerError(true);
    // The unit's name and the conversions in both setup functions depend on Metric(), so the
    // number and its unit match.
    const char *unit = Localized(Metric() ? kLabelKmh : kLabelMph);
    if (fResultType == FERESULTTYPE_SPEEDTRAP)
        SetupSpeedTrap(unit);
    else
        SetupRace(unit);
    const GRaceParameters *parms = RaceParameters();
    // One event, recognised by its hash, also gets a one-button notice over the card and a flag in
    // the career settings of profile 0.
    if (parms != nullptr && parms->GetEventHash() == Attrib::StringHash32("19.8.31"))
    {
        DialogInterface::ShowOneButton(GetPackageName(), "", dialog_alert, text_hash_ok, dialog_message_cancel,
                                       kLabelSpecialEvent);
        if (FEDatabase != nullptr)
            FEDatabase->GetUserProfile(0)->TheCareerSettings.Set(kSpecialEventFlag);
    }
}

void PhotoFinishScreen::SetupSpeedTrap(const char *unit)
{
    const char *package = GetPackageName();
    // The stored speed is in metres per second: 50 becomes 180 km/h or about 112 mph.
    const float speed = mSpeedtrapSpeed * (Metric() ? kMpsToKmh : kMpsToMph);
    FEPrintf(package, static_cast<int>(FEHashUpper("SPEEDTRAP_SPEED")), "%$0.0f %s", speed, unit);
    FECheckedPrintf(package, FEHashUpper("BOUNTY_TEXT"), Localized(kLabelBounty), {FEFormatArg::Int(mSpeedtrapBounty)});
}

void PhotoFinishScreen::SetupRace(const char *unit)
{
    const char *package = GetPackageName();
    GRaceStatus *race = Race();
    // With no racer at all there is nothing to read: the card keeps the package's texts.
    if (race == nullptr || race->GetRacerCount() == 0)
        return;
    const int player = FindPlayerRacerIndex(*race);
    // Without a player's car the last racer stands in: with four racers that is index 3. The early
    // return for a count of 0 keeps the subtraction from wrapping round.
    const GRacerInfo &racer =
        *race->GetRacerInfo(player >= 0 ? static_cast<unsigned int>(player) : race->GetRacerCount() - 1);
    const GRaceParameters *parms = race->GetRaceParameters();
    const bool metric = Metric();
    const float cash = parms != nullptr ? parms->GetCashValue() : 0.0f;
    // Goes from metres per second to mph and, for metric, on to km/h: 60 gives about 134 mph or
    // 216 km/h.
    const float speed = racer.mFinishingSpeed * kMpsToMph * (metric ? kMphToKmh : 1.0f);
    // Used only for speed trap races, where the total is taken as km/h: 200 stays 200 in metric
    // and becomes about 124 in mph.
    const float points = metric ? racer.mPointTotal : racer.mPointTotal * kKmhToMps * kMpsToMph;
    char timeLeft[32];
    char raceTime[32];
    Timer().SetTime(race->GetRaceTimeRemaining()).PrintToString(timeLeft, 0);
    Timer().SetTime(racer.GetRaceTime()).PrintToString(raceTime, 0);
    const uint32_t ended = CardEndLabel(racer);
    char speedText[64];
    char summary[64];
    ResultTexts(ended, raceTime, speed, unit, speedText, summary);

    // Tracks the cash field of the layout in use. That field is either filled or hidden at the
    // end, so it never keeps the package's own text.
    uint32_t cashString = kSprintCash;
    if (FEngIsScriptSet(package, FEHashUpper("TOLL_BOOTH_GROUP"), kScriptAppear))
    {
        FEPrintf(package, static_cast<int>(kTollBoothSpeed), "%s", speedText);
        FEPrintf(package, static_cast<int>(kTollBoothRaceTime), "%s", raceTime);
        FEPrintf(package, static_cast<int>(kTollBoothTimeLeft), "+%s", timeLeft);
        cashString = kTollBoothCash;
    }
    else
    {
        const bool rival = FEngIsScriptSet(package, FEHashUpper("RIVAL_GROUP"), kScriptAppear);
        const uint32_t result = rival ? kRivalResult : kSprintResult;
        cashString = rival ? kRivalCash : kSprintCash;
        // Without parameters the type is none, which leads to the plain summary of time and speed.
        const GRace::Type type = parms != nullptr ? parms->GetRaceType() : GRace::kRaceType_None;
        if (type == GRace::kRaceType_SpeedTrap)
            FEPrintf(package, static_cast<int>(result), "%s: %$0.0f %s", Localized(kLabelTrapScore), points, unit);
        // A checkpoint race scores its gates' points and a cash grab the cash grabbed: that is the
        // result, as the trap speeds are a speed trap's. A racer out of the race shows how instead.
        else if (ended == 0 && (type == GRace::kRaceType_Checkpoint || type == GRace::kRaceType_CashGrab))
            FEPrintf(package, static_cast<int>(result), "%s: %$0.0f",
                     Localized(type == GRace::kRaceType_CashGrab ? kLabelCash : kLabelTrapScore), racer.mPointTotal);
        else
            FEPrintf(package, static_cast<int>(result), "%s", summary);
    }
    // The race's cash is not shown to a racer that went out of it.
    if (cash > 0.0f && ended == 0 && race->GetRaceContext() != GRace::kRaceContext_QuickRace)
        FEPrintf(package, static_cast<int>(cashString), "%s: %$0.0f", Localized(kLabelCash), cash);
    else if (FEObject *object = FEngFindObject(package, cashString))
        FEngSetInvisible(object);
}

void PhotoFinishScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    const char *package = GetPackageName();
    const bool speedTrap = fResultType == FERESULTTYPE_SPEEDTRAP;
    // The pad is served once the card is up: a button in the slow motion or the camera would act
    // before the photo was shown (the results over a race not yet paused, a restart of a race
    // still running), and none once the accept is leaving.
    const bool cardUp = !Running(mSlowdownTimer) && !Running(mIceCamTimer) && !mQuit.Pending();
    switch (msg)
    {
        case kTick:
            // At most one step is taken per tick, and a quit that is due comes before the timers.
            if (mQuit.Due())
                mQuit.Quit();
            else if (Running(mSlowdownTimer) && SecondsSince(mSlowdownTimer) >= kSlowdownSeconds)
                StartIceCam();
            else if (Running(mIceCamTimer) && SecondsSince(mIceCamTimer) >= kIceCamSeconds)
                ShowCard();
            return;
        case kPadAccept:
            if (!cardUp)
                return;
            if (!speedTrap)
            {
                AcceptRace();
                return;
            }
            // A speed trap is caught in mid-game, so accepting it unpauses, saves and hands back
            // to gameplay without going through the race paths.
            new EUnPause();
            new EAutoSave();
            MFlowReadyForOutro().Post(UCrc32("Gameplay"));
            SoundPause(false, eSNDPAUSE_PHOTOFINISH);
            SetSoundControlState(false, SNDSTATE_STOP_MUSIC, "PhotoFinish");
            return;
        case kPadButton4:
            if (speedTrap || !cardUp)
                return;
            QueueOwn(package, "PAD_BUTTON4_CB");
            // The background is pushed only if it is not there yet, so opening the results again
            // does not stack a second one.
            if (cFEng::mInstance != nullptr && !cFEng::mInstance->IsPackagePushed(kBackground))
                cFEng::mInstance->QueuePackagePush(kBackground, 0, 0, false);
            new EShowResults(fResultType, false);
            return;
        case kPadButton5:
            if (speedTrap || !cardUp)
                return;
            // The cancel message has no case in this switch, so declining simply leaves the card
            // as it was.
            DialogInterface::ShowTwoButtons(package, kDialogPackage, dialog_alert, text_hash_ok, text_hash_cancel,
                                            kMsgRestartConfirmed, kConfirmCancelled, kConfirmCancelled,
                                            first_dialog_button2, kLabelRestart);
            return;
        case kMsgRestartConfirmed:
            QueueOwn(package, "PAD_BUTTON5_CB");
            // The flag is set before the unpause, since the destructor reads it when the screen
            // goes.
            mRestartSelected = 1;
            new EUnPause();
            return;
        default:
            return;
    }
}

void PhotoFinishScreen::AcceptRace()
{
    FEObject *photo = FEngFindObject(GetPackageName(), kPhotoImage);
    // An accept is ignored while the photo is still appearing or is already set to hide. If the
    // photo object does not exist, the accept goes through.
    if (photo != nullptr && (FEngIsScriptSet(photo, kScriptHide) || FEngIsScriptRunning(photo, kScriptAppear)))
        return;
    const GRaceStatus *race = Race();
    if (race != nullptr && race->GetRaceContext() == GRace::kRaceContext_Career)
    {
        AcceptCareerRace();
        return;
    }
    // In challenge mode with an auto-save due, the memory card flow is entered instead of asking
    // mQuit to leave. Otherwise the quit leads to the main front end.
    if (FEDatabase != nullptr && FEDatabase->MatchesGameMode(eFE_GAME_MODE_CHALLENGE) &&
        MemoryCard::s_pThis != nullptr && MemoryCard::s_pThis->ShouldDoAutoSave(false))
        MemcardEnter(nullptr, nullptr, 0x000100B1, nullptr, nullptr, 0, 0);
    else
        mQuit.Ask(GARAGETYPE_MAIN_FE, nullptr);
}

void PhotoFinishScreen::AcceptCareerRace()
{
    // An ordinary career race just resumes the game and lets gameplay run its outro. Only boss
    // races go on to look at the bin.
    if (!CareerBossRace())
    {
        new EUnPause();
        MFlowReadyForOutro().Post(UCrc32("Gameplay"));
        return;
    }
    const unsigned int bin =
        FEDatabase != nullptr ? FEDatabase->GetUserProfile(0)->TheCareerSettings.GetCurrentBin() : 0;
    AcceptBossRace(bin, BossRacesLeft(bin));
}

unsigned int PhotoFinishScreen::BossRacesLeft(unsigned int bin)
{
    GRaceDatabase *database = GRaceDatabase::mObj;
    // No database or no such bin counts as nothing left. The loop can use database freely, because
    // raceBin is non-null only when database is.
    const GRaceBin *raceBin = database != nullptr ? database->GetBinNumber(static_cast<int>(bin)) : nullptr;
    // Counts the bin's boss races that lack the career-completed flag: with three races and one
    // completed, the result is 2.
    unsigned int left = 0;
    if (raceBin != nullptr)
        for (unsigned int i = 0; i < raceBin->GetBossRaceCount(); ++i)
            if (!database->CheckRaceScoreFlags(raceBin->GetBossRaceHash(i), GRaceDatabase::kCompleted_ContextCareer))
                ++left;
    return left;
}

void PhotoFinishScreen::AcceptBossRace(unsigned int bin, unsigned int left)
{
    new EFadeScreenOn(false);
    // Bin 1 with one race left goes to the outro. Any other bin with none left, say bin 5, quits
    // to the safehouse's rival screen. The remaining cases, such as bin 5 with two left, open the
    // race sheet.
    if (bin == 1 && left == 1)
    {
        // The outro and race sheet paths pop the card themselves. The safehouse path leaves that
        // to the quit, which happens on a later tick.
        PopOne();
        MFlowReadyForOutro().Post(UCrc32("Gameplay"));
    }
    else if (bin != 1 && left == 0)
        mQuit.Ask(GARAGETYPE_CAREER_SAFEHOUSE, "SafeHouseRivalChallenge.fng");
    else
    {
        PopOne();
        new ERaceSheetOn(2);
    }
}
