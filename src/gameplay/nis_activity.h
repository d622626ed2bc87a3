#pragma once
// NISActivity: the in-game cut-scene, the one INIS of the game while it exists. It loads one scene
// (an animation scene of the animation player, or a moment: a camera track at a track marker near
// the player), takes over the cars the scene needs (by channel name: "car%d" handed over, "cop%d"
// made here), plays an optional movie before and after, settles the cars for 31 ticks, plays the
// scene with its event sequencer, lets the player skip it, and gives every car, setting, sound
// state and fade back when it is destroyed, posting MNISComplete. Every refusal ends in
// NISACTIVITY_COMPLETE, so the destruction always runs. Made by the activity factory as
// "NISActivity" (null while another exists or no simulation runs); small-object allocator; main
// thread only.
#include "base/bvector.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "gameplay/inis.h"
#include "main/event_sequencer.h"
#include "physics/ivehicle_cache.h"
#include "sim/sim_activity.h"

#include <cstddef>
#include <map>

class ActionQueue;
class CAnimMomentScene;
class IPlayer;
class MNotifyMovieFinished;
struct HSIMTASK__;
namespace Vexil
{
struct _h_HHANDLER__;
}

// Settings (development tweaks): moments may play; every scene is skipped as soon as it plays;
// scenes marked non-skippable may be skipped too (SkipMovies, main/config_item.h).
extern int Tweak_EnableNISMomements;
extern int SkipNISs;

enum NISACTIVITY_STATE
{
    NISACTIVITY_NONE = 0,
    NISACTIVITY_CREATING = 1,
    NISACTIVITY_LOADING = 2,
    NISACTIVITY_READY_TO_PLAY = 3,
    NISACTIVITY_PRE_MOVIE = 4,
    NISACTIVITY_PLAYING = 5,
    NISACTIVITY_POST_MOVIE = 6,
    NISACTIVITY_COMPLETE = 7,
};

// One car of the scene; the channel is the table's key.
struct NISCar
{
    IVehicle *mIVehiclePtr;
    UCrc32 mChannelName;

    static void *operator new(std::size_t size);
    static void operator delete(void *object, std::size_t size);
};

// The cars the scene makes for a car list (scene car list 0 to 11): vehicle keys for "cop1" on,
// 0 past the last. Lists outside 0 to 11 make none.
struct NISCarList
{
    static constexpr int kMaxCars = 8;
    unsigned int mKeys[kMaxCars];
    bool mSportCop; // "cop1" takes the player-car stable entry "COP_CROSS"'s customisation
};
bool GetNISCarList(int carList, NISCarList &out);

// Hides and releases every scenery prop, placeable scenery and car part whose model stands less
// than radius metres from position (simulation axes).
void NIS_NukeSmackablesWithinRange(const UMath::Vector3 &position, float radius);

class NISActivity : public Sim::Activity, public INIS, public EventSequencer::IContext, public IVehicleCache
{
  public:
    // Ticks the scene waits ready, so the cars settle on their suspension, before it plays.
    static constexpr int kSuspensionSettleTicks = 30;
    // A moment plays only near a marker that scores below this.
    static constexpr float kMarkerScoreLimit = 75.0f;
    // Seconds of real time an arrest scene waits after Load.
    static constexpr float kArrestWaitSeconds = 2.0f;
    // Metres around an arrest scene's origin cleared of props.
    static constexpr float kArrestClearRadius = 10.0f;
    // The scheduler's step cap (video frames) while a scene plays.
    static constexpr float kPlayingMaxTicksPerTimestep = 7.0f;
    static constexpr int kMovieNameSize = 64;

    static Sim::IActivity *Construct(Sim::Param param);
    static void *operator new(std::size_t size);
    static void operator delete(void *object, std::size_t size);

    NISActivity();
    ~NISActivity() override;

    // INIS
    void AddCar(UCrc32 channel, IVehicle *vehicle) override;
    IVehicle *GetCar(UCrc32 channel) override;
    void StartLocation(const UMath::Vector3 &position, float direction) override;
    void StartLocationInRenderCoords(const bVector3 &position, unsigned short angle) override;
    const UMath::Matrix4 &GetStartLocation() const override { return mStartLocation; }
    // Computed before the first loading pass; afterwards the stored value.
    const UMath::Matrix4 &GetStartCameraLocation() const override;
    void SetPreMovie(const char *name) override;
    void SetPostMovie(const char *name) override;
    unsigned int GetType() const override { return static_cast<unsigned int>(mNISType); }
    void Load(unsigned int type, const char *sceneName, int cameraTrack, bool startPlayingNow) override;
    bool SkipOverNIS() override;
    void Pause() override { mPause = true; }
    void UnPause() override { mPause = false; }
    bool IsLoaded() const override { return mState > NISACTIVITY_LOADING; }
    bool IsPlaying() const override { return mState == NISACTIVITY_PLAYING; }
    bool InMovie() const override { return mState == NISACTIVITY_PRE_MOVIE || mState == NISACTIVITY_POST_MOVIE; }
    void ServiceLoads() override;
    ICEScene *GetScene() override;
    CAnimScene *GetAnimScene() override;
    void Release() override;
    void StartEvents() override;
    void FireEventTag(const char *tag) override;
    void ResetEvents(float time) override;
    void StartPlayingNow() override;
    bool IsWorldMomement() const override { return mNISType == kMoment; }

    // Sim::ITaskable
    bool OnTask(HSIMTASK__ *task, float dT) override;
    // IAttachable
    void OnDetached(IAttachable *other) override;
    // EventSequencer::IContext
    bool SetDynamicData(const EventSequencer::System *system, EventDynamicData *data) override;
    // IVehicleCache
    const char *GetCacheName() const override { return "NISActivity"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *cache) const override;
    void OnRemovedVehicleCache(IVehicle *) override {}

    // SetDynamicData for the sequencer system of that id: the car of that channel fills the data,
    // "GLOBAL" gets the activity's handle; false (the system fires nothing) otherwise.
    bool SetSystemData(unsigned int systemId, EventDynamicData *data);
    void OnMovieComplete(const MNotifyMovieFinished &message);
    void RemoveCar(IVehicle *vehicle);
    bool IsCarListLoaded() const;
    void PrepareVehicles(int carList);

    NISACTIVITY_STATE GetState() const { return mState; }
    bool IsNonSkipable() const { return mNonSkipableNIS; }
    int GetCameraTrack() const { return mCameraTrackNumber; }
    unsigned int GetSceneHash() const { return mSceneHash; }
    int GetSettleTicks() const { return mSuspensionSettle; }
    EventSequencer::IEngine *GetSequencer() const { return mSequencer; }
    std::size_t GetNumCars() const { return mVehicleTable.size(); }

    // The stream's elapsed milliseconds, recorded by the sound stream's callback.
    static int mElapsedmsAudioTime;

  private:
    // CAnimChooser::eType, kept here as int so the header needs no animation types.
    static constexpr int kIntro = 0, kArrest = 1, kEnding = 2, kMoment = 4;

    bool SetSystemData(unsigned int systemId, EventDynamicData *data, const EventSequencer::System *system);
    void UpdatePreloading();
    void UpdateLoading();
    void Play();
    void UpdatePlaying(float dT);
    void JoyHandle(IPlayer *player);
    void Unload();
    bool GetNISStartLocation(UMath::Vector3 &out) const;
    void ApplySceneNameClasses(const char *sceneName);
    // Load's marker search and what follows a found marker; true when Load is over.
    bool PlaceAtMarker(const char *sceneName);
    void SetSceneSoundState();
    void ReturnCars();
    bool DisablesPreculler() const;

    using VehicleTable = std::map<unsigned int, NISCar *>;

    HSIMTASK__ *mUpdate;
    float mNISElapsedTime;
    ActionQueue *mActionQ;
    NISACTIVITY_STATE mState;
    Vexil::_h_HHANDLER__ *mMsgMovieComplete;
    int mNISType;
    bVector3 mNISPosition;
    float mNISDirection;
    char mPreMovie[kMovieNameSize];
    char mPostMovie[kMovieNameSize];
    char mSceneName[kMovieNameSize];
    unsigned int mSceneHash;
    UCrc32 mSequencerID;
    CAnimScene *mAnimScene;
    int mAnimHandle;
    int mCameraTrackNumber;
    float mDefault_MaxTicksPerTimestep;
    VehicleTable mVehicleTable;
    EventSequencer::IEngine *mSequencer;
    UMath::Matrix4 mStartLocation;
    mutable UMath::Matrix4 mStartCameraLocation;
    bool mStartPlayingNow;
    bool mRunningThroughICE;
    int mLoadAttemptCount;
    int mSuspensionSettle;
    CAnimMomentScene *mMomentScene;
    bool mUsingFEngOverlay;
    bool mCareerNIS;
    bool mDDayNIS;
    bool mBlackListNIS;
    bool mNonSkipableNIS;
    bool mPause;
    bool mPrecullerDisabled;
    bool mArrestEnd;
    bool mReleased;
    float loadStartTime;
};
