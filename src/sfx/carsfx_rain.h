#pragma once
// CARSFX_Rain: the rain of the player car's sound state. It follows the rain intensity of the first
// player's view: above 0.01 it plays one FX_Weather bed (its instance record from the PLEXO
// allocator), quieter and muffled with the camera inside the car; when the rain stops it fades the
// bed out over ten seconds before letting it go. In heavy rain it asks the moment stream object
// for thunder every 25 to 44 s, by a gameplay moment on "MomentStrm". Main thread only.
#include "sfx/carsfx.h"

#include <cstdint>

class SFXCTL_Tunnel;

// Member data of the sound banks' FX_Weather class.
struct FX_WeatherStruct
{
    int32_t hood_Rain; // 1 with the camera inside the car
    int32_t hood_Rain_Vol_Substract;
    int32_t volume; // Q15
    int32_t width;
    int32_t pitch_Offset;
    int32_t rain_on_off; // 1 fades the bed out
    int32_t filter_Effects_LoPass;
    int32_t filter_Effects_HiPass;
    int32_t filter_Effects_Dry_FX;
    int32_t filter_Effects_Wet_FX;
};

// The mixer inputs of the rain (halfwords of the input block).
enum eVOL_RAIN
{
    eVOL_RAIN_OUTSIDE = 0,
    eVOL_RAIN_INSIDE = 1,
};

class CARSFX_Rain : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int eTRG_RAINING_TRG = 2;        // output word: 32767 while the bed plays unfaded
    static constexpr float kRainThreshold = 0.01f;    // intensity above which the bed plays
    static constexpr float kThunderThreshold = 0.25f; // intensity above which thunder is asked for
    static constexpr float kCloseThunder = 0.5f;      // intensity from which thunder is close
    static constexpr float kFadeOutTime = 10.0f;      // s
    static constexpr int kThunderBlockUpdates = 32;   // qualifying updates only counted after a request
    static constexpr int kThunderDelayFirst = 25;     // s
    static constexpr int kThunderDelaySpan = 20;      // draws of JVXSound::Random: 25 … 44 s
    static constexpr int kWidth = 7000;
    static constexpr uint32_t kThunderCloseKey = 0xD2C5E045;   // aud_moment_strm "thunder_close"
    static constexpr uint32_t kThunderDistantKey = 0x016C4FA1; // aud_moment_strm "thunder_distant"

    ~CARSFX_Rain() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void UpdateMixerOutputs() override;
    void Play();
    void Stop();
    // Asks for thunder once speech module 0 has finished playing.
    virtual void QueueWeatherStream();

    float m_fWeatherIntensity = 0.0f;     // 0 … 1, this update
    float m_fPrevWeatherIntensity = 0.0f; // the previous update's
    float m_fThunderTime = 0.0f;          // s since the last thunder request
    float m_fThunderDeltaTime = 0.0f;     // s to wait before the next one
    bool m_bWeatherStreamQueued = false;
    int32_t m_BlockStrmTest = 0;       // qualifying updates left in the block after a request; 0: none
    float m_fTimeLeftToFadeOut = 0.0f; // s
    bool bFadingOut = false;
    PlexoInstance<FX_WeatherStruct> *m_pPlexoRain = nullptr;
    SFXCTL_Tunnel *m_pTunnelCtl = nullptr; // kept, not read

  private:
    void UpdateThunder(float dt);
};

// The rain intensity of the first player's view; 0 without its precipitation.
float CurrentRainIntensity();
