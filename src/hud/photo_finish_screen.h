#pragma once
// PhotoFinishScreen ("InGamePhotoMaster.fng"): the card at the end of a race or at a roaming speed
// trap. It slows the action for 0.75 s, runs the cinematic camera for 0.75 s on real time, then
// shows the summary card with the photo, the result and the cash, and answers accept, the results
// button and restart. A restart chosen here or on the results screen over it is carried out when
// the card is destroyed. The statics are set by the post-race hooks before the push and read when
// the screen opens. SillyTextureStreamerManager streams the photo from its texture pack, one
// texture at a time, into 0x60000 bytes borrowed from the track-streaming pool. Main thread only.
#include "hud/quit_after_accept.h"
#include "main/timer.h"
#include "ui/menu_screen.h"

#include <cstdint>

class GRaceStatus;
class GRacerInfo;
struct FEImage;
struct ScreenConstructorData;

enum FERESULTTYPE
{
    FERESULTTYPE_RACE = 0,
    FERESULTTYPE_PURSUIT = 1,
    FERESULTTYPE_SPEEDTRAP = 2,
};

// The racer index of the local player: the first racer whose car exists and is a player's; -1
// when none is.
int FindPlayerRacerIndex(const GRaceStatus &race);

// The text label that the end-of-race screens show in place of a racer's time when its race did
// not end on its own finish: a blown engine, a wreck or a knock-out, in that order, and the
// not-available label for any other racer not finished; 0 for a racer that finished.
uint32_t RacerEndLabel(const GRacerInfo &racer);

// Streams up to four textures of one texture pack into images, in request order, after the pack.
// Each image is hidden until its own texture has arrived. Owns what it loaded.
class SillyTextureStreamerManager
{
  public:
    static constexpr int kMaxTextures = 4;
    static constexpr int kPoolBytes = 0x60000;
    static constexpr int kTexturePool = 7; // the track-streaming pool

    struct load_info
    {
        FEImage *LoadIntoImage = nullptr;
        uint32_t LoadingTexture = 0; // 0: a free entry
        bool IsLoaded = false;
    };

    explicit SillyTextureStreamerManager(const char *bundle);
    ~SillyTextureStreamerManager();
    SillyTextureStreamerManager(const SillyTextureStreamerManager &) = delete;
    SillyTextureStreamerManager &operator=(const SillyTextureStreamerManager &) = delete;

    void MakeSpaceInPoolCallback();
    // After the pack and after each texture has loaded.
    void LoadCallback();
    // Dropped when all four entries are taken.
    void Load(uint32_t texture, FEImage *image);
    void UnloadAll();
    // The parameters are the manager's handle, never its address: a completion that arrives after
    // the manager has gone finds none.
    static void MakeSpaceInPoolCallbackBridge(int handle);
    static void LoadCallbackBridge(void *handle);

    char BundleFileName[256] = {};
    load_info LoadInfos[kMaxTextures];
    bool mCurrentlyLoading = true;
    bool mMakeSpaceInPoolComplete = false;
    int mCurrentLoadingIndex = -1;

  private:
    int mHandle = 0;
};

class PhotoFinishScreen : public MenuScreen
{
  public:
    static constexpr uint32_t kPhotoImage = 0x286A9CD4;
    static constexpr uint32_t kContinueButton = 0x47FF4E7C;
    static constexpr uint32_t kSpeedTrapBadge = 0x857FB472;
    static constexpr uint32_t kTollBoothSpeed = 0x8BB39726;
    static constexpr uint32_t kTollBoothRaceTime = 0x424BB244;
    static constexpr uint32_t kTollBoothTimeLeft = 0x8A7F929C;
    static constexpr uint32_t kTollBoothCash = 0x42423E94;
    static constexpr uint32_t kRivalResult = 0x37BEA03B;
    static constexpr uint32_t kRivalCash = 0x9F4DF5BB;
    static constexpr uint32_t kSprintResult = 0xAB6AAFDD;
    static constexpr uint32_t kSprintCash = 0x3D1773DD;
    static constexpr uint32_t kMsgRestartConfirmed = 0xE1A57D51;
    static constexpr float kSlowdownSeconds = 0.75f;
    static constexpr float kIceCamSeconds = 0.75f;
    static constexpr const char *kTexturePack = "GLOBAL\\HUDTEXTURESPHOTOFINISH.BIN";

    static MenuScreen *Create(ScreenConstructorData *sd);
    explicit PhotoFinishScreen(ScreenConstructorData *sd);
    ~PhotoFinishScreen() override;

    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void Setup();
    // The accept of a career boss race's card, in the career's current bin with the boss races of
    // that bin not yet completed in career.
    void AcceptBossRace(unsigned int bin, unsigned int left);
    static unsigned int BossRacesLeft(unsigned int bin);

    static void SetTrapSpeed(float metresPerSecond) { mSpeedtrapSpeed = metresPerSecond; }
    static void SetTrapBounty(int bounty) { mSpeedtrapBounty = bounty; }
    static void SetActive(int active) { mActive = active; }
    static int GetActive() { return mActive; }

    static inline float mSpeedtrapSpeed = 0.0f; // m/s
    static inline int mSpeedtrapBounty = 0;
    static inline int mRestartSelected = 0;
    // The card is up: the gameplay manager holds its text messages meanwhile.
    static inline int mActive = 0;

    Timer mIceCamTimer{0};   // real-time ticks when the cinematic camera started; 0 when not running
    Timer mSlowdownTimer{0}; // real-time ticks when the slow motion started; 0 when over
    FERESULTTYPE fResultType = FERESULTTYPE_RACE;
    int mPhotoHash = 0;    // 0 for a speed trap
    QuitAfterAccept mQuit; // an accept that leaves for the front end, once it has been heard
    SillyTextureStreamerManager StreamTex;

  private:
    void StartIceCam();
    void ShowCard();
    void SetupSpeedTrap(const char *unit);
    void SetupRace(const char *unit);
    void AcceptRace();
    void AcceptCareerRace();
};
