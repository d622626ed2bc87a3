/*
 * Fills a three-by-three scrolling grid with bounty spawn points, shows the highlighted one on the
 * track map and starts a pursuit at the confirmed one. Setup turns the manager's spawn points into
 * entries ordered by tag, and moving the highlight pans the map to the new point. Pressing a point
 * stores its marker key in theMarker, the dialog's yes leads to the tutorial step, and
 * FE_MSG_MOVIE_FINISHED runs Jump, which reads theMarker. The tutorialPlaying flag tells Jump that
 * the movie was started for watching alone, so that nothing is launched.
 */
#include "menus/ui_bounty.h"

#include "audio/jvx_sound.h"
#include "base/bvector.h"
#include "events/event_catalogue.h"
#include "gameplay/gmanager.h"
#include "menus/in_game_screens_entry.h"
#include "menus/menu_screen_creators.h"
#include "menus/ui_rep_sheet.h"
#include "menus/ui_track_map_streamer.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/ui_startup.h"

#include <cstring>

const char *gTUTORIAL_MOVIE_BOUNTY = "bounty_tutorial";
uint32_t theMarker = 0;

using RepSheet::Career;
using RepSheet::kInGameBackground;
using RepSheet::kInGameBackgroundObject;
using RepSheet::kTutorialHint;
using RepSheet::SetVisible;

namespace
{
constexpr uint32_t kGridDescription = 0xB5117FDE;
constexpr uint32_t kConfirmLabel = 0xCD195D0B;
constexpr uint32_t kMarkerArrow = 0xAF51DD73;
constexpr uint32_t kDescriptionString = 0x028049D6;
constexpr uint32_t kMsgLocked = 0xC5DD9D68;
constexpr uint32_t kMsgUnlocked = 0x38091FA1;
constexpr float kMapZoom = 0.27f;

// Gives 0 without a manager; Setup lists only tags from 1 up, so 0 matches no entry.
unsigned int SpawnTag(int index)
{
    GManager *manager = GManager::Get();
    return manager != nullptr ? manager->GetBountySpawnMarkerTag(static_cast<unsigned int>(index)) : 0;
}
} // namespace

MenuScreen *CreateUISafeHouseBounty(ScreenConstructorData *sd)
{
    return new uiRepSheetBounty(sd);
}

// The key is remembered at the press because Jump runs only after the dialog and reads theMarker,
// not the highlight. Without a manager it becomes 0.
void BountyDatum::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    if (msg != FE_MSG_BUTTON_PRESSED)
        return;
    GManager *manager = GManager::Get();
    theMarker = manager != nullptr ? manager->GetBountySpawnMarker(static_cast<unsigned int>(index)) : 0;
}

// The streamer, the slots and TrackMap have to be in place before the closing call to Setup, which
// refreshes the map and the header from them.
uiRepSheetBounty::uiRepSheetBounty(ScreenConstructorData *sd)
    : ArrayScrollerMenu(sd, 3, 3, true), bIsInGame(sd != nullptr && sd->Arg != 0),
      TrackMapStreamer(new UITrackMapStreamer)
{
    // Filling with -1 sets each byte to 0xFF, which a signed char entry reads as -1, the mark for
    // a tag without a point.
    std::memset(orderedList, -1, sizeof(orderedList));
    const char *package = GetPackageName();
    // A missing icon object adds no slot, so the grid can hold fewer than nine; RefreshHeader
    // therefore asks for the number of slots.
    for (int k = 1; k <= 9; ++k)
        if (FEObject *image = FEngFindObject(package, FEngHashString("EVENT_ICON_%d", k)))
            AddSlot(new ImageArraySlot(image));
    FEObject *map = FEngFindObject(package, FEHashUpper("TRACK_MAP"));
    // The type is tested before the downcast; an object of another kind leaves TrackMap null.
    TrackMap = map != nullptr && map->Type == FE_MultiImage ? static_cast<FEMultiImage *>(map) : nullptr;
    FEngSetLanguageHash(package, RepSheet::kGridTitle, bIsInGame ? 0x6DDFA694 : 0xE451941E);
    Setup();
}

uiRepSheetBounty::~uiRepSheetBounty()
{
    // May be null by now, since an in-game tutorial takes the streamer early; deleting null does
    // nothing.
    delete TrackMapStreamer;
}

// Bins count down as the career advances, so a lower bin offers more points. For j = 4, bin 13
// fails all three tests and bin 12 passes the second; j = 8 has to wait for bin 8, where the last
// test admits any j.
bool uiRepSheetBounty::IsListed(int j, int currentBin)
{
    return j < kAlwaysListed || (j < kListedFromFirstRegion && currentBin <= kFirstRegionBin) ||
           currentBin <= kSecondRegionBin;
}

void uiRepSheetBounty::Setup()
{
    ClearData();
    const char *package = GetPackageName();
    for (int k = 1; k <= 9; ++k)
        SetVisible(package, FEngHashString("CHECK_%d", k), false);
    // Points are listed by their tags 1, 2, ...; a tag that no point carries leaves no entry, so
    // every listed entry names a real point.
    std::memset(orderedList, -1, sizeof(orderedList));
    GManager *manager = GManager::Get();
    const int count = manager != nullptr ? static_cast<int>(manager->GetNumBountySpawnMarkers()) : 0;
    for (int j = 0; j < count; ++j)
    {
        const unsigned int tag = manager->GetBountySpawnMarkerTag(static_cast<unsigned int>(j));
        // The range test keeps tag - 1 inside the array. A point at index 6 with tag 3 gives
        // orderedList[2] = 6; if two points share a tag, the later index replaces the earlier one.
        if (tag >= 1 && tag <= static_cast<unsigned int>(kMaxTags))
            orderedList[tag - 1] = static_cast<signed char>(j);
    }
    const CareerSettings *career = Career();
    const int bin = career != nullptr ? career->GetCurrentBin() : CareerSettings::kFirstBin;
    // Here j is the tag minus one, not a count of entries so far, so a gap does not open later
    // points sooner: with tags 1, 2, 3 and 5, tag 5 is j = 4 and still needs bin 12.
    for (int j = 0; j < kMaxTags; ++j)
        if (orderedList[j] >= 0 && IsListed(j, bin))
            AddDatum(new BountyDatum(cFrontendDatabase::GetBountyIconHash(j + 1),
                                     cFrontendDatabase::GetBountyHeaderHash(j + 1), orderedList[j]));
    SetDescLabel(kGridDescription);
    // The highlight is placed before the two refreshes because both read the current entry.
    SetInitialPosition(0);
    RefreshTrack();
    RefreshHeader();
}

// Starts the map afresh for the current entry: initialise and reset the zoom, then pan to the
// point and zoom in. The reset happens on each call, so callers should come here only when the
// entry has changed.
void uiRepSheetBounty::RefreshTrack()
{
    auto *datum = static_cast<BountyDatum *>(GetCurrentDatum());
    if (datum == nullptr)
        return;
    float angle = 0.0f;
    if (TrackMapStreamer != nullptr)
    {
        TrackMapStreamer->Init(nullptr, TrackMap, 0, 0);
        TrackMapStreamer->ResetZoom(false);
    }
    // Without a manager the target stays at the origin and the arrow gets angle 0.
    bVector2 position(0.0f, 0.0f);
    if (GManager *manager = GManager::Get())
        manager->CalcMapCoordsForMarker(manager->GetBountySpawnMarker(static_cast<unsigned int>(datum->index)),
                                        position, angle);
    if (TrackMapStreamer != nullptr)
    {
        TrackMapStreamer->PanTo(position);
        TrackMapStreamer->ZoomTo(bVector2(kMapZoom, kMapZoom));
    }
    if (FEObject *arrow = FEngFindObject(GetPackageName(), kMarkerArrow))
        FEngSetRotationZ(arrow, angle);
}

// Position and count are printed before the null test, so an empty list still updates them; the
// icon, the lock message and the description need an entry.
void uiRepSheetBounty::RefreshHeader()
{
    ArrayScrollerMenu::RefreshHeader();
    const char *package = GetPackageName();
    FEPrintf(package, static_cast<int>(RepSheet::kPositionString), "%d", GetCurrentDatumNum() + 1);
    FEPrintf(package, static_cast<int>(RepSheet::kCountString), "%d", GetNumDatum());
    RepSheet::PrintBountyAndCash(package);
    auto *datum = static_cast<BountyDatum *>(GetCurrentDatum());
    if (datum == nullptr)
        return;
    // The highlighted point's own tag names its icon and text.
    const unsigned int tag = SpawnTag(datum->index);
    if (FEImage *icon = FEngFindImage(package, RepSheet::kHeaderIconImage))
        FEngSetTextureHash(icon, cFrontendDatabase::GetBountyIconHash(static_cast<int>(tag)));
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(datum->locked ? kMsgLocked : kMsgUnlocked, package, nullptr);
    FEngSetLanguageHash(package, kDescriptionString, cFrontendDatabase::GetBountyDescHash(static_cast<int>(tag)));
    const int slots = GetNumSlots();
    for (int k = 1; k <= slots; ++k)
    {
        // Slot k shows entry start + k - 1: when the grid starts at entry 3, CHECK_2 belongs to
        // entry 4. Slots past the end of the list have no entry and are skipped.
        FEObject *check = FEngFindObject(package, FEngHashString("CHECK_%d", k));
        if (check == nullptr || GetDatumAt(GetStartDatumNum() + k - 1) == nullptr)
            continue;
        if (check->Type == FE_Image)
            FEngSetTextureHash(static_cast<FEImage *>(check), RepSheet::kLockedMedal);
        FEngSetInvisible(check);
    }
}

// A missing career counts as one whose tutorial is done. Jump is not called here; it runs when
// FE_MSG_MOVIE_FINISHED arrives. The streamer goes by address because the in-game tutorial deletes
// it, which is why its other users test it for null.
void uiRepSheetBounty::PlayTutorialOrJump()
{
    CareerSettings *career = Career();
    if (RepSheet::PlaySheetTutorial(GetPackageName(), bIsInGame, gTUTORIAL_MOVIE_BOUNTY,
                                    career == nullptr || career->HasDoneBountyTutorial(), &TrackMapStreamer))
        career->SetHasDoneBountyTutorial();
}

void uiRepSheetBounty::Jump()
{
    if (tutorialPlaying)
    {
        // The tutorial was only watched.
        tutorialPlaying = false;
        FEngSetScript(GetPackageName(), kTutorialHint, FE_SCRIPT_INIT, true);
        return;
    }
    GManager *manager = GManager::Get();
    if (bIsInGame)
    {
        SetVisible(kInGameBackground, kInGameBackgroundObject, true);
        if (manager != nullptr)
            manager->WarpToMarker(theMarker, true);
        new ERaceSheetOff;
        return;
    }
    if (manager != nullptr)
    {
        // Start marker and pursuit are set first, so that both are in place when free roam starts.
        manager->OverrideFreeRoamStartMarker(theMarker);
        manager->QueueFreeRoamPursuit(0.0f);
    }
    RaceStarter::StartCareerFreeRoam();
}

eMenuSoundTriggers uiRepSheetBounty::NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger)
{
    if (bIsInGame && msg == RepSheet::kSelectSoundMessage)
        return UISND_NONE;
    if (const ArrayDatum *datum = GetCurrentDatum(); datum != nullptr && datum->locked)
        return UISND_COMMON_WRONG;
    return trigger;
}

void uiRepSheetBounty::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // Read before the base class handles the message, since the highlight can move there;
    // comparing afterwards avoids restarting the map when a pad press moved nothing.
    const int before = GetCurrentDatumNum();
    ArrayScrollerMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_TICK:
            if (TrackMapStreamer != nullptr)
                TrackMapStreamer->UpdateAnimation();
            break;
        case FE_MSG_PAD_UP:
        case FE_MSG_PAD_DOWN:
        case FE_MSG_PAD_LEFT:
        case FE_MSG_PAD_RIGHT:
            if (GetCurrentDatumNum() != before && GetCurrentDatum() != nullptr)
                RefreshTrack();
            break;
        case FE_MSG_BUTTON_PRESSED:
        {
            const ArrayDatum *datum = GetCurrentDatum();
            if (GetNumDatum() < 1 || datum == nullptr || datum->locked)
                break;
            // From the safehouse the pad that pressed becomes the player's; in game the port is
            // left as it is.
            if (!bIsInGame)
                RepSheet::TakeSendersPort(param1);
            RepSheet::ShowConfirmation(GetPackageName(), bIsInGame, kConfirmLabel);
            break;
        }
        case dialog_message_yes:
            PlayTutorialOrJump();
            break;
        case FE_MSG_MOVIE_FINISHED:
            Jump();
            break;
        case RepSheet::kPadButton4:
            if (!bIsInGame)
            {
                // Set before the launch, so that the end of this movie takes the early return in
                // Jump and starts no pursuit.
                tutorialPlaying = true;
                FEngSetScript(GetPackageName(), kTutorialHint, FE_SCRIPT_HIDE, true);
                FEAnyTutorialScreen::LaunchMovie(gTUTORIAL_MOVIE_BOUNTY, GetPackageName());
            }
            break;
        case FE_MSG_PAD_BACK:
            RepSheet::BackToOverview(bIsInGame);
            break;
        default:
            break;
    }
}
