#pragma once
// The camera director: one CameraAI::Director per local player view (EVIEW_PLAYER1, EVIEW_PLAYER2;
// at most two), each running one camera action at a time. An action owns its view's movers and
// feeds them the followed car every frame; actions are created by name through the action factory
// (prototypes that static constructors register, keyed by the name's UCrc32). The director plays
// moment cameras (jump, pursuit start, road block, wreck) over the driving camera and hands the
// view to the cinematic action while a scene or a generic track controls the camera.
// Directors and actions come from FastMem; a failed allocation creates nothing. Main thread only.
#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "base/utl_com.h"
#include "base/utl_listable.h"
#include "camera/camera_ai.h"
#include "input/action_queue.h"
#include "render/eview.h"

#include <cstddef>

class CameraMover;
class IPlayer;
class ISimable;

// Not 0 while the driving camera's game-breaker zoom runs; no moment camera starts meanwhile.
extern int gGameBreakerCamera;
// Not 0 once the driving camera found a police road block close ahead of the car.
extern int gCamCloseToRoadBlock;

namespace CameraAI
{
class Director;

// A camera action. Derived classes register a prototype with their name and static Construct:
//   static CameraAI::Action::Prototype _Drive("CDActionDrive", CDActionDrive::Construct);
// Construct returns null when the action cannot run (then the director keeps its action).
class Action : public UTL::COM::Object, public UTL::COM::Factory<Director *, Action, UCrc32>
{
  public:
    // interfaces: room reserved in the action's interface list.
    explicit Action(unsigned int interfaces) : UTL::COM::Object(interfaces) {}
    virtual ~Action() {}
    Action(const Action &) = delete;
    Action &operator=(const Action &) = delete;

    // From FastMem; null when it has no room, and then no action is built.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *action, std::size_t size);

    virtual void Update(float dt) = 0; // dt in seconds
    virtual void Reset() = 0;
    // The action's registered name.
    virtual Attrib::StringKey GetName() const = 0;
    // The action the director should switch to, or an empty key to stay.
    virtual Attrib::StringKey GetNext() const = 0;
    virtual CameraMover *GetMover() = 0;
    // Action-specific: the driving action takes the slow-motion seconds.
    virtual void SetSpecial(float value) = 0;
};

// Moment tuning.
constexpr float kMomentSeconds = 2.0f;          // road-block and wreck moments
constexpr float kPursuitMomentSeconds = 2.5f;   // pursuit start; the cop view below 2
constexpr float kPursuitCopViewStart = 2.0f;    // seconds left when the cop view begins
constexpr float kPursuitSlowdownSeconds = 0.5f; // slow motion asked at a pursuit start
constexpr float kJumpCameraPerAirSecond = 4.0f / 3.0f;
constexpr float kRoadBlockMomentSpeed = 20.0f;       // m/s
constexpr float kRoadBlockMomentGroundSpeed = 10.0f; // m/s, with wheels on the ground
constexpr float kJumpCameraMinSpeed = 10.0f;         // m/s, also for the air prediction
constexpr float kJumpCameraHorizon = 3.0f;           // s of prediction

// The moment keys of MGamePlayMoment.
constexpr unsigned int kMomentRoadBlock = 0x2D8ACB81u;
constexpr unsigned int kMomentPursuitStart = 0x88BFF834u;
constexpr unsigned int kMomentJump = 0xA3447E3Fu;

class Director : public UTL::Collections::Listable<Director, 2>
{
  public:
    typedef UTL::Collections::Listable<Director, 2> Registry;

    explicit Director(EVIEW_ID viewID);
    virtual ~Director();
    Director(const Director &) = delete;
    Director &operator=(const Director &) = delete;

    // From FastMem; null when it has no room, and then no director is built.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *director, std::size_t size);

    void ReleaseAction();
    void Reset();
    // Switches to the named action unless it runs already; an empty or unknown name does nothing.
    void SetAction(const Attrib::StringKey &name);
    void SelectAction();
    void TotaledStart();
    void JumpStart(float airTime); // s
    void EndJumping();
    void PursuitStart();
    void EndPursuitStart();
    void Update(float dt); // s
    // The action's mover, null without an action.
    CameraMover *GetMover();

    EVIEW_ID GetViewID() const { return mViewID; }
    Action *GetAction() const { return mAction; }
    bool IsJumping() const { return mJumpTime > 0.0f; }
    bool IsCinematicMomement() const { return mIsCinematicMomement; }
    float GetCinematicSlowdown() const { return mCinematicSlowdownSeconds; }
    void SetCinematicSlowdown(float seconds) { mCinematicSlowdownSeconds = seconds; }
    float GetJumpTime() const { return mJumpTime; }                 // s
    float GetPursuitStartTime() const { return mPursuitStartTime; } // s
    const Attrib::StringKey &GetDesiredMode() const { return mDesiredMode; }

  private:
    // Creates the desired action and switches to it; false when creation failed.
    bool SwitchToDesired();
    void SelectMomentTimers();
    void SelectRoadBlockMoment();
    // Whether a cut-scene or a generic track holds the camera; hands it back when neither does.
    void SelectCinematic();

    EVIEW_ID mViewID;
    Attrib::StringKey mDesiredMode;
    Action *mAction; // owned
    ActionQueue mInputQ;
    bool mPrepareToEnableIce;
    float mPursuitStartTime; // s
    float mJumpTime;         // s
    bool mIsCinematicMomement;
    float mCinematicSlowdownSeconds; // s
};

// SetAction on the director of the view, when there is one.
void SetAction(EVIEW_ID view, const char *name);
// The slow-motion seconds of the view's director, only while it runs the driving action.
void StartCinematicSlowdown(EVIEW_ID view, float seconds);
// The director of the view, or null.
Director *FindDirector(EVIEW_ID viewID);
// The director whose view's local player drives the object with that world id, or null.
Director *FindDirector(unsigned int worldID);
// The first local player whose render port is the view, or null.
IPlayer *FindPlayer(EVIEW_ID viewID);
// False in a two-player quick race, online and on a LAN; else the first profile's JumpCam option.
bool AreMomentCamerasEnabled();
// The mean predicted height (m) above the road over the flight of the next horizon seconds, 0
// when it cannot tell (missing interfaces, below 10 m/s, a wall ahead). highest (m) and airTime
// (s) may be null; they are left alone when 0 is returned for a wall.
float AverageAir(ISimable *simable, float horizon, float *highest, float *airTime);
} // namespace CameraAI
