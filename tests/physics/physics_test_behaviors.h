#pragma once
// Behaviours for the physics-object tests. While a BehaviorLog exists, the prototypes "TestA" to
// "TestF" create behaviours that log each call as "<name> <what>", and "TestBody" / "TestBody2"
// create rigid-body behaviours that publish IRigidBody in their owner. The connection class
// "WorldBodyConn" opens logged test connections while a BodyConnLog exists, in place of the
// world's own.
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/world_conn_body.h"
#include "sim/sim_fakes.h"
#include "sim/sim_service.h"

#include <memory>
#include <string>
#include <vector>

namespace phystest
{
using Log = std::vector<std::string>;

struct BehaviorLog
{
    BehaviorLog();
    ~BehaviorLog();
    BehaviorLog(const BehaviorLog &) = delete;
    BehaviorLog &operator=(const BehaviorLog &) = delete;

    // The entries that end with what, in order, as their names.
    Log Of(const std::string &what) const;

    Log log;
};

// The short name of a mechanic key ("INPUT" for BEHAVIOR_MECHANIC_INPUT), or "?".
std::string MechanicName(const UCrc32 &mechanic);
// The signature's prototype name, or "?".
std::string SignatureName(const UCrc32 &signature);

class LogBehavior : public Behavior
{
  public:
    explicit LogBehavior(const BehaviorParams &params);
    ~LogBehavior() override;

    void Reset() override { Write("reset"); }
    void OnOwnerAttached(IAttachable *) override { Write("attached"); }
    void OnOwnerDetached(IAttachable *) override { Write("detached"); }
    void OnTaskSimulate(float) override { Write("step"); }
    void OnBehaviorChange(const UCrc32 &mechanic) override { Write("change " + MechanicName(mechanic)); }
    void OnPause() override { Write("pause"); }
    void OnUnPause() override { Write("unpause"); }

  protected:
    void Write(const std::string &what) const;
};

class TestBody : public LogBehavior, public simtest::FakeIRigidBody
{
  public:
    explicit TestBody(const BehaviorParams &params);

    ISimable *GetOwner() const override { return mIOwner; }
    bool IsSimple() const override { return mSimple; }
    const UMath::Vector3 &GetPosition() const override { return mPosition; }
    const UMath::Vector3 &GetLinearVelocity() const override { return mLinear; }
    const UMath::Vector3 &GetAngularVelocity() const override { return mAngular; }
    void GetMatrix4(UMath::Matrix4 &matrix) const override { matrix = mMatrix; }
    void GetDimension(UMath::Vector3 &dimension) const override { dimension = mDimension; }
    void Debug() override { ++mDebugged; }

    bool mSimple = false;
    UMath::Vector3 mPosition{1.0f, 2.0f, 3.0f};
    UMath::Vector3 mLinear{4.0f, 5.0f, 6.0f};
    UMath::Vector3 mAngular{0.0f, 0.5f, 0.0f};
    UMath::Vector3 mDimension{1.0f, 0.75f, 2.5f};
    // A rotation about y by a quarter turn, with a translation row that must not show.
    UMath::Matrix4 mMatrix{
        {0.0f, 0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {9.0f, 9.0f, 9.0f, 1.0f}};
    int mDebugged = 0;
};

class BodyConnection : public Sim::Connection
{
  public:
    explicit BodyConnection(const Sim::ConnectionData &data);

    UCrc32 mServer;
    WorldConn::Pkt_Body_Open mOpen{UMath::Matrix4::kIdentity, 0};
    int mCloses = 0;

  protected:
    void OnClose() override { ++mCloses; }
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }
};

struct BodyConnLog
{
    BodyConnLog();
    ~BodyConnLog();
    BodyConnLog(const BodyConnLog &) = delete;
    BodyConnLog &operator=(const BodyConnLog &) = delete;

    std::vector<BodyConnection *> connections; // in opening order; deleted with the log

  private:
    std::unique_ptr<UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>::Prototype>
        worldBodyConn;
};
} // namespace phystest
