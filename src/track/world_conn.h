#pragma once
// The world connection: where simulated things are, as the presentation sees them. Simulated
// bodies publish their matrices and velocities to one server of bodies keyed by world id (render
// axes, z up); references lock an id and read the published state through pointers. World effects
// (emitters and sounds) play for simulated owners as continuous connections ("WorldEffectConn") or
// one-shot sends ("World_OneShotEffect"). The server exists between InitServices and
// RestoreServices; without one, nothing locks and the sends do nothing. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/bvector.h"
#include "sim/sim_service.h"

#include <map>

class EmitterGroup;
namespace Sound
{
class AudioEvent;
}

namespace WorldConn
{
class Server
{
  public:
    struct Body
    {
        bMatrix4 matrix;       // render axes, translation in row 3
        bVector3 velocity;     // m/s
        bVector3 acceleration; // m/s^2
        float time;            // s of answered updates since created or last lost
        int refcount;          // locks
    };

    Server() = default;
    virtual ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;
    virtual int GetFrame() const;

    // The body of the id, made at rest (identity, zero velocity) when absent; one lock more.
    Body *LockID(unsigned int id);
    // One lock less; the body goes with its last lock. An id never locked is ignored.
    void UnlockID(unsigned int id);
    unsigned int NumBodies() const { return static_cast<unsigned int>(mBodies.size()); }

    std::map<unsigned int, Body *> mBodies;
};

// The one server of the loaded world, or null.
extern Server *_Server;
// Live references.
extern int world_refcount;

// A lock on one world id, embedded in its user; the pointers are null while nothing is locked
// (id 0, or no server).
class Reference
{
  public:
    explicit Reference(unsigned int id);
    ~Reference();
    Reference(const Reference &) = delete;
    Reference &operator=(const Reference &) = delete;

    void Lock();
    void Unlock();
    // A new id drops the old lock; then locks.
    void Set(unsigned int id);
    bool IsLocked() const { return mMatrix != nullptr; }
    unsigned int GetWorldID() const { return mWorldID; }
    const bMatrix4 *GetMatrix() const { return mMatrix; }
    const bVector3 *GetVelocity() const { return mVelocity; }
    const bVector3 *GetAcceleration() const { return mAcceleration; }

  private:
    unsigned int mWorldID;
    const bMatrix4 *mMatrix = nullptr;
    const bVector3 *mVelocity = nullptr;
    const bVector3 *mAcceleration = nullptr;
};

// An intrusive list of connections in creation order; T carries mListPrev and mListNext.
template <typename T>
struct ConnList
{
    T *mHead = nullptr;
    T *mTail = nullptr;

    void AddTail(T *t)
    {
        t->mListPrev = mTail;
        t->mListNext = nullptr;
        (mTail != nullptr ? mTail->mListNext : mHead) = t;
        mTail = t;
    }
    void Remove(T *t)
    {
        (t->mListPrev != nullptr ? t->mListPrev->mListNext : mHead) = t->mListNext;
        (t->mListNext != nullptr ? t->mListNext->mListPrev : mTail) = t->mListPrev;
        t->mListPrev = t->mListNext = nullptr;
    }
};

// World load: makes the server.
void InitServices();
// Track unload: deletes the server.
void RestoreServices();
// The frame's pull, dt s: bodies, then world effects.
void UpdateServices(float dt);

// Simulation to render axes: (x, y, z) -> (z, -x, y).
bVector3 ToRenderVector(const UMath::Vector3 &v);
void ToRenderMatrix(const UMath::Matrix4 &in, bMatrix4 &out);
// The rotation turning up onto direction (both unit), for row vectors; translation zero. For a
// direction opposite to up, a half turn about x.
void OrientUpTo(const bVector3 &up, const bVector3 &direction, bMatrix4 &out);
// c0 + c1 m + c2 m^2 + c3 m^3 clamped to 0..1.
float QuadraticIntensity(const UMath::Vector4 &c, float magnitude);
} // namespace WorldConn

// The one-shot handlers; both answer 0.
int World_UpdateBody(Sim::Packet *packet);
int World_OneShotEffect(Sim::Packet *packet);

// The audio attributes for a sound coming from direction as the owner's matrix sees it: front,
// rear, top, bottom or side, else (missing matrix or direction, or an empty choice) the default.
const Attrib::RefSpec &ChooseAudioAttributes(const Attrib::Gen::effects &effects, const bMatrix4 *matrix,
                                             const bVector3 *direction);

// Draws a simulated body: the body of its id follows the client's matrix and velocity each frame.
class WorldBodyConn : public Sim::Connection
{
  public:
    WorldBodyConn *mListPrev = nullptr; // in mList
    WorldBodyConn *mListNext = nullptr;

    static Sim::Connection *Construct(const Sim::ConnectionData &data);
    ~WorldBodyConn() override;
    static void FetchData(float dt);
    void Update(float dt);

  protected:
    void OnClose() override { delete this; }
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }

  private:
    WorldBodyConn(const Sim::ConnectionData &data, unsigned int id, const UMath::Matrix4 &matrix);

    unsigned int mID;
    WorldConn::Server::Body *mDest; // null without a server
    static WorldConn::ConnList<WorldBodyConn> mList;
};

// A continuous world effect of one owner: paused while the owner does not answer; its sound is
// made again after a pause unless making it failed once.
class WorldEffectConn : public Sim::Connection
{
  public:
    WorldEffectConn *mListPrev = nullptr; // in mList
    WorldEffectConn *mListNext = nullptr;

    static Sim::Connection *Construct(const Sim::ConnectionData &data);
    ~WorldEffectConn() override;
    static void FetchData(float dt);
    void Update(float dt);

    EmitterGroup *GetEmitters() const { return mEmitters; }
    Sound::AudioEvent *GetAudioEvent() const { return mAudioEvent; }
    bool IsPaused() const { return mPaused; }
    bool IsSilent() const { return mSilent; }

  protected:
    void OnClose() override { delete this; }
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }

  private:
    WorldEffectConn(const Sim::ConnectionData &data, const Attrib::Collection *effect, unsigned int owner,
                    unsigned int flags, unsigned int actee);
    static void HandleWorldEffectEmitterGroupDelete(void *owner, EmitterGroup *group);
    void Pause();
    void UpdateEmitters(const bVector3 &position, const bVector3 &direction, const bVector3 &inherit, float e,
                        float distance, float dt);
    void UpdateSound(const bVector3 &position, const bVector3 &direction, const bVector3 &inherit, float a,
                     float distance);
    void ReleaseSound();

    Attrib::Gen::effects mAttributes;
    WorldConn::Reference mOwnerRef;
    EmitterGroup *mEmitters = nullptr;
    bool mPaused = false;
    bool mSilent = false;
    Sound::AudioEvent *mAudioEvent = nullptr;
    unsigned int mActee;
    static WorldConn::ConnList<WorldEffectConn> mList;
};
