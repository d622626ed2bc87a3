#pragma once
// SFXCTL_Tunnel (type 6 of every car state): whether the car is under a tunnel, overpass or
// garage roof (the covered track-path zones with a roof above the car), the whooshes of entering
// and leaving a tunnel (states of the drive-by manager), the reverb environment of the player's
// car (from the covered zone, else the city's "Reverb" parameter map) with the cross-fade of its
// wet and dry levels, and, for AI racers and cops, whether a tunnel wall hides the car from the
// player (a barrier ray every 0.5 s). The engine objects read the four Q15 levels, the reverb
// object the lead car's type and switch moment. Made and owned by its car state; main thread
// only. The player's covered-zone type is shared through m_PlayerZoneType.
#include "audio/sound_utils.h"
#include "base/bvector.h"
#include "sfx/sfxctl.h"
#include "track/path_zone.h"

// The reverb environments, one effect preset each.
enum eREVERBFX : int
{
    RVRB_CARSHOW_SML = 0,
    RVRB_CARSHOW_BASS = 1,
    RVRB_CARSHOW_BASS_2 = 2,
    RVRB_GARAGE = 3,
    RVRB_GARAGE_SML = 4,
    RVRB_SIMPLE_TUNNEL = 5,
    RVRB_SIMPLE_TUNNEL_SML = 6,
    RVRB_HILLS_CLOSE = 7,
    RVRB_HILLS = 8,
    RVRB_CITYOPEN = 9,
    RVRB_CITYDENSE = 10,
    RVRB_ALLEY = 11,
    RVRB_MAX_TYPES = 12,
};

// The levels of one environment: gains in hundredths of a dB, fades in ms.
struct stREVERB_PARAMS
{
    int MandoloWet;
    int MandoloDry;
    int SorqWet;
    int SorqDry;
    int FadeOut;
    int FadeIn;
};
extern stREVERB_PARAMS g_REVERBFXMODULES[RVRB_MAX_TYPES];

// A city reverb zone number (the "Reverb" map's field 0) to its environment.
extern int ReverbZoneCrossMap[RVRB_MAX_TYPES];

// The output words, Q15.
enum eCTLOUT_TUNNEL
{
    eCTLOUT_TUNNEL_IN_TUNNEL = 0,
    eCTLOUT_TUNNEL_IN_OVERPASS = 1,
    eCTLOUT_TUNNEL_IN_GARAGE = 2,
    eCTLOUT_TUNNEL_IN_UNDER_ANY = 3,
    eCTLOUT_TUNNEL_OCCLUDED = 4,
    eCTLOUT_TUNNEL_RVERB_DRY = 5,
    eCTLOUT_TUNNEL_RVERB_WET = 6,
};

class SFXCTL_Tunnel : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float TimeBetweenOcclusionTests = 0.5f;  // s
    static constexpr float MaxDistanceToOccludeTest = 100.0f; // m
    static constexpr float kLookAheadTime = 0.4f;             // s of forward speed
    static constexpr float kWooshHoldOff = 3.0f;              // s between whooshes of one zone
    static constexpr float kWooshHeight = 10.0f;              // m a whoosh sits above the car
    static constexpr float kOcclusionEyeHeight = 2.0f;        // m the ray starts above the player
    static constexpr float kMaxGainStep = 0.25f;              // per update, outside a fade

    SFXCTL_Tunnel();

    void InitSFX() override;
    void UpdateParams(float dt) override;
    void UpdateMixerOutputs() override;

    // Starts a cross-fade to type; offset in hundredths of a dB.
    void SetCurrentReverbType(eREVERBFX type, int offset);
    // A new level offset, taken only while no fade runs.
    void AdjustReverbOffset(int offset);
    // Back to the environment of the city zone the car is in.
    void EndTunnelVerb();
    // The first zone of type holding position's (x, y) whose roof is above position (Elevation 0:
    // no height), or null; zones the car drives over are skipped.
    TrackPathZone *GetTunnelType(const bVector3 &position, eTrackPathZoneType type);

    bool IsInTunnel() const { return m_bIsInTunnel; }
    bool WasInTunnel() const { return m_bWasInTunnel; }
    bool IsReadyForSwitch() const { return bIsReadyForSwitch; }

    void UpdateIsInTunnel(float dt);
    void UpdateDriveBySnds(float dt);
    void UpdateCityVerb(float dt);
    void UpdateReflectionParams(float dt);
    void UpdateOcclusion(float dt);

    bool m_bIsInTunnel = false;
    bool m_bWasInTunnel = false;
    float m_LastOcclusionTest = 0.0f; // s to the next occlusion test
    bool IsOccluded = false;
    eTrackPathZoneType FutureZoneType = TRACK_PATH_ZONE_RESET; // at the look-ahead point; 0: none
    eTrackPathZoneType CurZoneType = TRACK_PATH_ZONE_RESET;    // at the car; 0: none
    bool bPlayDriveBy = false;                                 // an entry whoosh started this update
    bVector3 vDriveByLoc = {0.0f, 0.0f, 0.0f};                 // render axes
    float m_fIntensity = 0.0f;
    float tTimeToWaitBeforeAnotherDriveBy = 0.0f; // s
    // Only compared, never read: it may outlive its track.
    const TrackPathZone *pLastZoneWePlayedWooshFor = nullptr;
    bool bPlayTunnelExit = false;
    float m_fExitIntensity = 0.0f;
    float tTimeToWaitBeforeAnotherExitDriveBy = 0.0f; // s
    bool bIsTunnelRamping = false;                    // the ramp ran at the end of the last update
    int m_PrevReverbZone = 0;
    int m_CurReverbZone = -1;
    cInterpLine ReflRamp;
    bool bFadingOut = false;
    bool bFadingIn = false;
    bool bIsReadyForSwitch = false; // for one update: the preset is to switch now
    bool m_IsLeadCar = false;
    eREVERBFX m_ReverbType = RVRB_SIMPLE_TUNNEL;
    float m_ReverbOffset = 0.0f; // hundredths of a dB
    eREVERBFX m_TargetType = RVRB_SIMPLE_TUNNEL;
    // Gains 0 … 1 of the synthesised (Mandolo) and sampled (Sorq) engines.
    float m_CurWetMandolo = 0.0f;
    float m_CurDryMandolo = 1.0f;
    float m_CurWetSorq = 0.0f;
    float m_CurDrySorq = 1.0f;
    float m_CurWetMandoloTarget = 0.0f;
    float m_CurWetSorqTarget = 0.0f;
    float m_CurDryMandoloTarget = 1.0f;
    float m_CurDrySorqTarget = 1.0f;
    // Q15, published to the engine objects.
    int m_MandoloWetVol = 0;
    int m_MandoloDryVol = 127;
    int m_SORQWetVol = 0;
    int m_SORQDryVol = 0;
    bool bToggleOffset = false;

    static inline eTrackPathZoneType m_PlayerZoneType = TRACK_PATH_ZONE_RESET;

  private:
    bool IsPlayerCar() const;
    // An entry or exit whoosh at vDriveByLoc through a free drive-by state.
    void PlayWoosh(int type, float velocity, unsigned int uniqueID);
    void PublishVolumes();
};
