/*
 * Turns wheel contact and bottom-out requests into collision stitches, then steers their volume
 * until they end. UpdateParams compares each wheel pair's contact with the state kept from the
 * update before; a landing or a request fills a free sample slot and raises an output word to
 * full. ProcessUpdate clears the bottom-out and landing words, passes mixer volume and azimuth to
 * the held samples and frees those that have ended. A slot pointer that is not null marks the slot
 * as busy, so freeing it is what lets a new sound start there.
 */
#include "sfx/carsfx_bottomout.h"

#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "audio/sound_utils.h"
#include "audio/stitch_collision_types.h"
#include "audio/stitch_playback.h"
#include "sfx/carsfx_engine.h"

#include <algorithm>

using EngineLevels::ClampToInt;
using EngineLevels::kAzimuthMax;
using EngineLevels::kQ15Full;

const int JumpLandingVolumes[4] = {13000, 15000, 24000, 32767};
Slope JumpLandingIntensity(0.0f, 1.0f, 0.0f, 0.65f);

// Shared by all cars, so landings of different cars in a row also step through the variants.
int CARSFX_BottomOut::s_BottomOutCounter = 0;
int CARSFX_BottomOut::s_SoftLandCounter = 0;
int CARSFX_BottomOut::s_HardLandCounter = 0;

namespace
{
constexpr int kUnchangedPitch = 4096;
constexpr int kMaxIntensity = 127;
constexpr int kBandWidth = 32; // of intensity per landing or bottom-out band
constexpr int kLastBand = 3;

// The next of n variants of a choice.
int NextVariant(int &counter, int n)
{
    // With n = 4 successive calls give 0, 1, 2, 3, 0. The counter is stored as k + 1, so it never
    // grows past n.
    const int k = counter % n;
    counter = k + 1;
    return k;
}

bool OnGround(const JVX_CarState &car, int wheel)
{
    return car.mWheel[wheel].mWheelOnGround != 0;
}

// The first sample of the intensity's band of the soft stitches.
int SoftStich(float intensity)
{
    // The clamp keeps the band in 0..3. A band owns four consecutive stitches: intensity 70 is
    // band 2 and gives CRSH_CAR_BOTM_VLIT1 + 8, to which the callers add a variant of 0..3.
    const int x = ClampToInt(intensity, 0, kMaxIntensity);
    return CRSH_CAR_BOTM_VLIT1 + 4 * (x / kBandWidth);
}
} // namespace

SndBase::TypeInfo CARSFX_BottomOut::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_BOTTOMOUT), "CARSFX_BottomOut",
                                                  &SFX_Base::s_TypeInfo, &SndCreate<CARSFX_BottomOut>};

CARSFX_BottomOut::~CARSFX_BottomOut()
{
    Destroy();
}

void CARSFX_BottomOut::InitSFX()
{
    CARSFX::InitSFX();
}

// Runs from both Detach and the destructor, so each pointer is nulled after its delete and a
// second run deletes nothing.
void CARSFX_BottomOut::Destroy()
{
    delete m_pBottomOut;
    m_pBottomOut = nullptr;
    delete m_pJumpCamCrash;
    m_pJumpCamCrash = nullptr;
    for (cStichWrapper *&slot : m_pStichLandJump)
    {
        delete slot;
        slot = nullptr;
    }
}

void CARSFX_BottomOut::Detach()
{
    Destroy();
}

// The caller owns the returned wrapper. Null means that the sound system, its stitch player or the
// stitch is absent, and it leaves the caller's slot free.
cStichWrapper *CARSFX_BottomOut::StartCollisionStich(int index)
{
    cSTICH_PlayBack *playback = g_pJVXSound != nullptr ? g_pJVXSound->m_pSTICH_Playback : nullptr;
    const SND_Stich *stich = playback != nullptr ? playback->GetStich(STICH_TYPE_COLLISION, index) : nullptr;
    if (stich == nullptr)
        return nullptr;
    auto *wrapper = new cStichWrapper(*stich);
    if (wrapper != nullptr)
        wrapper->Play(0, 0, 0);
    return wrapper;
}

void CARSFX_BottomOut::BottomOutPlay(unsigned int intensity)
{
    // A request made while a sample is held is dropped before the counter moves, so it uses up no
    // variant.
    if (m_pBottomOut != nullptr)
        return;
    const int k = NextVariant(s_BottomOutCounter, kVariants);
    const int x = static_cast<int>(std::min(intensity, static_cast<unsigned int>(kMaxIntensity)));
    m_pBottomOut = StartCollisionStich(SoftStich(static_cast<float>(x)) + k);
    SetOutputValue(eVOL_BOTTOM_OUT, kQ15Full);
}

void CARSFX_BottomOut::LandJumpPlay(float intensity, bool hard)
{
    int slot = kLandingSlots - 1;
    while (slot >= 0 && m_pStichLandJump[slot] != nullptr)
        --slot;
    if (slot < 0)
        return;
    const int index = hard ? CRSH_CAR_BOTM_HRD1 + NextVariant(s_HardLandCounter, kVariants)
                           : SoftStich(intensity) + NextVariant(s_SoftLandCounter, kVariants);
    m_pStichLandJump[slot] = StartCollisionStich(index);
    // Kept per slot because ProcessUpdate derives the slot's volume from it. A hard landing
    // ignores the intensity for its sample but not for its volume.
    m_Intesity[slot] = intensity;
    SetOutputValue(eVOL_JUMP_LANDING, kQ15Full);
    // The limits are divided by 256 so that the product still fits an int; intensity 127 gives
    // 32512.
    SetOutputValue(eVOL_JUMP_CAM_CRASH, ClampToInt(intensity, INT32_MIN / 256, INT32_MAX / 256) * 256);
}

void CARSFX_BottomOut::UpdateParams(float dt)
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    // A pair counts as down only when both of its wheels touch. Each wheel belongs to two pairs,
    // one across the car and one along its side.
    const bool frontNow = OnGround(*car, 0) && OnGround(*car, 1);
    const bool rightNow = OnGround(*car, 1) && OnGround(*car, 2);
    const bool rearNow = OnGround(*car, 2) && OnGround(*car, 3);
    const bool leftNow = OnGround(*car, 3) && OnGround(*car, 0);
    const int wheelsDown = OnGround(*car, 0) + OnGround(*car, 1) + OnGround(*car, 2) + OnGround(*car, 3);
    const bool player = car->mContext == Sound::CONTEXT_PLAYER;

    if (player)
    {
        auto *tuner = dynamic_cast<JVXTunerCar *>(m_pStateBase);
        if (tuner != nullptr && tuner->BottomOutPlay)
        {
            // Cleared as the request is taken, so one request starts at most one sample.
            tuner->BottomOutPlay = false;
            BottomOutPlay(static_cast<unsigned int>(tuner->BottomOutIntensity));
        }
    }

    // The car's up axis against world up, as it leaves the ground.
    if (!IsCarLeaningHeavily && car->mMatrix.v2.z < DOT_PROD_FOR_HEAVY_LEAN && wheelsDown == 0)
        IsCarLeaningHeavily = true;

    // The touched flags and hang times still describe the previous update here. A front pair
    // coming down after 0.5 s lands softly, after 0.8 s hard, and after 0.1 s makes no sound
    // unless the car is leaning.
    const bool frontLand = frontNow && FrontHangTime > kMinHangTime && !FrontWheelsTouched;
    const bool rearLand = rearNow && RearHangTime > kMinHangTime && !RearWheelsTouched;
    bool play = false;
    bool hard = false;
    if (frontLand || (rearLand && !IsCarLeaningHeavily))
    {
        play = true;
        hard = (frontLand && FrontHangTime > kHardHangTime) || (rearLand && RearHangTime > kHardHangTime);
    }
    // In a heavy lean the new contact of any pair, sides included, counts with no minimum hang
    // time and is hard.
    if (IsCarLeaningHeavily && ((frontNow && !FrontWheelsTouched) || (rearNow && !RearWheelsTouched) ||
                                (rightNow && !RightWheelsTouched) || (leftNow && !LeftWheelsTouched)))
    {
        play = true;
        hard = true;
    }
    if (play)
    {
        if (!player)
            LandJumpPlay(static_cast<float>(kMaxIntensity), hard);
        else
        {
            // The rear pair's force also stands in when a side pair made the landing.
            const int first = frontLand ? 0 : 2;
            const float force = car->mWheel[first].mWheelForceZ + car->mWheel[first + 1].mWheelForceZ;
            // A slope value of 0.5 gives intensity 127. From 96 up both the soft sample and the
            // volume are in their last band.
            LandJumpPlay(254.0f * JumpLandingIntensity.GetValue(force), hard);
        }
    }

    if (wheelsDown == 1 && IsCarLeaningHeavily)
        IsCarLeaningHeavily = false;

    const struct
    {
        bool now;
        bool &touched;
        float &hang;
    } pairs[] = {{frontNow, FrontWheelsTouched, FrontHangTime},
                 {rearNow, RearWheelsTouched, RearHangTime},
                 {rightNow, RightWheelsTouched, RightHangTime},
                 {leftNow, LeftWheelsTouched, LeftHangTime}};
    // Must follow the landing tests: done earlier, it would zero the hang times and mark the pairs
    // as touched, and no landing would be found.
    for (const auto &pair : pairs)
    {
        pair.touched = pair.now;
        pair.hang = pair.now ? 0.0f : pair.hang + dt;
    }
}

void CARSFX_BottomOut::UpdateSample(cStichWrapper *&sample, int volume, bool endWhenPaused)
{
    if (sample == nullptr)
        return;
    const SND_Params params = {0,
                               std::clamp(volume, 0, kQ15Full),
                               kUnchangedPitch,
                               std::clamp(GetDMixOutput(eAZI_BOTTOMOUT, DMX_AZIM), 0, kAzimuthMax),
                               0,
                               0};
    sample->Update(&params);
    if (!sample->IsPlaying() || (endWhenPaused && g_JVXIsPaused()))
    {
        // The slot is passed by reference, so nulling it here frees the member itself for the next
        // sound.
        delete sample;
        sample = nullptr;
    }
}

void CARSFX_BottomOut::ProcessUpdate()
{
    SetOutputValue(eVOL_BOTTOM_OUT, 0);
    SetOutputValue(eVOL_JUMP_LANDING, 0);
    UpdateSample(m_pBottomOut, GetDMixOutput(eVOL_BOTTOM_OUT, DMX_VOL), false);
    UpdateSample(m_pJumpCamCrash, GetDMixOutput(eVOL_JUMP_CAM_CRASH, DMX_VOL), false);
    for (int i = 0; i < kLandingSlots; ++i)
    {
        // Intensity 70 shifts down to band 2, volume 24000; anything from 96 up takes the last
        // band.
        const int band = std::clamp(ClampToInt(m_Intesity[i], INT32_MIN, INT32_MAX) >> 5, 0, kLastBand);
        const int volume = static_cast<int>(
            static_cast<int64_t>(GetDMixOutput(eVOL_JUMP_LANDING, DMX_VOL)) * JumpLandingVolumes[band] >> 15);
        UpdateSample(m_pStichLandJump[i], volume, true);
    }
}
