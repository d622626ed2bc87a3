#pragma once
// LocalPlayer: the simulation entity of the human at this console, made by name ("LocalPlayer")
// through the entity factory. It owns the player's HUD and its speech activity ("SoundAI"), binds
// the player to a controller port (the device's IFeedback and the wheel's ISteeringWheel), runs
// the speed breaker (a slow-motion mode with a 0..1 charge) and, once per task, drives force
// feedback from the attached car's state and forwards the car's collisions to the device. Lives in
// the lists ENTITY_PLAYERS, PLAYER_LOCAL and PLAYER_ALL until the entity collector destroys it.
// Allocated from the small-object allocator. Main thread only.
#include "gameplay/iplayer.h"
#include "sim/icollision_listener.h"
#include "sim/sim_entity.h"

class IVehicle;
struct HACTIVITY__;
struct HSIMTASK__;

namespace Sim
{
class IActivity;
struct Param;
} // namespace Sim

// Tweakables of the speed breaker and the master switch of force feedback.
inline float Tweak_GameBreakerRechargeTime = 25.0f;   // s of driving above the recharge speed for a full charge
inline float Tweak_GameBreakerRechargeSpeed = 100.0f; // mph
inline bool Tweak_InfiniteRaceBreaker = false;        // the charge never drains
inline float Tweak_GameBreakerCollisionMass = 2.0f;   // read by the speed breaker's event
inline bool bRumbleEnabled = true;

// Speeds above which a close pursuit sees an infraction. They are compared with the car's speed in
// m/s as they stand, although they read like mph limits (67.0 m/s is about 150 mph); kept on
// purpose, a likely unit slip of the data.
inline float TWEAK_RacingLimit = 67.0f;
inline float TWEAK_RecklessDrivingLimit = 89.4f;
inline float TWEAK_SpeedingLimit = 80.5f;

class LocalPlayer : public Sim::Entity, public IPlayer, public Sim::Collision::IListener
{
  public:
    static constexpr float kMpsToMph = 2.23699f;
    static constexpr float kGameBreakerMinSpeed = 30.0f; // mph
    static constexpr float kGameBreakerDrainRate = 0.1f; // charge per second of real time
    // The radar detector sees speed traps and cops up to this far ahead (m), within this half
    // angle of the nose (radians).
    static constexpr float kRadarRange = 300.0f;
    static constexpr float kRadarHalfAngle = 0.785398163f; // pi / 4
    // The generic-message script that shows a neighbourhood's name.
    static constexpr unsigned int kNeighbourhoodMessageScript = 0xA19BB14Cu;

    static Sim::IEntity *Construct(Sim::Param params);
    static void *operator new(std::size_t size);
    static void operator delete(void *ptr, std::size_t size);

    LocalPlayer();
    ~LocalPlayer() override;

    // IPlayer
    ISimable *GetSimable() const override { return Sim::Entity::GetSimable(); }
    bool IsLocal() const override { return true; }
    const UMath::Vector3 &GetPosition() const override { return Sim::Entity::GetPosition(); }
    using Sim::Entity::SetPosition;
    bool SetPosition(const UMath::Vector3 &position) override
    {
        return static_cast<const Sim::Entity &>(*this).Sim::Entity::SetPosition(position);
    }
    PlayerSettings *GetSettings() const override;
    void SetSettings(int index) override { mSettingIndex = index; }
    int GetSettingsIndex() const override { return mSettingIndex; }
    IHud *GetHud() const override { return mHud; }
    void SetHud(ePlayerHudType type) override;
    void SetRenderPort(int port) override { mRenderPort = port; }
    int GetRenderPort() const override { return mRenderPort; }
    void SetControllerPort(int port) override;
    int GetControllerPort() const override { return mControllerPort; }
    IFeedback *GetFFB() override { return mFFB; }
    ISteeringWheel *GetSteeringDevice() override { return mWheelDevice; }
    bool InGameBreaker() const override { return mInGameBreaker; }
    bool CanRechargeNOS() const override { return !mInGameBreaker; }
    void ResetGameBreaker(bool full) override;
    void ChargeGameBreaker(float amount) override;
    bool ToggleGameBreaker() override;

    // Sim::Entity
    void OnAttached(IAttachable *other) override;
    void OnDetached(IAttachable *other) override;
    bool OnTask(HSIMTASK__ *task, float dT) override;

    void OnCollision(const Sim::Collision::Info &info) override;

    float GetGameBreakerCharge() const { return mGameBreakerCharge; } // 0..1
    HSIMTASK__ *GetHudTask() const { return mHudTask; }
    Sim::IActivity *GetSpeech() const { return mSpeech; }

    // The car's interfaces the HUD feed reads (local_player_hud.cpp).
    struct HudCar;

  private:
    void ReleaseHud();
    bool CanDoGameBreaker() const;
    void SetGameBreaker(bool on);
    // dT: simulation seconds; realDT: real seconds.
    void DoGameBreaker(float dT, float realDT);
    // Feeds the HUD's elements and runs its update; dT in seconds (local_player_hud.cpp).
    void UpdateHud(float dT);
    // The nearest speed trap or cop ahead of the car, for the HUD's radar detector.
    void DoRadar(bool inPursuit, bool coolingDown);
    // Shows a neighbourhood's name when the car enters it.
    void UpdateNeighbourhood();
    // A new pursuit restarts the cost to the state shown.
    void UpdateCostToState(UTL::COM::Object *hud, const HudCar &car);
    bool CanDoFFB() const;
    void DoFFB();
    void UpdateWheelEffects(ISimable *simable, IVehicle *vehicle);
    // The speedometer's reading in mph; 0 without a vehicle.
    float GetSpeedometerMph() const;

    IFeedback *mFFB;
    ISteeringWheel *mWheelDevice;
    int mRenderPort;
    int mControllerPort; // -1: none
    int mSettingIndex;   // -1: none
    const char *mName;
    unsigned int mNeighbourhoodHash; // text label of the neighbourhood last entered
    IHud *mHud;
    HSIMTASK__ *mHudTask;
    Sim::IActivity *mSpeech;
    bool mInGameBreaker;
    float mGameBreakerCharge; // 0..1
    HACTIVITY__ *mLastPursuit;
};
