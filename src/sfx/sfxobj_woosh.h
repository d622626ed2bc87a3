#pragma once
// The wooshes: the short rush of air as a car passes close to something, each a stitched sample
// of the woosh stitches. The stitches lie in blocks by what is passed (trees, lamp posts, props,
// tunnels, traffic, bridges) and, within a kind, by intensity; a rotating counter picks the
// variant. SFXObj_Woosh plays the one drive-by of its drive-by state and frees the state when the
// sample ends. CARSFX_TrafficWoosh is a traffic car's woosh as a player passes it fast, at most
// one per 3 s; CARSFX_TruckWoosh places it at the truck's trailer and plays the truck's own woosh
// when the player crosses its path. Main thread only.
#include "audio/sound_state.h"
#include "audio/sound_utils.h"
#include "audio/stitch_playback.h"
#include "base/bvector.h"
#include "sfx/carsfx.h"
#include "track/world_conn.h"

class SFXCTL_3DObjPos;
class SFXCTL_3DCarPos;

// Woosh stitch indices: the first of each kind's blocks.
enum STICH_WHOOSH_TYPE : int
{
    WHSH_Bridge_Slow_01 = 0,
    WHSH_Post_Slow_01 = 9,
    WHSH_Post_Fast_01 = 21,
    WHSH_Pre_Med_01 = 27,
    WHSH_Smack_Med_01 = 33,
    WHSH_Traf_Med_01 = 45,
    WHSH_Tree_Slow_01 = 57,
    WHSH_Tunnel_Slow_01 = 75,
    WHSH_TunOut_Med_01 = 84,
};

// The blocks of a drive-by type: its first stitch, how many blocks of intensity, how many variants
// in each.
void GetWooshBlockSizeParams(eDRIVE_BY_TYPE type, STICH_WHOOSH_TYPE &first, int &blocks, STICH_WHOOSH_TYPE &variants);

// Woosh volume factor by the closing speed, m/s: 0 up to 18, 1 from 45.
extern Slope g_WooshVol_vs_Vel;

namespace Woosh
{
constexpr float kMaxLevel = 0.99f;
constexpr float kMaxIntensity = 127.0f;
// A level (0 to 1) as an intensity, 0 to 125.73.
float Intensity(float level);
// The stitch index of a woosh of type at intensity (0 to 127), the variant by counter, which
// moves on.
int StitchIndex(eDRIVE_BY_TYPE type, float intensity, int &counter);
// The woosh stitch of that index, or null.
const SND_Stich *Find(int index);
// A new wrapper of the stitch playing with params; null without a stitch or a wrapper to be had.
cStichWrapper *Start(const SND_Stich *stich, const SND_Params &params);
} // namespace Woosh

// Mixer outputs of the drive-by woosh (halfwords of the input block) and its output words.
enum eVOL_WOOSH
{
    eAZI_WOOSH = 0, // DMX_AZIM
    eVOL_WOOSH_TREE = 1,
    eVOL_WOOSH_LAMPPOST = 2,
    eVOL_WOOSH_AI_CAR = 3,
    eVOL_WOOSH_TUNNEL_IN = 4,
    eVOL_WOOSH_TUNNEL_OUT = 5,
    eVOL_WOOSH_OVERPASS_IN = 6,
    eVOL_WOOSH_OVERPASS_OUT = 7,
    eVOL_WOOSH_SMOKABLE = 8,
    eVOL_WOOSH_BRIDGE = 9,
    eVOL_WOOSH_CAMERA_BY = 10,
    TRIG_WOOSH_EVENT = 11,     // output word: 32767 in the frame the woosh starts
    TRIG_WOOSH_INTENSITY = 12, // output word: the intensity x 256
    TRIG_WOOSH_CAMERA_BY = 13, // output word: 32767 in the frame a camera-by starts
    ePCH_WOOSH = 14,           // DMX_PITCH
    eRVB_WOOSH = 15,
};

class SFXObj_Woosh : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kPursuitBreakerIntensity = 60.0f;

    SFXObj_Woosh();
    ~SFXObj_Woosh() override;
    SFXObj_Woosh(const SFXObj_Woosh &) = delete;
    SFXObj_Woosh &operator=(const SFXObj_Woosh &) = delete;

    int GetController(int n) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Detach() override;
    void Destroy() override;

    // The mixer output that carries a drive-by type's volume.
    static int VolumeOutput(eDRIVE_BY_TYPE type);

    const SND_Stich *m_pStitchData = nullptr;
    SND_Params m_SndParams;
    cStichWrapper *m_pWooshStich = nullptr;
    CSTATE_DriveBy *m_pDriveByState = nullptr;
    SFXCTL_3DObjPos *m_p3DPos = nullptr;

    // One rotation for every drive-by type.
    static int s_WooshCounter;
};

class CARSFX_TrafficWoosh : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kPlayerRadius = 10.0f;     // m
    static constexpr float kMinRelativeSpeed = 10.0f; // m/s
    static constexpr float kLevelPerSpeed = 0.02f;    // per m/s above the minimum
    static constexpr float kSpacing = 3.0f;           // s between two wooshes of one car
    // The woosh reads the traffic mix's outputs (eVOL_TRAFFIC_ENG); its own words:
    static constexpr int kStartWord = 3;    // 32767 in the frame a woosh starts
    static constexpr int kBigWooshWord = 6; // the truck's: 32767 while the player crosses its path

    CARSFX_TrafficWoosh() = default;
    ~CARSFX_TrafficWoosh() override;
    CARSFX_TrafficWoosh(const CARSFX_TrafficWoosh &) = delete;
    CARSFX_TrafficWoosh &operator=(const CARSFX_TrafficWoosh &) = delete;

    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Detach() override;
    void Destroy() override;

    virtual bool IsPlayerCarInRadius();
    // The drive-by type whose blocks the woosh plays.
    virtual int GetWooshSample();
    // The horizontal speed of the closest player car against this car, m/s; 0 without one.
    float GetPlayerSpeedRelativeToUs() const;

    cStichWrapper *m_DriveByWoosh = nullptr;
    float tSinceLastWoosh = -10.0f; // the state time the last woosh started, s

    // One rotation for the traffic and truck wooshes.
    static int s_WooshCounter;
};

class CARSFX_TruckWoosh : public CARSFX_TrafficWoosh
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kCrossingCosine = 0.2f; // below it the player crosses the truck's path

    CARSFX_TruckWoosh() : m_TrailerRef(0) {}

    int GetController(int n) override;
    void AttachController(SFXCTL *c) override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    bool IsPlayerCarInRadius() override;
    int GetWooshSample() override;

    SFXCTL_3DCarPos *m_p3DTrailerPos = nullptr;
    bVector3 m_vTrailerPos = {0.0f, 0.0f, 0.0f}; // render axes
    bVector3 m_vTrailerVel = {0.0f, 0.0f, 0.0f}; // m/s: the tractor's
    WorldConn::Reference m_TrailerRef;
};
