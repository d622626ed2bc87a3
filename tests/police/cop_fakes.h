#pragma once
// Test-side police pieces for the cop manager tests: a cop AI ("AIVehicleCopCar") that records
// the commands it gets, a pursuit ("AIPursuit") answering what a test sets, a local player, an
// in-game cinematic and a fake cop car for the cache. The two factory names answer with the fakes
// while a CopFakesScope lives, and with the factories' own prototypes otherwise. Main thread only.
#include "ai/ai_target.h"
#include "ai/ai_vehicle.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "sim/sim_activity.h"
#include "sim/sim_attachments.h"
#include "support/ai_fixture.h"
#include "support/player_fake.h"
#include "support/pursuit_fake.h"
#include "vehicle/irenderable.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace coptest
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

// The AI of a test cop: the AIVehicle driving, with the goal each command selects.
class TestCopAI : public AIVehicle, public IPursuitAI
{
  public:
    explicit TestCopAI(const BehaviorParams &params);

    void SetPursuitOf(IPursuit *pursuit) { mPursuit = pursuit; }
    void SetRoadBlockOf(IRoadBlock *roadBlock) { mRoadBlock = roadBlock; }

    // Set: each think counts the time since the spawn and runs the goal, as a cop car's does.
    bool thinks = false;
    void Update(float dT) override;

    std::string lastCommand;     // "patrol", "roadblock", "flee", "pursuit"
    AITarget *request = nullptr; // what PursuitRequest answers
    ISimable *pursued = nullptr; // the simable StartPursuit was given

    void StartPatrol() override;
    void StartRoadBlock() override;
    void StartFlee() override;
    void SetInPursuit(bool inPursuit) override { mInPursuit = inPursuit; }
    bool GetInPursuit() const override { return mInPursuit; }
    void StartPursuit(AITarget *target, ISimable *targetSimable) override;
    void DoInPositionGoal() override {}
    void EndPursuit() override { mInPursuit = false; }
    AITarget *GetPursuitTarget() const override { return nullptr; }
    bool StartSupportGoal() override { return false; }
    // A cop already in a pursuit asks for none, nor one whose target is cleared.
    AITarget *PursuitRequest() override
    {
        return mPursuit == nullptr && request != nullptr && request->IsValid() ? request : nullptr;
    }
    void SetInFormation(bool v) override { mInFormation = v; }
    bool GetInFormation() const override { return mInFormation; }
    void SetInPosition(bool v) override { mInPosition = v; }
    bool GetInPosition() const override { return mInPosition; }
    void SetPursuitOffset(const UMath::Vector3 &offset) override { mOffset = offset; }
    const UMath::Vector3 &GetPursuitOffset() const override { return mOffset; }
    void SetInPositionGoal(const UCrc32 &goal) override { mInPositionGoal = goal; }
    const UCrc32 &GetInPositionGoal() const override { return mInPositionGoal; }
    void SetInPositionOffset(const UMath::Vector3 &offset) override { mInPositionOffset = offset; }
    const UMath::Vector3 &GetInPositionOffset() const override { return mInPositionOffset; }
    void SetBreaker(bool v) override { mBreaker = v; }
    bool GetBreaker() const override { return mBreaker; }
    void SetChicken(bool v) override { mChicken = v; }
    bool GetChicken() const override { return mChicken; }
    void SetDamagedByPerp(bool v) override { mDamagedByPerp = v; }
    bool GetDamagedByPerp() const override { return mDamagedByPerp; }
    SirenState GetSirenState() const override { return SIREN_OFF; }
    float GetTimeSinceTargetSeen() const override { return 0.25f; }
    void ZeroTimeSinceTargetSeen() override {}
    bool CanSeeTarget(AITarget *) override { return false; }
    const UCrc32 &GetSupportGoal() const override { return mSupportGoal; }
    void SetSupportGoal(UCrc32 goal) override { mSupportGoal = goal; }
    void SetWithinEngagementRadius() override {}
    bool WasWithinEngagementRadius() const override { return false; }

  private:
    bool mInPursuit = false, mInFormation = false, mInPosition = false;
    bool mBreaker = false, mChicken = false, mDamagedByPerp = false;
    UMath::Vector3 mOffset{0, 0, 0}, mInPositionOffset{0, 0, 0};
    UCrc32 mInPositionGoal, mSupportGoal;
};

// A pursuit answering what the test sets; its target acquires the simable attached to it.
class TestPursuit : public Sim::Activity, public testsupport::PursuitFake
{
  public:
    TestPursuit();
    ~TestPursuit() override;

    std::vector<IVehicle *> cops;
    bool shouldEnd = false, busted = false, player = false;
    const char *copRequest = nullptr;
    int roadBlockWanted = 0;
    int copsDestroyed = 0;
    float duration = 12.5f;

    static std::vector<TestPursuit *> &Live();

    void OnAttached(IAttachable *other) override;
    void Release() override { Sim::Activity::Release(); }

    bool IsTarget(AITarget *target) const override;
    AITarget *GetTarget() const override { return const_cast<AITarget *>(&mTarget); }
    int GetNumCops() const override { return static_cast<int>(cops.size()); }
    float GetPursuitDuration() const override { return duration; }
    const UMath::Vector3 &GetLastKnownLocation() const override { return mTarget.GetPosition(); }
    const char *CopRequest() override { return copRequest; }
    bool PendingRoadBlockRequest() const override { return roadBlockWanted > 0; }
    bool ShouldEnd() const override { return shouldEnd; }
    bool IsPerpBusted() const override { return busted; }
    void AddVehicle(IVehicle *vehicle) override;
    void RemoveVehicle(IVehicle *vehicle) override;
    int RequestRoadBlock() override { return roadBlockWanted; }
    bool IsPlayerPursuit() const override { return player; }
    bool ContingentHasActiveCops() const override { return !cops.empty(); }
    int GetNumCopsDestroyed() const override { return copsDestroyed; }
    void IncNumCopsDestroyed(IVehicle *) override { ++copsDestroyed; }

  private:
    AITarget mTarget;
};

// A road block of test cops, serving a pursuit.
class TestRoadBlock : public Sim::Activity, public IRoadBlock
{
  public:
    TestRoadBlock() : Sim::Activity(1), IRoadBlock(this) {}

    std::vector<IVehicle *> cops;
    IPursuit *pursuit = nullptr;
    int destroyed = 0;

    void AddVehicle(IVehicle *vehicle) override { cops.push_back(vehicle); }
    void AddSmackable(IPlaceableScenery *, bool) override {}
    void RemoveVehicle(IVehicle *vehicle) override;
    void ReleaseAllSmackables() override {}
    int GetNumCops() const override { return static_cast<int>(cops.size()); }
    void SetPursuit(IPursuit *p) override { pursuit = p; }
    IPursuit *GetPursuit() const override { return pursuit; }
    void SetDodged(bool) override {}
    bool GetDodged() const override { return false; }
    int GetNumCopsDamaged() const override { return 0; }
    int GetNumCopsDestroyed() const override { return destroyed; }
    void IncNumCopsDamaged() override {}
    void IncNumCopsDestroyed() override { ++destroyed; }
    const UMath::Vector3 &GetRoadBlockCentre() const override { return mCentre; }
    const UMath::Vector3 &GetRoadBlockDir() const override { return mCentre; }
    void SetRoadBlockCentre(const UMath::Vector3 &centre, const UMath::Vector3 &) override { mCentre = centre; }
    float GetMinDistanceToTarget(float, float &, IVehicle **) override { return 0.0f; }
    int GetNumSpikeStrips() const override { return 0; }
    bool IsPerpCheating() const override { return false; }
    const VehicleList &GetVehicles() const override { std::abort(); }
    const SmackableList &GetSmackables() const override { std::abort(); }
    IVehicle *IsComprisedOf(HSIMABLE__ *) override { return nullptr; }

  private:
    UMath::Vector3 mCentre{0, 0, 0};
};

// The first local player: a car's simable.
class TestPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    explicit TestPlayer(ISimable *simable) : UTL::COM::Object(1), testsupport::NeutralPlayer(this, simable) {}
};

// An in-game cinematic, a world moment or not.
class TestNIS : public Sim::Activity, public INIS
{
  public:
    explicit TestNIS(bool worldMoment) : Sim::Activity(1), INIS(this), mWorldMoment(worldMoment) {}
    void AddCar(UCrc32, IVehicle *) override {}
    IVehicle *GetCar(UCrc32) override { return nullptr; }
    void StartLocation(const UMath::Vector3 &, float) override {}
    void StartLocationInRenderCoords(const bVector3 &, unsigned short) override {}
    const UMath::Matrix4 &GetStartLocation() const override { return UMath::Matrix4::kIdentity; }
    const UMath::Matrix4 &GetStartCameraLocation() const override { return UMath::Matrix4::kIdentity; }
    void SetPreMovie(const char *) override {}
    void SetPostMovie(const char *) override {}
    unsigned int GetType() const override { return 0; }
    void Load(unsigned int, const char *, int, bool) override {}
    bool SkipOverNIS() override { return false; }
    void Pause() override {}
    void UnPause() override {}
    bool IsLoaded() const override { return true; }
    bool IsPlaying() const override { return true; }
    bool InMovie() const override { return false; }
    void ServiceLoads() override {}
    ICEScene *GetScene() override { return nullptr; }
    CAnimScene *GetAnimScene() override { return nullptr; }
    void Release() override { Sim::Activity::Release(); }
    void StartEvents() override {}
    void FireEventTag(const char *) override {}
    void ResetEvents(float) override {}
    void StartPlayingNow() override {}
    bool IsWorldMomement() const override { return mWorldMoment; }

  private:
    bool mWorldMoment;
};
#pragma GCC diagnostic pop

// A cop car of the cache that is still loading: a vehicle that can be attached.
class LoadingVehicle : public aitest::TestVehicle
{
  public:
    explicit LoadingVehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    const UCrc32 &GetVehicleClass() const override { return VehicleClass::CAR; }
    const char *GetVehicleName() const override { return "copmidsize"; }
    bool IsActive() const override { return active; }
    bool IsLoading() const override { return loading; }
    float GetOffscreenTime() const override { return offscreen; }
    void Activate() override { active = true; }
    void Deactivate() override { active = false; }
    bool loading = true;
    bool active = false;
    float offscreen = 0.0f; // s
};

// How far from the view a fake cop is drawn.
class FarRenderable : public IRenderable
{
  public:
    explicit FarRenderable(UTL::COM::Object *owner) : IRenderable(owner) {}
    bool InView() const override { return false; }
    bool IsRenderable() const override { return true; }
    HMODEL__ *GetModelHandle() const override { return nullptr; }
    IModel *GetModel() override { return nullptr; }
    const IModel *GetModel() const override { return nullptr; }
    float DistanceToView() const override { return distance; }
    float distance = 0.0f; // m
};

class AttachableCar : public IAttachable
{
  public:
    explicit AttachableCar(UTL::COM::Object *owner) : IAttachable(owner), mList(this) {}
    bool Attach(UTL::COM::IUnknown *other) override { return mList.Attach(other); }
    bool Detach(UTL::COM::IUnknown *other) override { return mList.Detach(other); }
    bool IsAttached(const UTL::COM::IUnknown *other) const override { return mList.IsAttached(other); }
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    Sim::Attachments *GetAttachments() const override { return const_cast<Sim::Attachments *>(&mList); }

  private:
    Sim::Attachments mList;
};

// A fake cop car for the cache: loading until told otherwise, drawn distance m from the view.
struct LoadingCop
{
    aitest::TestCar car;
    LoadingVehicle vehicle{car};
    AttachableCar attachable{&car};
    FarRenderable renderable{&car};
};

// While it lives, "AIVehicleCopCar" makes TestCopAI and "AIPursuit" makes TestPursuit.
class CopFakesScope
{
  public:
    CopFakesScope();
    ~CopFakesScope();
};
} // namespace coptest
