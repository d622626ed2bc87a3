/*
 * Shows the profile's playlist as a scrolling list and edits it in place. Each row's datum carries
 * a song index and a playability value that mirror one playlist entry, so an edit has to keep
 * datum, row text and profile in step before the music system is told to read again. The
 * constructor copies the playlist and play state before anything can change; that copy serves both
 * to detect changes and to undo them. Leaving takes two steps: a leave message to the package,
 * then the switch to the sub menu once the exit has completed.
 */
#include "menus/ui_melvix.h"

#include "audio/audio_settings.h"
#include "base/bstring.h"
#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "profile/fe_database_entry.h"
#include "ui/dialog_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kMsgPadLTrigger = 0x5073EF13; // "PAD_LTRIGGER"
constexpr uint32_t kMsgPadRTrigger = 0xD9FEEC59; // "PAD_RTRIGGER"
constexpr uint32_t kMsgPadButton4 = 0xC519BFC3;  // "PAD_BUTTON4"
constexpr uint32_t kMsgPadButton5 = 0xC519BFC4;  // "PAD_BUTTON5"
constexpr uint32_t kMsgLeaveScreen = 0x587C018B; // "LEAVE_SCREEN"
constexpr uint32_t kDiscardYes = 0x775DBA97;
constexpr uint32_t kCaptionYes = 0x70E01038;
constexpr uint32_t kCaptionNo = 0x417B25E4;
constexpr uint32_t kConfirmDiscard = 0xE9CB802F;
// One base per text column, in the order in which SetupSongList adds the texts: number, artist,
// song, album, playability.
constexpr uint32_t kRowStrings[5] = {0xE454E9A5, 0x66646FC4, 0x2890C8AF, 0x77BD189E, 0xF3EBDC4E};
// Goes out on the same port as a re-read, which carries 0; the path event value alone tells the
// two apart.
constexpr uint32_t kLeavePathEvent = 0xFFFFFFFFu;

UserProfile *Profile()
{
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0) : nullptr;
}

// Null exactly when there is no first profile, so callers need one test for both cases.
AudioSettings *Audio()
{
    UserProfile *p = Profile();
    return p ? &p->GetOptions()->TheAudioSettings : nullptr;
}

// The song of a playlist entry; null for an index past the song list.
const stSongInfo *Song(uint32_t index)
{
    return Songs != nullptr && index < static_cast<uint32_t>(g_MaxSongs) ? Songs[index] : nullptr;
}

// Lets a missing song or an untranslated label show as an empty column instead of passing null on
// as a string.
const char *Text(const char *text)
{
    return text != nullptr ? text : "";
}

void Deliver(const char *port, uint32_t pathEvent)
{
    MControlWayloom music(true, pathEvent, 0, 0);
    music.SetPort(UCrc32(port));
    music.Deliver();
}

// The datum's n-th text (from 0).
ScrollerDatumNode *Column(ScrollerDatum *datum, int n)
{
    // Walks from the head of the list, so a column number past the last text ends in null and
    // SetColumn then does nothing.
    ScrollerDatumNode *node = ListFirst(datum->Strings);
    for (int i = 0; node != nullptr && i < n; ++i)
        node = ListNext(datum->Strings, node);
    return node;
}

void SetColumn(ScrollerDatum *datum, int n, const char *text)
{
    if (ScrollerDatumNode *node = Column(datum, n))
    {
        bSafeStrCpy(node->String, text, sizeof(node->String));
        // The hash is cleared along with the copy so that the node stands for this plain text and
        // not for a language label.
        node->LanguageHash = 0;
    }
}
} // namespace

// Rows count from 0 but the mouse regions from 1, so row 0 uses "MOUSE_REGION_1". The string
// hashes are consecutive per row: row 2 finds its number string at 0xE454E9A5 + 2 = 0xE454E9A7.
JukeBoxScrollerSlot::JukeBoxScrollerSlot(const char *package, int k)
    : ScrollerSlot(FEngFindObject(package, FEngHashString("MOUSE_REGION_%d", k + 1)))
{
    for (uint32_t base : kRowStrings)
        AddString(FEngFindObject(package, base + static_cast<uint32_t>(k)));
}

UIMelvixScreen::UIMelvixScreen(ScreenConstructorData *sd)
    : MenuScreen(sd), Tracks(GetPackageName(), "ARRAY_SCROLL_REGION", "ScrollBar", true, true, false, false)
{
    // Comes first because SetupSongList and the later comparisons all loop up to NumSongs.
    NumSongs = CountSongs();
    // The whole array is copied, though only the first NumSongs entries are compared or restored
    // later.
    if (UserProfile *p = Profile())
        std::copy(p->Playlist, p->Playlist + kMaxPlaylistSongs, OriginalPlaylist);
    if (const AudioSettings *a = Audio())
        OriginalPlayState = a->PlayState;
    SetupSongList();
}

UIMelvixScreen::~UIMelvixScreen() = default;

int UIMelvixScreen::CountSongs()
{
    // The playlist has room for 30 entries: a longer song list shows its first 30.
    return std::clamp(g_MaxSongs, 0, kMaxPlaylistSongs);
}

// A value outside 0 to 3 gives label 0, which the callers pass through Text so that a null result
// shows as an empty string.
uint32_t UIMelvixScreen::GetPlaybilityString(int value)
{
    static constexpr uint32_t kLabels[4] = {0x9CCE9F86, 0x5278C50B, 0x5C1B351C, 0x9CCE64C4};
    return value >= 0 && value <= 3 ? kLabels[value] : 0;
}

uint32_t UIMelvixScreen::GetStateString(int value)
{
    return value == 0 ? 0x4CA36B89 : value == 1 ? 0xA9C9C8F7 : 0;
}

// Builds one datum per playlist entry in play order. Without a profile the list stays empty, but
// the slots and the header are still set up.
void UIMelvixScreen::SetupSongList()
{
    for (int k = 0; k < NumSlots; ++k)
        Tracks.AddSlot(new JukeBoxScrollerSlot(GetPackageName(), k));
    UserProfile *profile = Profile();
    for (int i = 0; profile != nullptr && i < NumSongs; ++i)
    {
        const JukeboxEntry &entry = profile->Playlist[i];
        // An entry whose index is past the song list still gets a row, with empty artist, song and
        // album, so that row order and playlist order keep matching.
        const stSongInfo *song = Song(entry.SongIndex);
        auto *datum = new JukeBoxScrollerDatum(entry.SongIndex, entry.PlayabilityField);
        // Eight characters are ample, as the list has at most 30 rows.
        char number[8];
        FEngSNPrintf(number, sizeof(number), "%d", i + 1);
        datum->AddString(number);
        datum->AddString(Text(song ? song->Artist : nullptr));
        datum->AddString(Text(song ? song->SongName : nullptr));
        datum->AddString(Text(song ? song->Album : nullptr));
        datum->AddString(Text(GetLocalizedString(GetPlaybilityString(entry.PlayabilityField))));
        Tracks.AddData(datum);
    }
    Tracks.Update(true);
    RefreshHeader();
}

void UIMelvixScreen::RefreshHeader()
{
    const AudioSettings *a = Audio();
    if (FEString *order = FEngFindString(GetPackageName(), kTrackOrder))
        FEngSetLanguageHash(order, GetStateString(a ? a->PlayState : 0));
}

// Compares values, not whether an edit took place: a song moved down and then back up counts as
// unchanged. With no profile there is nothing to lose, so the answer is true and back leaves
// without a question.
bool UIMelvixScreen::OptionsDidNotChange() const
{
    const UserProfile *p = Profile();
    const AudioSettings *a = Audio();
    if (p == nullptr || a == nullptr)
        return true;
    for (int i = 0; i < NumSongs; ++i)
        if (p->Playlist[i].SongIndex != OriginalPlaylist[i].SongIndex ||
            p->Playlist[i].PlayabilityField != OriginalPlaylist[i].PlayabilityField)
            return false;
    return a->PlayState == OriginalPlayState;
}

// Rewrites the profile only; the rows on screen keep the edited order, which is fine because the
// one caller leaves the screen right after.
void UIMelvixScreen::RestoreOriginals()
{
    if (UserProfile *p = Profile())
        std::copy(OriginalPlaylist, OriginalPlaylist + NumSongs, p->Playlist);
    if (AudioSettings *a = Audio())
        a->PlayState = OriginalPlayState;
}

void UIMelvixScreen::SendReRead()
{
    Deliver("MelvixInit", 0);
}

void UIMelvixScreen::SendLeave()
{
    Deliver("MelvixInit", kLeavePathEvent);
}

// Takes the song from the selected row and plays it through its path event. An empty list or an
// index past the song list sends nothing.
void UIMelvixScreen::SendPreview()
{
    auto *datum = static_cast<JukeBoxScrollerDatum *>(Tracks.GetSelectedDatum());
    const stSongInfo *song = datum ? Song(datum->SongIndex) : nullptr;
    if (song != nullptr)
        Deliver("Wayloom5", static_cast<uint32_t>(song->PathEvent));
}

// Steps the selected song's value by one and wraps at both ends: right from ePLAY_ALL gives
// ePLAY_OFF, and left from ePLAY_OFF gives ePLAY_ALL. The entry is looked up by song index, not by
// row number.
void UIMelvixScreen::ChangePlayability(bool right)
{
    auto *datum = static_cast<JukeBoxScrollerDatum *>(Tracks.GetSelectedDatum());
    UserProfile *profile = Profile();
    if (datum == nullptr || profile == nullptr)
        return;
    JukeboxEntry *entry = nullptr;
    for (int i = 0; i < NumSongs && entry == nullptr; ++i)
        if (profile->Playlist[i].SongIndex == datum->SongIndex)
            entry = &profile->Playlist[i];
    // A song the playlist does not hold changes nothing (rather than some other song's entry).
    if (entry == nullptr)
        return;
    const int value = entry->PlayabilityField;
    const int next = right ? (value >= ePLAY_ALL ? ePLAY_OFF : value + 1) : (value <= ePLAY_OFF ? ePLAY_ALL : value - 1);
    entry->PlayabilityField = static_cast<uint8_t>(next);
    // The datum must follow the profile, because WriteBack copies the datums over the playlist at
    // the next move and an old value here would undo this change.
    datum->PlayabilityField = entry->PlayabilityField;
    // Column 4 is the fifth text that SetupSongList adds, the playability label.
    SetColumn(datum, 4, Text(GetLocalizedString(GetPlaybilityString(next))));
    Tracks.Update(true);
    SendReRead();
}

// The number is a text of the datum and travels with it. If the second song moves up the column
// reads 2, 1 until this sets it to 1, 2 again.
void UIMelvixScreen::Renumber()
{
    int n = 1;
    for (ScrollerDatum *d = Tracks.GetFirstDatum(); d != nullptr; d = ListNext(Tracks.Data, d), ++n)
    {
        char number[8];
        FEngSNPrintf(number, sizeof(number), "%d", n);
        SetColumn(d, 0, number);
    }
}

// Makes the list order the playlist order. It stops at NumSongs, so playlist entries beyond the
// shown ones keep their contents.
void UIMelvixScreen::WriteBack()
{
    UserProfile *profile = Profile();
    if (profile == nullptr)
        return;
    int i = 0;
    for (ScrollerDatum *d = Tracks.GetFirstDatum(); d != nullptr && i < NumSongs; d = ListNext(Tracks.Data, d), ++i)
    {
        const auto *datum = static_cast<const JukeBoxScrollerDatum *>(d);
        profile->Playlist[i].SongIndex = datum->SongIndex;
        profile->Playlist[i].PlayabilityField = datum->PlayabilityField;
    }
}

// The order matters: the numbers are corrected before the rows are redrawn, and the profile is
// written before the music system is told to read it.
void UIMelvixScreen::MoveSong(bool up)
{
    Tracks.MoveSelected(up ? eSD_PREV : eSD_NEXT, true);
    Renumber();
    Tracks.Update(true);
    WriteBack();
    SendReRead();
}

void UIMelvixScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    switch (msg)
    {
        case FE_MSG_INIT_COMPLETE:
            if (ScrollerSlot *slot = Tracks.GetSelectedSlot())
                slot->SetScript(FE_SCRIPT_HIGHLIGHT);
            return;
        case kMsgPadLTrigger:
        case kMsgPadRTrigger:
            // Either trigger flips between the two play orders. Only the low byte is tested: 0
            // becomes 1 and anything else becomes 0.
            if (AudioSettings *a = Audio())
                a->PlayState = (a->PlayState & 0xFF) == 0 ? 1 : 0;
            RefreshHeader();
            SendReRead();
            return;
        case FE_MSG_PAD_UP:
        case FE_MSG_PAD_DOWN:
            // While a song is grabbed the same keys carry it along instead of moving the
            // selection.
            if (bTrackGrabbed)
                MoveSong(msg == FE_MSG_PAD_UP);
            else
                Tracks.Scroll(msg == FE_MSG_PAD_UP ? eSD_PREV : eSD_NEXT);
            return;
        case FE_MSG_PAD_LEFT:
        case FE_MSG_PAD_RIGHT:
            ChangePlayability(msg == FE_MSG_PAD_RIGHT);
            return;
        case kMsgPadButton4:
            SendPreview();
            return;
        case kMsgPadButton5:
            bTrackGrabbed = !bTrackGrabbed;
            return;
        case FE_MSG_PAD_BACK:
            // The No answer sends dialog_message_no, which falls to the default case below, so the
            // player stays on the screen with the edits in place. The second button, No, is the
            // preselected one.
            if (OptionsDidNotChange())
            {
                if (cFEng *feng = cFEng::Get())
                    feng->QueuePackageMessage(kMsgLeaveScreen, GetPackageName(), nullptr);
            }
            else
                DialogInterface::ShowTwoButtons(GetPackageName(), "Dialog.fng", dialog_alert, kCaptionYes, kCaptionNo,
                                                kDiscardYes, dialog_message_no, dialog_message_no, first_dialog_button2,
                                                kConfirmDiscard);
            SendReRead();
            return;
        case kDiscardYes:
            // Must come before the exit completes, as the options are compared with the copy there
            // and would otherwise be marked as changed.
            RestoreOriginals();
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageMessage(kMsgLeaveScreen, GetPackageName(), nullptr);
            return;
        case FE_MSG_EXIT_COMPLETE:
            SendLeave();
            // The flag is combined with its old value, so a change made on another options screen
            // is not forgotten when this one is left untouched.
            if (FEDatabase != nullptr)
                FEDatabase->SetOptionsDirty(FEDatabase->IsOptionsDirty() || !OptionsDidNotChange());
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageSwitch("MainMenu_Sub.fng", 0, GetPackage() ? GetPackage()->Controllers : 0xFF,
                                         false);
            return;
        default:
            return;
    }
}
