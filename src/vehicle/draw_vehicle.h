#pragma once
// DrawVehicle: the base of a vehicle's draw behaviours (mechanic DRAW) and the vehicle's root
// model, through which the game reaches the vehicle's presentation: the parts that broke off it
// (child models, DrawVehicle::Part), the effects playing on it (at most one per identifier) and
// the cause of its last event. IRenderable is published on the vehicle; IModel and IAttachable
// on the behaviour itself, so that the part models attach to this model and never to the
// vehicle's own attachment list. The render connection and the frame's packet belong to the
// concrete behaviours (draw_car.h). Owns its attachment list (and through it the parts) and its
// effects. Main thread only.
// DrawVehicle::Part: a part that broke off. It is drawn through its own fragment connection once
// it simulates as a prop, stands as a static trigger while it rests, and releases itself after
// KILL_OFF_SCREEN seconds out of view. At most kMaxParts + 1 live (Vehicle_Part_Count).
#include "attrib/attrib_classes.h"
#include "base/blist.h"
#include "base/string_hash.h"
#include "physics/behavior.h"
#include "physics/itriggerable_model.h"
#include "sim/iattachable.h"
#include "sim/imodel.h"
#include "sim/sim_effect.h"
#include "sim/sim_model.h"
#include "vehicle/irenderable.h"

#include <cstddef>

class SmackableTrigger;

// Live DrawVehicle::Part objects.
extern int Vehicle_Part_Count;

class DrawVehicle : public VehicleBehavior, public IRenderable, public IModel, public IAttachable
{
  public:
    // A spawn is refused once more parts than this live.
    static constexpr int kMaxParts = 60;

    // An effect of the vehicle, known by its identifier.
    class Effect : public Sim::Effect
    {
      public:
        Effect(unsigned int owner, const Attrib::Collection *participant, UCrc32 id)
            : Sim::Effect(owner, participant), mIdentifire(id)
        {
        }
        const UCrc32 mIdentifire;
    };

    class Part : public Sim::Model, public ITriggerableModel
    {
      public:
        static void *operator new(std::size_t size);
        static void operator delete(void *part, std::size_t size);

        Part(IModel *parent, unsigned int vehicleID, const CollisionGeometry::Bounds *bounds,
             const Attrib::Collection *attributes, UCrc32 name);
        ~Part() override;

        // IModel
        void OnProcessFrame(float dT) override;
        // The simable's transform, else the trigger's object matrix, else identity.
        void GetTransform(UMath::Matrix4 &transform) const override;
        const Attrib::Instance &GetAttributes() const override { return mAttributes; }

        // ITriggerableModel
        void PlaceTrigger(const UMath::Matrix4 &matrix, bool enable) override;

        const SmackableTrigger *GetTrigger() const { return mTrigger; }
        bool IsOffScreenTimerRunning() const { return mOffScreenTask; }
        float GetOffScreenTime() const { return mOffScreenTime; } // s out of view
        unsigned int GetVehicleID() const { return mVehicleID; }

      protected:
        void OnBeginSimulation() override;
        void OnBeginDraw() override {}
        // Takes in-view and distance from a Pkt_VehicleFragment_Service.
        bool OnDraw(Sim::Packet *packet) override;
        void OnEndDraw() override;

      private:
        void CreateTrigger(const UMath::Matrix4 &matrix);
        void RemoveTrigger();
        float KillOffScreen() const { return mAttributes.KILL_OFF_SCREEN(); } // s; 0 or less: no limit

        SmackableTrigger *mTrigger;
        Attrib::Gen::smackable mAttributes;
        bool mOffScreenTask;
        float mOffScreenTime;
        const unsigned int mVehicleID;
    };

    // Room for numInterfaces of the subclass's own.
    DrawVehicle(const BehaviorParams &params, unsigned int numInterfaces);
    ~DrawVehicle() override;

    // The 32-bit hash of the vehicle's MODEL; 0 without a vehicle.
    unsigned int GetName() const;

    // Behavior
    void Reset() override {}
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // IModel
    void OnProcessFrame(float) override {}
    UCrc32 GetPartName() const override { return UCrc32(); }
    unsigned int GetWorldID() const override;
    void SetCausality(HCAUSE__ *cause, float time) override;
    HCAUSE__ *GetCausality() const override { return mCausality; }
    float GetCausalityTime() const override { return mCausalityTime; }
    EventSequencer::IEngine *GetEventSequencer() override;
    ISimable *GetSimable() const override { return mIOwner; }
    // True while the vehicle is not active.
    bool IsHidden() const override;
    void HideModel() override;
    void GetLinearVelocity(UMath::Vector3 &velocity) const override;
    void GetAngularVelocity(UMath::Vector3 &velocity) const override;
    void GetTransform(UMath::Matrix4 &transform) const override;
    const CollisionGeometry::Bounds *GetCollisionGeometry() const override { return mGeometry; }
    const Attrib::Instance &GetAttributes() const override;
    bool EnumerateChildren(Enumerator *enumerator) override;
    IModel *GetChildModel(UCrc32 partName) const override;
    IModel *GetRootModel() const override { return const_cast<DrawVehicle *>(this); }
    bool IsRootModel() const override { return true; }
    IModel *GetParentModel() const override { return nullptr; }
    // A new part model from a child of the vehicle's bounds and a prop collection; null when the
    // vehicle has no bounds, the node or the collection is missing, or a limit is reached.
    IModel *SpawnModel(UCrc32 partName, UCrc32 collisionName, UCrc32 attributeName) override;
    // A vehicle never releases itself: only its parts go.
    void ReleaseModel() override { ReleaseChildModels(); }
    void ReleaseChildModels() override;
    void PlayEffect(UCrc32 id, const Attrib::Collection *effect, const UMath::Vector3 &position,
                    const UMath::Vector3 &magnitude, bool tracking) override;
    void StopEffect(UCrc32 id) override;
    void StopEffects() override;

    // IRenderable
    HMODEL__ *GetModelHandle() const override { return GetInstanceHandle(); }
    IModel *GetModel() override { return this; }
    const IModel *GetModel() const override { return this; }

    // IAttachable
    bool Attach(UTL::COM::IUnknown *object) override;
    bool Detach(UTL::COM::IUnknown *object) override;
    bool IsAttached(const UTL::COM::IUnknown *object) const override;
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    Sim::Attachments *GetAttachments() const override { return mAttachments; }

    // The playing effect with that identifier, or null.
    Effect *FindEffect(UCrc32 id) const;
    unsigned int GetEffectCount() const { return static_cast<unsigned int>(mEffects.CountElements()); }

  private:
    void FindGeometry();

    const CollisionGeometry::Bounds *mGeometry;
    Sim::Attachments *mAttachments;
    bTList<Effect> mEffects;
    HCAUSE__ *mCausality;
    float mCausalityTime;
};
