#pragma once
// CARSFX_BottomOut: the crunch of the player car's chassis hitting the road, asked for by the car
// sound state, and the thump of the car landing after a jump. Per pair of wheels it times how
// long the pair has been off the ground and picks a soft or hard landing sample by how hard the
// car came down; up to three landings play at once. Samples are collision stitches of the top
// audio object's stitch player and end on their own. Main thread only.
#include "sfx/carsfx.h"

class cStichWrapper;
class Slope;

// The mixer inputs and output words of the bottom-out object.
enum eVOL_BOTTOMOUT
{
    eAZI_BOTTOMOUT = 0,      // DMX_AZIM
    eVOL_JUMP_LANDING = 1,   // output word: 32767 the update a landing starts
    eVOL_BOTTOM_OUT = 2,     // output word: 32767 the update a bottom-out starts
    eVOL_JUMP_CAM_CRASH = 3, // output word: the landing intensity × 256
    eVOL_BOTTOMOUT_REVERB = 4,
};

// Q15 volume of each landing band (a band per 32 of intensity).
extern const int JumpLandingVolumes[4];
// The landing intensity over the wheel force of the landing pair.
extern Slope JumpLandingIntensity;

class CARSFX_BottomOut : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kLandingSlots = 3;
    static constexpr float kMinHangTime = 0.12f; // s off the ground before a landing sounds
    static constexpr float kHardHangTime = 0.7f; // s off the ground for a hard landing
    static constexpr float DOT_PROD_FOR_HEAVY_LEAN = 0.8f;
    static constexpr int kVariants = 4;

    CARSFX_BottomOut() = default;
    ~CARSFX_BottomOut() override;
    CARSFX_BottomOut(const CARSFX_BottomOut &) = delete;
    CARSFX_BottomOut &operator=(const CARSFX_BottomOut &) = delete;

    void InitSFX() override;
    void Destroy() override;
    void Detach() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;

    // Starts a landing sample in the highest free slot; nothing when all three play.
    void LandJumpPlay(float intensity, bool hard);
    // Starts a bottom-out sample unless one plays.
    void BottomOutPlay(unsigned int intensity);

    cStichWrapper *m_pBottomOut = nullptr;
    cStichWrapper *m_pStichLandJump[kLandingSlots] = {};
    float m_Intesity[kLandingSlots] = {};
    cStichWrapper *m_pJumpCamCrash = nullptr; // played when set; nothing here sets it
    bool FrontWheelsTouched = true;
    float FrontHangTime = 0.0f;
    bool RearWheelsTouched = true;
    float RearHangTime = 0.0f;
    bool RightWheelsTouched = false;
    float RightHangTime = 0.0f;
    bool LeftWheelsTouched = false;
    float LeftHangTime = 0.0f;
    bool IsCarLeaningHeavily = false;

    // The rotating choices among a band's variants.
    static int s_BottomOutCounter;
    static int s_SoftLandCounter;
    static int s_HardLandCounter;

  private:
    // The collision stitch at index, started quietly; null when there is none.
    static cStichWrapper *StartCollisionStich(int index);
    void UpdateSample(cStichWrapper *&sample, int volume, bool endWhenPaused);
};
