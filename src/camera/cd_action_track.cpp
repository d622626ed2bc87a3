/*
 * Keeps a camera anchor on the local player's car for three short shots and hands that anchor to
 * the mover framing the shot. A factory function first looks for a player that can be followed;
 * without one no action is made. The base constructor then takes the car and places the anchor,
 * and the derived constructor creates its mover on it, so the mover starts from a filled anchor.
 * After that, Update re-checks which car the player has and refreshes the anchor. Loss of the
 * player or the car arrives through OnDetached, which clears the stored pointer.
 */
#include "camera/cd_action_track.h"

#include "base/string_hash.h"
#include "camera/camera_anchor.h"
#include "camera/camera_axes.h"
#include "camera/camera_mover.h"
#include "camera/showcase_camera_mover.h"
#include "camera/track_car_camera_mover.h"
#include "camera/track_cop_camera_mover.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/iplayer.h"
#include "physics/ibody.h"
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"
#include "sim/sim_attachments.h"
#include "vehicle/itransmission.h"

#include <cmath>

namespace
{
// The names here are the same strings the classes return from GetName, so change both together.
CameraAI::Action::Prototype _TrackCar("CDActionTrackCar", CDActionTrackCar::Construct);
CameraAI::Action::Prototype _TrackCop("CDActionTrackCop", CDActionTrackCop::Construct);
CameraAI::Action::Prototype _Showcase("CDActionShowcase", CDActionShowcase::Construct);

constexpr float kMovingSquared = 0.1f;        // (m/s)^2: slower racers are taken by their heading
constexpr float kShowcaseMaxSquared = 36.0f;  // m^2: the other racer within 6 m
constexpr unsigned int kActionInterfaces = 1; // IAttachable

// A racer's heading for the showcase side, simulation axes: its direction of travel, or its
// forward axis when it hardly moves.
UMath::Vector3 RacerDirection(const ISimable *simable, const UMath::Matrix4 &transform)
{
    // Above the threshold, about 0.32 m/s, the velocity is divided by its length: (3, 0, 4)
    // becomes (0.6, 0, 0.8). The threshold also keeps a standing car from a division by zero.
    UMath::Vector3 v;
    simable->GetLinearVelocity(v);
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (squared > kMovingSquared)
    {
        const float length = std::sqrt(squared);
        return UMath::Vector3{v.x / length, v.y / length, v.z / length};
    }
    return UMath::Vector3{transform.v2.x, transform.v2.y, transform.v2.z};
}
// A racer as the showcase side reads it, simulation axes.
struct ShowcaseRacer
{
    int rank = 0; // 0: none or unranked
    UMath::Vector3 pos = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 dir = {0.0f, 0.0f, 0.0f};
};

// The last player and the last other racer with a simulation object.
void ReadStandings(const GRaceStatus &race, ShowcaseRacer *player, ShowcaseRacer *other)
{
    // A later match overwrites an earlier one. Racers without a simulation object are passed over,
    // and an entry that finds no racer keeps rank 0, which IsRightSide takes as no answer.
    for (unsigned int i = 0; i < race.GetRacerCount(); ++i)
    {
        const GRacerInfo *racer = race.GetRacerInfo(i);
        const ISimable *simable = racer->GetSimable();
        if (simable == nullptr)
            continue;
        UMath::Matrix4 transform;
        simable->GetTransform(transform);
        ShowcaseRacer *entry = simable->IsPlayer() ? player : other;
        entry->rank = racer->GetRanking();
        entry->pos = UMath::Vector3{transform.v3.x, transform.v3.y, transform.v3.z};
        entry->dir = RacerDirection(simable, transform);
    }
}
} // namespace

// The constructors use the director and player without testing them, so the Construct functions
// must come through here first.
IPlayer *CDActionFollowCar::FindFollowablePlayer(CameraAI::Director *director)
{
    IPlayer *player = director != nullptr ? CameraAI::FindPlayer(director->GetViewID()) : nullptr;
    if (player == nullptr || player->GetSettings() == nullptr)
        return nullptr;
    ISimable *simable = player->GetSimable();
    return simable != nullptr && simable->GetWorldID() != 0 ? player : nullptr;
}

CDActionFollowCar::CDActionFollowCar(CameraAI::Director *director, IPlayer *player, bool trackTopSpeed)
    : CameraAI::Action(kActionInterfaces), IAttachable(this), mMover(nullptr), mAnchor(nullptr), mTarget(0),
      mPlayer(player), mAttachments(nullptr), mVehicle(nullptr), mViewID(director->GetViewID()),
      mTrackTopSpeed(trackTopSpeed)
{
    // The attachment list and the anchor must exist before AquireCar, which attaches the car to
    // one and writes its model and world id into the other. mMover stays null until the derived
    // constructor calls SetMover.
    mAttachments = new Sim::Attachments(this);
    mAttachments->Attach(player);
    mAnchor = new CameraAnchor(0);
    AquireCar();
    // A zero time step places the anchor for the mover about to be made. This first placement
    // keeps the sideways part of the centre of gravity; Update drops it.
    if (mTarget.IsLocked())
        UpdateAnchor(0.0f, true);
}

CDActionFollowCar::~CDActionFollowCar()
{
    // Car and player leave the attachment list while it still exists, and the mover goes before
    // the anchor it was built on.
    ReleaseCar();
    if (mPlayer != nullptr)
        mAttachments->Detach(mPlayer);
    delete mMover;
    delete mAnchor;
    delete mAttachments;
}

void CDActionFollowCar::SetMover(CameraMover *mover)
{
    mMover = mover;
    if (mMover != nullptr)
        mMover->ResetState();
}

bool CDActionFollowCar::Attach(UTL::COM::IUnknown *object)
{
    return mAttachments->Attach(object);
}

bool CDActionFollowCar::Detach(UTL::COM::IUnknown *object)
{
    return mAttachments->Detach(object);
}

bool CDActionFollowCar::IsAttached(const UTL::COM::IUnknown *object) const
{
    return mAttachments->IsAttached(object);
}

// Matches the departing object against the player first, then the car. With the player gone, the
// next Update lets the car go too and stops refreshing the anchor.
void CDActionFollowCar::OnDetached(IAttachable *other)
{
    if (UTL::COM::ComparePtr(other, mPlayer))
        mPlayer = nullptr;
    else if (UTL::COM::ComparePtr(other, mVehicle))
        OnCarDetached();
}

void CDActionFollowCar::OnCarDetached()
{
    if (mTarget.IsLocked())
        mTarget.Set(0);
    mAnchor->mWorldID = 0;
    mVehicle = nullptr;
}

void CDActionFollowCar::ReleaseCar()
{
    if (mVehicle != nullptr)
        mAttachments->Detach(mVehicle);
    mVehicle = nullptr;
}

// Runs on every Update that has a player, so a changed car is picked up in the same frame: the old
// one is released, then the new one taken. With the same car it returns early.
void CDActionFollowCar::AquireCar()
{
    if (mPlayer == nullptr)
        return;
    ISimable *simable = mPlayer->GetSimable();
    if (mVehicle != nullptr && (simable == nullptr || !UTL::COM::ComparePtr(mVehicle, simable)))
        ReleaseCar();
    if (mVehicle != nullptr || simable == nullptr)
        return;
    mTarget.Set(simable->GetWorldID());
    if (!mTarget.IsLocked() || !simable->QueryInterface(&mVehicle))
        return;
    mAttachments->Attach(mVehicle);
    const char *name = mVehicle->GetVehicleName(); // the car's attribute collection
    mAnchor->SetModel(static_cast<int>(bStringHash(name != nullptr ? name : "")));
    mAnchor->mWorldID = mTarget.GetWorldID();
    ITransmission *transmission = nullptr;
    if (mTrackTopSpeed && simable->QueryInterface(&transmission))
        mAnchor->SetTopSpeed(transmission->GetMaxSpeedometer());
}

// False means no placement at all. A car without a rigid or collision body still gives true, with
// the world matrix unchanged.
bool CDActionFollowCar::CarGeometry(bMatrix4 *m, bool wholeOffset) const
{
    if (!mTarget.IsLocked())
        return false;
    *m = *mTarget.GetMatrix();
    ISimable *simable = mVehicle != nullptr ? mVehicle->GetSimable() : nullptr;
    IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    ICollisionBody *collision = nullptr;
    if (body == nullptr || !simable->QueryInterface(&collision))
        return true;
    // The offset starts in the body's own axes, where x is sideways. It is turned to world
    // directions and added to the body's position, and the sum is converted from simulation axes
    // to those of the matrix.
    UMath::Vector3 offset = collision->GetCenterOfGravity();
    if (!wholeOffset)
        offset.x = 0.0f;
    body->ConvertLocalToWorld(offset, false);
    const UMath::Vector3 &p = body->GetPosition();
    const bVector3 cog = SimToWorldSpace(UMath::Vector3{p.x + offset.x, p.y + offset.y, p.z + offset.z});
    (*m)[3] = bVector4(cog.x, cog.y, cog.z, 1.0f);
    return true;
}

void CDActionFollowCar::UpdateAnchor(float dt, bool wholeOffset)
{
    bMatrix4 m;
    if (!CarGeometry(&m, wholeOffset))
        return;
    mAnchor->Update(dt, m, *mTarget.GetVelocity(), *mTarget.GetAcceleration());
}

void CDActionFollowCar::Update(float dt)
{
    if (mPlayer == nullptr)
    {
        ReleaseCar();
        return;
    }
    AquireCar();
    UpdateAnchor(dt, false);
}

// The outputs are written only on success, in simulation axes.
bool CDActionFollowCar::GetCarBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity) const
{
    ISimable *simable = mVehicle != nullptr ? mVehicle->GetSimable() : nullptr;
    IBody *body = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&body))
        return false;
    body->GetTransform(basis);
    body->GetLinearVelocity(velocity);
    return true;
}

CDActionTrackCar::CDActionTrackCar(CameraAI::Director *director, IPlayer *player)
    : CDActionFollowCar(director, player, true), ITrafficCenter()
{
    SetMover(new TrackCarCameraMover(mViewID, mAnchor, true));
}

CameraAI::Action *CDActionTrackCar::Construct(CameraAI::Director *director)
{
    IPlayer *player = FindFollowablePlayer(director);
    return player != nullptr ? new CDActionTrackCar(director, player) : nullptr;
}

Attrib::StringKey CDActionTrackCar::GetName() const
{
    return Attrib::StringKey("CDActionTrackCar");
}

CDActionTrackCop::CDActionTrackCop(CameraAI::Director *director, IPlayer *player)
    : CDActionFollowCar(director, player, true), ITrafficCenter()
{
    // An inside view (bumper or hood) showing until now keeps the player's car hidden.
    CameraMover *showing = director->GetMover();
    const bool renderCar = showing != nullptr ? showing->OutsidePOV() : true;
    TrackCopCameraMover *mover = new TrackCopCameraMover(mViewID, mAnchor, false);
    SetMover(mover);
    if (mover != nullptr)
        mover->bRenderCarPOV = renderCar;
}

CameraAI::Action *CDActionTrackCop::Construct(CameraAI::Director *director)
{
    IPlayer *player = FindFollowablePlayer(director);
    return player != nullptr ? new CDActionTrackCop(director, player) : nullptr;
}

Attrib::StringKey CDActionTrackCop::GetName() const
{
    return Attrib::StringKey("CDActionTrackCop");
}

CDActionShowcase::CDActionShowcase(CameraAI::Director *director, IPlayer *player)
    : CDActionFollowCar(director, player, false)
{
    // The side is read once, as the mover is made; later changes in the standings do not move the
    // shot.
    SetMover(new ShowcaseCameraMover(mViewID, mAnchor, IsRightSide()));
}

CameraAI::Action *CDActionShowcase::Construct(CameraAI::Director *director)
{
    IPlayer *player = FindFollowablePlayer(director);
    return player != nullptr ? new CDActionShowcase(director, player) : nullptr;
}

Attrib::StringKey CDActionShowcase::GetName() const
{
    return Attrib::StringKey("CDActionShowcase");
}

// Finds which side of the player's heading the other racer is on, from the sign of s on the ground
// plane. Player at the origin heading (0, 0, 1), other at (3, 0, 4): the squared distance is 25,
// within 36, and s = 3 / 5 = 0.6. That gives true for a player ranked 1 and false for one ranked
// 2; with s = -0.6 the answers swap. Other player ranks, a missing racer or two racers at one spot
// give false, the last to avoid dividing by zero.
bool CDActionShowcase::IsRightSide()
{
    const GRaceStatus *race = GRaceStatus::Get();
    if (race == nullptr)
        return false;
    ShowcaseRacer player, other;
    ReadStandings(*race, &player, &other);
    if (player.rank == 0 || other.rank == 0)
        return false;
    const UMath::Vector3 d = {other.pos.x - player.pos.x, 0.0f, other.pos.z - player.pos.z};
    const float squared = d.x * d.x + d.z * d.z;
    if (squared > kShowcaseMaxSquared || squared == 0.0f)
        return false;
    // (0, 1, 0) x dir = (dir.z, 0, -dir.x)
    const float s = (d.x * player.dir.z - d.z * player.dir.x) / std::sqrt(squared);
    return (player.rank == 1 && s > 0.0f) || (player.rank == 2 && s < 0.0f);
}
