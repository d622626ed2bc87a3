#pragma once
// Test pieces for the tracking cameras and their actions: a car with a world id (optionally a
// player's, optionally chased by the police), a local player on a chosen view with settings, and
// a police car that pursues a target and sees it. Main thread only.
#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit_ai.h"
#include "profile/player_settings.h"
#include "sim/iattachable.h"
#include "sim/sim_attachments.h"
#include "support/ai_fixture.h"
#include "support/player_fake.h"
#include "vehicle/itransmission.h"
#include "world/road_fixture.h"

#include <memory>

namespace tracktest
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

// A car with a world id; a player's car when player is set.
class IdCar : public aitest::TestCar
{
  public:
    explicit IdCar(unsigned int id, bool player = false) : worldID(id), player(player) {}
    unsigned int GetWorldID() const override { return worldID; }
    bool IsPlayer() const override { return player; }

    // Public and not const, so a test can change the id or turn the car into a player's after
    // building it.
    unsigned int worldID;
    bool player;
};

// A gearbox whose speedometer tops out at top (m/s).
class TestGearbox : public ITransmission
{
  public:
    TestGearbox(UTL::COM::Object *owner, float top) : ITransmission(owner), mTop(top) {}
    GearID GetGear() const override { return G_FIRST; }
    GearID GetTopGear() const override { return G_SIXTH; }
    bool Shift(GearID) override { return false; }
    bool IsGearChanging() const override { return false; }
    bool IsReversing() const override { return false; }
    float GetSpeedometer() const override { return 0.0f; }
    float GetMaxSpeedometer() const override { return mTop; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetShiftPoint(GearID, GearID) const override { return 0.0f; }
    ShiftStatus GetShiftStatus() const override { return SHIFT_STATUS_NONE; }
    ShiftPotential GetShiftPotential() const override { return ShiftPotential(); }

  private:
    float mTop;
};

// A perpetrator that is or is not being chased; the rest is never asked.
class TestPerp : public IPerpetrator
{
  public:
    explicit TestPerp(UTL::COM::Object *owner) : IPerpetrator(owner) {}
    // A plain switch: a test flips it to start or end the chase as seen through IsBeingPursued,
    // with heat staying at 0.
    bool pursued = false;

    bool IsBeingPursued() const override { return pursued; }
    float GetHeat() const override { return 0.0f; }
    void SetHeat(float) override {}
    const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const override { return nullptr; }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { return nullptr; }
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const override { return nullptr; }
    void AddCostToState(int) override {}
    int GetCostToState() const override { return 0; }
    void SetCostToState(int) override {}
    bool IsRacing() const override { return false; }
    bool IsHiddenFromCars() const override { return false; }
    bool IsHiddenFromHelicopters() const override { return false; }
    bool IsPartiallyHidden(float &) const override { return false; }
    void AddToPendingRepPointsFromCopDestruction(int) override {}
    void AddToPendingRepPointsNormal(int) override {}
    int GetPendingRepPointsNormal() const override { return 0; }
    int GetPendingRepPointsFromCopDestruction() const override { return 0; }
    void ClearPendingRepPoints() override {}
    void SetRacerInfo(GRacerInfo *) override {}
    GRacerInfo *GetRacerInfo() const override { return nullptr; }
    float GetLastTrafficHitTime() const override { return 0.0f; }
    void Set911CallTime(float) override {}
    float Get911CallTime() const override { return 0.0f; }
};

// The local player of a view, with settings; attachable, so that Leave tells whoever follows it.
class ViewPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer, public IAttachable
{
  public:
    ViewPlayer(IdCar &car, int view)
        : UTL::COM::Object(2), testsupport::NeutralPlayer(this, &car), IAttachable(this), mAttachments(this),
          mView(view)
    {
    }
    int GetRenderPort() const override { return mView; }
    // Clearing hasSettings makes this return null, which lets a test cover a player without
    // settings. The pointer leads into this object, so changes made through it are seen by later
    // calls.
    PlayerSettings *GetSettings() const override { return hasSettings ? &settings : nullptr; }
    // Detaches everything attached to the player while the object itself stays alive, so a
    // follower's reaction can be checked without destroying the player.
    void Leave() { mAttachments.DetachAll(); }

    bool Attach(UTL::COM::IUnknown *object) override { return mAttachments.Attach(object); }
    bool Detach(UTL::COM::IUnknown *object) override { return mAttachments.Detach(object); }
    bool IsAttached(const UTL::COM::IUnknown *object) const override { return mAttachments.IsAttached(object); }
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    // The interface wants a non-const pointer from a const method, hence the cast. The attachments
    // remain owned by the player.
    Sim::Attachments *GetAttachments() const override { return const_cast<Sim::Attachments *>(&mAttachments); }

    bool hasSettings = true;
    // Mutable because GetSettings is const yet hands out a pointer that can be written through.
    mutable PlayerSettings settings;

  private:
    Sim::Attachments mAttachments;
    int mView;
};

// The pursuit AI of a test cop: in pursuit and seeing its target unless told otherwise.
class TestPursuitAI : public IPursuitAI
{
  public:
    explicit TestPursuitAI(UTL::COM::Object *owner) : IPursuitAI(owner) {}
    bool inPursuit = true;
    // 0 means seen just now. A test raises it to act out losing sight of the target; it does not
    // grow by itself.
    float timeSinceSeen = 0.0f;

    void StartPatrol() override {}
    void StartRoadBlock() override {}
    void StartFlee() override {}
    // The one call that changes inPursuit: StartPursuit and EndPursuit do nothing here, so a chase
    // is begun or ended through this setter or the field.
    void SetInPursuit(bool v) override { inPursuit = v; }
    bool GetInPursuit() const override { return inPursuit; }
    void StartPursuit(AITarget *, ISimable *) override {}
    void DoInPositionGoal() override {}
    void EndPursuit() override {}
    // Null even while in pursuit; the target is held by TargetingAI.
    AITarget *GetPursuitTarget() const override { return nullptr; }
    bool StartSupportGoal() override { return false; }
    AITarget *PursuitRequest() override { return nullptr; }
    void SetInFormation(bool) override {}
    bool GetInFormation() const override { return false; }
    void SetInPosition(bool) override {}
    bool GetInPosition() const override { return false; }
    void SetPursuitOffset(const UMath::Vector3 &) override {}
    const UMath::Vector3 &GetPursuitOffset() const override { return mZero; }
    void SetInPositionGoal(const UCrc32 &) override {}
    const UCrc32 &GetInPositionGoal() const override { return mGoal; }
    void SetInPositionOffset(const UMath::Vector3 &) override {}
    const UMath::Vector3 &GetInPositionOffset() const override { return mZero; }
    void SetBreaker(bool) override {}
    bool GetBreaker() const override { return false; }
    void SetChicken(bool) override {}
    bool GetChicken() const override { return false; }
    void SetDamagedByPerp(bool) override {}
    bool GetDamagedByPerp() const override { return false; }
    SirenState GetSirenState() const override { return SIREN_OFF; }
    float GetTimeSinceTargetSeen() const override { return timeSinceSeen; }
    void ZeroTimeSinceTargetSeen() override { timeSinceSeen = 0.0f; }
    // True regardless of timeSinceSeen, so the two answers can be set apart: the cop may see its
    // target now although the time since the last sighting is long.
    bool CanSeeTarget(AITarget *) override { return true; }
    const UCrc32 &GetSupportGoal() const override { return mGoal; }
    void SetSupportGoal(UCrc32) override {}
    void SetWithinEngagementRadius() override {}
    bool WasWithinEngagementRadius() const override { return false; }

  private:
    // These exist because several getters return references, which need an object that lives as
    // long as the AI; a temporary would dangle.
    UMath::Vector3 mZero{0.0f, 0.0f, 0.0f};
    UCrc32 mGoal;
};

// The vehicle AI of a test cop: its target.
class TargetingAI : public roadtest::TestVehicleAI
{
  public:
    // The target is built with the cop's own car as its owner. It starts without a quarry until
    // something calls Aquire on it.
    TargetingAI(aitest::TestCar &car, IVehicle *vehicle) : roadtest::TestVehicleAI(car, vehicle), target(&car) {}
    AITarget *GetTarget() const override { return const_cast<AITarget *>(&target); }
    AITarget target;
};

// A police car at a simulation-space position chasing the target car; listed as an AI cop while
// it lives.
class TestCop
{
  public:
    // The order matters: the vehicle is built on the car, and the AI takes the vehicle's pointer.
    // A null target leaves a cop that chases nobody.
    TestCop(const UMath::Vector3 &position, ISimable *target)
    {
        car.position = position;
        vehicle = std::make_unique<roadtest::ClassedVehicle>(car, VehicleClass::CAR);
        ai = std::make_unique<TargetingAI>(car, vehicle.get());
        pursuit = std::make_unique<TestPursuitAI>(&car);
        if (target != nullptr)
            ai->target.Aquire(target);
        // Listed last, so that code walking the list of AI cops finds one that already has its AI
        // and pursuit pieces.
        vehicle->AddToList(VEHICLE_AICOPS);
    }
    // Leaves the list before the members are destroyed; otherwise the list could still lead to a
    // vehicle that is gone.
    ~TestCop() { vehicle->UnList(); }

    // Declared first and so destroyed last, after the three pieces that refer to it. The
    // unique_ptr members also prevent copying, which would leave the pieces pointing at another
    // cop's car.
    IdCar car{90};
    std::unique_ptr<roadtest::ClassedVehicle> vehicle;
    std::unique_ptr<TargetingAI> ai;
    std::unique_ptr<TestPursuitAI> pursuit;
};

#pragma GCC diagnostic pop
} // namespace tracktest
