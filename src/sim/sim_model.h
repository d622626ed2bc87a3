#pragma once
// Sim::Model: the presented twin of a simulated thing (a car's body and parts, a prop, scenery).
// It opens a draw service with the renderer (BeginDraw / EndDraw), binds to the simable whose
// motion it shows through attachment, may run an event sequencer, forms a tree of child models
// (a child is attached to its parent and dies with it), and plays named effects. Never deleted
// directly: ReleaseModel ends drawing and simulation and puts it into the models' collector (at
// most 434 live); the simulation destroys it at the start of the next step, after physics objects
// and activities. Every live model is in the model list and has a handle. Main thread only.
#include "base/blist.h"
#include "base/string_hash.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"
#include "base/utl_vector.h"
#include "main/event_sequencer.h"
#include "sim/iattachable.h"
#include "sim/imodel.h"
#include "sim/sim_effect.h"
#include "sim/sim_object.h"

namespace Sim
{
class Model : public Sim::Object,
              public IAttachable,
              public IModel,
              public EventSequencer::IContext,
              public UTL::Collections::GarbageNode<Sim::Model, UTL::Limits::kModels>
{
  public:
    // A named effect of the model.
    class Effect : public Sim::Effect
    {
      public:
        Effect(unsigned int owner, const Attrib::Collection *participant, UCrc32 name)
            : Sim::Effect(owner, participant), Identifire(name)
        {
        }
        const UCrc32 Identifire;
    };

    // A model without a parent is a root model. Room for extraInterfaces besides its own.
    Model(IModel *parent, const CollisionGeometry::Bounds *geometry, UCrc32 nodeName, unsigned int extraInterfaces);
    ~Model() override;

    // Opens the draw service when none is open, and tells the model (on every try).
    void BeginDraw(UCrc32 server, Sim::Packet *openPacket);
    void EndDraw();
    void EndSimulation();
    void StartSequencer(UCrc32 engineName);
    void ReleaseSequencer();

    bool OnService(HSIMSERVICE__ *service, Sim::Packet *packet) override;

    // IModel
    UCrc32 GetPartName() const override { return mNodeName; }
    unsigned int GetWorldID() const override;
    void SetCausality(HCAUSE__ *cause, float time) override;
    HCAUSE__ *GetCausality() const override { return mCausality; }
    float GetCausalityTime() const override { return mCauseTime; }
    EventSequencer::IEngine *GetEventSequencer() override { return mSequencer; }
    ISimable *GetSimable() const override { return mSimable; }
    // True while no draw service is open.
    bool IsHidden() const override { return mService == nullptr; }
    void HideModel() override;
    bool InView() const override { return mInView; }
    float DistanceToView() const override { return mDistanceToView; }
    void GetLinearVelocity(UMath::Vector3 &velocity) const override;
    void GetAngularVelocity(UMath::Vector3 &velocity) const override;
    const CollisionGeometry::Bounds *GetCollisionGeometry() const override { return mGeometry; }
    bool EnumerateChildren(Enumerator *enumerator) override;
    IModel *GetChildModel(UCrc32 partName) const override;
    IModel *GetRootModel() const override;
    bool IsRootModel() const override { return mIsRoot; }
    IModel *GetParentModel() const override { return mParent; }
    IModel *SpawnModel(UCrc32, UCrc32, UCrc32) override { return nullptr; }
    void ReleaseModel() override;
    void ReleaseChildModels() override;
    void HidePart(const UCrc32 &) override {}
    void ShowPart(const UCrc32 &) override {}
    bool IsPartVisible(const UCrc32 &) const override { return false; }
    // Moves the named effect, restarting it for a new effect group; nothing for the null name.
    void PlayEffect(UCrc32 id, const Attrib::Collection *effect, const UMath::Vector3 &position,
                    const UMath::Vector3 &direction, bool tracking) override;
    void StopEffect(UCrc32 id) override;
    void StopEffects() override;

    // IAttachable
    bool Attach(UTL::COM::IUnknown *object) override;
    bool Detach(UTL::COM::IUnknown *object) override;
    bool IsAttached(const UTL::COM::IUnknown *object) const override;
    void OnAttached(IAttachable *other) override;
    void OnDetached(IAttachable *other) override;
    Sim::Attachments *GetAttachments() const override { return mAttachments; }

    // EventSequencer::IContext
    bool SetDynamicData(const EventSequencer::System *system, EventDynamicData *data) override;

    unsigned int GetChildCount() const { return mChildren.size(); }
    unsigned int GetChildCapacity() const { return mChildren.capacity(); }
    Effect *FindEffect(UCrc32 id) const;

  protected:
    virtual void OnBeginSimulation() {}
    virtual void OnEndSimulation() {}
    virtual void OnBeginDraw() {}
    // Fills the renderer's service packet; true when it did.
    virtual bool OnDraw(Sim::Packet *packet) = 0;
    virtual void OnEndDraw() {}

    float mDistanceToView; // kept by subclasses; 0 when not drawn
    bool mInView;          // kept by subclasses; false when not drawn

  private:
    // Child models: capacity doubles when full.
    class ChildVector : public UTL::FastVector<IModel *, 16>
    {
      protected:
        size_type GetGrowSize(size_type minSize) const override
        {
            size_type grown = mCapacity * 2;
            return grown > minSize ? grown : minSize;
        }
    };

    IModel *mParent;
    IModel *mRoot;
    UCrc32 mNodeName;
    const CollisionGeometry::Bounds *mGeometry;
    ISimable *mSimable;
    Sim::Attachments *mAttachments;
    const bool mIsRoot;
    EventSequencer::IEngine *mSequencer;
    ChildVector mChildren;
    HSIMSERVICE__ *mService;
    HCAUSE__ *mCausality;
    float mCauseTime;
    bTList<Effect> mEffects;
};
} // namespace Sim
