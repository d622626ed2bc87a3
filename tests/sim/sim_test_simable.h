#pragma once
// A simable for the entity and model tests: a simulation object with ISimable and IAttachable
// (its own attachment list), a position and velocities the test sets, an optional rigid body
// that records SetPosition, and a log of what it hears of its attachments.
#include "sim/iattachable.h"
#include "sim/sim_attachments.h"
#include "sim/sim_fakes.h"
#include "sim/sim_object.h"

#include <string>
#include <vector>

namespace simtest
{
class RecordingBody : public FakeIRigidBody
{
  public:
    explicit RecordingBody(UTL::COM::Object *owner) : FakeIRigidBody(owner) {}
    void SetPosition(const UMath::Vector3 &position) override { mPosition = position; }
    UMath::Vector3 mPosition{0.0f, 0.0f, 0.0f};
};

class TestSimable : public Sim::Object, public FakeISimable, public IAttachable
{
  public:
    TestSimable(std::vector<std::string> &heard, const char *name)
        : Sim::Object(2), FakeISimable(this), IAttachable(this), mAttachments(this), mHeard(heard), mName(name)
    {
    }
    ~TestSimable() override { mAttachments.DetachAll(); }

    // ISimable
    bool Attach(UTL::COM::IUnknown *object) override { return mAttachments.Attach(object); }
    bool Detach(UTL::COM::IUnknown *object) override { return mAttachments.Detach(object); }
    Sim::Attachments *GetAttachments() const override { return const_cast<Sim::Attachments *>(&mAttachments); }
    const UMath::Vector3 &GetPosition() const override { return mPosition; }
    IRigidBody *GetRigidBody() override { return mBody; }
    const IRigidBody *GetRigidBody() const override { return mBody; }
    void GetLinearVelocity(UMath::Vector3 &velocity) const override { velocity = mLinear; }
    void GetAngularVelocity(UMath::Vector3 &velocity) const override { velocity = mAngular; }

    // IAttachable
    bool IsAttached(const UTL::COM::IUnknown *object) const override { return mAttachments.IsAttached(object); }
    void OnAttached(IAttachable *) override { mHeard.push_back(mName + " attached"); }
    void OnDetached(IAttachable *) override { mHeard.push_back(mName + " detached"); }

    UMath::Vector3 mPosition{1.0f, 2.0f, 3.0f};
    UMath::Vector3 mLinear{4.0f, 5.0f, 6.0f};
    UMath::Vector3 mAngular{0.0f, 0.5f, 0.0f};
    IRigidBody *mBody = nullptr;

  private:
    Sim::Attachments mAttachments;
    std::vector<std::string> &mHeard;
    std::string mName;
};
} // namespace simtest
