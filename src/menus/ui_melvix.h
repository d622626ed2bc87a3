#pragma once
// The music playlist screen ("Mel_vix_Jukebox.fng"): the licensed songs in the first profile's
// play order, four rows on screen. The player moves a grabbed song up and down, sets where each
// song may play (off, menus, races, everywhere) and the play order (in order or shuffled), and
// previews a song. Every change is written into the profile at once and the music system is told
// to re-read the playlist; backing out with changes offers to restore the playlist as it was when
// the screen opened, and leaving any other way (the package's accept) keeps it and marks the
// options changed, for the save question on leaving the options. The screen owns its list rows,
// entries and the copy. Main thread only.
#include "profile/jukebox.h"
#include "ui/menu_screen.h"
#include "ui/scrollerina.h"

#include <cstdint>

class JukeBoxScrollerSlot : public ScrollerSlot
{
  public:
    // Row k (0 to 3): number, artist, song, album and playability strings.
    JukeBoxScrollerSlot(const char *package, int k);
};

class JukeBoxScrollerDatum : public ScrollerDatum
{
  public:
    JukeBoxScrollerDatum(uint32_t songIndex, uint8_t playability) : SongIndex(songIndex), PlayabilityField(playability)
    {
    }
    uint32_t SongIndex;
    uint8_t PlayabilityField;
};

class UIMelvixScreen : public MenuScreen
{
  public:
    static constexpr int kNumSlots = 4;
    static constexpr uint32_t kTrackOrder = 0xCA74A2FA;

    explicit UIMelvixScreen(ScreenConstructorData *sd);
    ~UIMelvixScreen() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    void SetupSongList();
    void RefreshHeader();
    static uint32_t GetPlaybilityString(int value);
    static uint32_t GetStateString(int value);
    bool OptionsDidNotChange() const;
    void RestoreOriginals();
    // The playlist's length: the songs there are, at most the playlist's 30 entries.
    static int CountSongs();

    Scrollerina Tracks;
    int NumSlots = kNumSlots;
    int NumSongs = 0;
    JukeboxEntry OriginalPlaylist[kMaxPlaylistSongs];
    int OriginalPlayState = 0;
    bool bTrackGrabbed = false;

  private:
    void ChangePlayability(bool right);
    void MoveSong(bool up);
    void Renumber();
    void WriteBack();
    void SendReRead();
    void SendPreview();
    void SendLeave();
};
