#pragma once
// The screens of the boot flow (menus/boot_flow_manager.h): the boot movies (logo, public-service
// and attract movies, from the fixed MovieData table), the title splash that waits for start and
// falls back to the attract movie when left idle, and the language menu, which has no options.
// Each is made by the screen factory when its package loads and moves the flow on when done.
// Main thread only.
#include "main/timer.h"
#include "menus/subtitler.h"
#include "ui/icon_scroller.h"
#include "ui/menu_screen.h"

#include <cstdint>

struct MovieScreenData
{
    const char *PackageName;
    const char *MovieToPlay;
    uint32_t ObjectHash; // the package's movie object
    uint32_t Bypassable; // 32-bit flags, as the table stores them
    uint32_t HasSubtitles;
};
constexpr int kNumBootMovies = 10;
extern const MovieScreenData MovieData[kNumBootMovies];
// The row of that package (compared without case), or null.
const MovieScreenData *FindBootMovie(const char *package);

// Development setting: a finished boot movie pops its package (and clears this) instead of moving
// the flow on.
extern int IsDebugPlayMovie;
// Seconds without input on the splash before the attract movie, and on the splash in all (0: no
// limit).
extern float SplashScreenMovieTimeout;
extern float SplashScreenTotalTimeout;

constexpr uint32_t kSplashAllowContinue = 0x35F8620B; // the splash package's intro is over

class MovieScreen : public MenuScreen
{
  public:
    explicit MovieScreen(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    bool IsBypassable() const { return bByPassable; }

  private:
    bool bByPassable = false;
    // The flow is moved on once: a skip and the movie's end can arrive in the same frame.
    bool bDone = false;
    SubTitler mSubtitler;
};

class SplashScreen : public MenuScreen
{
  public:
    static constexpr uint32_t kNotices[3] = {0x6521E5C2, 0x98257537, 0xA6813B08};
    static constexpr uint32_t kNoticeLabels[3] = {0x6521E5C2, 0x53F13FD1, 0xA1161AAF};

    explicit SplashScreen(ScreenConstructorData *sd);
    ~SplashScreen() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;

    bool AllowsContinue() const { return bAllowContinue; }
    const Timer &GetStartedTimer() const { return SplashStartedTimer; }
    // The latest input on a front-end pad, never before the splash started.
    Timer LastInputTime() const;
    // The first splash of a run loads the garage car behind the title.
    static inline bool sShownOnce = false;

  private:
    void Tick();

    bool bAllowContinue = false;
    bool bMovedOn = false;
    Timer SplashStartedTimer;
};

class LanguageSelectScreen : public IconScrollerMenu
{
  public:
    explicit LanguageSelectScreen(ScreenConstructorData *sd);
    void Setup() override {}

  private:
    Timer StartedTimer;
};
