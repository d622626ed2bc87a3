#pragma once
// The music caption ("chyron"): the screen of "Mel_vix.fng" (and "Chyron_IG.fng") naming the
// track now playing. Its screen lives in one block reserved at start-up, since it comes up over
// the game at any moment; the texts are owned copies, so a caller's buffer may go at once. In the
// front end the caption starts at once, in the game 5 s after it was summoned. Main thread only.
#include "main/timer.h"
#include "ui/menu_screen.h"

inline constexpr const char *kChyronPackage = "Mel_vix.fng";

// Takes the caption down when it is up.
void DismissChyron();

// The texts the caption shows.
struct ChyronTexts
{
    static constexpr int kMaxText = 64;
    char Song[kMaxText] = "Uninitialized";
    char Artist[kMaxText] = "Uninitialized";
    char Album[kMaxText] = "Uninitialized";
};

// Shows the caption of the song now playing: keeps the three texts when all are given (else the
// caption shows the last ones kept), takes down a caption already up and pushes the caption anew.
// Nothing while the cinematic camera editor is on.
void SummonChyron(const char *song, const char *artist, const char *album);
// Reserves the caption screen's memory; once, at start-up.
void InitChyron();
// The texts the last caption was given.
const ChyronTexts &GetChyronTexts();

class Chyron : public MenuScreen
{
  public:
    static constexpr uint32_t kTrackTitle = 0xF5387816; // "TRACKTITLE"
    static constexpr uint32_t kArtistName = 0x11DB9E17; // "ARTISTNAME"
    static constexpr uint32_t kAlbumTitle = 0x48097852; // "ALBUMTITLE"
    static constexpr float kInGameDelay = 5.0f;         // s
    static constexpr float kSmallWidth = 185.0f;        // widest text of "MELVIX_SML"
    static constexpr float kMediumWidth = 250.0f;       // widest text of "MELVIX_MED"

    explicit Chyron(ScreenConstructorData *sd) : MenuScreen(sd) {}
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    // Lays the caption out and shows the texts.
    void Start();
    // The reserved block is kept for the next caption.
    static void operator delete(void *) {}
    static void *operator new(size_t, void *at) { return at; }

    // The size message for the widest of the three texts.
    static const char *SizeMessage(float widest);
    bool IsWaiting() const { return mDelayTimer.GetPackedTime() != 0 && mDelayTimer.GetPackedTime() != 0x7FFFFFFF; }

    Timer mDelayTimer; // real time of the summon; unset at 0 or 0x7FFFFFFF
};
