#pragma once
// The tyre squeal and the engine's spark chatter. CARSFX_Skids (and, for traffic cars,
// CARSFX_TrafficSkids) feeds one FX_SKID instance while attached with the mixer's levels, the
// surface, speed, steer and the wheels' slip and load from the wheel controller, and publishes the
// overall skid level to the mixer; the player's version places the sound at the car's two sides
// through its wheel position controllers. CARSFX_SparkChatter feeds one CAR_Sputter instance with
// RPM, torque, throttle and shifting and can raise a one-update back-fire trigger; the volume a
// CAR_SputOutput instance reports back reaches the mixer through its clients. Each object owns its
// instance record (the PLEXO allocator); main thread only.
#include "sfx/carsfx.h"

#include <cstdint>

namespace Attrib::Gen
{
class engineaudio;
}
class SFXCTL_Wheel;
class SFXCTL_Shifting;
class SFXCTL_3DCarPos;
class SFXCTL_3DLeftWheelPos;
class SFXCTL_3DRightWheelPos;

// Member data of the sound banks' FX_SKID class.
struct FX_SKIDStruct
{
    int32_t vOL_Fwd;  // Q15
    int32_t vOL_Side; // Q15
    int32_t vOL_Back; // Q15
    int32_t azimuth;  // 16-bit angle
    int32_t tYPE;     // 0 … 3: 1 in a drift race
    int32_t pITCH_OFFSET;
    int32_t hOP;
    int32_t sPEED; // mph
    int32_t oPPOS_Side;
    int32_t uNDERSTEER; // 0 … 1023
    int32_t oVERSTEER;  // 0 … 1023
    int32_t surface;    // 0 … 5
    int32_t front_FB;   // -1023 … 1023
    int32_t front_LR;
    int32_t front_Load; // 0 … 1023
    int32_t back_FB;
    int32_t back_LR;
    int32_t back_Load;
    int32_t filter_Effects_LoPass; // Hz
    int32_t filter_Effects_HiPass;
    int32_t filter_Effects_Dry_FX; // Q15
    int32_t filter_Effects_Wet_FX; // Q15
};
static_assert(sizeof(FX_SKIDStruct) == 22 * 4, "22 words");

// The mixer inputs of the skids (the right side's 0, 2, 3 and 4 are not read).
enum eVOL_SKIDS
{
    eAZI_SKIDS_LEFT = 1,
    eVOL_SKIDS_LEFT_FWD = 5,
    eVOL_SKIDS_LEFT_BACK = 6,
    eVOL_SKIDS_LEFT_SIDE = 7,
    ePCH_SKIDS = 8,
    eVOL_SKIDS_REVERB = 9,
};

class CARSFX_Skids : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kSlipToLevel = 32;        // slip 0 … 1023 onto a Q15 level
    static constexpr int kSideLevelStep = 500;     // per update, output word 1
    static constexpr int kOverallLevelStep = 3000; // per update, output word 3

    ~CARSFX_Skids() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void ProcessUpdate() override;
    void UpdateMixerOutputs() override;
    void Detach() override;
    void Destroy() override;

    PlexoInstance<FX_SKIDStruct> *m_pSkidControl = nullptr; // while attached
    int SkidType = 0;                                       // 1 in a drift race
    SFXCTL_Wheel *m_pWheelCtl = nullptr;
    SFXCTL_3DLeftWheelPos *m_pLeftWheelPos = nullptr;
    SFXCTL_3DRightWheelPos *m_pRightWheelPos = nullptr;

  private:
    // The surface, slips and loads of the wheel controller.
    void SetWheelParams(FX_SKIDStruct &skid) const;
};

// A traffic car's squeal: no placing controllers.
class CARSFX_TrafficSkids : public CARSFX_Skids
{
    SND_DECLARE_TYPE_INFO()
  public:
    int GetController(int i) override;
};

// Member data of the sound banks' CAR_Sputter class.
struct CAR_SputterStruct
{
    int32_t car_class; // 0 … 100
    int32_t car_id;    // the object's id, matched by the output's clients
    int32_t rPM;       // 0 … 10000
    int32_t vOL;       // Q15
    int32_t cOMMON_PARAMETERS_AZIMUTH;
    int32_t cOMMON_PARAMETERS_PITCH_OFFSET;
    int32_t cOMMON_PARAMETERS_ROTATION;
    int32_t tORQUE; // 0 … 1024
    int32_t force_Trigger;
    int32_t accel_true;
    int32_t shifting_true;
};

// Member data of the sound banks' CAR_SputOutput class: what a sputter reports back.
struct CAR_SputOutputStruct
{
    int32_t volume;
    int32_t car_class;
    int32_t car_id;
};

enum eVOL_SPARKCHATTER
{
    eAZI_SPARKCHATTER = 0,
    eVOL_SPARKCHATTER_MAIN = 1,
};

class CARSFX_SparkChatter : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kMaxCarClass = 100;
    static constexpr float kTorqueScale = 10.24f; // torque 0 … 100 onto 0 … 1024

    // The clients of a CAR_SputOutput instance; they belong to the object.
    struct SparkChatOutputInstance
    {
        CARSFX_SparkChatter *m_pThis = nullptr;
        Plexo::ClassConstructorClient CreateClient{};
        Plexo::FunctionClient UpdateClient{};
        Plexo::ClassDestructorClient DestroyClient{};
        Plexo::Class *m_pOutput = nullptr; // the instance the update and destructor clients follow
    };

    CARSFX_SparkChatter();
    ~CARSFX_SparkChatter() override;
    CARSFX_SparkChatter(const CARSFX_SparkChatter &) = delete;
    CARSFX_SparkChatter &operator=(const CARSFX_SparkChatter &) = delete;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void UpdateMixerOutputs() override;
    void Destroy() override;

    void ReceiveSparkChatterInputs(const Plexo::Parameter *data);
    static void SparkChatCreateCallBack(Plexo::Class *instance, Plexo::Parameter *data, void *client);
    static void SparkChatUpdateCallBack(Plexo::Parameter *data, void *client);
    static void SparkChatDestroyCallBack(Plexo::Class *instance, void *client);

    // Stands for the object in the sputter's member data: an address does not fit its 32 bits.
    const int32_t m_CarID;
    SFXCTL_Shifting *m_pShiftingCTL = nullptr;
    PlexoInstance<CAR_SputterStruct> *m_pSparkChatterControl = nullptr;
    const Attrib::Gen::engineaudio *m_pSweetnersData = nullptr; // the car state's engine description
    SparkChatOutputInstance SparkChatOutputClients;
    int BlipVol = 0; // last volume a CAR_SputOutput reported
    SFXCTL_3DCarPos *m_p3DCarPosCtl = nullptr;

  private:
    void UnsubscribeOutput();
};
