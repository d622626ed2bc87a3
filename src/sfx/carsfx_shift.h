#pragma once
// CARSFX_Shift: the gearbox of a player car. The gear-shift controller raises requests each frame;
// this object turns each into one PLEXO instance: the shift clunk and the brake-pedal thump
// (FX_SHIFTING_01), four driveline sweeteners (CAR_SWTN: clutch disengage and engage, throttle on
// and off) and the reverse whine (CAR_WHINE). Levels come from the mixer, the shift pattern and
// the engine's sweetener level. Sweeteners are reclaimed once the library lets go of them; the
// clunk is replaced by the next shift; thump and whine live while their flags hold. Made with its
// car state. Main thread only.
#include "sfx/carsfx.h"

class SFXCTL_3DCarPos;
class SFXCTL_AccelTrans;
class SFXCTL_Shifting;
namespace Attrib
{
namespace Gen
{
class engineaudio;
class shiftpattern;
} // namespace Gen
} // namespace Attrib

// Member data of the sound banks' FX_SHIFTING_01 class.
struct FX_SHIFTING_01Data
{
    int32_t id; // a SORQ_SHIFTING_SAMPLES
    int32_t volume;
    int32_t pitch;
    int32_t azimuth;
    int32_t type; // FXSHIFTING01TYPETYPE_SHIFT
    int32_t cAM;  // 1 in the player's own view
};

// Member data of the sound banks' CAR_SWTN class.
struct CAR_SWTNData
{
    int32_t id;
    int32_t car_class;
    int32_t rPM;
    int32_t vOL;
    int32_t cOMMON_PARAMETERS_AZIMUTH;
    int32_t cOMMON_PARAMETERS_PITCH_OFFSET;
    int32_t cOMMON_PARAMETERS_ROTATION;
};

// Member data of the sound banks' CAR_WHINE class.
struct CAR_WHINEData
{
    int32_t car_class;
    int32_t rPM;
    int32_t vOL;
    int32_t cOMMON_PARAMETERS_AZIMUTH;
    int32_t cOMMON_PARAMETERS_PITCH_OFFSET;
    int32_t cOMMON_PARAMETERS_ROTATION;
    int32_t rEVERB_AND_FILTERS_LoPass;
    int32_t rEVERB_AND_FILTERS_Wet;
    int32_t rEVERB_AND_FILTERS_Dry;
};

// The mixer inputs of the shift sounds.
enum eVOL_SHIFTING
{
    eAZI_SHIFTING_AZI = 0, // DMX_AZIM
    eVOL_SHIFTING_UP = 1,
    eVOL_SHIFTING_DOWN = 2,
    eVOL_SHIFTING_ENGAGE = 3,
    eVOL_SHIFTING_DISENGAGE = 4,
    eVOL_SHIFTING_ON = 5,
    eVOL_SHIFTING_OFF = 6,
    eVOL_SHIFTING_UP_TRIG = 7, // the output word: 32767 while an up-shift disengages
    eVOL_WHINE = 8,
    eVOL_BRAKEPEDAL_HIT = 10,
};

enum FXSHIFTING01TYPETYPE
{
    FXSHIFTING01TYPETYPE_SHIFT = 0,
};

class CARSFX_Shift : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kSweetenerMinRPM = 7000.0f;       // clutch sweeteners only from here
    static constexpr float kWeightMinRPM = 1500.0f;          // the clunk's RPM weight: lowest here
    static constexpr float kWeightRPMScale = 0.00015384615f; // 1/6500: highest at 8000 RPM

    ~CARSFX_Shift() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void UpdateMixerOutputs() override;

    void PlayShiftSnd();
    void PlayBrakesMashed();
    void PlayDisengageSnd();
    void PlayEngageSnd();
    void PlayAccelSnd();
    void PlayDecelSnd();
    void PlayGearWhine();

    // The clunk's RPM weight (Q15) at rpm: cosine entry 460 at 1500 RPM and below, entry 0 at 8000
    // and above.
    static int ShiftRPMWeight(float rpm);

    PlexoInstance<FX_SHIFTING_01Data> *m_ShiftGear = nullptr;
    PlexoInstance<FX_SHIFTING_01Data> *m_BrakePedal = nullptr;
    PlexoInstance<CAR_SWTNData> *m_DeccelSnd = nullptr;
    PlexoInstance<CAR_SWTNData> *m_AccelSnd = nullptr;
    PlexoInstance<CAR_SWTNData> *m_Disengage = nullptr;
    PlexoInstance<CAR_SWTNData> *m_Engage = nullptr;
    PlexoInstance<CAR_WHINEData> *m_Whine = nullptr;
    SFXCTL_3DCarPos *m_p3DCarPosCtl = nullptr;
    SFXCTL_Shifting *m_pShiftCtl = nullptr;
    SFXCTL_AccelTrans *m_pAccelTransCtl = nullptr;
    const Attrib::Gen::shiftpattern *m_pShiftingPatternData = nullptr;
    const Attrib::Gen::engineaudio *m_pSweetnersData = nullptr;

  private:
    float PhysRPM() const;
    int Azimuth(int max) const;
    int PovCam() const;
    // One sweetener into slot: level from mixer input n and the attack slope at slopeRPM.
    void PlaySweetener(PlexoInstance<CAR_SWTNData> *&slot, int id, int n, float slopeRPM);
    // Releases a sweetener the library has let go of.
    static void ReclaimEnded(PlexoInstance<CAR_SWTNData> *&slot);
};
