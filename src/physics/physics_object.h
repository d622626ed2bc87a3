#pragma once
// PhysicsObject: the base of every simulated object of the physics layer (vehicles, props,
// explosions). It answers ISimable, IBody and IAttachable but holds no physics of its own: its
// behaviours do the work, at most one per mechanic, created by name through the behaviour factory
// and run in ascending priority from the object's "Physics" task after the object's own
// OnTaskSimulate. It owns its behaviours, its world position cache, attribute instance, owner link,
// attached entity and player, attachment list and the world body service (opened once, at the
// first rigid body). Never deleted directly: Kill releases it into its class's collector (at most
// 160 live) and the simulation destroys it at the start of the next update. Allocated, with its
// lists and maps, from the small-object allocator. Main thread only.
#include "attrib/instance.h"
#include "base/string_hash.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "physics/fastmem_allocator.h"
#include "physics/ibody.h"
#include "sim/iattachable.h"
#include "sim/isimable.h"
#include "sim/sim_object.h"

#include <cstddef>
#include <list>
#include <map>

class Behavior;
class IPlayer;
class IRigidBody;
class WWorldPos;
struct HSIMSERVICE__;
struct HSIMTASK__;

class PhysicsObject : public Sim::Object,
                      public ISimable,
                      public IBody,
                      public IAttachable,
                      public UTL::Collections::GarbageNode<PhysicsObject, UTL::Limits::kPhysicsObjects>
{
  public:
    // Live behaviours in ascending priority; equal priorities in load order.
    class Behaviors : public std::list<Behavior *, FastMemAllocator<Behavior *>>
    {
      public:
        void Add(Behavior *behavior);
        // Nothing when behavior is absent.
        void Remove(Behavior *behavior);
    };
    typedef std::map<unsigned int, Behavior *, std::less<unsigned int>,
                     FastMemAllocator<std::pair<const unsigned int, Behavior *>>>
        Mechanics;

    // World id bit set on the instance handle when no world id is given.
    static constexpr unsigned int kWorldIDFlag = 0x01000000;
    // Key of the world's service ("WORLD"), under which the body connection opens.
    static constexpr unsigned int kWorldService = 0x998C21C0;

    static void *operator new(std::size_t size);
    static void operator delete(void *object, std::size_t size);

    // For vehicles and props: a new instance on the collection of attributes; room for
    // numInterfaces of the derived object's own. A worldID of 0 takes handle | kWorldIDFlag.
    PhysicsObject(const Attrib::Instance &attributes, SimableType type, unsigned int worldID,
                  unsigned int numInterfaces);
    // For explosions: the collection (or the class's default) named by the two texts.
    PhysicsObject(const char *attributeClass, const char *collectionName, SimableType type, HSIMABLE__ *owner,
                  unsigned int worldID);
    ~PhysicsObject() override;

    bool OnService(HSIMSERVICE__ *service, Sim::Packet *packet) override;
    // Calls Reset of every behaviour, paused ones included.
    virtual void Reset();
    virtual void OnTaskSimulate(float dT) = 0;
    // Announces a mechanic's change to the object and every behaviour; overrides call it too.
    virtual void OnBehaviorChange(const UCrc32 &mechanic);
    bool OnTask(HSIMTASK__ *task, float dT) override;

    // ISimable
    SimableType GetSimableType() const override { return mObjType; }
    // Queues the object once for destruction; it runs nothing from now on.
    void Kill() override;
    bool Attach(UTL::COM::IUnknown *object) override;
    bool Detach(UTL::COM::IUnknown *object) override;
    Sim::Attachments *GetAttachments() const override { return mAttachments; }
    void AttachEntity(Sim::IEntity *entity) override;
    void DetachEntity() override;
    IPlayer *GetPlayer() const override { return mPlayer; }
    bool IsPlayer() const override { return mPlayer != nullptr; }
    bool IsOwnedByPlayer() const override;
    Sim::IEntity *GetEntity() const override { return mEntity; }
    void DebugObject() override;
    HSIMABLE__ *GetOwnerHandle() const override { return mOwner; }
    ISimable *GetOwner() const override;
    bool IsOwnedBy(ISimable *other) const override;
    void SetOwnerObject(ISimable *owner) override;
    const Attrib::Instance &GetAttributes() const override { return mAttributes; }
    WWorldPos &GetWPos() override { return *mWPos; }
    const WWorldPos &GetWPos() const override { return *mWPos; }
    IRigidBody *GetRigidBody() override { return mRigidBody; }
    const IRigidBody *GetRigidBody() const override { return mRigidBody; }
    bool IsRigidBodySimple() const override;
    bool IsRigidBodyComplex() const override { return !IsRigidBodySimple(); }
    // Without a rigid body: the zero vector, identity, zero velocities.
    const UMath::Vector3 &GetPosition() const override;
    void GetTransform(UMath::Matrix4 &transform) const override;
    void GetLinearVelocity(UMath::Vector3 &velocity) const override;
    void GetAngularVelocity(UMath::Vector3 &velocity) const override;
    unsigned int GetWorldID() const override { return mWorldID; }
    EventSequencer::IEngine *GetEventSequencer() override { return nullptr; }
    void ProcessStimulus(unsigned int stimulus) override;
    IModel *GetModel() override = 0;
    const IModel *GetModel() const override = 0;
    void SetCausality(HCAUSE__ *cause, float time) override;
    HCAUSE__ *GetCausality() const override;
    float GetCausalityTime() const override;

    // IBody
    void GetDimension(UMath::Vector3 &dimension) const override;

    // IAttachable
    bool IsAttached(const UTL::COM::IUnknown *object) const override;
    void OnAttached(IAttachable *other) override;
    void OnDetached(IAttachable *other) override;

    // The mechanic's behaviour after the call: the existing one for the same signature, else a new
    // one; null for the null signature, one nobody answers, or a dead object.
    Behavior *LoadBehavior(const UCrc32 &mechanic, const UCrc32 &signature, Sim::Param params);
    void ReleaseBehavior(const UCrc32 &mechanic);
    // Every mechanic in ascending key order.
    void ReleaseBehaviors();
    Behavior *FindBehavior(const UCrc32 &mechanic) const;
    bool IsBehaviorActive(const UCrc32 &mechanic) const;
    void PauseBehavior(const UCrc32 &mechanic, bool pause);
    bool ResetBehavior(const UCrc32 &mechanic);
    // Detaches the entity and destroys the attachment list; derived destructors call it.
    void DetachAll();

    const Behaviors &GetBehaviors() const { return mBehaviors; }
    HSIMSERVICE__ *GetBodyService() const { return mBodyService; }
    HSIMTASK__ *GetSimulateTask() const { return mSimulateTask; }

  private:
    PhysicsObject(unsigned int numInterfaces, SimableType type, HSIMABLE__ *owner, const Attrib::Collection *collection,
                  unsigned int worldID);
    void OpenBodyService();
    void CloseBodyService();
    // Calls fn for each behaviour of the priority list as it stood on entry, skipping those
    // released meanwhile, so that a behaviour may load or release behaviours from inside a call.
    template <typename Fn>
    void ForEachBehavior(Fn fn);
    void Destroy(Behavior *behavior);

    WWorldPos *mWPos;
    SimableType mObjType;
    HSIMABLE__ *mOwner;
    Attrib::Instance mAttributes;
    IRigidBody *mRigidBody;
    HSIMTASK__ *mSimulateTask;
    Sim::IEntity *mEntity;
    IPlayer *mPlayer;
    HSIMSERVICE__ *mBodyService;
    unsigned int mWorldID;
    Mechanics mMechanics; // a released mechanic keeps its key with null
    Behaviors mBehaviors;
    Sim::Attachments *mAttachments; // null after DetachAll
    // Every behaviour this object created and has not destroyed; destroyed with the object.
    std::list<Behavior *, FastMemAllocator<Behavior *>> mContainer;
    unsigned int mBehaviorChanges; // counts additions and removals, for ForEachBehavior
};
