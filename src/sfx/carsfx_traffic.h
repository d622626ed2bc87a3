#pragma once
// The traffic cars' engine and horn. CARSFX_TrafficEngine feeds one FX_TRAFFIC loop from attach
// to detach with the car's engine type and a speed-driven range, silenced (not released) while the
// car is not simulated. CARSFX_TrafficHorn (CARSFX_TruckHorn for the tractor units) decides by
// itself when its car honks at a player driving close by at speed and plays an ENV_STATIC horn,
// faded out over 150 ms at the end. The horn decisions of all traffic cars share one spacing
// clock (g_LastTrafficHonkTime), and every draw comes from the sound manager's own generator so
// that the simulation's replayable numbers are untouched. Each object owns its instance record
// (the PLEXO allocator); main thread only.
#include "audio/sound_utils.h"
#include "sfx/carsfx.h"

#include <cstdint>

class SFXCTL_3DCarPos;

// Member data of the sound banks' FX_TRAFFIC class.
struct FX_TRAFFICStruct
{
    int32_t id;           // engine type, 0 … 15
    int32_t volume;       // Q15
    int32_t pitch_OFFSET; // -16383 … 16383
    int32_t azimuth;
    int32_t range; // 0 … 1023: the car's speed, 1023 at 140 mph
    int32_t filter_Effects_LoPass;
    int32_t filter_Effects_HiPass;
    int32_t filter_Effects_Dry_FX;
    int32_t filter_Effects_Wet_FX;
};
static_assert(sizeof(FX_TRAFFICStruct) == 9 * 4, "9 words");

// The mixer inputs of a traffic car's sound objects.
enum eVOL_TRAFFIC_ENG
{
    eAZI_TRAFFIC_ENG = 0, // DMX_AZIM
    eVOL_TRAFFIC_ENG_MAIN = 1,
    eVOL_TRAFFIC_HORN = 2, // also the horn's output word: 32767 while it honks
    eVOL_TRAFFIC_WOOSH = 3,
    ePCH_TRAFFIC_ENG = 4, // DMX_PITCH
};

// The state time (s) at which any traffic horn last began; every horn object made resets it.
extern float g_LastTrafficHonkTime;

// Whether player (0 or 1) is counted, has a car and drives faster than speed (m/s, forward).
bool IsPlayerGoingFastEnough(float speed, int player);

class CARSFX_TrafficEngine : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kMaxEngineType = 15;
    static constexpr float kFullRangeMPH = 140.0f;
    static constexpr int kMaxRange = 1023;

    ~CARSFX_TrafficEngine() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void InitSFX() override;
    void ProcessUpdate() override;
    void Detach() override;
    void Destroy() override;

    // Creates the loop unless there is one, and places the position controller on the car.
    void InitEngine();

    PlexoInstance<FX_TRAFFICStruct> *m_pplexoTranfficEng = nullptr;
    SFXCTL_3DCarPos *m_p3DCarPosCtl = nullptr;
    int32_t refCnt = 0;    // last reference count read from the instance
    uint8_t EngTypeID = 0; // the vehicle's TrafficEngType
};

class CARSFX_TrafficHorn : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kHonkSpacing = 3.0f;       // s after a honk and after a refused attempt
    static constexpr float kGlobalHonkSpacing = 5.0f; // s since any car's honk: honks without the draw
    static constexpr float kHonkChance = 0.3f;
    static constexpr float kMinPlayerSpeed = 10.0f; // m/s
    static constexpr float kMinHonkTime = 1.2f;     // s
    static constexpr float kHonkTimeSpread = 2.8f;  // s
    static constexpr int kFadeOutMs = 150;
    static constexpr int kMaxHornType = 50;
    static constexpr float kHonkRange = 20.0f;   // m: never beyond
    static constexpr float kCloseRange = 3.0f;   // m: always within
    static constexpr float kBehindRange = 10.0f; // m: behind the car, only within

    // Resets the shared spacing clock.
    CARSFX_TrafficHorn();
    ~CARSFX_TrafficHorn() override;
    CARSFX_TrafficHorn(const CARSFX_TrafficHorn &) = delete;
    CARSFX_TrafficHorn &operator=(const CARSFX_TrafficHorn &) = delete;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override { PLEXO_UpdateHOnk(); }
    void UpdateMixerOutputs() override;
    void Detach() override { PLEXO_EndHonk(); }
    void Destroy() override { PLEXO_EndHonk(); }

    // Does nothing: no driver asks for a honk.
    virtual void StartHonkHorn() {}
    virtual void StopHonkHorn();
    virtual bool IsHonking() { return m_HornSound != nullptr; }

    // Whether player (0 or 1) is where this car would honk at it.
    bool IsPlayerCarInRange(int player) const;
    void PLEXO_BeginHonk(int type);
    void EndCarHonk();
    void PLEXO_EndHonk();
    void PLEXO_UpdateHOnk();

    SFXCTL_3DCarPos *m_p3DCarPosCtl = nullptr;
    PlexoInstance<ENV_STATICStruct> *m_HornSound = nullptr; // while honking
    float HornDuration = 0.0f;                              // s the current honk lasts
    float tHornBegin = 0.0f;                                // state time the honk began
    float tSinceLastHorn = 0.0f;                            // state time the last honk ended
    bool AIPlayingHonk = false; // kept clear on purpose: nothing requests honks, so they end on their duration
    bool SND_PlayingHonk = false;
    bool ShouldHonk = true;
    float tSinceLastAttemptedToHonk = 0.0f; // state time of the last refused attempt
    int32_t refCnt = 0;
    cInterpLine HonkFadeOut; // horn volume multiplier
    bool IsEndingHonk = false;
    JVX_CarState *pClosestCar = nullptr; // not used

  private:
    // The decision of a silent horn: each player driving close by at speed may start a honk.
    void TryToHonk(float now);
    float StateTime() const;
};

// A truck's horn: the traffic horn without a position controller.
class CARSFX_TruckHorn : public CARSFX_TrafficHorn
{
    SND_DECLARE_TYPE_INFO()
  public:
    int GetController(int) override { return -1; }
};
