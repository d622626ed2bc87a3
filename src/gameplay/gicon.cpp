/*
 * Gives icons their presence in the world. Spawn creates the model and emitter group that
 * kEffectInfo lists for the icon's type, both hidden; Enable then places them and turns them on.
 * Enable and SetPosition do nothing until the Spawned flag is set, and Unspawn, which the
 * destructor also calls, undoes the lot. An emitter group can be deleted elsewhere, so a callback
 * makes the icon drop its pointer.
 */
#include "gameplay/gicon.h"

#include "base/bvector.h"
#include "render/emitter_system.h"
#include "render/render_startup.h"
#include "track/track_streamer.h"
#include "track/visible_section.h"
#include "track/world_model.h"
#include "world/wcollision_mgr.h"
#include "world/wgrid.h"

#include <cmath>

namespace
{
// Emitter groups made for gameplay icons.
constexpr unsigned int kEmitterGroupFlags = 0x8040000;

void IconEmitterGroupDeleted(void *icon, EmitterGroup *group)
{
    static_cast<GIcon *>(icon)->NotifyEmitterGroupDelete(group);
}

// Degrees to the 16-bit angle: (degrees x 65536, truncated) / 360, wrapping at a full turn. A
// value too large for an int (bad data) reads as 0 instead of overflowing.
uint16_t ToAngle16(float degrees)
{
    // 90 degrees gives 5,898,240 / 360 = 16384, a quarter turn; -90 gives -16384, which wraps to
    // 49152, the same as 270. From 32768 degrees either way the result is 0.
    const double scaled = static_cast<double>(degrees) * 65536.0;
    const int whole = std::fabs(scaled) < 2147483647.0 ? static_cast<int>(scaled) : 0;
    return static_cast<uint16_t>(whole / 360);
}
} // namespace

int GIcon::sNumSpawned = 0;

// Rows must stay in the order of Type: Spawn indexes the table by type and does not look at mType.
const GIcon::EffectInfo GIcon::kEffectInfo[kType_Count] = {
    {kType_Invalid, 0, 0},
    {kType_RaceSprint, 0x9E535570u, 0xE1EB3B0Fu},
    {kType_RaceCircuit, 0x3A583CA3u, 0x3CCB52C5u},
    {kType_RaceDrag, 0xC8E0972Eu, 0xC0087531u},
    {kType_RaceKnockout, 0x734A6A5Eu, 0xB8E326BFu},
    {kType_RaceTollbooth, 0xCA67B527u, 0x5A4699BFu},
    {kType_RaceSpeedtrap, 0x3232E2F8u, 0x60BB33ECu},
    {kType_RaceRival, 0x4C471D8Eu, 0x8A2709BEu},
    {kType_GateSafehouse, 0x9E3223D3u, 0x6D018122u},
    {kType_GateCarLot, 0x85C25E95u, 0xBE1EF064u},
    {kType_GateCustomShop, 0x868C2E14u, 0x6699D23Du},
    {kType_HidingSpot, 0xD2592F60u, 0xF9F71422u},
    {kType_PursuitBreaker, 0, 0x7546C031u},
    {kType_SpeedTrap, 0xC1FD605Bu, 0x60BB33ECu},
    {kType_SpeedTrapInRace, 0xC1FD605Bu, 0x60BB33ECu},
    {kType_AreaUnlock, 0, 0},
    {kType_Checkpoint, 0x738B1F9Bu, 0},
};

GIcon::GIcon(Type type, const UMath::Vector3 &position, float rotation)
    : mType(type), mPosition(position), mRotation(ToAngle16(rotation))
{
    FindSection();
}

GIcon::~GIcon()
{
    Unspawn();
    mType = kType_Invalid;
    mFlags = 0;
    mSectionID = -1;
    mCombSectionID = -1;
    mPosition = {};
    mRotation = 0;
}

void GIcon::FindSection()
{
    // A section once found is kept. While none is found both IDs stay -1, and another call
    // searches again.
    if (mSectionID >= 0)
        return;
    const bVector2 point{mPosition.x, mPosition.y};
    const DrivableScenerySection *section = TheVisibleSectionManager.FindDrivableSection(&point);
    if (section == nullptr)
        return;
    mSectionID = section->SectionNumber;
    mCombSectionID = static_cast<int16_t>(TheTrackStreamer.GetCombinedSectionNumber(section->SectionNumber));
}

void GIcon::Spawn()
{
    // On a first spawn the Spawned flag is still clear here, so this corrects only the stored
    // position; Enable places the effects later.
    if (mType == kType_HidingSpot)
        SnapToGround();
    // A type out of range uses the Invalid row, whose zero hashes create nothing.
    const EffectInfo &info = kEffectInfo[mType < kType_Count ? mType : static_cast<uint16_t>(kType_Invalid)];
    // The null checks let Spawn run again on a spawned icon: it makes only what is missing, and
    // the count below rises once.
    if (mModel == nullptr && info.mModelHash != 0)
        CreateGeometry(info.mModelHash);
    if (mEmitter == nullptr && info.mParticleHash != 0)
        CreateParticleEffect(info.mParticleHash);
    if (IsFlagClear(kFlag_Spawned))
    {
        ++sNumSpawned;
        SetFlag(kFlag_Spawned);
    }
    if (IsFlagSet(kFlag_ShowOnSpawn))
    {
        ClearFlag(kFlag_ShowOnSpawn);
        SetFlag(kFlag_ShowInWorld);
    }
}

void GIcon::Unspawn()
{
    Disable();
    ReleaseGeometry();
    ReleaseParticleEffect();
    // The flag keeps the count right when Unspawn runs twice, as when the destructor follows an
    // explicit call.
    if (IsFlagSet(kFlag_Spawned))
    {
        --sNumSpawned;
        ClearFlag(kFlag_Spawned);
    }
}

void GIcon::SnapToGround()
{
    // Only a height of exactly 0 means "not placed": any other stored height is kept.
    if (WGrid::Get() == nullptr || IsFlagSet(kFlag_SnappedToGround) || mPosition.z != 0.0f)
        return;
    WCollisionMgr collision(0, 3);
    // World-data axes to simulation axes, where y is up: (10, 20, 0) becomes (-20, 0, 10).
    const UMath::Vector3 point{-mPosition.y, mPosition.z, mPosition.x};
    float height = 0.0f;
    // On failure neither the height nor the flag changes, so a later call tries again.
    if (!collision.GetWorldHeightAtPointRigorous(point, height, nullptr))
        return;
    mPosition.z = height;
    SetFlag(kFlag_SnappedToGround);
    SetPosition();
}

void GIcon::SetPosition()
{
    if (IsFlagClear(kFlag_Spawned))
        return;
    // A rotation of 16384 gives a quarter turn, so the x row becomes (0, 1, 0) and the y row (-1,
    // 0, 0).
    const float angle = static_cast<float>(mRotation) * (6.28318530717958647692f / 65536.0f);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    UMath::Matrix4 matrix = UMath::Matrix4::kIdentity;
    matrix.v0 = {c, s, 0.0f, 0.0f};
    matrix.v1 = {-s, c, 0.0f, 0.0f};
    matrix.v3 = {mPosition.x, mPosition.y, mPosition.z, 1.0f};
    if (mModel != nullptr)
    {
        // SetMatrix is called with the model enabled; if the icon itself is not enabled, the model
        // is disabled again after it.
        mModel->SetEnabledFlag(true);
        mModel->SetMatrix(matrix);
        if (!GetIsEnabled())
            mModel->SetEnabledFlag(false);
    }
    if (mEmitter != nullptr)
        mEmitter->SetLocalWorld(matrix);
}

void GIcon::Enable()
{
    if (IsFlagClear(kFlag_Spawned))
        return;
    // Placed before being shown, so nothing appears at an old position.
    SetPosition();
    if (mModel != nullptr)
    {
        mModel->SetLightingFlag(true);
        mModel->SetVisibleFlag(true);
        mModel->SetEnabledFlag(true);
    }
    if (mEmitter != nullptr)
        mEmitter->Enable();
    SetFlag(kFlag_Enabled);
}

void GIcon::Disable()
{
    // Needs no Spawned flag, so Unspawn can call this in any state.
    if (mModel != nullptr)
        mModel->SetVisibleFlag(false);
    if (mEmitter != nullptr)
        mEmitter->Disable();
    ClearFlag(kFlag_Enabled);
}

void GIcon::RefreshEffects()
{
    const bool wasEnabled = GetIsEnabled();
    Disable();
    // The model stays. The next Spawn finds mEmitter null and makes the group again.
    ReleaseParticleEffect();
    if (wasEnabled)
        Enable();
}

void GIcon::NotifyEmitterGroupDelete(EmitterGroup *group)
{
    if (mEmitter == group)
        mEmitter = nullptr;
}

void GIcon::CreateGeometry(uint32_t modelHash)
{
    mModel = new WorldModel(modelHash, nullptr, false);
    mModel->SetVisibleFlag(false);
}

void GIcon::ReleaseGeometry()
{
    delete mModel;
    mModel = nullptr;
}

void GIcon::CreateParticleEffect(uint32_t key)
{
    EmitterGroup *group = gEmitterSystem.CreateEmitterGroup(key, kEmitterGroupFlags);
    // Without a group the icon simply has no particles, and the next Spawn tries again.
    if (group == nullptr)
        return;
    group->SetAutoUpdate(true);
    // Without this, a group deleted elsewhere would leave mEmitter dangling.
    group->SubscribeToDeletion(this, &IconEmitterGroupDeleted);
    group->Disable();
    gEmitterSystem.AddEmitterGroup(group);
    mEmitter = group;
}

void GIcon::ReleaseParticleEffect()
{
    if (mEmitter == nullptr)
        return;
    // Unsubscribed first, so that this delete does not call back into the icon.
    mEmitter->UnSubscribe();
    delete mEmitter;
    mEmitter = nullptr;
}
