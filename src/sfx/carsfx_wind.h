#pragma once
// The player car's wind. CARSFX_WindNoise keeps one FX_WIND instance for as long as it lives and
// places its two channels as two virtual sources around the car, which its left and right wind
// position controllers follow for the mixer: far ahead and near the heading at a crawl, close to
// the car and swung out to the sides at speed; the mixer's levels are weighted by speed.
// CARSFX_WindWeather keeps a weather wind bed (FX_WIND_Weather) from its first update on, its
// level scaled down as the car gets faster. Both own their instance records (the PLEXO
// allocator); main thread only.
#include "audio/sound_utils.h"
#include "base/bvector.h"
#include "sfx/carsfx.h"

#include <cstdint>

class SFXCTL_3DLeftWindPos;
class SFXCTL_3DRightWindPos;

// Member data of the sound banks' FX_WIND class.
struct FX_WINDStruct
{
    int32_t pitch;            // 0 … 16384, 4096 unchanged
    int32_t volume_left;      // Q15
    int32_t volume_right;     // Q15
    int32_t azimuth_left;     // 16-bit angle
    int32_t azimuth_right;    // 16-bit angle
    int32_t intensity;        // 0 … 1040
    int32_t camera;           // kept at 0
    int32_t override_Trigger; // kept at 0
    int32_t rumble_Volume;    // Q15
    int32_t lowPass;          // Hz, kept at 25000
    int32_t hiPass;           // kept at 0
    int32_t fX_Dry;           // Q15
    int32_t fX_wet;           // kept at 0
    int32_t panning_Depth;    // kept at 15
};

// Member data of the sound banks' FX_WIND_Weather class.
struct FX_WIND_WeatherStruct
{
    int32_t volume; // Q15
    int32_t pitch_offset;
    int32_t width;
    int32_t intensity;
};

// The mixer inputs of the wind noise (halfwords of the input block).
enum eVOL_WINDNOISE
{
    eAZI_WINDNOISE_LEFT_AZI = 0,
    eAZI_WINDNOISE_RIGHT_AZI = 1,
    eVOL_WINDNOISE_LEFT_VOL = 2,
    eVOL_WINDNOISE_RIGHT_VOL = 3,
    eVOL_WINDNOISE_RUMBLE = 4,
    ePCH_WINDNOISE_PITCH = 5,
};

enum eVOL_WINDWEATHER
{
    eVOL_WINDWEATHER_MAIN = 0,
};

class CARSFX_WindNoise : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kMinSpeed = 2.0f;   // m/s: slower reads as this
    static constexpr float kMaxSpeed = 39.95f; // m/s: faster reads as this (not 40)
    static constexpr float kSpeedToT = 0.025f; // speed onto t, 0.05 … 1
    static constexpr double kMaxIntensity = 1040.0;
    static constexpr int kBaseAngle = 1280;       // 16-bit angle of the sources at t = 0
    static constexpr double kAngleSpan = 12288.0; // added at t = 1
    static constexpr float kMaxRadius = 65.0f;    // m from the car at t = 0
    static constexpr float kSphereMargin = 1.01f; // of the car's sound sphere, the nearest a source comes

    struct WindParams
    {
        int nCurrentChannel; // 0 left, 1 right
        int nCrossFadeWeight;
    };

    ~CARSFX_WindNoise() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    virtual int UpdateMasterVolume() { return 0; }

    bool IsInitialized = false;
    bVector3 m_v3CarBaseLeftPos = {0.0f, 0.0f, 0.0f};  // render axes
    bVector3 m_v3CarBaseRightPos = {0.0f, 0.0f, 0.0f}; // render axes
    float m_fmsTickDiff = 0.0f;                        // ms between the last two updates
    unsigned int m_nLastTickUpdate = 0;
    float m_fcurwindradius = 0.0f;     // m, both sources from the car
    int m_nVelocityWeightedVolume = 0; // Q15 speed weight of the mixer's levels
    PlexoInstance<FX_WINDStruct> *m_pPlexoWind = nullptr;
    WindParams m_stWindParams[2] = {{0, 0}, {1, 0}}; // entry 0's weight: the intensity
    SFXCTL_3DLeftWindPos *m_p3DLeftWindPos = nullptr;
    SFXCTL_3DRightWindPos *m_p3DRightWindPos = nullptr;

  private:
    // Steps 3 to 9 of an update: the speed's weights and the two source positions.
    void PlaceSources(const JVX_CarState &car);
};

// The weather wind's level scale by speed, mph: 1.0 at rest to 0.25 at 70 and above.
extern Slope WeatherWindVolSlope;

class CARSFX_WindWeather : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kWidth = 4000;

    ~CARSFX_WindWeather() override;

    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    virtual void Play();

    float WeatherSpeedScale = 0.0f; // 0.25 … 1.0
    PlexoInstance<FX_WIND_WeatherStruct> *m_pPlexoWind = nullptr;
    int refCnt = 0; // the instance's reference count right after creation
};
