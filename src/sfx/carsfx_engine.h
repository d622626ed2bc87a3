#pragma once
// The engine sound objects' base and the sampled engine. CARSFX_EngineBase holds what every engine
// object drives: the PLEXO CAR instance (and a player's CAR_TRANNY whine), the engine and 3-D car
// position controllers and the mixer's pitch; instances are made at InitSFX and released at
// Detach and destruction. CARSFX_SORQEngine plays the engine as an instrument of a Sorq bank: one
// CAR instance driven with RPM, torque, volume, pitch, azimuth and rotation, each engine a little
// off the others in pitch. Made with their car state. Main thread only.
#include "attrib/attrib_class_schema.h"
#include "sfx/carsfx.h"

class SFXCTL_3DCarPos;
class SFXCTL_Engine;
namespace Attrib
{
namespace Gen
{
class engineaudio;
}
} // namespace Attrib

// Member data of the sound banks' CAR class.
struct CARData
{
    int32_t car_class;
    int32_t rPM;
    int32_t tRQ_ENG;
    int32_t tORQUE;
    int32_t vOL_ENG;
    int32_t vOL_EXH;
    int32_t tRQ_LFO_AMP;
    int32_t tRQ_LFO_FREQ;
    int32_t rPMLFO_AMP;
    int32_t rPM_LFO_FREQ;
    int32_t vOL_LFO_AMP;
    int32_t vOL_LFO_FREQ;
    int32_t sPU_or_EE;
    int32_t fX_DRY;
    int32_t fX_AMOUNT;
    int32_t cOMMON_PARAMETERS_AZIMUTH;
    int32_t cOMMON_PARAMETERS_PITCH_OFFSET;
    int32_t cOMMON_PARAMETERS_ROTATION;
    int32_t tWEAKERS_XOVER_IDLE_2_LO;
    int32_t tWEAKERS_XOVER_LO_2_MID;
    int32_t tWEAKERS_XOVER_MID_2_HI;
    int32_t fILTERS_FILTER;
    int32_t fILTERS_FILTER_RND;
    int32_t fILTERS_FILTER_Dist;
    int32_t fILTERS_FILTER_Trig;
    int32_t mAX_RPM;
};

// Member data of the sound banks' CAR_TRANNY class.
struct CAR_TRANNYData
{
    int32_t car_class;
    int32_t magnitude;
    int32_t vOL;
    int32_t aZIMUTH;
    int32_t pITCH_OFFSET;
    int32_t rEVERB_AND_FILTERS_LoPass;
    int32_t rEVERB_AND_FILTERS_Wet;
    int32_t rEVERB_AND_FILTERS_Dry;
    int32_t single_Shot;
};

// The engine-audio attributes the engines and their bank choices read by key.
namespace EngineAudioKeys
{
constexpr uint32_t kCarID = Attrib::Gen::Hash32("CarID");   // the car's sound class
constexpr uint32_t kTranny = Attrib::Gen::Hash32("Tranny"); // a player car plays the whine
constexpr uint32_t kBankName_auxRAM = Attrib::Gen::Hash32("BankName_auxRAM");
constexpr uint32_t kBankName_mainRAM = Attrib::Gen::Hash32("BankName_mainRAM");
constexpr uint32_t kFilename_MandoloAccel = Attrib::Gen::Hash32("Filename_MandoloAccel");
constexpr uint32_t kFilename_MandoloDecel = Attrib::Gen::Hash32("Filename_MandoloDecel");
constexpr uint32_t kEngineBanks = 0xEE501C6A; // the engine's further banks (shift and chatter sounds)
} // namespace EngineAudioKeys

// The value ranges the engines send and the mixer's pitch unit.
namespace EngineLevels
{
constexpr int kQ15Full = 32767;
constexpr int kAzimuthMax = 65535; // a turn less one step
constexpr int kPitchOffsetMax = 16383;
constexpr int kMaxCarRPM = 10000;
constexpr int kLowPassMax = 25000; // Hz
constexpr float kMixerPitchUnit = 4096.0f;
// The attenuation (-32767 silent to 0 full) of mixer volume v scaled by the Q15 level s.
int Attenuation(int v, int s);
// x truncated towards zero and clamped to lo..hi; any float goes (the mixer's and controllers'
// values are data), a NaN giving lo.
int ClampToInt(double x, int lo, int hi);
} // namespace EngineLevels

// The mixer inputs of the engines.
enum eENGINE_MIX_INPUTS
{
    eENGINE_IN_AZIMUTH = 0,    // DMX_AZIM
    eENGINE_IN_ENGINE_VOL = 1, // DMX_VOL
    eENGINE_IN_SYNTH_VOL = 2,  // DMX_VOL
    eENGINE_IN_TRANNY_VOL = 3, // DMX_VOL
    eENGINE_IN_PITCH = 4,      // DMX_PITCH, 4096 unchanged
    eENGINE_IN_LOWPASS = 5,    // DMX_FREQ, Hz
};

class CARSFX_EngineBase : public CARSFX
{
  public:
    static constexpr int kSorqEngineVolumeWord = 1; // output: the engine volume applied

    ~CARSFX_EngineBase() override;

    void AttachController(SFXCTL *c) override;
    void ProcessUpdate() override { SetEngineParams(); }
    void Detach() override;

    virtual void InitializeEngine() {}
    virtual void SetEngineParams() {}
    virtual void Debug() {}

    PlexoInstance<CARData> *m_pplexoCarCtrl = nullptr;
    int SPU_or_EE = 0; // 1 for banks loaded to main memory
    PlexoInstance<CAR_TRANNYData> *m_pTranny = nullptr;
    SFXCTL_3DCarPos *m_p3DCarPosCtl = nullptr;
    SFXCTL_Engine *m_pEngineCtl = nullptr;
    float PitchMultipli = 0.0f; // the mixer's pitch, 1.0 unchanged

  protected:
    // The car state's engine description, null without a car state.
    const Attrib::Gen::engineaudio *EngineAttributes() const;
    // The description's sound class clamped to 0..limit.
    int CarClass(int limit) const;
    // A CAR instance for the car's class and bank memory, all else 0; any earlier one goes first.
    void CreateCarInstance();
    void ReleaseInstances();
    // Mixer input n as a volume, azimuth or filter value.
    int Input(int n, DMX_PRESET_TYPE kind) const { return GetDMixOutput(n, kind); }
    // The engine controller's torque (0 to 100) as the CAR class takes it, and its rotation.
    int CarTorque() const;
    int CarRotation() const;
};

class CARSFX_SORQEngine : public CARSFX_EngineBase
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kPitchOffsetStep = 500;
    static constexpr int kPitchOffsetSpan = 3000;
    static constexpr int kPitchOffsetCentre = 1500;

    // Takes the next pitch offset: -1000, -500, 0, 500, 1000, -1500, then round again.
    CARSFX_SORQEngine();

    int GetController(int i) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void SetEngineParams() override;

    // The audio RPM (1000 to 10000) on the car's own MinRPM to MaxRPM range, unclamped.
    float MapRPM(float audioRPM) const;

    int m_iAIPitchOffset = 0;
    static inline int s_PitchOffsetCounter = 0;
};
