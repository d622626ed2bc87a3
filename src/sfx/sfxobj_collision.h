#pragma once
// SFXObj_Collision: the one sound object of a collision state. It plays the state's collision
// event: an impact as the event's stitched sample on the mixer channel its description flags
// choose, a scrape as an FX_Scrape instance fed while the contact lasts and faded out after it,
// and for big impacts of the player a sweetener moment stream. Its first update raises the
// mixer's one-frame triggers of the kind of collision; a car against the world tells the
// pre-collision woosh the barrier was hit. When the sample ends or the scrape has faded it
// detaches its own state, which frees the state for the next event. Main thread only.
#include "base/bvector.h"
#include "sfx/carsfx.h"

#include <cstdint>

class CSTATE_Collision;
class SFXCTL_3DObjPos;
class cStichWrapper;
namespace Sound
{
class CollisionEvent;
}

// Member data of the sound banks' FX_Scrape class.
struct FX_ScrapeStruct
{
    int32_t volume; // Q15
    int32_t pitch;  // 4096 unchanged, 0 … 9000
    int32_t azimuth;
    int32_t terrain_type;      // never set
    int32_t impulse_magnitude; // 0 … 127
    int32_t filter_Effects_LoPass;
    int32_t filter_Effects_HiPass;
    int32_t filter_Effects_Dry_FX;
    int32_t filter_Effects_Wet_FX;
};

// The collision object's mixer outputs (halfwords of the input block).
enum eVOL_COLLISION
{
    eAZI_COLLISION_COL_AZIM = 0,
    eAZI_COLLISION_SCRAPE_AZIM = 1,
    eAZI_COLLISION_SMOKABLE_AZIM = 2,
    eVOL_COLLISION_CAR_FRONT = 3,
    eVOL_COLLISION_CAR_SIDE = 4,
    eVOL_COLLISION_WORLD_ROLLOVER = 5,
    eVOL_COLLISION_WORLD_BOTTOMOUT = 6,
    eVOL_COLLISION_WORLD_WALL_FRONT = 7,
    eVOL_COLLISION_WORLD_WALL_SIDE = 8,
    eVOL_COLLISION_WORLD_CHAINFENCE = 9,
    eVOL_COLLISION_SMOKABLE_CAR = 10,
    eVOL_COLLISION_SMOKABLE_WORLD = 11,
    eVOL_COLLISION_SCRAPE = 12,
    eVRB_COLLISION_RVRB_COL = 13,
    eVRB_COLLISION_RVRB_SMOKABLE = 14,
    eVRB_COLLISION_RVRB_SCRAPE = 15,
    ePCH_COLLISION_COL_PITCH = 16,
    ePCH_COLLISION_SMOKABLE_PITCH = 17,
    ePCH_COLLISION_SCRAPE_PITCH = 18,
};

// The collision object's output words.
enum eSFXOUT_COLLISIONS
{
    eSFXOUT_COLLISIONS_TRIG_CAR = 0,
    eSFXOUT_COLLISIONS_TRIG_WORLD = 1,
    eSFXOUT_COLLISIONS_TRIG_SMOKE = 2,
    eSFXOUT_COLLISIONS_INTENSITY = 4,
};

class SFXObj_Collision : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kScrapeFadePerSecond = 4.0f;
    static constexpr int kScrapeMaxPitch = 9000;
    static constexpr int kLoPassOpen = 25000;

    ~SFXObj_Collision() override;

    int GetController(int i) override;
    void AttachController(SFXCTL *c) override;
    void SetupSFX(CSTATE_Base *pStateBase) override;
    void InitSFX() override;
    void Destroy() override;
    void Detach() override { Destroy(); }
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;

    CSTATE_Collision *m_pCollisionState = nullptr;
    Sound::CollisionEvent *m_pCollisionEvent = nullptr;
    cStichWrapper *m_pCollisionStich = nullptr;
    float m_fScrapeFade = 0.0f;
    PlexoInstance<FX_ScrapeStruct> *m_pplexoScrape = nullptr;
    SFXCTL_3DObjPos *m_p3DColPos = nullptr;
    SFXCTL_3DObjPos *m_p3DScrapePos = nullptr;
    eVOL_COLLISION VolSlot = eVOL_COLLISION_WORLD_WALL_FRONT;
    eVOL_COLLISION AzimSlot = eAZI_COLLISION_COL_AZIM;
    eVOL_COLLISION PitchSlot = ePCH_COLLISION_COL_PITCH;
    eVOL_COLLISION ReverbSlot = eVRB_COLLISION_RVRB_COL;
    bool FirstUpdate = false;
    int32_t InitialAz = 0;
    bVector3 vCollisionPos = {0.0f, 0.0f, 0.0f};
    bVector3 vScrapePos = {0.0f, 0.0f, 0.0f};
    bVector3 vVelocity = {0.0f, 0.0f, 0.0f};

  private:
    void ChooseSlots(unsigned int description);
    void StartSweetener();
    void SendBarrierHit() const;
};
