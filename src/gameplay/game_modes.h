#pragma once
// The kernel activities of a world load: "QuickGame", and "CareerGame" (the same, under the career's
// name). The simulation creates one through the activity factory; it loads the world in eleven
// steps (players and their cars, the AI managers and the gameplay activity among them), then
// decides every frame whether the simulation runs and at what time scale (speed-breaker and camera
// slow motion). It is the one IGameState and a vehicle cache that keeps the players' cars. Made
// from the small-object allocator; main thread only, inside the simulation's frame update.
#include "base/umath.h"
#include "gameplay/igame_state.h"
#include "physics/ivehicle_cache.h"
#include "profile/fe_customization_record.h"
#include "sim/istate_manager.h"
#include "sim/itime_manager.h"
#include "sim/sim_activity.h"
#include "vehicle/performance_info.h"

#include <cstddef>

struct HSIMTASK__;

// Development tweak: a time scale other than 1.0 overrides every other choice of the game mode.
extern float Tweak_GameSpeed;

// A car to make: its pvehicle key, vehicle-parameter flags, customisation and matched performance.
// Customization and Performance point into the builder itself (or are null), so it is not copied.
struct CarBuilder
{
    CarBuilder();
    CarBuilder(const CarBuilder &) = delete;
    CarBuilder &operator=(const CarBuilder &) = delete;

    // Matches the car's upgrades to p; without a match Performance becomes null.
    bool Match(const Physics::Info::Performance &p);

    unsigned int Key; // pvehicle collection key; 0 for none
    unsigned int Flags; // eVehicleParamFlags
    const FECustomizationRecord *Customization;
    const Physics::Info::Performance *Performance;
    FECustomizationRecord mCustomization;
    Physics::Info::Performance mPerformance;
};

class QuickGame : public Sim::Activity,
                  public Sim::ITimeManager,
                  public Sim::IStateManager,
                  public IVehicleCache,
                  public IGameState
{
  public:
    enum eState
    {
        RACESTATE_LOADING_WORLD = 0,
        RACESTATE_LOADING_PLAYERS = 1,
        RACESTATE_LOADING_PLAYER_AUDIO = 2,
        RACESTATE_LOADING_PLAYER_MODELS = 3,
        RACESTATE_LOADING_ACTIVITIES = 4,
        RACESTATE_LOADING_UI = 5,
        RACESTATE_LOADING_OPPONENT_AUDIO = 6,
        RACESTATE_LOADING_OPPONENT_MODELS = 7,
        RACESTATE_LOADING_WAIT_FOR_USER_INPUT = 8,
        RACESTATE_LOADING_NIS = 9,
        RACESTATE_READY = 10,
        NUM_RACESTATES = 11,
    };

    // Speed breaker: the scale it slows to and the rates (scale per second) of going and coming back.
    static constexpr float kBreakerScale = 0.25f;
    static constexpr float kBreakerInRate = 2.0f;
    static constexpr float kBreakerOutRate = 0.5f;
    // The slowest camera slow motion.
    static constexpr float kMinCameraScale = 0.01f;
    // Seconds of loading the opponent-models step waits for a cop to join a queued free-roam
    // pursuit; with cops disabled or unable to spawn none ever joins, and the load goes on without.
    static constexpr float kQueuedPursuitCopTimeout = 10.0f;

    static Sim::IActivity *Construct(Sim::Param param);
    static void *operator new(std::size_t size);
    static void operator delete(void *object, std::size_t size);

    QuickGame();
    ~QuickGame() override;

    // IGameState
    bool InGameBreaker() const override { return mInGameBreaker; }
    void RaceReset() override;
    // IVehicleCache
    const char *GetCacheName() const override { return "QuickGame"; }
    eVehicleCacheResult OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *requester) const override;
    void OnRemovedVehicleCache(IVehicle *) override {}
    // Sim::IStateManager
    Sim::State OnManageState(Sim::State state) override;
    bool ShouldPauseInput() override;
    // Sim::ITimeManager: step in seconds; returns the new time scale.
    float OnManageTime(float step, float scale) override;
    // Sim::ITaskable
    bool OnTask(HSIMTASK__ *task, float dT) override;

    eState GetState() const { return mState; }
    bool CanSimulate() const;

  protected:
    void HandleSkipFEOptions();
    void CreatePlayers();
    void CreateCars(const UMath::Vector3 &startPos);

  private:
    bool IsStateDone();
    void OnBeginState();
    bool IsQueuedPursuitDone();
    bool ArePlayerCarsReady(bool audio) const;

    HSIMTASK__ *mUpdateTask;
    bool mInGameBreaker;
    UMath::Vector3 mStartLocation;
    UMath::Vector3 mStartDirection;
    eState mState;
    float mLastStep;     // s: the base step of the latest OnManageTime
    float mPursuitWait;  // s: loading time spent waiting for a cop to join the queued pursuit
};

// The career's kernel: the quick game under its own factory name.
class CareerGame : public QuickGame
{
  public:
    static Sim::IActivity *Construct(Sim::Param param);
};
