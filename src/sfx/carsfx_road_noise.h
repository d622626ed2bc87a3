#pragma once
// CARSFX_RoadNoise: the player car's tyre-on-surface sound, for the left and the right side apart.
// Each side keeps a surface loop (an FX_ROADNOISE instance, or a stitched loop for the stitched
// surface) chosen by the wheel controller's surface under that side, a wet-road layer from its
// start on, and the last one-shot FX_ROADNOISE_TRANS of a curb, a spike strip or a blown tyre.
// Speed sets the base level and pitch through fixed curves, the wheels' slip and traction raise
// both a little within caps; the mixer gives per-surface levels, azimuths and the reverb send.
// The object owns its instance records (the PLEXO allocator) and stitched loops; main thread only.
#include "audio/sound_utils.h"
#include "main/table.h"
#include "sfx/carsfx.h"

#include <cstdint>

class cStitchLoop;
class SFXCTL_Wheel;
class SFXCTL_3DLeftWheelPos;
class SFXCTL_3DRightWheelPos;
class SimSurface;

enum FXROADNOISE_LOOP
{
    FXROADNOISE_LOOP_NONE = -1,
    FXROADNOISE_LOOP_GRAVEL00 = 0,
    FXROADNOISE_LOOP_SIDEWALK = 1,
    FXROADNOISE_LOOP_COBBLESTONE00 = 2,
    FXROADNOISE_LOOP_DEEPWATER = 3,
    FXROADNOISE_LOOP_WETROAD = 4,
    FXROADNOISE_LOOP_ASHPHALT00 = 5,
    FXROADNOISE_LOOP_ASHPHALT01 = 6,
    FXROADNOISE_LOOP_METAL = 7,
    FXROADNOISE_LOOP_STITCH_LOOP = 8,
};

enum FXROADNOISETYPETYPE
{
    FXROADNOISETYPETYPE_LOOP = 0,
    FXROADNOISETRANSTYPETYPE_TRANSITION_ = 1,
};

// Member data of the sound banks' FX_ROADNOISE and FX_ROADNOISE_TRANS classes.
struct FX_ROADNOISEStruct
{
    int32_t id;      // the loop or transition, 0 … 15
    int32_t volume;  // Q15
    int32_t pitch;   // 4096 unchanged
    int32_t azimuth; // 16-bit angle
    int32_t type;    // FXROADNOISETYPETYPE
    int32_t secondaryNoise;
    int32_t speed;
    int32_t filter_Effects_LoPass; // Hz
    int32_t filter_Effects_HiPass;
    int32_t filter_Effects_Dry_FX; // Q15
    int32_t filter_Effects_Wet_FX; // Q15
};
static_assert(sizeof(FX_ROADNOISEStruct) == 11 * 4, "11 words");

// The mixer inputs of the road noise (halfwords of the input block).
enum eVOL_ROADNOISE
{
    eAZI_ROADNOISE_LEFT_AZ = 0,
    eAZI_ROADNOISE_RIGHT_AZ = 1,
    eVOL_ROADNOISE_TRANSITION = 2,
    eVOL_ROADNOISE_WET_ROAD = 3,
    eVOL_ROADNOISE_GRAVEL = 5,
    eVOL_ROADNOISE_SIDEWALK = 6,
    eVOL_ROADNOISE_COBBLESTONE = 7,
    eVOL_ROADNOISE_DEEPWATER = 8,
    eVOL_ROADNOISE_WETROAD = 9,
    eVOL_ROADNOISE_ASHPHALT = 10,
    eVOL_ROADNOISE_METAL = 11,
    eVOL_ROADNOISE_STITCH_LOOP = 12,
    eVOL_ROADNOISE_SPIKE = 13,
    eVOL_ROADNOISE_BLOWN = 14,
    eVRB_ROADNOISE_VERB = 15,
};

// Output word: 32767 in an update in which a side's loop changed.
enum eTRIG_ROADNOISE
{
    eTRIG_ROADNOISE_TRANSITION = 0,
};

// Speed (mph) onto the base level, the base pitch and a transition's pitch.
extern Graph RoadNoiseVolGraph;
extern Slope RoadNoiseSpeedToPitch;
extern Slope RoadNoiseTransitionPitchSlope;
// Q15 level of each loop; the wet-road layer takes the FXROADNOISE_LOOP_WETROAD entry.
extern const int RoadNoiseVolumes[9];

class CARSFX_RoadNoise : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kNumSides = 2; // 0 left, 1 right
    static constexpr int kMaxLevel = 32000;
    static constexpr int kMaxPitch = 6000;
    static constexpr unsigned int kStitchLoopKey = 0x4B41DEC8u; // the aud_stitch_loop of the stitched surface

    ~CARSFX_RoadNoise() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Detach() override;

    void GenerateRoadNoise();
    void Play(FXROADNOISE_LOOP loop, int side);
    void PlayTransition(FXROADNOISE_TRANSITION transition, int side);
    static int MapLoopToVolume(FXROADNOISE_LOOP loop);

    SFXCTL_Wheel *m_pWheelCtl = nullptr;
    SFXCTL_3DLeftWheelPos *m_pLeftWheelPos = nullptr;
    SFXCTL_3DRightWheelPos *m_pRightWheelPos = nullptr;
    int m_eDriverType = 0;
    PlexoInstance<FX_ROADNOISEStruct> *m_pWetRoad[kNumSides] = {};
    PlexoInstance<FX_ROADNOISEStruct> *m_pRoadNoiseControl[kNumSides] = {};
    cStitchLoop *m_pStitchLoopControl[kNumSides] = {};
    PlexoInstance<FX_ROADNOISEStruct> *m_pTransition[kNumSides] = {};
    int TransitionVol[kNumSides] = {};
    FXROADNOISE_LOOP LoopID[kNumSides] = {FXROADNOISE_LOOP_NONE, FXROADNOISE_LOOP_NONE};
    int m_nRTRoadNoiseVol = 0;   // Q15, 0 … 32000
    int m_nLTRoadNoiseVol = 0;   // Q15, 0 … 32000
    int m_nRTRoadNoisePitch = 0; // 0 … 6000
    int m_nLTRoadNoisePitch = 0; // 0 … 6000

  private:
    // Steps 1 to 5 of a side's update: tyre events, the loop change and the transitions.
    void FollowSurface(int side);
    // Steps 6 to 10: the side's levels sent to its instances.
    void SendLevels(int side);
    // Car speed, mph.
    float SpeedMPH() const;
    void SetPlexoLabel();
};
