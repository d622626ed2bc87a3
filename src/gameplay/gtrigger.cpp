/*
 * Builds a trigger volume, its event record, its kind flag and its icon from one gameplay
 * collection, and turns reports of objects touching the volume into gameplay messages.
 * Construction only prepares the volume; Enable registers it with the collision assets, either
 * directly or through the count of activation references. Contact reports arrive at
 * NotifySimableTrigger, which keeps the list of objects inside and posts from it. Flares are made
 * and deleted as the trigger is switched, and an emitter group that is deleted elsewhere reports
 * back so that its slot is emptied.
 */
#include "gameplay/gtrigger.h"

#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "gameplay/gicon.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_database_entry.h"
#include "profile/fe_database_entry.h"
#include "render/emitter_system.h"
#include "render/render_startup.h"
#include "sim/isimable.h"
#include "world/wcollision_assets.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint32_t kPositionKey = Attrib::StringToKey("Position");
const uint32_t kRotationKey = Attrib::StringToKey("Rotation");
const uint32_t kRadiusKey = Attrib::StringToKey("Radius");
const uint32_t kDimensionsKey = Attrib::StringToKey("Dimensions");
const uint32_t kWidthKey = Attrib::StringToKey("Width");
const uint32_t kOneShotKey = Attrib::StringToKey("OneShot");
const uint32_t kFireOnExitKey = Attrib::StringToKey("FireOnExit");
const uint32_t kFlareSpacingKey = Attrib::StringToKey("FlareSpacing");
const uint32_t kParticleEffectKey = Attrib::StringToKey("ParticleEffect");
const uint32_t kTargetActivityKey = Attrib::StringToKey("TargetActivity");
const uint32_t kOpenWorldSpeedTrapKey = Attrib::StringToKey("OpenWorldSpeedTrap");
const uint32_t kBinIndexKey = Attrib::StringToKey("BinIndex");

// Emitter groups made for gameplay flares.
constexpr unsigned int kEmitterGroupFlags = 0x8040000;
// The box height of a trigger sized by its width alone (m).
constexpr float kWidthTriggerHeight = 50.0f;

// The result refers to the attribute's own storage and is not a copy, so it is only good while
// that storage stands.
template <typename T>
const T &Read(const Attrib::Instance &instance, uint32_t key)
{
    return *static_cast<const T *>(Attrib::Gen::ReadAttribute(instance, key, 0, sizeof(T)));
}

// Trigger kinds in the order they are tested: the first template in the parent chain decides.
struct KindRow
{
    uint32_t mTemplateKey;
    uint16_t mFlag;
    int mIcon; // GIcon::Type; -1: the engage rule; -2: the speed-trap rule
    bool mBinGated;
};
// SetupKind and SetupIcon both walk these rows and stop at the first match, so a trigger's flag
// and icon come from the same row. Moving a row changes the outcome for a trigger whose parent
// chain holds two of the templates.
const KindRow *KindTable(unsigned int &count)
{
    static const KindRow kRows[] = {
        {Attrib::StringToKey("engagetrigger"), GRuntimeInstance::kFlag_TriggerEngage, -1, false},
        {0x73049919u, GRuntimeInstance::kFlag_TriggerCarLot, GIcon::kType_GateCarLot, true},
        {0x4698966Bu, GRuntimeInstance::kFlag_TriggerCustomShop, GIcon::kType_GateCustomShop, true},
        {0x326427BBu, GRuntimeInstance::kFlag_TriggerSafeHouse, GIcon::kType_GateSafehouse, true},
        {Attrib::StringToKey("speedtrap"), GRuntimeInstance::kFlag_TriggerSpeedTrap, -2, true},
        {Attrib::StringToKey("finishline"), GRuntimeInstance::kFlag_TriggerFinishLine, GIcon::kType_Invalid, false},
        {0x76720F56u, GRuntimeInstance::kFlag_TriggerTollbooth, GIcon::kType_Invalid, false},
        {Attrib::StringToKey("moneybag"), GRuntimeInstance::kFlag_TriggerCashBag, GIcon::kType_Invalid, false},
        {Attrib::StringToKey("areaunlocktrigger"), 0, GIcon::kType_AreaUnlock, true},
    };
    count = sizeof(kRows) / sizeof(kRows[0]);
    return kRows;
}

// The career bin the first profile is in; 0 without the front-end database.
int CareerCurrentBin()
{
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0)->TheCareerSettings.CurrentBin : 0;
}

// An invalid result makes SetupIcon create no icon; that covers an unknown race, a missing race
// database and a race type without an icon. The boss test comes before the type, so a boss circuit
// race gets the rival icon and not the circuit one.
int EngageIconType(uint32_t raceKey)
{
    const GRaceParameters *race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromKey(raceKey) : nullptr;
    if (race == nullptr)
        return GIcon::kType_Invalid;
    if (race->GetIsBossRace())
        return GIcon::kType_RaceRival;
    switch (race->GetRaceType())
    {
        case GRace::kRaceType_P2P:
            return GIcon::kType_RaceSprint;
        case GRace::kRaceType_Circuit:
            return GIcon::kType_RaceCircuit;
        case GRace::kRaceType_Drag:
            return GIcon::kType_RaceDrag;
        case GRace::kRaceType_Knockout:
            return GIcon::kType_RaceKnockout;
        case GRace::kRaceType_Tollbooth:
            return GIcon::kType_RaceTollbooth;
        case GRace::kRaceType_SpeedTrap:
            return GIcon::kType_RaceSpeedtrap;
        default:
            return GIcon::kType_Invalid;
    }
}

// The untyped pointer is the trigger that CreateParticleEffect passed when it subscribed, which is
// what makes the cast valid.
void TriggerEmitterGroupDeleted(void *trigger, EmitterGroup *group)
{
    static_cast<GTrigger *>(trigger)->NotifyEmitterGroupDelete(group);
}
} // namespace

namespace GTriggerMath
{
// Turns the data's z-up axes into the runtime's y-up ones: stored (1, 2, 3) becomes (-2, 3, 1).
// ToWorld is the exact inverse and gives (1, 2, 3) back, so the two have to change together.
UMath::Vector3 ToRuntime(const UMath::Vector3 &stored)
{
    return {-stored.y, stored.z, stored.x};
}

UMath::Vector3 ToWorld(const UMath::Vector3 &runtime)
{
    return {runtime.z, -runtime.x, runtime.y};
}

// The angle turns from the stored x axis towards the stored y axis, expressed in runtime axes. 0
// degrees gives (0, 0, 1) and 90 degrees gives (-1, 0, 0), which are what ToRuntime makes of
// stored (1, 0, 0) and (0, 1, 0).
UMath::Vector3 DirectionFromRotation(float rotationDegrees)
{
    const float radians = -rotationDegrees * (3.14159265358979323846f / 180.0f);
    return {std::sin(radians), 0.0f, std::cos(radians)};
}

// Returns how many entries of out were filled. The spacing is measured from the centre to each
// flare, so the pair stands twice as far apart: spacing 5 with direction (0, 0, 1) puts them at x
// - 5 and x + 5. A spacing of zero or less gives a single flare at the centre.
int FlarePositions(float spacing, const UMath::Vector3 &centre, const UMath::Vector3 &direction, UMath::Vector3 out[2])
{
    if (spacing <= 0.0f)
    {
        out[0] = centre;
        return 1;
    }
    // (0, 1, 0) x direction, scaled.
    const UMath::Vector3 side = {spacing * direction.z, 0.0f, -spacing * direction.x};
    out[0] = {centre.x - side.x, centre.y - side.y, centre.z - side.z};
    out[1] = {centre.x + side.x, centre.y + side.y, centre.z + side.z};
    return 2;
}
} // namespace GTriggerMath

GMarker::GMarker(uint32_t collectionKey) : GRuntimeInstance(collectionKey, kType)
{
    mPosition = GTriggerMath::ToRuntime(Read<UMath::Vector3>(*this, kPositionKey));
    mDirection = GTriggerMath::DirectionFromRotation(Read<float>(*this, kRotationKey));
}

GTrigger::GTrigger(uint32_t collectionKey) : GRuntimeInstance(collectionKey, kType)
{
    mSimObjInside.reserve(8);
    // The direction has to be set first, because SetupWorldTrigger builds the volume's matrix from
    // it.
    mDirection = GTriggerMath::DirectionFromRotation(Read<float>(*this, kRotationKey));
    SetupWorldTrigger(GTriggerMath::ToRuntime(Read<UMath::Vector3>(*this, kPositionKey)));
    SetupEventList();
    SetupKind();
    SetupIcon();
}

GTrigger::~GTrigger()
{
    // Takes the volume out of the collision assets while it still exists; they were given the
    // address of a member of this object.
    Enable(false);
    ClearParticleEffects();
    if (mIcon != nullptr && GManager::Exists())
        GManager::Get()->FreeIcon(mIcon);
    mIcon = nullptr;
}

void GTrigger::SetupWorldTrigger(const UMath::Vector3 &position)
{
    UMath::Vector3 size;
    float radius;
    unsigned int shape = kTriggerShape_Box;
    if (Contains(kRadiusKey))
    {
        // Radius wins over Dimensions when a collection has both. A radius of 5 gives a size of 10
        // on each axis.
        const float r = Read<float>(*this, kRadiusKey);
        size = {2.0f * r, 2.0f * r, 2.0f * r};
        radius = r;
        shape = kTriggerShape_Cylinder;
    }
    else if (Contains(kDimensionsKey))
    {
        // Reorders the stored extents into runtime axes without ToRuntime's minus sign, as these
        // are lengths. The radius is half the diagonal on the ground: stored (6, 8, 3) gives size
        // (8, 3, 6) and radius sqrt(16 + 9) = 5.
        const UMath::Vector3 &d = Read<UMath::Vector3>(*this, kDimensionsKey);
        size = {d.y, d.z, d.x};
        radius = std::sqrt((d.y * 0.5f) * (d.y * 0.5f) + (d.x * 0.5f) * (d.x * 0.5f));
    }
    else
    {
        // The volume is a slab 1 m deep across the direction, and the 0.25 below is half that
        // depth squared. A width of 10 gives a radius of sqrt(25.25), about 5.02.
        const float w = Read<float>(*this, kWidthKey);
        size = {w, kWidthTriggerHeight, 1.0f};
        radius = std::sqrt((w * 0.5f) * (w * 0.5f) + 0.25f);
    }
    const UMath::Vector3 &dir = mDirection;
    mWorldTrigger.SetType(kTriggerType_Standard);
    mWorldTrigger.SetShape(shape);
    // Row 0 is up x direction; row 2 the direction itself.
    mWorldTrigger.fMatRow0Width = {dir.z, 0.0f, -dir.x, size.x};
    mWorldTrigger.fMatRow2Length = {dir.x, dir.y, dir.z, size.z};
    // Twice the size's y, as the data has always been sized for.
    mWorldTrigger.fHeight = 2.0f * size.y;
    mWorldTrigger.fPosRadius = {position.x, position.y, position.z, radius};
    mWorldTrigger.fFingerprint = 0;
    unsigned int flags = kWorldTriggerFlags;
    if (Read<uint32_t>(*this, kOneShotKey) != 0)
        flags |= kTriggerFlag_OneShot;
    mWorldTrigger.SetFlags(flags);
    // Points into this same object, so the trigger must stay at its address for as long as the
    // volume is in use.
    mWorldTrigger.fEvents = &mOwnList.mEventList;
}

void GTrigger::SetupEventList()
{
    mOwnList.mEventList.fNumEvents = 1;
    mOwnList.mEventStaticData.fEventID = EGTriggerInternal::kEventID;
    mOwnList.mEventStaticData.fEventSize = sizeof(EGTriggerInternal::StaticData);
    mOwnList.mEventStaticData.fDataOffset = sizeof(BRISQ::EventStaticData);
    mOwnList.mTriggerEventData[0] = EGTriggerInternal::kEventID;
    // The collection key travels as the event's data and tells which trigger the event belongs to.
    mOwnList.mTriggerEventData[1] = GetCollection();
}

void GTrigger::SetupKind()
{
    unsigned int count = 0;
    const KindRow *rows = KindTable(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        // The area-unlock row carries no flag, so a match there leaves mFlags as it was but still
        // ends the search.
        if (IsDerivedFromTemplate(rows[i].mTemplateKey))
        {
            mFlags = static_cast<uint16_t>(mFlags | rows[i].mFlag);
            return;
        }
    }
}

void GTrigger::SetupIcon()
{
    unsigned int count = 0;
    const KindRow *rows = KindTable(count);
    int type = GIcon::kType_Invalid;
    bool binGated = false;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (!IsDerivedFromTemplate(rows[i].mTemplateKey))
            continue;
        type = rows[i].mIcon;
        binGated = rows[i].mBinGated;
        // The negative values are rules, not icon types, and have to be replaced by a real type
        // before the icon is allocated below.
        if (type == -1)
            type = EngageIconType(Read<uint32_t>(*this, kTargetActivityKey));
        else if (type == -2)
        {
            // Only the open-world trap waits for its bin; the race's own trap does not.
            binGated = Read<uint32_t>(*this, kOpenWorldSpeedTrapKey) != 0;
            type = binGated ? GIcon::kType_SpeedTrap : GIcon::kType_SpeedTrapInRace;
        }
        break;
    }
    if (type == GIcon::kType_Invalid || !GManager::Exists())
        return;
    // The icon is given the position as stored, while the collision volume uses the converted one.
    mIcon = GManager::Get()->AllocIcon(type, Read<UMath::Vector3>(*this, kPositionKey), 0.0f, false);
    const int bin = Read<int32_t>(*this, kBinIndexKey);
    // A gated icon shows once the career's current bin is equal to or below the trigger's: with
    // BinIndex 12 it shows in bins 12 and 10 but not in 15. Without the front-end database the
    // current bin reads as 0, so a positive BinIndex passes. Icons that are not gated get no show
    // flags here and wait for ShowIcon.
    if (mIcon != nullptr && binGated && bin > 0 && CareerCurrentBin() <= bin)
        mIcon->SetFlag(GIcon::kFlag_ShowInWorld | GIcon::kFlag_ShowOnMap);
}

void GTrigger::GetPosition(UMath::Vector3 &position) const
{
    position = {mWorldTrigger.fPosRadius.x, mWorldTrigger.fPosRadius.y, mWorldTrigger.fPosRadius.z};
}

GRuntimeInstance *GTrigger::GetTargetActivity() const
{
    return GetConnectedInstance(kTargetActivityKey, 0);
}

void GTrigger::Enable(bool on)
{
    // mTriggerEnabled records whether the volume is registered, so repeated calls with the same
    // value add or remove it only once. The steps further down run on every call.
    if (on && mTriggerEnabled == 0)
    {
        WCollisionAssets::AddTrigger(&mWorldTrigger);
        mTriggerEnabled = 1;
    }
    else if (!on && mTriggerEnabled != 0)
    {
        WCollisionAssets::RemoveTrigger(&mWorldTrigger);
        mTriggerEnabled = 0;
    }
    if (on)
    {
        mWorldTrigger.Enable();
        // A second switch-on must not leave the first flares behind.
        ClearParticleEffects();
        CreateAllParticleEffects();
    }
    else
    {
        mWorldTrigger.Disable();
        ClearParticleEffects();
    }
    mEnabled = on;
}

void GTrigger::AddActivationReference()
{
    // Switches on at the first reference only: with two holders the count goes 1, 2, and releasing
    // one leaves the trigger enabled until the other lets go.
    ++mActivationReferences;
    if (!mEnabled)
        Enable(true);
}

void GTrigger::RemoveActivationReference()
{
    if (mActivationReferences > 0)
    {
        --mActivationReferences;
        if (mActivationReferences > 0)
            return;
    }
    // Also reached when the count was already 0, so a release without a matching reference
    // switches off a trigger that was enabled directly. The count itself does not go below 0.
    Enable(false);
}

// Stimulus 1 reports an object inside and 2 one that has left; other values do nothing. The
// reports 1, 1, 2 for one object post enter, inside, inside and then, if FireOnExit is set, exit.
// The list is updated before each enter or exit message, so a receiver that asks IsInside gets the
// new state.
void GTrigger::NotifySimableTrigger(ISimable *simable, int stimulus)
{
    if (simable == nullptr)
        return;
    const bool wasInside = IsInside(simable);
    HSIMABLE__ *handle = simable->GetInstanceHandle();
    const UCrc32 port("Gameplay");
    if (stimulus == 2)
    {
        MarkAsOutside(simable);
        if (Read<uint32_t>(*this, kFireOnExitKey) != 0)
            MTriggerExit(GCollectionKey(this), handle).Post(port);
    }
    else if (stimulus == 1)
    {
        if (!wasInside)
        {
            MarkAsInside(simable);
            MTriggerEnter(GCollectionKey(this), handle).Post(port);
        }
        MTriggerInside(GCollectionKey(this), handle).Post(port);
    }
}

void GTrigger::MarkAsInside(ISimable *simable)
{
    // Keeps each object in the list once, which is why MarkAsOutside can stop after erasing a
    // single entry.
    if (!IsInside(simable))
        mSimObjInside.push_back(simable);
}

void GTrigger::MarkAsOutside(ISimable *simable)
{
    auto at = std::find(mSimObjInside.begin(), mSimObjInside.end(), simable);
    if (at != mSimObjInside.end())
        mSimObjInside.erase(at);
}

bool GTrigger::IsInside(const ISimable *simable) const
{
    return std::find(mSimObjInside.begin(), mSimObjInside.end(), simable) != mSimObjInside.end();
}

void GTrigger::ShowIcon()
{
    // Sets the flags without the bin test of SetupIcon, so the caller decides whether the icon may
    // appear. A trigger that got no icon is left alone.
    if (mIcon != nullptr)
        mIcon->SetFlag(GIcon::kFlag_ShowInWorld | GIcon::kFlag_ShowOnMap);
}

void GTrigger::HideIcon()
{
    if (mIcon != nullptr)
        mIcon->ClearFlag(GIcon::kFlag_ShowInWorld | GIcon::kFlag_ShowOnMap);
}

EmitterGroup *GTrigger::CreateParticleEffect(const char *name, const UMath::Vector3 &position)
{
    EmitterGroup *group = gEmitterSystem.CreateEmitterGroup(Attrib::StringToKey(name), kEmitterGroupFlags);
    if (group == nullptr)
        return nullptr;
    UMath::Matrix4 matrix = UMath::Matrix4::kIdentity;
    // The emitter's matrix is in world axes, so the runtime position is converted back first.
    const UMath::Vector3 world = GTriggerMath::ToWorld(position);
    matrix.v3 = {world.x, world.y, world.z, 1.0f};
    group->SetLocalWorld(matrix);
    group->SetAutoUpdate(true);
    group->SubscribeToDeletion(this, &TriggerEmitterGroupDeleted);
    // A new group starts switched off, and EnableParticleEffects is what turns it on.
    group->Disable();
    gEmitterSystem.AddEmitterGroup(group);
    return group;
}

void GTrigger::CreateAllParticleEffects()
{
    const char *name = GManager::Exists() ? GManager::Get()->ReadVaultText(*this, kParticleEffectKey) : nullptr;
    if (name == nullptr || name[0] == '\0')
        return;
    UMath::Vector3 centre;
    GetPosition(centre);
    UMath::Vector3 at[kMaxParticleEffects];
    // The slots are overwritten without a look at what they hold, so callers run
    // ClearParticleEffects first or the old groups would be lost. With a single position only slot
    // 0 is filled and slot 1 stays null.
    const int n = GTriggerMath::FlarePositions(Read<float>(*this, kFlareSpacingKey), centre, mDirection, at);
    for (int i = 0; i < n; ++i)
        mParticleEffect[i] = CreateParticleEffect(name, at[i]);
}

void GTrigger::ClearParticleEffects()
{
    for (EmitterGroup *&group : mParticleEffect)
    {
        if (group == nullptr)
            continue;
        // Ends the subscription before the delete, so the slot is emptied here and not through the
        // deletion callback.
        group->UnSubscribe();
        delete group;
        group = nullptr;
    }
}

void GTrigger::EnableParticleEffects(bool on)
{
    for (EmitterGroup *group : mParticleEffect)
    {
        if (group == nullptr)
            continue;
        if (on)
            group->Enable();
        else
            group->Disable();
    }
}

void GTrigger::RefreshParticleEffects()
{
    ClearParticleEffects();
    CreateAllParticleEffects();
    // Has to come last, because the groups just made are off; it brings them in line with the
    // trigger's current state.
    EnableParticleEffects(mEnabled);
}

// Without this, a group deleted elsewhere would leave its address in the slot, and
// ClearParticleEffects would delete it a second time.
void GTrigger::NotifyEmitterGroupDelete(EmitterGroup *group)
{
    for (EmitterGroup *&slot : mParticleEffect)
    {
        if (slot == group)
            slot = nullptr;
    }
}
