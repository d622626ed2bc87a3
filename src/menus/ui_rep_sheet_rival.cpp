/*
 * Runs three menu screens about a blacklist rival: the challenge with its races, the biography and
 * the region unlock notice. Each one finds its images by hash in its own UI package, hands them to
 * its RivalStreamer with a bin number, and then acts on pad messages. Post-rival mode, read from
 * the front-end database, changes what the challenge and the biography show and which buttons they
 * answer. In that mode accept drives uiRepSheetRivalFlow from one screen to the next; otherwise
 * the challenge starts a race and back returns to the overview.
 */
#include "audio/jvx_sound.h"
#include "base/string_hash.h"
#include "cars/ride_info.h"
#include "data/resource_file.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "main/timer.h"
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "menus/menu_screen_creators.h"
#include "menus/rep_sheet_rival_flow.h"
#include "menus/showcase.h"
#include "menus/ui_rep_sheet.h"
#include "profile/fe_database_entry.h"
#include "render/stream_pack.h"
#include "render/texture.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <cstdio>

namespace
{
constexpr uint32_t kChallengeFadeScript = 0x0161A918;

CareerSettings *Career()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}

// 0 means that there is no career to read, so callers need no null check of their own.
int CurrentBin()
{
    const CareerSettings *career = Career();
    return career != nullptr ? career->GetCurrentBin() : 0;
}

// A true result also proves that FEDatabase exists; the biography's constructor relies on this
// when it writes iCurrentViewBin without a check.
bool PostRival()
{
    return FEDatabase != nullptr && FEDatabase->IsPostRivalMode();
}

void QueueMessage(uint32_t msg, const char *package)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(msg, package, nullptr);
}

// Null is accepted, so an image the package lacks, or one the destructor has cleared, is simply
// skipped.
void SetVisible(FEObject *object, bool visible)
{
    if (object != nullptr)
        visible ? FEngSetVisible(object) : FEngSetInvisible(object);
}

void Label(const char *package, uint32_t object, uint32_t label)
{
    FEngSetLanguageHash(package, object, label);
}

// The label of the shown rival's text, e.g. "BLACKLIST_RIVAL_05_NAME".
uint32_t RivalLabel(const char *format)
{
    return FEngHashString(format, RepSheet::ViewBin());
}
} // namespace

// ---- the rival challenge ----

MenuScreen *CreateUISafeHouseRivalChallenge(ScreenConstructorData *sd)
{
    return new uiRepSheetRival(sd);
}

// A null sd counts as not in game, and the && then keeps the next two initialisers from reading
// sd->Arg. Members are initialised in the order the class declares them, so bIsInGame has to be
// declared ahead of bMidRivalFlow, bOneOff and RivalStreamer, which read it.
uiRepSheetRival::uiRepSheetRival(ScreenConstructorData *sd)
    : MenuScreen(sd), bIsInGame(sd != nullptr && sd->Arg != 0),
      bMidRivalFlow(bIsInGame && sd->Arg == UIREPSHEETRIVAL_INGAME_MIDFLOW),
      bOneOff(bIsInGame && sd->Arg == UIREPSHEETRIVAL_INGAME_ONEOFF), RivalStreamer(GetPackageName(), bIsInGame)
{
    new EFadeScreenOff(kChallengeFadeScript);
    Setup();
}

uiRepSheetRival::~uiRepSheetRival()
{
    eWaitForStreamingTexturePackLoading(nullptr);
    // The stamp's callback carries this screen: one still pending (a stamp with nothing to read
    // answers on the next service) runs now, never after the screen has gone, and with nothing
    // left to show, as the package's objects may be going too.
    pDefeatedImg = nullptr;
    pDefeatedImgBG = nullptr;
    // A callback run by this wait still reaches NotifyTextureLoaded, where SetVisible skips the
    // two null images.
    WaitForResourceLoadingComplete();
    // The hash is worked out again, not stored, so it names the texture Setup loaded as long as
    // GetDefeatedTexture gives the same answer both times.
    uint32_t stamp = GetDefeatedTexture();
    eUnloadStreamingTexture(&stamp, 1);
}

uint32_t uiRepSheetRival::GetDefeatedTexture() const
{
    return RepSheet::DefeatedTexture(GetCurrentLanguage(), true);
}

// The pointer is the raw this that Setup passed with the load request, so the screen must outlive
// the request; the destructor's wait is what ensures that.
void uiRepSheetRival::TextureLoadedCallback(void *screen)
{
    static_cast<uiRepSheetRival *>(screen)->NotifyTextureLoaded();
}

void uiRepSheetRival::NotifyTextureLoaded()
{
    SetVisible(pDefeatedImg, true);
    SetVisible(pDefeatedImgBG, true);
}

void uiRepSheetRival::Setup()
{
    const char *package = GetPackageName();
    pRivalImg = FEngFindImage(package, RepSheet::kRivalImage);
    pDefeatedImg = FEngFindImage(package, RepSheet::kStampImage);
    pDefeatedImgBG = FEngFindImage(package, RepSheet::kStampBackgroundImage);
    pTagImg = FEngFindImage(package, RepSheet::kTagImage);
    pBGImg = FEngFindImage(package, RepSheet::kBackgroundImage);
    const bool midFlowInGame = bIsInGame && bMidRivalFlow;
    // Post-rival mode shows the career's own bin instead of the one last viewed. It is stored
    // here, ahead of the ViewBin() calls below and in RefreshHeader. The in-game mid-flow screen
    // leaves the viewed bin as it is.
    if (PostRival() && !midFlowInGame && FEDatabase != nullptr)
        FEDatabase->iCurrentViewBin = CurrentBin();
    RivalStreamer.Init(RepSheet::ViewBin(), pRivalImg, pTagImg, pBGImg);
    uint32_t stamp = GetDefeatedTexture();
    for (FEImage *image : {pDefeatedImg, pDefeatedImgBG})
    {
        // Both images are hidden and given their texture hash before the load is requested, so the
        // callback only has to show them. Hiding them after the request could undo a callback that
        // had already run.
        SetVisible(image, false);
        if (image != nullptr)
            FEngSetTextureHash(image, stamp);
    }
    eLoadStreamingTexture(&stamp, 1, &uiRepSheetRival::TextureLoadedCallback, this, 0);
    // Exactly one of the three layouts is chosen, and mid-flow wins even when post-rival mode is
    // also on.
    if (midFlowInGame)
        QueueMessage(kMsgMidFlow, package);
    else if (PostRival())
    {
        CarViewer::HideAllCars();
        QueueMessage(kMsgPostRival, package);
        QueueMessage(uiRepSheetMain::kMsgBeaten, package);
    }
    else
        QueueMessage(kMsgOrdinary, package);
    RefreshHeader();
}

void uiRepSheetRival::RefreshHeader()
{
    const char *package = GetPackageName();
    GRaceDatabase *database = GRaceDatabase::mObj;
    // Without a database or a bin n becomes 0, so the loop below never touches either pointer. A
    // layout message is still queued in that case.
    GRaceBin *bin = database != nullptr ? database->GetBinNumber(RepSheet::ViewBin()) : nullptr;
    const unsigned int n = bin != nullptr ? bin->GetBossRaceCount() : 0;
    // The message depends on the number of boss races: five or more share one, four and three have
    // their own, and two or fewer share the last, so an empty bin gets the same message as a bin
    // with two races.
    QueueMessage(n > 4 ? 0xE7177701 : n == 4 ? 0x9A1D3A40 : n == 3 ? 0x4D22FD7F : 0x0028C0BE, package);
    for (unsigned int k = 1; k <= n; ++k)
    {
        // k counts from 1 to match the object names in the package, while the bin counts its races
        // from 0: k = 1 reads race 0 and, if that race is completed, queues the hash of
        // "CROSSOUT_1".
        const uint32_t hash = bin->GetBossRaceHash(k - 1);
        GRaceParameters *race = database->GetRaceFromHash(hash);
        // A hash the database can't resolve leaves its row as the package has it, and the later
        // rows keep their own numbers.
        if (race == nullptr)
            continue;
        // The first race that resolves becomes the one accept starts; a race already set is kept
        // when the header is refreshed.
        if (launch_race == nullptr)
            launch_race = race;
        if (database->CheckRaceScoreFlags(hash, GRaceDatabase::kCompleted_ContextCareer))
        {
            char name[64];
            std::snprintf(name, sizeof(name), "CROSSOUT_%u", k);
            QueueMessage(FEHashUpper(name), package);
        }
        SetupRace(k, race);
    }
    RepSheet::PrintBountyAndCash(package);
}

// Fills one row of the sheet, with index counting from 1. The objects are found by hashing names
// that end in the index: index 2 uses "EVENT_ICON_2", "EVENT NAME_2", "DATA_2" and
// "RIVAL_BEST_DATA_2".
void uiRepSheetRival::SetupRace(unsigned int index, GRaceParameters *race)
{
    const char *package = GetPackageName();
    const int type = race->GetRaceType();
    if (FEImage *icon = FEngFindImage(package, FEngHashString("EVENT_ICON_%d", index)))
        FEngSetTextureHash(icon, cFrontendDatabase::GetRaceIconHash(type));
    // The space in "EVENT NAME_%d" is part of the hashed name, unlike the underscore in the
    // icon's; changing it would give another hash and miss the object.
    Label(package, FEngHashString("EVENT NAME_%d", index), cFrontendDatabase::GetRaceNameHash(type));
    Label(package, FEngHashString("DATA_%d", index), cFrontendDatabase::CalcLanguageHash("TRACKNAME_", race));
    Timer time;
    time.SetTime(race->GetRivalBestTime());
    char text[32];
    time.PrintToString(text, 0);
    FEPrintf(package, static_cast<int>(FEngHashString("RIVAL_BEST_DATA_%d", index)), "%s", text);
}

eMenuSoundTriggers uiRepSheetRival::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    // Back does nothing in the mid-flow, so its sound is dropped too.
    if (msg == FE_MSG_PAD_BACK && bMidRivalFlow)
        return UISND_NONE;
    return trigger;
}

void uiRepSheetRival::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    switch (msg)
    {
        case FE_MSG_PAD_ACCEPT:
            // The mid-flow test comes first, as it does in Setup, so accept there hands over to
            // gameplay and never starts a race or the post-rival flow.
            if (bMidRivalFlow)
            {
                new ERaceSheetOff;
                MFlowReadyForOutro().Post(UCrc32("Gameplay"));
            }
            else if (PostRival())
            {
                // The career moves on to the next rival's bin before the flow's screens read it.
                new EEnterBin(CurrentBin() - 1);
                // Bins count down: with the career in bin 5 the event above names bin 4. Without a
                // flow object no screen change is asked for here.
                if (uiRepSheetRivalFlow *flow = uiRepSheetRivalFlow::Get())
                    flow->StartFlow(uiRepSheetRivalFlow::MARKER_SELECTION);
            }
            else if (launch_race != nullptr)
                RepSheet::StartRace(launch_race, bIsInGame);
            break;
        case FE_MSG_PAD_BACK:
            // Back is ignored in the mid-flow. A one-off sheet unpauses the game, since it has no
            // overview to return to, and in post-rival mode back does nothing, which leaves accept
            // as the way on.
            if (bMidRivalFlow)
                break;
            if (bOneOff)
                new EUnPause;
            else if (!PostRival())
                RepSheet::BackToOverview(bIsInGame);
            break;
        default:
            break;
    }
}

// ---- the rival biography ----

MenuScreen *CreateUISafeHouseRivalBio(ScreenConstructorData *sd)
{
    return new uiRepSheetRivalBio(sd);
}

uiRepSheetRivalBio::uiRepSheetRivalBio(ScreenConstructorData *sd)
    : MenuScreen(sd), bIsInGame(sd != nullptr && sd->Arg != 0), RivalStreamer(GetPackageName(), bIsInGame)
{
    const char *package = GetPackageName();
    if (PostRival())
    {
        CarViewer::HideAllCars();
        // The end of the career's opening introduces the first rival.
        if (CurrentBin() == CareerSettings::kFirstBin)
            new EEnterBin(RepSheet::kLastRivalBin);
        // The bin is read again, not kept from the test above, so that a bin entered through the
        // event is the one shown.
        FEDatabase->iCurrentViewBin = CurrentBin();
        QueueMessage(uiRepSheetRival::kMsgPostRival, package);
    }
    else
    {
        QueueMessage(uiRepSheetRival::kMsgOrdinary, package);
        // The garage's car is switched off while the biography is open in the front end; back
        // switches it on again under the same !bIsInGame test, and the two have to stay paired.
        if (!bIsInGame)
            if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
                garage->DisableCarRendering();
    }
    // Comes last because Setup asks for ViewBin(), and the post-rival branch has only now chosen
    // the bin to view.
    Setup();
}

void uiRepSheetRivalBio::Setup()
{
    const char *package = GetPackageName();
    pRivalImg = FEngFindImage(package, RepSheet::kRivalImage);
    pTagImg = FEngFindImage(package, RepSheet::kTagImage);
    pBGImg = FEngFindImage(package, RepSheet::kBackgroundImage);
    RivalStreamer.Init(RepSheet::ViewBin(), pRivalImg, pTagImg, pBGImg);
    RefreshHeader();
}

// The five labels are hashes of language keys built from the viewed bin, not the texts themselves:
// bin 12 gives "BLACKLIST_RIVAL_12_BIO" for the biography. Changing the viewed bin therefore needs
// another call.
void uiRepSheetRivalBio::RefreshHeader()
{
    const char *package = GetPackageName();
    RepSheet::PrintSheetTitle(package, bIsInGame);
    Label(package, 0x7AC3D0C9, RivalLabel("BLACKLIST_RIVAL_%02d_NAME"));
    Label(package, 0xB1F2748D, RivalLabel("BLACKLIST_RIVAL_%02d_AKA"));
    Label(package, 0x27E1D6D8, RivalLabel("BLACKLIST_RIVAL_%02d_BIO"));
    Label(package, 0xCB5BF41A, RivalLabel("BLACKLIST_RIVAL_%02d_CAR"));
    Label(package, 0xA6F07BF3, RivalLabel("BLACKLIST_RIVAL_%02d_STRENGTH"));
}

// Bin 1 has a preset with a name of its own; the others follow a pattern without a leading zero,
// so bin 5 gives "BL5" where the labels and movies use "05". size is the whole buffer, terminator
// included.
void uiRepSheetRivalBio::PresetName(int bin, char *name, int size)
{
    if (bin == 1)
        std::snprintf(name, static_cast<size_t>(size), "%s", kFirstRivalPreset);
    else
        std::snprintf(name, static_cast<size_t>(size), "BL%d", bin);
}

// Makes a car record from the rival's preset, builds a ride from it for the car viewer, and then
// switches to the showcase with the record's address as the package argument. Without a database
// or a matching preset the biography simply stays open.
void uiRepSheetRivalBio::ShowRivalCar()
{
    if (FEDatabase == nullptr)
        return;
    char name[64];
    PresetName(RepSheet::ViewBin(), name, sizeof(name));
    FEPlayerCarDB &stable = FEDatabase->GetUserProfile(0)->PlayersCarStable;
    FECarRecord *car = stable.CreateNewPresetCar(name);
    if (car == nullptr)
        return;
    RideInfo ride;
    ride.Init(static_cast<CarType>(-1), static_cast<CarRenderUsage>(0), 0, 0);
    stable.BuildRideForPlayer(car->Handle, 0, &ride);
    CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_LOAD_CAR, CarViewer::eCARVIEWER_PLAYER1_CAR);
    // The showcase's statics are filled in before the switch is queued, so they are ready whenever
    // that screen opens; FromPackage names this screen's package.
    Showcase::BlackListNumber = RepSheet::ViewBin();
    Showcase::FromArgs = 0;
    Showcase::FromPackage = GetPackageName();
    // The showcase frees the rival's car record when the player leaves it.
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageSwitch("Showcase.fng", reinterpret_cast<intptr_t>(car), 0, false);
}

// Post-rival mode splits the buttons: accept works only in it, while back, the car showcase and
// the movie work only outside it.
void uiRepSheetRivalBio::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    const bool postRival = PostRival();
    switch (msg)
    {
        case FE_MSG_PAD_ACCEPT:
            if (!postRival)
                break;
            if (uiRepSheetRivalFlow *flow = uiRepSheetRivalFlow::Get())
            {
                // Stage -1 is taken as a flow that has not begun, so accept starts it at the
                // movie; at any other stage it moves one step on.
                if (flow->GetStage() == -1)
                    flow->StartFlow(uiRepSheetRivalFlow::BIO_MOVIE);
                else
                    flow->Next();
            }
            break;
        case FE_MSG_PAD_BACK:
            if (postRival)
                break;
            if (!bIsInGame)
                if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
                    garage->EnableCarRendering();
            RepSheet::BackToOverview(bIsInGame);
            break;
        case RepSheet::kPadButton0:
            // The showcase opens from the front end only, never from the in-game sheet.
            if (!bIsInGame && !postRival)
                ShowRivalCar();
            break;
        case RepSheet::kPadButton4:
            if (!postRival)
            {
                char movie[64];
                // The bin is padded to two digits: bin 5 plays "blacklist_05".
                std::snprintf(movie, sizeof(movie), "blacklist_%02d", RepSheet::ViewBin());
                FEAnyMovieScreen::LaunchMovie(GetPackageName(), movie);
            }
            break;
        default:
            break;
    }
}

// ---- the region unlock ----

MenuScreen *CreateUISafeHouseRegionUnlock(ScreenConstructorData *sd)
{
    return new uiSafehouseRegionUnlock(sd);
}

// The streamer is told that it isn't in game, so it uses the front-end textures and borrows
// nothing from the track streamer's pool.
uiSafehouseRegionUnlock::uiSafehouseRegionUnlock(ScreenConstructorData *sd)
    : MenuScreen(sd), RivalStreamer(GetPackageName(), false)
{
    Setup();
}

void uiSafehouseRegionUnlock::Setup()
{
    const char *package = GetPackageName();
    pRivalImg = FEngFindImage(package, RepSheet::kRivalImage);
    pTagImg = FEngFindImage(package, RepSheet::kTagImage);
    pBGImg = FEngFindImage(package, RepSheet::kBackgroundImage);
    // The career is already in the next bin here, so the beaten rival is one number higher: bin 12
    // shows rival 13. Only bins 12 and 8 set a notice; for other bins the package's own text
    // stays.
    const int bin = CurrentBin();
    if (bin == 12)
        Label(package, kNoticeString, 0x29E4B193);
    else if (bin == 8)
        Label(package, kNoticeString, 0x2B0BCA2D);
    // The rival just beaten.
    RivalStreamer.Init(bin + 1, pRivalImg, pTagImg, pBGImg);
}

void uiSafehouseRegionUnlock::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    // Accept is the only message answered, so the player can leave this screen through the flow
    // but not back out of it.
    if (msg == FE_MSG_PAD_ACCEPT)
        if (uiRepSheetRivalFlow *flow = uiRepSheetRivalFlow::Get())
            flow->Next();
}
