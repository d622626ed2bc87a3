#pragma once
// Two simple sounds of the world. SFXObj_WorldObject plays the static sound of the world object
// its environment state is attached to (a fountain) through one ENV_STATIC instance placed at the
// object, from start to detach. SFXObj_TruckFX plays a tractor's air-brake effects through
// FX_TRUCK_FX, one at a time: an air puff when the truck changes gear, and one brake hiss per
// stop, re-armed when the truck moves off again. Each object owns its instance record (the PLEXO
// allocator); main thread only.
#include "base/bvector.h"
#include "sfx/carsfx.h"

#include <cstdint>

class SFXCTL_3DObjPos;

// The mixer inputs of a world object.
enum eVOL_WORLDOBJ
{
    eAZI_WORLDOBJ = 0, // DMX_AZIM
    eVOL_WORLDOBJ_FOUNTAIN = 1,
    ePCH_WORLDOBJ = 2,  // DMX_PITCH
    eFREQ_WORLDOBJ = 3, // DMX_FREQ: the low-pass cut-off
};

class SFXObj_WorldObject : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kMaxSoundID = 50;
    static constexpr int kMaxPitch = 16384;

    ~SFXObj_WorldObject() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void InitSFX() override;
    void ProcessUpdate() override;
    void Detach() override;
    void Destroy() override;

    PlexoInstance<ENV_STATICStruct> *m_pplexoSFX = nullptr;
    bVector3 mObjPos = {0.0f, 0.0f, 0.0f}; // not used
    SFXCTL_3DObjPos *m_p3DObjPos = nullptr;
};

// Member data of the sound banks' FX_TRUCK_FX class.
struct FX_TRUCK_FXStruct
{
    int32_t id;           // 0, 1 brake hisses; 2 … 5 air puffs
    int32_t volume;       // Q15
    int32_t pitch_OFFSET; // -16383 … 16383
    int32_t azimuth;
    int32_t loPass; // Hz
    int32_t hiPass;
    int32_t fX_Dry; // Q15
    int32_t fX_Wet;
};
static_assert(sizeof(FX_TRUCK_FXStruct) == 8 * 4, "8 words");

// The mixer inputs of the truck effects.
enum eVOL_TRUCKSOUNDS
{
    eAZI_TRUCKSOUNDS = 0, // DMX_AZIM
    eVOL_TRUCKSOUNDS = 1,
    ePCH_TRUCKSOUNDS = 2, // DMX_PITCH
};

class SFXObj_TruckFX : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kFirstPuff = 2;
    static constexpr int kPuffs = 4;
    static constexpr int kHisses = 2;
    static constexpr int kMaxID = 15;
    static constexpr float kBrakeOn = 0.5f;
    static constexpr float kStoppedMPH = 1.0f;
    // A new effect the library holds no more than this many references on is not playing.
    static constexpr int kMinPlayingRefs = 2;

    ~SFXObj_TruckFX() override;

    void InitSFX() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Detach() override { Destroy(); }
    void Destroy() override;

    PlexoInstance<FX_TRUCK_FXStruct> *m_pTruckFX = nullptr; // the playing effect
    float m_fSpeed = 0.0f;                                  // mph at the last update
    bool m_bStopped = true;                                 // the hiss of this stop has played

  private:
    // Starts effect id under label; false when it was dropped at once.
    bool PlayEffect(int id, const char *label);
};
