#pragma once
// CARSFX_Turbo: a player car's forced induction. A spool sound (FX_TURBO_01 id 0) runs for the
// life of the car's sound state, its level and boost following a charge that builds while the
// engine delivers torque above 20 and leaks away otherwise, capped by RPM and ducked a while after
// it peaks. When the torque collapses after a spell of boost a blow-off (id 1, or 2 or 3 from a
// charge above 75 %) plays; back on the throttle outside a shift it is cut within 150 ms. Tuning
// comes from the car's turbosfx collection; the one named "default" leaves the object disabled.
// Made with its car state. Main thread only.
#include "audio/sound_utils.h"
#include "sfx/carsfx.h"

class SFXCTL_3DCarPos;
class SFXCTL_Engine;
class SFXCTL_Shifting;
namespace Attrib
{
namespace Gen
{
class turbosfx;
}
} // namespace Attrib

// Member data of the sound banks' FX_TURBO_01 class.
struct FX_TURBO_01Data
{
    int32_t id;       // 0 the spool, 1 to 3 the blow-offs
    int32_t volume;   // 0 to 32767
    int32_t pSI;      // 0 to 1024, the boost
    int32_t azimuth;  // 0 to 65535
    int32_t rotation; // 0 to 1024
    int32_t rPM;      // 0 to 10000
};

// The mixer inputs of the turbo.
enum eVOL_TURBO
{
    eAZI_TURBO_AZI = 0, // DMX_AZIM
    eVOL_TURBO_SPOOLING = 1,
    eVOL_TURBO_BLOWOFF1 = 2,
    eVOL_TURBO_BLOWOFF2 = 3,
};

enum eSFX_TURBO
{
    SFXTURBO_NONE = 0,
    SFXTURBO_SPOOLING = 1,
    SFXTURBO_BLOWOFF = 2,
};

// Engine torque (0 to 100) above which the turbo spools and below which a spool blows off.
extern float MIN_TORQUE_FOR_BLOWOFF;

class CARSFX_Turbo : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kTorqueToCharge = 0.01f; // charge added a frame per unit of torque
    static constexpr float kCapMinRPM = 1000.0f;    // at and below: 40 % of the full charge
    static constexpr float kCapRPMScale = 0.01f;    // full charge reachable 100 RPM higher
    static constexpr float kBigBlowoffPercent = 0.75f;
    static constexpr float kThrottleCut = 20.0f; // of 100
    static constexpr int kBlowoffCutMs = 150;
    static constexpr float kDuckDepth = 307.2f; // cosine table entry: about 59 %

    ~CARSFX_Turbo() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void SetupLoadData() override;
    void InitSFX() override;
    void Destroy() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Detach() override;

    void PlaySpl(int id, int vol, int pSI, int, int rotation);
    void PlayBlowoff(int, int, int, int, int rotation);
    bool IsBlowOffDone() const;
    void UpdateBlowOff(float dt);
    void StopBlowOff();
    void ResetSpool() { SpoolCharge = 0.0f; }
    void UpdateSpool(float dt);

    bool bStopBlowoff = false;
    SFXCTL_Shifting *m_pShiftingCtl = nullptr;
    SFXCTL_Engine *m_pEngineCtl = nullptr;
    PlexoInstance<FX_TURBO_01Data> *m_pTurboSplControl = nullptr;
    PlexoInstance<FX_TURBO_01Data> *m_pTurboBlowoffControl = nullptr;
    cInterpLine m_BlowoffRampDown; // 1.0, ramped to 0 to cut the blow-off
    const Attrib::Gen::turbosfx *m_pTurboData = nullptr;
    int vol_Spool = 0; // Q15 scale
    int BlowoffVol = 0;
    int BlowoffID = 1;
    float tLastBlowoffTime = 0.0f; // s, the state's time
    float SpoolCharge = 0.0f;      // 0 to ChargeTime
    float SpoolPercent = 0.0f;     // 0 to 1
    bool bReachedPeak = false;
    cPathLine m_SpoolDuck; // a cosine table index
    eSFX_TURBO eTurboState = SFXTURBO_NONE;
    float m_fTurbo = 0.0f; // charge added this frame
    SFXCTL_3DCarPos *m_p3DCarPosCtl = nullptr;

  private:
    float EngineTorque() const;
    float PhysRPM() const;
    float ChargeTime() const;
    int Azimuth() const;
    PlexoInstance<FX_TURBO_01Data> *Create(const FX_TURBO_01Data &data);
    void UpdateBlowoffParams();
    void UpdateSpoolParams();
};
