#pragma once
// SFXObj_Helicopter: the police helicopter's rotor through one FX_Helicopter instance, made at the
// start and kept until detach. The helicopter controller supplies speed, distance and rotor
// rotation, the mixer volume, azimuth and pitch; a helicopter in the rear half around the listener
// is sent a negative distance. While the helicopter is not simulated the instance plays on at
// volume 0. Owns its instance record (the PLEXO allocator); main thread only.
#include "sfx/carsfx.h"

#include <cstdint>

class SFXCTL_Helicopter;

// Member data of the sound banks' FX_Helicopter class, kept by the object.
struct FX_HelicopterStruct
{
    int32_t hELI_ID;
    int32_t hELI_Pitch_Offset; // -8192 … 8192
    int32_t hELI_Stop;         // 0 or 1
    int32_t hELI_Volume;       // Q15
    int32_t hELI_Azmuth;       // 16-bit angle
    int32_t hELI_Speed;        // 0 … 1024
    int32_t hELI_Distance;     // -100 … 100: negative behind the listener
    int32_t hELI_LowPass;      // Hz
    int32_t hELI_HiPass;
    int32_t hELI_FX_Dry; // Q15
    int32_t hELI_FX_Wet;
    int32_t hELI_Rotation; // 0 … 1023
};
static_assert(sizeof(FX_HelicopterStruct) == 12 * 4, "12 words");

// The mixer inputs of the helicopter.
enum eSFX_HELI
{
    HELI_AZIMUTH = 0, // DMX_AZIM
    HELI_VOLUME = 1,
    HELI_PITCH = 2, // DMX_PITCH
};

class SFXObj_Helicopter : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kRearFirst = 16385; // the rear half of the azimuths, inclusive
    static constexpr int kRearLast = 49151;
    static constexpr int kMaxDistance = 100;
    static constexpr int kMaxPitchOffset = 8192;
    static constexpr int kMaxSpeed = 1024;
    static constexpr int kMaxRotation = 1023;
    static constexpr int kLowPass = 16000; // Hz at construction

    ~SFXObj_Helicopter() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void InitSFX() override;
    void ProcessUpdate() override;
    void Detach() override { Destroy(); }
    void Destroy() override;

    FX_HelicopterStruct m_HeliSorqData = {0, 0, 0, 0, 0, 0, 0, kLowPass, 0, 0, 0, 0};
    PlexoInstance<FX_HelicopterStruct> *m_pPlexoHeli = nullptr;
    SFXCTL_Helicopter *m_pHeliCtl = nullptr;
};
