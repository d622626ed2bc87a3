/*
 * Turns the position, direction and velocity vectors that a sound's owner supplies into mixer
 * words: distance, azimuth and signed speed against a reference car and camera. An update first
 * picks the reference player, then places the source around that player, and last runs the Doppler
 * step on the same player. The rear-point and helicopter controllers feed this by rewriting their
 * vectors in place, since the position controller keeps pointers and not copies. The azimuth step
 * takes its input and leaves its result in class statics, which the controllers share, so those
 * values hold only within one placement.
 */
#include "sfx/sfxctl_position.h"

#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/snd_camera.h"
#include "audio/sound_control.h"
#include "audio/sound_state.h"
#include "base/bmath.h"
#include "camera/camera_anchor.h"
#include "main/timer.h"

#include <algorithm>

int POSMIXTYPE = 0;

bVector2 SFXCTL_3DObjPos::m_v2ObjPosCopy = {0.0f, 0.0f};
// Null until the first placement. SetCameraAngle reads through both pointers without a test, so
// GenerateSinglePlayerMix aims them before each call.
const bVector2 *SFXCTL_3DObjPos::m_pv2AzimRefPos = nullptr;
const bVector2 *SFXCTL_3DObjPos::m_pv2AzimRefDir = nullptr;
unsigned short SFXCTL_3DObjPos::m_CameraAngle = 0;

namespace
{
constexpr float kWordScale = 100.0f; // distances and speeds are published in hundredths

// A player index that the sound cameras' tables hold.
int TablePlayer(int player)
{
    return std::clamp(player, 0, SndCamera::kMaxPlayers - 1);
}

float PlanarDistance(const bVector2 &a, const bVector2 &b)
{
    // Height is left out: points 3 and 4 apart in x and y give 5 whatever their z.
    return Sound::ExactLength(bVector3(a.x - b.x, a.y - b.y, 0.0f));
}

int Hundredths(float value)
{
    return TruncateToInt(value * kWordScale);
}

bool SignFlipped(float before, float now)
{
    // A zero on either side is no flip, so the first Doppler update, whose earlier speed is still
    // 0, reports none.
    return (before < 0.0f && now > 0.0f) || (before > 0.0f && now < 0.0f);
}
} // namespace

// ---- SFXCTL_3DObjPos ----

void SFXCTL_3DObjPos::ClearPlacement()
{
    // A real distance is not below 0, so -1 can stand for "nothing to place"; the azimuths have no
    // such spare value and read 0.
    SetOutputValue(DIST_TO_PLYR_CAR, -1);
    SetOutputValue(DIST_TO_PLYR_CAM, -1);
    SetOutputValue(AZIM_TO_PLYR_CAR, 0);
    SetOutputValue(AZIM_TO_PLYR_CAM, 0);
}

void SFXCTL_3DObjPos::SetRelativeBits(unsigned int set, unsigned int clear)
{
    if (m_pOutPutBlock == nullptr)
        return;
    // Bits are cleared before they are set, so a bit named in both masks ends up set. The other
    // bits of the word pass through unchanged.
    const unsigned int word = static_cast<unsigned int>(m_pOutPutBlock[RELATIVE_PARMS]);
    m_pOutPutBlock[RELATIVE_PARMS] = static_cast<int>((word & ~clear) | set);
}

void SFXCTL_3DObjPos::UpdateParams(float dt)
{
    // Without a source only the validity bit and the four placement words change; the reference,
    // speed and flip words keep their last values.
    if (m_pV3ObjPos == nullptr)
    {
        ClearPlacement();
        SetRelativeBits(0u, kRelParmsValid);
        return;
    }
    SetRelativeBits(kRelParmsValid, 0u);
    // The reference of the previous update: in the two-player mix the word lags the choice made
    // below by one update, which the mix maps are built for.
    SetOutputValue(PLAYER_CAR_REF, m_PlayerRef);
    SFXCTL::UpdateParams(dt);
    // The order matters: this call settles m_PlayerRef, and the Doppler step below must measure
    // against that same player.
    Generate3DParams(0);
    UpdateDoppler(m_PlayerRef, dt);
}

void SFXCTL_3DObjPos::Detach()
{
    // Clearing the position is enough to stop both placement and Doppler, since each tests it,
    // even though the velocity pointer stays.
    m_pV3ObjPos = nullptr;
    m_pV3ObjDir = nullptr;
}

void SFXCTL_3DObjPos::Generate3DParams(int playerRef)
{
    if (m_pV3ObjPos == nullptr)
        return;
    m_PlayerRef = playerRef;
    if (g_pJVXSound == nullptr || g_pJVXSound->m_ePlayerMixMode != JVXS3D_TWO_PLAYER_MIX)
    {
        POSMIXTYPE = 0;
        m_PlayerRef = 0;
    }
    else
    {
        POSMIXTYPE = 1;
        const bVector2 source(m_pV3ObjPos->x, m_pV3ObjPos->y);
        const float first = PlanarDistance(SndCamera::m_WorldCarPos[0], source);
        const float second = PlanarDistance(SndCamera::m_WorldCarPos[1], source);
        m_PlayerRef = first < second ? 0 : 1; // a tie goes to player 1
    }
    GenerateSinglePlayerMix();
}

void SFXCTL_3DObjPos::GenerateSinglePlayerMix()
{
    const int r = TablePlayer(m_PlayerRef);
    // With no camera for the player the distances read -1, but the validity bit set by
    // UpdateParams stays, as it tells of a source and not of a camera.
    if (SndCamera::GetCam(r) == nullptr || m_pV3ObjPos == nullptr)
    {
        ClearPlacement();
        return;
    }
    m_v2ObjPosCopy = bVector2(m_pV3ObjPos->x, m_pV3ObjPos->y);

    // The mix type picks which of the camera tables supply position and direction;
    // Generate3DParams has set it just before this call.
    if (POSMIXTYPE == 0)
    {
        m_pv2AzimRefPos = &SndCamera::m_WorldCamPos[r];
        m_pv2AzimRefDir = &SndCamera::m_AvergeCamDir[r];
    }
    else
    {
        m_pv2AzimRefPos = &SndCamera::m_AveragedCamPos[r];
        m_pv2AzimRefDir = &SndCamera::m_NormCamDir[r];
    }
    SetCameraAngle();
    SetOutputValue(AZIM_TO_PLYR_CAM, m_CameraAngle);
    SetOutputValue(DIST_TO_PLYR_CAM, Hundredths(PlanarDistance(m_v2ObjPosCopy, *m_pv2AzimRefPos)));

    // The car pass reuses the same statics, so the camera's angle and distance have to be
    // published before the pointers move on.
    m_pv2AzimRefPos = &SndCamera::m_WorldCarPos[r];
    m_pv2AzimRefDir = &SndCamera::m_NormCarDir[r];
    SetCameraAngle();
    SetOutputValue(AZIM_TO_PLYR_CAR, m_CameraAngle);
    SetOutputValue(DIST_TO_PLYR_CAR, Hundredths(PlanarDistance(m_v2ObjPosCopy, *m_pv2AzimRefPos)));

    // Kept on purpose: these words are only ever cleared, and only while there is no direction.
    if (m_pV3ObjDir == nullptr)
    {
        SetOutputValue(AZIM_CAM_TO_OBJ, 0);
        SetOutputValue(AZIM_CAR_TO_OBJ, 0);
        SetOutputValue(ROT_TO_CAMERA, 0);
    }
}

void SFXCTL_3DObjPos::SetCameraAngle()
{
    const bVector2 apart = m_v2ObjPosCopy - *m_pv2AzimRefPos;
    bVector2 v;
    bNormalize(&v, &apart);
    const bVector2 &dir = *m_pv2AzimRefDir;
    // The arcsine of the dot product is 0x4000 straight ahead, 0 abeam and -0x4000 behind, which
    // gives 0, 0x4000 and 0x8000. With dir (1, 0), a source towards (0, -1) keeps 0x4000, while
    // one towards (0, 1) has a cross product of -1 and becomes 0xBFFF.
    int angle = (0x4000 - bASin(bDot(&v, &dir))) & 0xFFFF;
    // The two sides of the reference take the two halves of the circle.
    if (v.x * dir.y - v.y * dir.x < 0.0f)
        angle = 0xFFFF - angle;
    m_CameraAngle = static_cast<unsigned short>(angle);
}

void SFXCTL_3DObjPos::UpdateDoppler(int playerRef, float)
{
    // The history must not advance during a pause: an unchanged distance counts as receding, so an
    // approaching source would turn positive and raise a false flip.
    if (g_JVXIsPaused() || m_pV3ObjVel == nullptr || m_pV3ObjPos == nullptr)
        return;
    const int r = TablePlayer(playerRef);
    const bVector3 carRelative = *m_pV3ObjVel - SndCamera::m_v3WorldCarVel[r];
    const bVector3 cameraRelative = *m_pV3ObjVel - SndCamera::m_v3WorldCamVel[r];

    // Kept as the mixer expects it: the first update after construction has no earlier distance
    // (0) and so reads as receding.
    m_fDistToRef[1] = m_fDistToRef[0];
    m_fDistToRef[3] = m_fDistToRef[2];
    m_fDistToRef[0] = Sound::ExactLength(*m_pV3ObjPos - SndCamera::m_v3WorldCarPos[r]);
    m_fDistToRef[2] = Sound::ExactLength(*m_pV3ObjPos - SndCamera::m_CurCamPos[r]);

    // The earlier speeds are saved with their signs, which the flip test below compares.
    m_fdvelmag_car[1] = m_fdvelmag_car[0];
    m_fdvelmag_cam[1] = m_fdvelmag_cam[0];
    // This is the length of the whole relative velocity, not just its part along the line of
    // sight; the distance change supplies only the sign. A difference of (3, 4, 0) with a
    // shrinking distance gives -5, published as -500.
    m_fdvelmag_car[0] = Sound::ExactLength(carRelative);
    m_fdvelmag_cam[0] = Sound::ExactLength(cameraRelative);
    if (m_fDistToRef[0] < m_fDistToRef[1])
        m_fdvelmag_car[0] = -m_fdvelmag_car[0];
    if (m_fDistToRef[2] < m_fDistToRef[3])
        m_fdvelmag_cam[0] = -m_fdvelmag_cam[0];

    unsigned int flips = 0u;
    if (SignFlipped(m_fdvelmag_car[1], m_fdvelmag_car[0]))
        flips |= kRelParmsCarFlip;
    if (SignFlipped(m_fdvelmag_cam[1], m_fdvelmag_cam[0]))
        flips |= kRelParmsCameraFlip;
    // Flips are only added here, never withdrawn, so one stays pending until the mixer has used
    // it.
    SetRelativeBits(flips, 0u);

    SetOutputValue(VEL_DELTA_CAR, Hundredths(m_fdvelmag_car[0]));
    SetOutputValue(VEL_DELTA_CAM, Hundredths(m_fdvelmag_cam[0]));
}

// ---- SFXCTL_3DRearPos ----

void SFXCTL_3DRearPos::InitSFX()
{
    SFXCTL::InitSFX();
    vRearPos = bVector3(0.0f, 0.0f, 0.0f);
    // The controller follows its own member, so writing vRearPos is all it takes to move the
    // source.
    AssignPositionVector(&vRearPos);
    const JVX_CarState *car = GetPhysCar();
    // Row 0 of the body matrix, the car's forward axis.
    AssignDirectionVector(car != nullptr ? reinterpret_cast<const bVector3 *>(&car->mMatrix.v0) : nullptr);
}

void SFXCTL_3DRearPos::UpdateParams(float dt)
{
    if (const JVX_CarState *car = GetPhysCar())
    {
        const bVector4 &position = car->GetPosition();
        float offset = kRearOffset;
        const int pov = m_pJVXCar != nullptr ? m_pJVXCar->m_PovType : POV_OUTSIDE_FAR;
        // The bumper and hood views skip the camera limit and keep the full offset.
        if (pov != POV_BUMPER && pov != POV_HOOD)
        {
            const int player = TablePlayer(m_pStateBase->m_InstNum);
            const bVector3 &camera = SndCamera::m_CurCamPos[player];
            const bVector2 apart(position.x - camera.x, position.y - camera.y);
            // A camera 6 m away leaves the 2 m offset, one at 2.5 m cuts it to 1.5 m. Below 1 m
            // the offset turns negative and the point lies ahead of the car's position.
            offset = std::min(kRearOffset, bLength(&apart) - kCameraClearance);
        }
        const bVector4 &forward = car->mMatrix.v0;
        vRearPos =
            bVector3(position.x - forward.x * offset, position.y - forward.y * offset, position.z - forward.z * offset);
    }
    // The base update reads vRearPos through its pointer, so it has to come after the move.
    // Without a car the last point is used again.
    SFXCTL_3DCarPos::UpdateParams(dt);
}

// ---- SFXCTL_Helicopter ----

int SFXCTL_Helicopter::GetController(int i)
{
    static constexpr int kNeeds[] = {SFXCTL_3DHELIPOS};
    return AskController(i, kNeeds);
}

void SFXCTL_Helicopter::AttachController(SFXCTL *c)
{
    KeepController(c, SFXCTL_3DHELIPOS, m_p3DHeliPosCtl);
}

void SFXCTL_Helicopter::InitSFX()
{
    // Only a helicopter state carries a helicopter as its attachment.
    const auto *state = dynamic_cast<const CSTATE_Helicopter *>(m_pStateBase);
    m_pHeliState = state != nullptr ? static_cast<JVX_HeliState *>(state->m_pAttachment) : nullptr;
    if (m_p3DHeliPosCtl == nullptr)
        return;
    // The 3-D controller keeps these addresses, so the three members must be rewritten in place
    // and live as long as it follows them.
    m_p3DHeliPosCtl->AssignPositionVector(&vHeliPos);
    m_p3DHeliPosCtl->AssignVelocityVector(&vHeliVel);
    m_p3DHeliPosCtl->AssignDirectionVector(&vHeliFwd);
}

void SFXCTL_Helicopter::UpdateParams(float)
{
    // While the simulation does not update the helicopter, its vectors and derived values stay as
    // they were.
    if (m_pHeliState == nullptr || !m_pHeliState->mSimUpdating)
        return;
    const bMatrix4 &matrix = m_pHeliState->mMatrix;
    vHeliPos = bVector3(matrix.v3.x, matrix.v3.y, matrix.v3.z);
    vHeliFwd = bVector3(matrix.v0.x, matrix.v0.y, matrix.v0.z);
    vHeliVel = m_pHeliState->mVel0;

    const JVX_CarState *car = GetClosestPlayerCar(&vHeliPos);
    // Without a player car the vectors are already current, but distance, speed and rotation keep
    // their last values.
    if (car == nullptr)
        return;
    const bVector4 &at = car->GetPosition();
    const bVector3 carPos(at.x, at.y, at.z);
    m_fdist = Sound::ExactLength(carPos - vHeliPos);

    // 200 m/s gives 0.4 and so about 409; 100 m/s gives 0.2, is lifted to 0.5 and reads 511.5. A
    // negative speed is lifted in the same way.
    float s = m_pHeliState->mFWSpeed * kSpeedScale;
    if (s > 1.0f)
        s = 1.0f;
    // A slow or hovering helicopter sounds at half speed, not at its quarter-speed threshold.
    if (s < kHoverSpeed)
        s = kHoverLevel;
    m_fspeed = s * kSpeedRange;

    const bVector3 toward = carPos - vHeliPos;
    bVector3 d;
    bNormalize(&d, &toward);
    // The shift brings a 16-bit angle down to 10 bits: abeam 0x4000 becomes 256 and straight away
    // 0x8000 becomes 512. No side is told apart, so left and right read alike.
    m_Rotation = ((0x4000 - bASin(bDot(&d, &vHeliFwd))) >> 6) & 0x3FF;
}
