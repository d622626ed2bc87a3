/*
 * Runs one cut-scene from load to cleanup as a state machine that several callers push forward.
 * Load places the scene and picks the first state, ServiceLoads brings the animation and its sound
 * in, and OnTask waits, plays and finally releases. A moment skips the loading states and goes
 * straight from Load to playing, with a small scene object in place of an animation. The start
 * location and movie names must be set before Load, which reads them. Paths that give up set
 * NISACTIVITY_COMPLETE, and Release and the destructor then undo what was switched on.
 */
#include "gameplay/nis_activity.h"

#include "anim/anim_arrest.h"
#include "anim/anim_directory.h"
#include "anim/anim_locator.h"
#include "anim/anim_scene.h"
#include "anim/nis_anim.h"
#include "anim/world_anim_entry.h"
#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "audio/sound_players.h"
#include "base/bmath.h"
#include "base/bstring.h"
#include "base/fastmem.h"
#include "base/message.h"
#include "camera/ice_manager.h"
#include "cars/car_lights.h"
#include "cars/car_render_conn.h"
#include "cars/car_render_info.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "hud/fade_screen.h"
#include "input/action_queue.h"
#include "input/ifeedback.h"
#include "input/isteering_wheel.h"
#include "main/config_item.h"
#include "main/main_loop.h"
#include "main/region_load.h"
#include "main/timer.h"
#include "physics/ivehicle.h"
#include "profile/player_settings.h"
#include "render/emitter_system.h"
#include "sim/sim.h"
#include "speech/jvx_dispatch.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "track/face_pixelation.h"
#include "track/scenery.h"
#include "track/scenery_group.h"
#include "track/track_marker.h"
#include "track/track_streamer.h"
#include "track/visual_treatment.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "vehicle/idamageable.h"
#include "world/wcollision_mgr.h"

int Tweak_EnableNISMomements = 1;
int SkipNISs = 0;
int NISActivity::mElapsedmsAudioTime = 0;

// The scene object of a moment: a camera track at a marker, with no animation. The activity
// advances its clock.
class CAnimMomentScene : public ICEScene
{
  public:
    CAnimMomentScene(unsigned int sceneHash, int track, const bMatrix4 &rotation, const bMatrix4 &transform)
        : mSceneHash(sceneHash), mCamera_track_number(track), mTimeElapsed(0.0f), mTotalTime(1.0f),
          mSceneRotationMatrix(rotation), mSceneTransformMatrix(transform)
    {
    }
    unsigned int GetSceneHash() const override { return mSceneHash; }
    int GetCameraTrackNumber() const override { return mCamera_track_number; }
    bool IsControllingCamera() const override { return true; }
    bool IsCameraFixingElevation() const override { return false; }
    // The clock is not driven through this interface: UpdatePlaying adds to mTimeElapsed directly,
    // so SetTime, Pause and UnPause do nothing. Pausing a moment works through the activity's own
    // mPause, which turns the time step into 0.
    void SetTime(float) override {}
    void Pause() override {}
    void UnPause() override {}
    bool IsPlaying() const override { return true; }
    float GetTimeStart() const override { return 0.0f; }
    float GetTimeTotalLength() const override { return mTotalTime; }
    float GetTimeElapsed() const override { return mTimeElapsed; }
    // Hands out the address of a member, so the pointer is good only as long as this object, which
    // the activity's destructor deletes.
    const bMatrix4 *GetSceneRotationMatrix() const override { return &mSceneRotationMatrix; }
    const bMatrix4 *GetSceneTransformMatrix() const override { return &mSceneTransformMatrix; }

    unsigned int mSceneHash;
    int mCamera_track_number;
    float mTimeElapsed;
    // Stays at the constructor's 1.0 unless PlaceAtMarker finds a playback track and copies its
    // length here.
    float mTotalTime;
    bMatrix4 mSceneRotationMatrix;
    bMatrix4 mSceneTransformMatrix;
};

namespace
{
Sim::IActivity::Prototype gNISActivityPrototype(UCrc32("NISActivity"), &NISActivity::Construct);

// Scenes that switch the world's pre-culler off while they play.
const char *const NisNamesToDisablePreculler[] = {"IntroNisBL09"};

// The fade script of the fade-in once a scene plays.
constexpr int kPlayingFadeScript = 0x0161A918;

float RealSeconds()
{
    // The packed time counts 4000 units to the second: 8000 * 0.00025 = 2.0 seconds. Load and the
    // arrest wait in UpdateLoading both read this clock, so that wait does not follow simulation
    // time.
    return static_cast<float>(RealTimer.GetPackedTime()) * 0.00025f;
}

// Changes axes between the two conventions: simulation height is y, render height is z. Simulation
// (1, 2, 3) becomes render (3, -1, 2), and RenderToSim turns that back into (1, 2, 3). The two
// functions must stay exact inverses, because the start position is stored in both forms.
bVector3 SimToRender(const UMath::Vector3 &sim)
{
    return bVector3(sim.z, -sim.x, sim.y);
}

UMath::Vector3 RenderToSim(const bVector3 &render)
{
    return UMath::Vector3{-render.y, render.z, render.x};
}

UMath::Vector3 Translation(const UMath::Matrix4 &m)
{
    return UMath::Vector3{m.v3.x, m.v3.y, m.v3.z};
}

// Replaces the translation row alone and sets its w to 1; the rotation rows keep what they held,
// which for both start matrices is the identity from the constructor.
void SetTranslation(UMath::Matrix4 &m, const UMath::Vector3 &p)
{
    m.v3 = UMath::Vector4{p.x, p.y, p.z, 1.0f};
}

// A plain function, because the sound player takes a callback without an object. That is why the
// elapsed time lives in a static member, shared by whichever activity exists.
void StreamElapsed(unsigned, int elapsedms)
{
    NISActivity::mElapsedmsAudioTime = elapsedms;
}

bool HasPrefix(const char *name, const char *prefix, int length)
{
    return bStrNICmp(name, prefix, length) == 0;
}

// The scene transform the animation locator gives: the rotation, then the translation.
void SceneMatrices(bMatrix4 &rotation, bMatrix4 &transform)
{
    // Both results depend on the origin last given to CAnimLocator, so StartLocation or
    // StartLocationInRenderCoords has to run first.
    bMatrix4 translation;
    CAnimLocator::GetInitialAnimMatricies(rotation, translation, true);
    bMulMatrix(&transform, &translation, &rotation);
}

// The car list of the scene in the candidate data's special car-list scenes; -1 when not listed.
int SceneCarList(unsigned int sceneHash)
{
    const CAnimCandidateData *data = TheAnimCandidateData;
    if (data == nullptr)
        return -1;
    // The stored count is clamped to the array's capacity, so a larger count in the data cannot
    // index past the end. If a scene is listed twice, the first entry wins.
    const unsigned int count = data->mSpecialCarListCount < CAnimCandidateData::kMaxSpecialCarLists
                                   ? data->mSpecialCarListCount
                                   : CAnimCandidateData::kMaxSpecialCarLists;
    for (unsigned int i = 0; i < count; ++i)
        if (data->mSpecialCarListAnim[i].mSceneHash == sceneHash)
            return static_cast<int>(data->mSpecialCarListAnim[i].mSpecialCarList);
    return -1;
}
} // namespace

Sim::IActivity *NISActivity::Construct(Sim::Param)
{
    // Without a simulation no task would ever tick the scene to its release, and the INIS it
    // holds would block every later cut-scene.
    if (INIS::Exists() || !Sim::Exists())
        return nullptr;
    return new NISActivity();
}

void *NISActivity::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), "NISActivity");
}

// The allocator is told the size again when the block is freed, so the size and the name here have
// to match those used in operator new.
void NISActivity::operator delete(void *object, std::size_t size)
{
    if (object != nullptr)
        gFastMem.Free(object, static_cast<unsigned int>(size), "NISActivity");
}

NISActivity::NISActivity()
    : Sim::Activity(3), INIS(this), EventSequencer::IContext(this), IVehicleCache(this), mUpdate(nullptr),
      mNISElapsedTime(0.0f), mActionQ(nullptr), mState(NISACTIVITY_NONE), mMsgMovieComplete(nullptr), mNISType(kIntro),
      mNISPosition(0.0f, 0.0f, 0.0f), mNISDirection(0.0f), mPreMovie(), mPostMovie(), mSceneName(), mSceneHash(0),
      mSequencerID(), mAnimScene(nullptr), mAnimHandle(0), mCameraTrackNumber(0), mDefault_MaxTicksPerTimestep(4.0f),
      mSequencer(nullptr), mStartLocation(UMath::Matrix4::kIdentity), mStartCameraLocation(UMath::Matrix4::kIdentity),
      mStartPlayingNow(true), mRunningThroughICE(false), mLoadAttemptCount(0), mSuspensionSettle(0),
      mMomentScene(nullptr), mUsingFEngOverlay(false), mCareerNIS(false), mDDayNIS(false), mBlackListNIS(false),
      mNonSkipableNIS(false), mPause(false), mPrecullerDisabled(false), mArrestEnd(false), mReleased(false),
      loadStartTime(0.0f)
{
    mActionQ = new ActionQueue(true);
    mMsgMovieComplete = Vexil::Handler(this, &NISActivity::OnMovieComplete)._AddToPort(UCrc32("Gameplay"));
    mUpdate = Sim::AddTask(UCrc32("WorldUpdate"), 1.0f, this, 0.0f, Sim::TASK_FRAME_FIXED);
}

NISActivity::~NISActivity()
{
    // The message handler and the task go first, so neither can call into an activity that is
    // being taken apart.
    Vexil::Handler::Destroy(mMsgMovieComplete);
    Sim::RemoveTask(mUpdate, this);
    Unload();
    if (g_pJVXSound != nullptr)
        g_pJVXSound->NISFinished();
    if (bStrICmp(mSceneName, "IntroNisFlyInDD") == 0)
        SetSoundControlState(false, SNDSTATE_NIS_321, "DDAY flyin");
    // The cars go back before MNISComplete is posted below, so whoever reacts to that message
    // finds the scene's hold on them already ended.
    ReturnCars();
    delete mMomentScene;
    mMomentScene = nullptr;
    new ESndGameState(eNIS_Busted, false);
    MNISComplete(nullptr).Post(UCrc32("Gameplay"));
    delete mActionQ;
}

void NISActivity::StartLocation(const UMath::Vector3 &position, float direction)
{
    // The position is kept twice, in simulation axes in mStartLocation and in render axes in
    // mNISPosition, and the animation origin is set to match; change them together. The direction
    // is in turns: 0.25 * 65536 gives the angle 16384. Going through int before the 16-bit cast
    // makes whole turns wrap, so 1.0 becomes 65536 and then 0.
    SetTranslation(mStartLocation, position);
    mNISPosition = SimToRender(position);
    mNISDirection = direction;
    CAnimLocator::SetAnimOriginPosition(mNISPosition,
                                        static_cast<unsigned short>(static_cast<int>(direction * 65536.0f)));
}

void NISActivity::StartLocationInRenderCoords(const bVector3 &position, unsigned short angle)
{
    mNISPosition = position;
    mNISDirection = static_cast<float>(angle) / 65536.0f;
    SetTranslation(mStartLocation, RenderToSim(position));
    CAnimLocator::SetAnimOriginPosition(position, angle);
}

const UMath::Matrix4 &NISActivity::GetStartCameraLocation() const
{
    // Recomputed on each call until the first pass of UpdateLoading raises the counter, then
    // frozen. Until then it follows changes to the start location. When the camera track yields no
    // usable eye position, the scene's start location stands in.
    if (mLoadAttemptCount == 0)
    {
        UMath::Vector3 eye;
        SetTranslation(mStartCameraLocation, GetNISStartLocation(eye) ? eye : Translation(mStartLocation));
    }
    return mStartCameraLocation;
}

void NISActivity::SetPreMovie(const char *name)
{
    // Cleared first, so a null or empty name removes a movie set earlier. Load tests the first
    // character to decide whether a movie comes before the scene.
    mPreMovie[0] = '\0';
    if (name != nullptr && name[0] != '\0')
        bSafeStrCpy(mPreMovie, name, kMovieNameSize);
}

void NISActivity::SetPostMovie(const char *name)
{
    mPostMovie[0] = '\0';
    if (name != nullptr && name[0] != '\0')
        bSafeStrCpy(mPostMovie, name, kMovieNameSize);
}

void NISActivity::ApplySceneNameClasses(const char *sceneName)
{
    if (sceneName == nullptr)
        return;
    // Prefixes are compared without regard to case and the first match wins. "IntroNisBL09" sets
    // the non-skippable, blacklist and career flags, while "IntroNis10" sets non-skippable and
    // career but not blacklist. The flags are only raised here, never cleared; they steer
    // SkipOverNIS and SetSceneSoundState.
    if (HasPrefix(sceneName, "IntroNisBL", 10))
        mNonSkipableNIS = mBlackListNIS = mCareerNIS = true;
    else if (HasPrefix(sceneName, "IntroNisDD", 10))
        mNonSkipableNIS = mDDayNIS = true;
    else if (HasPrefix(sceneName, "IntroNis10", 10))
        mNonSkipableNIS = mCareerNIS = true;
    else if (HasPrefix(sceneName, "EndingNIS", 9))
        mNonSkipableNIS = mCareerNIS = true;
}

bool NISActivity::DisablesPreculler() const
{
    // Compares the whole name, unlike the prefix tests above, so a scene with a similar beginning
    // is not affected.
    for (const char *name : NisNamesToDisablePreculler)
        if (bStrICmp(mSceneName, name) == 0)
            return true;
    return false;
}

void NISActivity::Load(unsigned int type, const char *sceneName, int cameraTrack, bool startPlayingNow)
{
    // Taken before anything else, since an arrest scene measures its minimum wait from this
    // moment.
    loadStartTime = RealSeconds();
    mNISType = static_cast<int>(type);
    mSceneHash = sceneName != nullptr ? bStringHash(sceneName) : 0;
    bSafeStrCpy(mSceneName, sceneName, kMovieNameSize);
    ApplySceneNameClasses(sceneName);
    if (AnimCfg_DisableAnimations != 0 || Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN)
    {
        // Nothing is released here. The next OnTask sees the completed state and calls Release, so
        // a refused scene leaves by the same route as a finished one.
        mState = NISACTIVITY_COMPLETE;
        return;
    }
    if (mNISType == kMoment && Tweak_EnableNISMomements == 0 && !TheICEManager.IsEditorOn())
    {
        mState = NISACTIVITY_COMPLETE;
        return;
    }
    mCameraTrackNumber = cameraTrack;
    // True means the state is already decided: a moment is either playing or complete, and none of
    // the loading steps below apply to it.
    if (PlaceAtMarker(sceneName))
        return;
    mStartPlayingNow = startPlayingNow;
    mRunningThroughICE = TheICEManager.IsEditorOn();
    TheTrackStreamer.EnableZoneSwitching();
    bStreamingPositionFromICE = true;
    if (sceneName != nullptr && sceneName[0] != '\0')
    {
        PrepareVehicles(SceneCarList(mSceneHash));
        // With no movie to cover the load, arrest and ending scenes bring up the busted loading
        // state. The overlay flag records that something is on screen which UpdatePlaying, or
        // Release if the scene never plays, has to take down.
        if ((mNISType == kArrest || mNISType == kEnding) && mPreMovie[0] == '\0')
        {
            mUsingFEngOverlay = true;
            new ESndGameState(eLOAD_BustedLoading, true);
        }
        new EFadeScreenOn(false);
        mSequencerID = UCrc32(sceneName);
    }
    // With a movie, loading does not start here: OnMovieComplete moves the state to creating and
    // calls UpdatePreloading. Without one, the load is requested within this call.
    if (mPreMovie[0] != '\0')
    {
        mUsingFEngOverlay = true;
        new EPlayRaceMovie(mPreMovie);
        mState = NISACTIVITY_PRE_MOVIE;
    }
    else
    {
        mState = NISACTIVITY_CREATING;
        UpdatePreloading();
    }
    const unsigned int door = bStringHash("SCENERY_GROUP_DOOR");
    if (FindSceneryGroup(door) != nullptr)
        DisableSceneryGroup(door);
}

bool NISActivity::PlaceAtMarker(const char *sceneName)
{
    if (TheAnimCandidateData == nullptr)
        return false;
    int index = -1;
    float score = kMarkerScoreLimit;
    // Turns the direction into a 16-bit angle by way of degrees: 0.25 turns is 90 * 65536 =
    // 5898240, and dividing by 360 gives 16384.
    const unsigned short heading =
        static_cast<unsigned short>(static_cast<int>(mNISDirection * 360.0f * 65536.0f) / 360);
    const TrackPositionMarker *marker =
        TheAnimCandidateData->GetClosestMarker(mSceneHash, mNISPosition, &index, &score, heading);
    if (marker == nullptr)
        return false;
    // From here the marker's position and angle replace those the caller gave. Scenes other than
    // moments take the marker whatever its score.
    StartLocationInRenderCoords(marker->Position, marker->Angle);
    // With the editor on, the origin still moves to the marker, but the requested camera track is
    // kept and the grounding, prop clearing and moment start are skipped.
    if (TheICEManager.IsEditorOn())
        return false;
    if (mNISType == kArrest)
    {
        WCollisionMgr collision(0, 3);
        float height = 0.0f;
        // Without ground under the marker the origin stays where the marker is.
        if (collision.GetWorldHeightAtPointRigorous(Translation(mStartLocation), height, nullptr))
        {
            bVector3 grounded = marker->Position;
            // The collision query works in simulation axes, where height is y; the same value is z
            // in render axes, so it can be assigned directly.
            grounded.z = height;
            StartLocationInRenderCoords(grounded, marker->Angle);
        }
        // Uses the start location after the grounding above, so the cleared circle is centred on
        // the final origin.
        NIS_NukeSmackablesWithinRange(Translation(mStartLocation), kArrestClearRadius);
    }
    bMatrix4 rotation;
    bMatrix4 transform;
    SceneMatrices(rotation, transform);
    // Overrides the track number passed to Load. The transform has to be built after the origin is
    // final, because the choice of track is made against it.
    mCameraTrackNumber =
        TheICEManager.ChooseGoodSceneCameraTrackIndex(sceneName != nullptr ? bStringHash(sceneName) : 0, transform);
    if (mNISType != kMoment)
        return false;
    // The score must be strictly below the limit: 74.9 plays and 75.0 does not. Written as a
    // negated comparison, it also turns away a score that is not a number.
    if (!(score < kMarkerScoreLimit))
    {
        mState = NISACTIVITY_COMPLETE;
        return true;
    }
    new EBecomeAiCar();
    // A moment enters the playing state directly, without Play, so it has no sequencer and no
    // settling ticks. Release pairs the change to an AI car with EBecomePlayerCar.
    mState = NISACTIVITY_PLAYING;
    mMomentScene = new CAnimMomentScene(mSceneHash, mCameraTrackNumber, rotation, transform);
    if (TheICEManager.GetCameraData(mSceneHash, mCameraTrackNumber) != nullptr)
        if (const ICETrack *track = TheICEManager.GetPlaybackTrack())
            mMomentScene->mTotalTime = track->Length;
    return true;
}

void NISActivity::UpdatePreloading()
{
    // A scene hash of 0, as with a null name, short-circuits before the player is asked to load.
    // That case and a refused load both end in the completed state.
    if (mSceneHash != 0 && TheAnimPlayer.Load(mSceneHash, mCameraTrackNumber, mNISType == kArrest))
    {
        if (g_pJVXSound != nullptr)
            g_pJVXSound->QueueNISStream(mSceneHash, mCameraTrackNumber, &StreamElapsed);
        if (g_pNISRevMgr != nullptr)
            g_pNISRevMgr->OpenNISRevData(mSceneHash);
        mState = NISACTIVITY_LOADING;
    }
    else
        mState = NISACTIVITY_COMPLETE;
}

void NISActivity::SetSceneSoundState()
{
    // The order matters: a blacklist scene also carries the career flag, so the blacklist test has
    // to come before the career test. An ending scene without a career or D-Day name sets no sound
    // state.
    if (mDDayNIS)
        SetSoundControlState(true, SNDSTATE_NIS_INTRO, "NIS Load DDay");
    else if (mCareerNIS || mNISType == kIntro)
    {
        if (mBlackListNIS)
            SetSoundControlState(true, SNDSTATE_NIS_BLK, "NIS Play BLK");
        else if (mCareerNIS)
            SetSoundControlState(true, SNDSTATE_NIS_STORY, "NIS Play Story");
        else
            SetSoundControlState(true, SNDSTATE_NIS_INTRO, "NIS Play Intro");
    }
    else if (mNISType == kArrest)
        SetSoundControlState(true, SNDSTATE_NIS_ARREST, "NIS Play Arrest");
}

void NISActivity::UpdateLoading()
{
    // A scene that never loads is left out: the game goes on without it.
    if (TheAnimPlayer.IsLoadGivenUp(mSceneHash))
    {
        mState = NISACTIVITY_COMPLETE;
        return;
    }
    // Must run before the counter is raised: this first call computes the camera location that
    // later calls return unchanged.
    GetStartCameraLocation();
    ++mLoadAttemptCount;
    const bool sceneLoaded = TheAnimPlayer.IsLoaded(mSceneHash);
    // The scene is created once, when its data is in, the track streamer is idle and the activity
    // is not paused. It is paused at once, so it holds its start until Play resumes it.
    if (sceneLoaded && !TheTrackStreamer.IsLoadingInProgress() && !mPause && mAnimScene == nullptr)
    {
        mAnimHandle = TheAnimPlayer.CreateAndPlayAnim(mSceneHash, mCameraTrackNumber, mNISType, 0);
        mAnimScene = TheAnimPlayer.FindAnimScene(mAnimHandle);
        if (mAnimScene != nullptr)
            mAnimScene->Pause();
    }
    if (!sceneLoaded || !IsCarListLoaded() || mAnimScene == nullptr ||
        (g_pJVXSound != nullptr && !g_pJVXSound->IsNISStreamQueued()))
        return;
    // Holds an arrest scene back for a minimum of real time. With Load at 100.0 seconds, it still
    // waits at exactly 102.0 and goes ready on the first pass after that. The editor and the other
    // scene types do not wait.
    const bool arrestWaits =
        mNISType == kArrest && !TheICEManager.IsEditorOn() && !(RealSeconds() - kArrestWaitSeconds > loadStartTime);
    if (!arrestWaits)
    {
        mState = NISACTIVITY_READY_TO_PLAY;
        if (mNISType != kMoment)
            SetSceneSoundState();
    }
    if (mNISType == kArrest)
    {
        Speech::Manager::ClearPlayback();
        if (SoundAI *speech = SoundAI::Get(); speech != nullptr && speech->GetDispatch() != nullptr)
            speech->GetDispatch()->ArrestReply();
    }
    if (mNISType == kIntro)
        for (const auto &entry : mVehicleTable)
        {
            // Entries without a vehicle, or whose vehicle offers no damage interface, are passed
            // over.
            IDamageable *damage = nullptr;
            if (entry.second->mIVehiclePtr != nullptr && entry.second->mIVehiclePtr->QueryInterface(&damage))
                damage->ResetDamage();
        }
}

void NISActivity::ServiceLoads()
{
    // OnTask never advances the loading states, so a scene stays in loading unless this is called.
    // It keeps running UpdateLoading while the scene is ready, so a load given up at that stage
    // still completes the activity.
    if (mState == NISACTIVITY_CREATING)
        UpdatePreloading();
    else if (mState == NISACTIVITY_LOADING || mState == NISACTIVITY_READY_TO_PLAY)
        UpdateLoading();
}

ICEScene *NISActivity::GetScene()
{
    if (mMomentScene != nullptr)
        return mMomentScene;
    return GetAnimScene();
}

CAnimScene *NISActivity::GetAnimScene()
{
    // IsLoaded compares state numbers, and the pre-movie state (4) lies above loading (2), so it
    // is already true during that movie. The handle test covers this, as the handle is 0 until the
    // scene is created.
    if (!IsLoaded() || mAnimHandle == 0)
        return nullptr;
    return TheAnimPlayer.FindAnimScene(mAnimHandle);
}

void NISActivity::StartPlayingNow()
{
    // A request made before the scene is loaded is ignored, not remembered. Once accepted, it
    // lifts the hold that Load set with startPlayingNow false.
    if (IsLoaded() && !mStartPlayingNow)
        mStartPlayingNow = true;
}

bool NISActivity::OnTask(HSIMTASK__ *task, float dT)
{
    if (task == nullptr || task != mUpdate)
        return false;
    // Input is handled before the state, so a skip accepted here is released by the completed case
    // in the same tick.
    JoyHandle(IPlayer::First(PLAYER_LOCAL));
    switch (mState)
    {
        case NISACTIVITY_READY_TO_PLAY:
            // The counter starts at 0 and must exceed 30, so 31 ticks pass and the 32nd plays. It
            // also counts while the scene is paused or held, so a scene held that long starts on
            // the first tick after the hold is lifted. The zero time step updates the animation
            // without moving it on.
            if (mStartPlayingNow && !mPause && mSuspensionSettle > kSuspensionSettleTicks)
                Play();
            else
            {
                ++mSuspensionSettle;
                if (mAnimScene != nullptr)
                    mAnimScene->UpdateTime(0.0f);
            }
            break;
        case NISACTIVITY_PLAYING:
            UpdatePlaying(dT);
            break;
        case NISACTIVITY_COMPLETE:
            Tweak_FullSpeedMode = 0;
            Release();
            break;
        default:
            break;
    }
    return true;
}

void NISActivity::JoyHandle(IPlayer *player)
{
    if (player == nullptr || mActionQ == nullptr)
        return;
    ISteeringWheel *wheel = player->GetSteeringDevice();
    const bool usingWheel = wheel != nullptr && wheel->IsConnected();
    // Port and mapping are set again each tick, so a wheel connected or removed during the scene
    // takes effect at once.
    mActionQ->SetPort(player->GetControllerPort());
    if (const PlayerSettings *settings = player->GetSettings())
        mActionQ->SetConfig(settings->GetControllerAttribs(CA_HUD, usingWheel), "FEngHud");
    // The queue is emptied in every state, so a skip pressed while loading is used up and refused
    // by SkipOverNIS instead of firing when the scene starts. The action's ID is read before the
    // action is popped.
    while (!mActionQ->IsEmpty())
    {
        const bool skip = mActionQ->GetAction().ID() == HUDACTION_SKIPNIS;
        mActionQ->PopAction();
        if (skip && INIS::Exists())
            INIS::Get()->SkipOverNIS();
    }
}

void NISActivity::Play()
{
    EmitterSystem_OnStartNIS();
    if (DisablesPreculler() && !mPrecullerDisabled)
    {
        ++DisablePrecullerCounter;
        mPrecullerDisabled = true;
    }
    // The current cap is saved before it is replaced, so that Release can put it back.
    mDefault_MaxTicksPerTimestep = MaxTicksPerTimestep;
    MaxTicksPerTimestep = kPlayingMaxTicksPerTimestep;
    bStreamingPositionFromICE = false;
    mNISElapsedTime = 0.0f;
    if (mSequencer != nullptr)
    {
        mSequencer->Release();
        mSequencer = nullptr;
    }
    CloseTopologyAndSceneryGroups();
    mSequencer = EventSequencer::Create(this, this, mSequencerID, Sim::GetTime(), 1.0f);
    mState = NISACTIVITY_PLAYING;
    StartEvents();
    if (g_pJVXSound != nullptr)
        g_pJVXSound->PlayNIS();
    if (mAnimScene != nullptr)
    {
        mAnimScene->Play();
        if (mAnimScene->GetSceneType() == NIS_SCENE_ARREST)
        {
            SetNISRaceDriverVisible(0);
            if (IVisualTreatment *treatment = IVisualTreatment::Get())
            {
                treatment->Reset();
                treatment->State = COPCAM_LOOK;
            }
            new ESndGameState(eNIS_Busted, true);
        }
    }
    if (IPlayer *player = IPlayer::First(PLAYER_LOCAL))
        if (IFeedback *feedback = player->GetFFB())
            feedback->PauseEffects();
}

void NISActivity::UpdatePlaying(float dT)
{
    // A paused scene still runs this update with a step of 0, so the fade and overlay below are
    // still cleared and the cars still get their update.
    if (mPause)
        dT = 0.0f;
    mNISElapsedTime += dT;
    if (FadeScreen::IsFadeScreenOn())
    {
        new EFadeScreenOff(kPlayingFadeScript);
        new ESndGameState(eLOAD_BustedLoading, false);
    }
    if (mUsingFEngOverlay)
    {
        // Clearing the flag makes this happen once and tells Release that there is no overlay left
        // to pop.
        mUsingFEngOverlay = false;
        new ELoadingScreenOff();
    }
    if (mMomentScene != nullptr)
    {
        // The end is noticed on the tick after the length is reached: with a length of 1.0 and
        // steps of 0.25, four ticks bring the clock to 1.0 and the fifth completes. Moments return
        // here, so they have no post-movie and ignore SkipNISs.
        if (mMomentScene->mTimeElapsed < mMomentScene->mTotalTime)
            mMomentScene->mTimeElapsed += dT;
        else
        {
            mState = NISACTIVITY_COMPLETE;
            Release();
        }
        return;
    }
    // A scene exactly at its length gets one more update. With the editor on it stays alive past
    // its end, and a null scene is treated as finished.
    if (mAnimScene != nullptr &&
        (mAnimScene->GetTimeElapsed() <= mAnimScene->GetTimeTotalLength() || TheICEManager.IsEditorOn()))
    {
        if (!mAnimScene->IsPaused())
        {
            mAnimScene->UpdateTime(dT);
            mAnimScene->AnimatedCars_Update(dT);
        }
        else
            mAnimScene->AnimatedCars_Update(0.0f);
    }
    else if (mPostMovie[0] != '\0')
    {
        new EPlayRaceMovie(mPostMovie);
        mState = NISACTIVITY_POST_MOVIE;
    }
    else
    {
        mState = NISACTIVITY_COMPLETE;
        // Release deletes this object when the editor is on, so the function returns at once
        // without touching a member again.
        Release();
        return;
    }
    if (!TheICEManager.IsEditorOn() && SkipNISs != 0)
        SkipOverNIS();
}

void NISActivity::OnMovieComplete(const MNotifyMovieFinished &)
{
    // A movie that finishes in any other state is ignored, so a message about a movie not started
    // by this scene does not disturb it.
    if (mState == NISACTIVITY_PRE_MOVIE)
    {
        mState = NISACTIVITY_CREATING;
        UpdatePreloading();
    }
    else if (mState == NISACTIVITY_POST_MOVIE)
    {
        mState = NISACTIVITY_COMPLETE;
        Release();
    }
}

bool NISActivity::SkipOverNIS()
{
    // SkipMovies lifts the non-skippable mark, but arrest and ending scenes refuse regardless.
    // Refusing outside the playing state also rejects a second skip in the same tick.
    if (TheICEManager.IsEditorOn() || (mNonSkipableNIS && SkipMovies == 0) || mState != NISACTIVITY_PLAYING ||
        mNISType == kArrest || mNISType == kEnding)
        return false;
    if (mSequencer != nullptr)
        mSequencer->Complete(Sim::GetTime(), true, nullptr);
    // Sets the state without calling Release: JoyHandle is still looping over mActionQ when this
    // returns, and in the editor Release would delete both. Going straight to complete also means
    // the post-movie is not shown.
    mState = NISACTIVITY_COMPLETE;
    Speech::Manager::ClearPlayback();
    if (Speech::Module *module = Speech::Manager::GetSpeechModule(1))
        module->ReleaseResource();
    ICECompleteEventTags();
    // Jumps to the last frame, so the scene's final placement applies even though the rest was not
    // played.
    if (CAnimScene *scene = GetAnimScene())
        scene->JumpToEnd();
    new EFadeScreenOn(false);
    return true;
}

bool NISActivity::GetNISStartLocation(UMath::Vector3 &out) const
{
    if (mSceneHash == 0)
        return false;
    const ICEData *data = TheICEManager.GetCameraData(mSceneHash, mCameraTrackNumber);
    if (data == nullptr)
        return false;
    bVector3 eye;
    data->GetEye(0, eye);
    // Space 3 gives the eye relative to the scene, so it is carried through the scene transform;
    // space 1 is used as it stands. Any other space fails and leaves the output untouched, and the
    // caller then falls back to the start location.
    if (data->nSpaceEye == 3)
    {
        bMatrix4 rotation;
        bMatrix4 transform;
        SceneMatrices(rotation, transform);
        bVector3 placed;
        bMulMatrix(&placed, &transform, &eye);
        eye = placed;
    }
    else if (data->nSpaceEye != 1)
        return false;
    out = RenderToSim(eye);
    return true;
}

void NISActivity::Release()
{
    // Release runs its restorations once: a scene that completes in its update and is then
    // ticked again before the collector runs must not restore (and post) twice.
    if (mReleased)
        return;
    mReleased = true;
    if (IVisualTreatment *treatment = IVisualTreatment::Get())
    {
        treatment->Reset();
        treatment->State = HEAT_LOOK;
    }
    gTWEAKER_NISLightEnabled = 0;
    ICE::HideOverlay();
    // Depends on whether the editor was on when Load ran, not on whether it is on now, so a scene
    // started from the editor does not lead to the front end or the pause below.
    if (mNISType == kArrest && !mRunningThroughICE)
        mArrestEnd = true;
    if (mNISType == kMoment)
        new EBecomePlayerCar();
    if (mNISType == kEnding && !mRunningThroughICE)
        new EFadeScreenOn(false);
    FacePixelation::mPixelationOn = 0;
    SetNISRaceDriverVisible(1);
    Tweak_DisableRoadNoise = 0;
    // Still set only when the scene never reached UpdatePlaying, for example after an abandoned
    // load; the overlay then has to be removed here.
    if (mUsingFEngOverlay)
    {
        mUsingFEngOverlay = false;
        if (cFEng::mInstance != nullptr)
            cFEng::mInstance->QueuePackagePop(1);
    }
    MaxTicksPerTimestep = mDefault_MaxTicksPerTimestep;
    InitTopologyAndSceneryGroups();
    // Only a scene that raised the pre-culler counter in Play lowers it again.
    if (mPrecullerDisabled)
    {
        --DisablePrecullerCounter;
        mPrecullerDisabled = false;
    }
    EmitterSystem_OnEndNis();
    if (g_pNISRevMgr != nullptr)
        g_pNISRevMgr->Start321Reving();
    if (mArrestEnd)
    {
        // An arrest outside a race leaves for the safehouse and its infractions screen; one during
        // a race with parameters pauses the game instead.
        if (!GRaceStatus::Exists() || GRaceStatus::Get()->GetRaceParameters() == nullptr)
            new EQuitToFE(GARAGETYPE_CAREER_SAFEHOUSE, "Infractions.fng");
        else
            new EPause(0, 1, 0);
    }
    // Has to stay the last step, since the first branch destroys the object.
    if (TheICEManager.IsEditorOn())
        delete this;
    else
        Sim::Activity::Release();
}

void NISActivity::Unload()
{
    // The sequencer goes first, then the playing animation, and the scene data last, so nothing is
    // still playing from the data when it is unloaded. The cached scene pointer is cleared because
    // the stopped scene must not be used again.
    if (mSequencer != nullptr)
    {
        mSequencer->Release();
        mSequencer = nullptr;
    }
    TheAnimPlayer.Stop(mAnimHandle, true);
    mAnimHandle = 0;
    mAnimScene = nullptr;
    TheAnimPlayer.Unload(mSceneHash);
}
