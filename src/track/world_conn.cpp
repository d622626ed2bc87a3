/*
 * Keeps a shared table of world bodies, each with a matrix, velocity and acceleration in render
 * axes, and turns simulation packets into body updates, emitters and sounds. The table belongs to
 * _Server and is keyed by id; a body lives while its count is above zero, and Reference and
 * WorldBodyConn hold those counts. One-off packets go through World_UpdateBody and
 * World_OneShotEffect, while lasting ones open a connection that UpdateServices asks for fresh
 * state. Body connections write the bodies and effect connections read them, so the bodies are
 * served first. InitServices must have run before a body can be locked or a connection
 * constructed; a one-shot effect works without it.
 */
#include "track/world_conn.h"

#include "attrib/collection.h"
#include "attrib/database.h"
#include "audio/audio_event.h"
#include "base/bmath.h"
#include "physics/world_conn_body.h"
#include "render/display_frame.h"
#include "render/emitter_system.h"
#include "sim/world_conn_effect.h"

#include <cstring>

namespace WorldConn
{
// Null before InitServices and after RestoreServices. The code here tests it before locking or
// unlocking a body.
Server *_Server = nullptr;
// Raised and lowered by Reference's constructor and destructor, so it also counts references that
// hold no body, such as those with id 0.
int world_refcount = 0;

namespace
{
using ConnectionFactory = UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>;
using SendFactory = UTL::COM::Factory<Sim::Packet *, int, UCrc32>;
using AudioFactory = UTL::COM::Factory<const Sound::AudioEventParams &, Sound::AudioEvent, unsigned int>;

// The hashed name is the key a request must use to reach the function, so renaming one side alone
// breaks the match.
ConnectionFactory::Prototype gWorldBodyConn(UCrc32("WorldBodyConn"), &WorldBodyConn::Construct);
ConnectionFactory::Prototype gWorldEffectConn(UCrc32("WorldEffectConn"), &WorldEffectConn::Construct);
SendFactory::Prototype gWorldUpdateBody(UCrc32("World_UpdateBody"), &World_UpdateBody);
SendFactory::Prototype gWorldOneShotEffect(UCrc32("World_OneShotEffect"), &World_OneShotEffect);

// Within this of a full turn the up axis and the direction count as the same or opposite.
constexpr float kParallel = 0.99999f;
// Past this cosine a sound comes from the front, rear, top or bottom.
constexpr float kAudioSideCos = 0.707f;
// Intensity is the magnitude itself when a one-shot effect has no quadratic.
const UMath::Vector4 kLinearIntensity = {0.0f, 1.0f, 0.0f, 0.0f};

const bVector3 kZero(0.0f, 0.0f, 0.0f);
const bVector3 kRenderUp(0.0f, 0.0f, 1.0f);
const bVector3 kSimUp(0.0f, 1.0f, 0.0f);

float Dot(const bVector4 &row, const bVector3 &v)
{
    // The row's w is left out, so a matrix row acts as a plain axis.
    return row.x * v.x + row.y * v.y + row.z * v.z;
}

// Gives 0 for a missing collection or class, so callers can compare the result without testing for
// null.
uint32_t ClassOf(const Attrib::Collection *collection)
{
    return collection != nullptr && collection->GetClass() != nullptr ? collection->GetClass()->GetKey() : 0u;
}

// Who the effect belongs to and what started it.
unsigned int CreationFlags(const Attrib::Collection *ownerAttributes, const Attrib::Collection *context)
{
    unsigned int flags = 0;
    const uint32_t owner = ClassOf(ownerAttributes);
    if (owner == Attrib::Gen::pvehicle::ClassKey())
        flags |= CAR_EFFECT;
    else if (owner == Attrib::Gen::smackable::ClassKey())
        flags |= SMACKABLE_EFFECT;
    // A null context has class 0, so it counts as an event sequence and not as a collision.
    flags |= ClassOf(context) == Attrib::Gen::simsurface::ClassKey() ? COLLISION_EFFECT : EVENT_SEQUENCE_EFFECT;
    return flags;
}

bVector3 InheritedVelocity(const Reference &owner, float inherit)
{
    // An unlocked owner has no velocity to read, so it yields zero, as does a factor of zero or
    // less.
    if (owner.IsLocked() && inherit > 0.0f)
        return *owner.GetVelocity() * inherit;
    return kZero;
}

// The unit direction and length of a magnitude vector; a zero vector gives a zero direction.
float SplitMagnitude(const UMath::Vector3 &magnitude, UMath::Vector3 &direction)
{
    const float m = bSqrt(magnitude.x * magnitude.x + magnitude.y * magnitude.y + magnitude.z * magnitude.z);
    // The test avoids dividing by zero. For example, (3, 0, 4) has length 5 and gives the
    // direction (0.6, 0, 0.8).
    direction = m != 0.0f ? UMath::Vector3{magnitude.x / m, magnitude.y / m, magnitude.z / m}
                          : UMath::Vector3{0.0f, 0.0f, 0.0f};
    return m;
}

// The direction must be in render axes, because it is compared with the owner's render matrix to
// choose the sound. The chosen class key selects the maker. The result can be null, and otherwise
// the caller has to release it.
Sound::AudioEvent *CreateSound(const Attrib::Gen::effects &effects, const bMatrix4 *ownerMatrix,
                               const bVector3 &position, const bVector3 &direction, const bVector3 &velocity,
                               float intensity, unsigned int owner, unsigned int actee)
{
    const Attrib::RefSpec &attributes = ChooseAudioAttributes(effects, ownerMatrix, &direction);
    const Sound::AudioEventParams params{position, direction, velocity, intensity, attributes.GetCollection(),
                                         owner, actee};
    return AudioFactory::CreateInstance(attributes.GetClassKey(), params);
}

Server::Body *NewBody()
{
    Server::Body *body = new Server::Body;
    bIdentity(&body->matrix);
    body->velocity = kZero;
    body->acceleration = kZero;
    body->time = 0.0f;
    // The count starts at one for the caller that asked for the body, which is why LockID does not
    // raise it for a new entry.
    body->refcount = 1;
    return body;
}
} // namespace

Server::~Server()
{
    // Frees the bodies whatever their counts, so no pointer into a body may be used after its
    // server is gone.
    for (auto &entry : mBodies)
        delete entry.second;
}

int Server::GetFrame() const
{
    return eFrameCounter;
}

// Finds or creates the body and takes one count, to be returned by one UnlockID. The map stores
// pointers, so a body's address stays the same while other ids come and go, and callers may keep
// pointers to its fields while they hold a count.
Server::Body *Server::LockID(unsigned int id)
{
    auto it = mBodies.find(id);
    if (it != mBodies.end())
    {
        ++it->second->refcount;
        return it->second;
    }
    Body *body = NewBody();
    mBodies.emplace(id, body);
    return body;
}

void Server::UnlockID(unsigned int id)
{
    auto it = mBodies.find(id);
    if (it == mBodies.end())
        return;
    // With a connection and a Reference on one id the count is 2; closing the connection leaves 1,
    // and the body stays until the Reference lets go.
    if (--it->second->refcount <= 0)
    {
        delete it->second;
        mBodies.erase(it);
    }
}

Reference::Reference(unsigned int id) : mWorldID(id)
{
    ++world_refcount;
    Lock();
}

Reference::~Reference()
{
    Unlock();
    --world_refcount;
}

void Reference::Lock()
{
    // Returning when already locked keeps a Reference to a single count. Without a server it stays
    // unlocked, and a later Set with the same id tries again.
    if (IsLocked() || mWorldID == 0 || _Server == nullptr)
        return;
    Server::Body *body = _Server->LockID(mWorldID);
    mMatrix = &body->matrix;
    mVelocity = &body->velocity;
    mAcceleration = &body->acceleration;
}

void Reference::Unlock()
{
    if (!IsLocked())
        return;
    // The pointers below are cleared even when there is no server to tell, since the body went
    // with it.
    if (_Server != nullptr)
        _Server->UnlockID(mWorldID);
    mMatrix = nullptr;
    mVelocity = nullptr;
    mAcceleration = nullptr;
}

void Reference::Set(unsigned int id)
{
    // The old id must be unlocked before it is overwritten, because Unlock returns the count by
    // mWorldID. An unchanged id keeps its lock, and 0 leaves the reference unlocked.
    if (id != mWorldID)
    {
        Unlock();
        mWorldID = id;
    }
    Lock();
}

void InitServices()
{
    // Starts from an empty table: bodies of a previous server are freed here, even those still
    // counted.
    delete _Server;
    _Server = new Server;
}

void RestoreServices()
{
    delete _Server;
    _Server = nullptr;
}

void UpdateServices(float dt)
{
    // Bodies go first so that effects following an owner use the matrix and velocity of this
    // update, not those of the one before.
    WorldBodyConn::FetchData(dt);
    WorldEffectConn::FetchData(dt);
}

bVector3 ToRenderVector(const UMath::Vector3 &v)
{
    // Simulation up is y and render up is z: (0, 1, 0) becomes (0, 0, 1), and (1, 2, 3) becomes
    // (3, -1, 2). Lengths are unchanged.
    return bVector3(v.z, -v.x, v.y);
}

void ToRenderMatrix(const UMath::Matrix4 &in, bMatrix4 &out)
{
    bMatrix4 sim;
    // The two matrix types are unrelated, so the bytes are copied into the render type before the
    // axes are converted.
    std::memcpy(&sim, &in, sizeof(sim));
    bConvertFromTamsk(out, sim);
}

// Builds the shortest turn that takes up onto direction. Both must be in the same axes and of unit
// length, because their dot product is used as a cosine. The turn carries no position, so callers
// fill row 3 afterwards.
void OrientUpTo(const bVector3 &up, const bVector3 &direction, bMatrix4 &out)
{
    const float c = up.x * direction.x + up.y * direction.y + up.z * direction.z;
    bQuaternion q = bIdentityQuaternion;
    if (c < -kParallel)
    {
        // Opposite: any axis across up will do; a half turn about x turns both ups used here
        // (render z, simulation y) over. The cross product is zero there and would give no turn.
        q = bQuaternion(1.0f, 0.0f, 0.0f, 0.0f);
    }
    else if (c <= kParallel)
    {
        bVector3 axis;
        bCross(&axis, &up, &direction);
        // Gives the half-angle quaternion without trigonometry. With up (0, 0, 1) and direction
        // (1, 0, 0), c is 0, the axis is (0, 1, 0) and s is 1.414, so q is (0, 0.707, 0, 0.707), a
        // quarter turn about y. As c nears -1, s nears zero, hence the separate branch above.
        const float s = bSqrt(2.0f * (1.0f + c));
        q = bQuaternion(axis.x / s, axis.y / s, axis.z / s, s * 0.5f);
    }
    q.GetMatrix(out);
}

float QuadraticIntensity(const UMath::Vector4 &c, float m)
{
    // A cubic in m with the constant term in x, held to 0 to 1. Coefficients (0, 1, 0, 0) turn 0.4
    // into 0.4 and 5 into 1. A positive constant gives some intensity even at m = 0, so callers
    // test the result and not the magnitude.
    const float value = c.x + c.y * m + c.z * m * m + c.w * m * m * m;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
} // namespace WorldConn

using WorldConn::Reference;
using WorldConn::Server;

const Attrib::RefSpec &ChooseAudioAttributes(const Attrib::Gen::effects &effects, const bMatrix4 *matrix,
                                             const bVector3 *direction)
{
    if (matrix == nullptr || direction == nullptr)
        return effects.AudioFX_DEFAULT();
    // The direction is measured against the owner's own axes, so a direction opposed to row 0
    // selects the front sound and one opposed to row 2 the top sound.
    const float f = WorldConn::Dot((*matrix)[0], *direction);
    const float u = WorldConn::Dot((*matrix)[2], *direction);
    // Side is what remains when neither cosine passes the limit. For example, f = -0.8 gives
    // front, f = 0.5 with u = -0.86 gives top, and f = 0.5 with u = 0.5 stays side.
    const Attrib::RefSpec *chosen = &effects.AudioFX_SIDE();
    if (f < -WorldConn::kAudioSideCos)
        chosen = &effects.AudioFX_FRONT();
    else if (f > WorldConn::kAudioSideCos)
        chosen = &effects.AudioFX_REAR();
    else if (u < -WorldConn::kAudioSideCos)
        chosen = &effects.AudioFX_TOP();
    else if (u > WorldConn::kAudioSideCos)
        chosen = &effects.AudioFX_BOTTOM();
    // A side without its own sound falls back to the default one.
    if (chosen->GetClassKey() == 0 || chosen->GetCollectionKey() == 0)
        return effects.AudioFX_DEFAULT();
    return *chosen;
}

int World_UpdateBody(Sim::Packet *packet)
{
    if (packet == nullptr || packet->Type() != WorldConn::Pkt_Body_Send::SType() || WorldConn::_Server == nullptr)
        return 0;
    const WorldConn::Pkt_Body_Send &send = *static_cast<WorldConn::Pkt_Body_Send *>(packet);
    // Locking creates the body if the id is new, and the unlock below frees it again if nobody
    // else holds it. The matrix therefore lasts only for a body that is already in use; velocity,
    // acceleration and time are not touched.
    Server::Body *body = WorldConn::_Server->LockID(send.mID);
    WorldConn::ToRenderMatrix(send.mMatrix, body->matrix);
    WorldConn::_Server->UnlockID(send.mID);
    return 0;
}

namespace
{
// Takes position and inherit in render axes but direction in simulation axes. The group's pointer
// is not kept: it is set to one-shot and to update itself, so no connection has to drive it.
void PlayOneShotVisuals(const Attrib::Gen::effects &effects,
                        unsigned int flags, const bVector3 &position, const UMath::Vector3 &direction,
                        const bVector3 &inherit, float e)
{
    EmitterGroup *group =
        gEmitterSystem.CreateEmitterGroup(effects.emittergroup().GetCollection(), flags | FORCED_ALL_TO_ONESHOT);
    if (group == nullptr)
        return;
    bMatrix4 sim;
    bMatrix4 world;
    // The direction is still in simulation axes, so the turn starts from the simulation's up and
    // the finished matrix is converted.
    WorldConn::OrientUpTo(WorldConn::kSimUp, bVector3(direction.x, direction.y, direction.z), sim);
    bConvertFromTamsk(world, sim);
    // Written after the conversion because the position is already in render axes and would
    // otherwise be converted twice.
    world[3] = bVector4(position.x, position.y, position.z, 1.0f);
    group->SetIntensity(e);
    group->MakeOneShot(true);
    group->SetAutoUpdate(true);
    group->SetLocalWorld(&world);
    group->SetInheritVelocity(&inherit);
}
} // namespace

// Sound and visuals are culled and scaled separately, so either can play without the other. The
// return value is 0 on every path and says nothing about whether anything played.
int World_OneShotEffect(Sim::Packet *packet)
{
    if (packet == nullptr || packet->Type() != WorldConn::Pkt_Effect_Send::SType())
        return 0;
    const WorldConn::Pkt_Effect_Send &send = *static_cast<WorldConn::Pkt_Effect_Send *>(packet);
    if (send.mEffectGroup == nullptr)
        return 0;
    const Attrib::Gen::effects effects(send.mEffectGroup);
    const unsigned int flags = WorldConn::CreationFlags(send.mOwnerAttributes, send.mContext);
    const bVector3 position = WorldConn::ToRenderVector(send.mPosition);
    const float distance = Sound::DistanceToView(&position);
    // An effect exactly at its cull distance still plays, since only a greater distance counts as
    // far.
    const bool farForSound = distance > effects.AudioCullDist();
    const bool farForVisuals = distance > effects.VisualCullDist();
    if (farForSound && farForVisuals)
        return 0;

    Attrib::Attribute present;
    // The lookup tells a missing quadratic from one that is present; a missing one makes a
    // magnitude of 0.4 an intensity of 0.4.
    const UMath::Vector4 &eq = effects.Lookup(Attrib::Gen::effects::kKey_EmitterQuadratic, present)
                                   ? effects.EmitterQuadratic()
                                   : WorldConn::kLinearIntensity;
    const UMath::Vector4 &aq = effects.Lookup(Attrib::Gen::effects::kKey_AudioQuadratic, present)
                                   ? effects.AudioQuadratic()
                                   : WorldConn::kLinearIntensity;
    UMath::Vector3 direction;
    const float m = WorldConn::SplitMagnitude(send.mMagnitude, direction);
    const float e = WorldConn::QuadraticIntensity(eq, m);
    const float a = WorldConn::QuadraticIntensity(aq, m);
    if (e <= 0.0f && a <= 0.0f)
        return 0;

    // Holds the owner's body until the function returns, so its matrix stays valid while the sound
    // is made. Owner 0 stays unlocked and passes on no velocity; an id without a body gets a
    // temporary one at rest.
    const Reference owner(send.mOwner);
    const bVector3 inherit = WorldConn::InheritedVelocity(owner, effects.InheritVelocity());
    if (e > 0.0f && !farForVisuals)
        PlayOneShotVisuals(effects, flags, position, direction, inherit, e);
    if (a > 0.0f && !farForSound)
    {
        // The sound plays out on its own.
        Sound::AudioEvent *sound = WorldConn::CreateSound(effects, owner.GetMatrix(), position,
                                                          WorldConn::ToRenderVector(direction), inherit, a,
                                                          send.mOwner, send.mActee);
        if (sound != nullptr)
            sound->Release();
    }
    return 0;
}

// Connections add themselves on construction and remove themselves on destruction; the lists are
// what FetchData walks.
WorldConn::ConnList<WorldBodyConn> WorldBodyConn::mList;
WorldConn::ConnList<WorldEffectConn> WorldEffectConn::mList;

// The packet's type is checked before the cast, since the cast itself checks nothing. A null
// result means no connection was made.
Sim::Connection *WorldBodyConn::Construct(const Sim::ConnectionData &data)
{
    // No loaded world, no world layer to serve the body.
    if (WorldConn::_Server == nullptr || data.pkt == nullptr || data.pkt->Type() != WorldConn::Pkt_Body_Open::SType())
        return nullptr;
    const WorldConn::Pkt_Body_Open &open = *static_cast<WorldConn::Pkt_Body_Open *>(data.pkt);
    return new WorldBodyConn(data, open.mID, open.mMatrix);
}

WorldBodyConn::WorldBodyConn(const Sim::ConnectionData &data, unsigned int id, const UMath::Matrix4 &matrix)
    : Sim::Connection(data), mID(id), mDest(nullptr)
{
    if (WorldConn::_Server != nullptr)
    {
        // This count keeps mDest valid for the life of the connection. The opening matrix places
        // the body before the first update.
        mDest = WorldConn::_Server->LockID(mID);
        WorldConn::ToRenderMatrix(matrix, mDest->matrix);
    }
    mList.AddTail(this);
}

WorldBodyConn::~WorldBodyConn()
{
    mList.Remove(this);
    if (mDest != nullptr && WorldConn::_Server != nullptr)
        WorldConn::_Server->UnlockID(mID);
}

void WorldBodyConn::FetchData(float dt)
{
    // A client may close its connection while answering: step on before asking.
    for (WorldBodyConn *conn = mList.mHead; conn != nullptr;)
    {
        // Relies on the next connection staying listed while this one is updated.
        WorldBodyConn *next = conn->mListNext;
        conn->Update(dt);
        conn = next;
    }
}

void WorldBodyConn::Update(float dt)
{
    if (mDest == nullptr)
        return;
    WorldConn::Pkt_Body_Service state;
    if (!Service(&state))
    {
        // A lost answer leaves the body at its last matrix and velocity. Clearing the time makes
        // the next answer count as a first one.
        mDest->acceleration = WorldConn::kZero;
        mDest->time = 0.0f;
        return;
    }
    // Must be read before the new velocity overwrites it. Going from 10 to 12 over a dt of 0.5
    // gives an acceleration of 4.
    const bVector3 previous = mDest->velocity;
    WorldConn::ToRenderMatrix(state.mMatrix, mDest->matrix);
    mDest->velocity = WorldConn::ToRenderVector(state.mVelocity);
    // The first answer after creation or a lost answer has no earlier velocity to differ from.
    if (mDest->time > 0.0f && dt > 0.0f)
        mDest->acceleration = (mDest->velocity - previous) * (1.0f / dt);
    // Added after the test above, so the first answer still sees 0 and only the next one computes
    // an acceleration.
    mDest->time += dt;
}

Sim::Connection *WorldEffectConn::Construct(const Sim::ConnectionData &data)
{
    if (WorldConn::_Server == nullptr || data.pkt == nullptr ||
        data.pkt->Type() != WorldConn::Pkt_Effect_Open::SType())
        return nullptr;
    const WorldConn::Pkt_Effect_Open &open = *static_cast<WorldConn::Pkt_Effect_Open *>(data.pkt);
    const unsigned int flags = WorldConn::CreationFlags(open.mOwnerAttributes, open.mContext) | TRACKED_EFFECT;
    return new WorldEffectConn(data, open.mEffectGroup, open.mOwner, flags, open.mActee);
}

WorldEffectConn::WorldEffectConn(const Sim::ConnectionData &data, const Attrib::Collection *effect,
                                 unsigned int owner, unsigned int flags, unsigned int actee)
    : Sim::Connection(data), mAttributes(effect), mOwnerRef(owner), mActee(actee)
{
    // Listed before the early returns, so an effect without emitters is still updated and can play
    // its sound.
    mList.AddTail(this);
    const Attrib::Collection *group = mAttributes.emittergroup().GetCollection();
    if (group == nullptr)
        return;
    mEmitters = gEmitterSystem.CreateEmitterGroup(group, flags);
    if (mEmitters == nullptr)
        return;
    // The group can be deleted elsewhere; the callback then clears mEmitters so that this object
    // does not use or delete it again.
    mEmitters->SubscribeToDeletion(this, &HandleWorldEffectEmitterGroupDelete);
    mEmitters->Disable(); // until the first update places it
}

WorldEffectConn::~WorldEffectConn()
{
    if (mEmitters != nullptr)
    {
        // Unsubscribing first keeps the deletion from calling back into this object while it is
        // being destroyed.
        mEmitters->UnSubscribe();
        delete mEmitters;
        mEmitters = nullptr;
    }
    ReleaseSound();
    mList.Remove(this);
}

void WorldEffectConn::HandleWorldEffectEmitterGroupDelete(void *owner, EmitterGroup *)
{
    static_cast<WorldEffectConn *>(owner)->mEmitters = nullptr;
}

void WorldEffectConn::FetchData(float dt)
{
    for (WorldEffectConn *conn = mList.mHead; conn != nullptr;)
    {
        WorldEffectConn *next = conn->mListNext;
        conn->Update(dt);
        conn = next;
    }
}

void WorldEffectConn::ReleaseSound()
{
    if (mAudioEvent == nullptr)
        return;
    mAudioEvent->Release();
    mAudioEvent = nullptr;
}

void WorldEffectConn::Pause()
{
    if (mPaused)
        return;
    // The sound is given up, not held, so a new one is created when answers return. The emitter
    // group is kept and only disabled.
    ReleaseSound();
    mPaused = true;
    if (mEmitters != nullptr)
        mEmitters->Disable();
}

void WorldEffectConn::Update(float dt)
{
    WorldConn::Pkt_Effect_Service state;
    if (!Service(&state))
    {
        Pause();
        return;
    }
    mPaused = false;
    UMath::Vector3 simDirection;
    const float m = WorldConn::SplitMagnitude(state.mMagnitude, simDirection);
    const float e = WorldConn::QuadraticIntensity(mAttributes.EmitterQuadratic(), m);
    const float a = WorldConn::QuadraticIntensity(mAttributes.AudioQuadratic(), m);
    bVector3 position = WorldConn::ToRenderVector(state.mPosition);
    bVector3 direction = WorldConn::ToRenderVector(simDirection);
    const bVector3 inherit = WorldConn::InheritedVelocity(mOwnerRef, mAttributes.InheritVelocity());
    if (state.mTracking && mOwnerRef.IsLocked())
    {
        // While tracking, position and direction are relative to the owner. They are already in
        // render axes, as the owner's matrix is, so they can be multiplied directly.
        const bVector3 local = position;
        bMulMatrix(&position, mOwnerRef.GetMatrix(), &local);
        // A w of zero keeps the owner's translation out, so the direction is turned but not moved.
        const bVector4 localDirection(direction.x, direction.y, direction.z, 0.0f);
        bVector4 turned;
        bMulMatrix(&turned, mOwnerRef.GetMatrix(), &localDirection);
        direction = bVector3(turned.x, turned.y, turned.z);
    }
    // Measured after the tracking step, because until then a tracked position is an offset from
    // the owner and not a place in the world.
    const float distance = Sound::DistanceToView(&position);
    UpdateEmitters(position, direction, inherit, e, distance, dt);
    UpdateSound(position, direction, inherit, a, distance);
}

void WorldEffectConn::UpdateEmitters(const bVector3 &position, const bVector3 &direction, const bVector3 &inherit,
                                     float e, float distance, float dt)
{
    if (mEmitters == nullptr)
        return;
    if (e <= 0.0f || distance >= mAttributes.VisualCullDist())
    {
        mEmitters->Disable();
        return;
    }
    bMatrix4 world;
    // The direction is already in render axes here, so the turn starts from render up and needs no
    // conversion, unlike in the one-shot path.
    WorldConn::OrientUpTo(WorldConn::kRenderUp, direction, world);
    world[3] = bVector4(position.x, position.y, position.z, 1.0f);
    // The constructor, Pause and the cull above all leave the group disabled, so it is enabled on
    // each visible update.
    mEmitters->Enable();
    mEmitters->SetLocalWorld(&world);
    mEmitters->SetInheritVelocity(&inherit);
    mEmitters->SetIntensity(e);
    mEmitters->Update(dt);
}

// Creates the sound when it becomes audible, updates it while it stays so and releases it when it
// does not; becoming audible again starts a new one. The front, rear, top, bottom or side choice
// is made at creation, so a later change of direction does not switch the sound.
void WorldEffectConn::UpdateSound(const bVector3 &position, const bVector3 &direction, const bVector3 &inherit,
                                  float a, float distance)
{
    const bool audible = a > 0.0f && distance < mAttributes.AudioCullDist();
    if (mAudioEvent == nullptr)
    {
        if (mSilent || !audible)
            return;
        mAudioEvent = WorldConn::CreateSound(mAttributes, mOwnerRef.GetMatrix(), position, direction, inherit, a,
                                             mOwnerRef.GetWorldID(), mActee);
        // A failed creation is remembered so that it is not tried again on every update.
        if (mAudioEvent == nullptr)
            mSilent = true;
        // The new sound was made with the current values, so its first update can wait for the
        // next call.
        return;
    }
    if (audible)
        mAudioEvent->Update(position, direction, inherit, a);
    else
        ReleaseSound();
}
