#pragma once
// CARSFX_Siren: a police car's siren through one SIREN instance, held while the car's siren is on
// and released on the update after it goes off. The object follows the siren mode the car asks
// for only after a random dwell (6 to 8 s after a start, then 0 to 3 s), so that the sirens of
// several cars do not switch in step; a scream is taken at once. Volume, pan and pitch come from
// the mixer, the distance from the view; output word 5 tells the mixer the siren sounds. Owns its
// instance record (the PLEXO allocator); main thread only.
#include "main/timer.h"
#include "police/ipursuit_ai.h"
#include "sfx/carsfx.h"

#include <cstdint>

// Member data of the sound banks' SIREN class.
struct SIRENStruct
{
    int32_t vOL;        // Q15
    int32_t pITCH_OFFS; // -16384 … 16384
    int32_t pAN;        // 16-bit angle
    int32_t dISTANCE;   // 0 … 1024: 12.8 per m, 1024 from 80 m
    int32_t tYPE;       // the mode played, 0 … 7
    int32_t loPass;     // Hz
    int32_t hiPass;
    int32_t dry_FX; // Q15
    int32_t wet_FX;
};
static_assert(sizeof(SIRENStruct) == 9 * 4, "9 words");

// The mixer inputs of the siren (2, the bed volume, has no sound that reads it).
enum eVOL_SIREN
{
    eAZI_SIREN = 0, // DMX_AZIM
    eVOL_SIREN_MAIN = 1,
    eVOL_SIREN_BED = 2,
    ePCH_SIREN = 3, // DMX_PITCH
    eVOL_SIREN_REVERB = 4,
    eVOL_SIREN_TRIGGER = 5, // output word: 32767 while enabled
};

class CARSFX_Siren : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kFirstDwell = 6.0f;       // s at least before the first adoption
    static constexpr float kFirstDwellSpread = 2.0f; // s
    static constexpr float kDwellSpread = 3.0f;      // s
    static constexpr float kDistanceScale = 12.8f;   // per m from the view
    static constexpr int kMaxDistance = 1024;
    static constexpr int kMaxType = 7;

    ~CARSFX_Siren() override;

    void InitSFX() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;
    void Detach() override { Destroy(); }
    void Destroy() override;

    // The mode to play after dt s more: the car's once the dwell has run out or at once for a
    // scream (the dwell starts again), else the one playing.
    SirenState UpdateSirenState(float dt);

    PlexoInstance<SIRENStruct> *mSiren = nullptr; // while sounding
    float tSirenState = 0.0f;                     // s left before the car's mode is adopted again
    bool bIgnoreHealth = false;                   // not used
    Timer mT_death;                               // not used
    SirenState m_SirenState = SIREN_OFF;
    SirenState m_PrevSirenState = SIREN_OFF;
};
