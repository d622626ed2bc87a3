#pragma once
// Fixtures of the draw-behaviour tests. RenderConnFake stands in for the render side: while a
// RenderConnScope lives, "CarRenderConn", "HeliRenderConn" and "VehicleFragmentConn" make fakes
// that keep a copy of their opening packet, report ready and let a test drive the frame's
// exchange (Exchange). DrawWorld is a racer world with the draw test cars, the prop collections
// the parts take ("part": KILL_OFF_SCREEN 2 s; "keep": 0) and the effect "heliwash". The prototype
// "DrawTestEngine" is an engine, gearbox and engine damage whose answers the test sets;
// "DrawTestDamage" damage, broken lights and tyres; "DrawTestHeliAI" a helicopter AI that answers a shadow scale and a
// dust storm.
#include "cars/damage_zone_keys.h"
#include "physics/behavior.h"
#include "police/iai_helicopter.h"
#include "render/render_conn.h"
#include "sim/sim_service.h"
#include "vehicle/idamageable.h"
#include "vehicle/idamageable_vehicle.h"
#include "vehicle/iengine.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/ispikeable.h"
#include "vehicle/itransmission.h"
#include "vehicle/racer_fixture.h"
#include "vehicle/vehicle_fx.h"

#include <optional>
#include <vector>

class PVehicle;

namespace drawtest
{
class RenderConnFake : public Sim::Connection
{
  public:
    static Sim::Connection *Construct(const Sim::ConnectionData &data);
    explicit RenderConnFake(const Sim::ConnectionData &data);
    ~RenderConnFake() override;

    // The live fake whose opening packet named this world id (a fragment's own id), or null.
    static RenderConnFake *Find(unsigned int worldID);
    static unsigned int LiveCount();

    std::optional<RenderConn::Pkt_Car_Open> car;
    std::optional<RenderConn::Pkt_Heli_Open> heli;
    std::optional<RenderConn::Pkt_VehicleFragment_Open> fragment;

  protected:
    void OnClose() override { delete this; }
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }
};

class RenderConnScope
{
  public:
    RenderConnScope();
    ~RenderConnScope();
    RenderConnScope(const RenderConnScope &) = delete;
    RenderConnScope &operator=(const RenderConnScope &) = delete;

  private:
    typedef UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>::Prototype Prototype;
    Prototype mCar;
    Prototype mHeli;
    Prototype mFragment;
};

class TestEngine : public Behavior, public IEngine, public ITransmission, public IEngineDamage
{
  public:
    explicit TestEngine(const BehaviorParams &params);
    void Reset() override {}

    float GetRPM() const override { return rpm; }
    float GetRedline() const override { return maxRPM; }
    float GetMaxRPM() const override { return maxRPM; }
    float GetMinRPM() const override { return minRPM; }
    float GetPeakTorqueRPM() const override { return maxRPM; }
    void MatchSpeed(float) override {}
    float GetNOSCapacity() const override { return 1.0f; }
    bool IsNOSEngaged() const override { return nos; }
    float GetNOSFlowRate() const override { return 0.0f; }
    float GetNOSBoost() const override { return 1.0f; }
    bool HasNOS() const override { return true; }
    void ChargeNOS(float) override {}
    float GetMaxHorsePower() const override { return maxHP; }
    float GetMinHorsePower() const override { return minHP; }
    float GetHorsePower() const override { return hp; }

    GearID GetGear() const override { return gear; }
    GearID GetTopGear() const override { return G_SIXTH; }
    bool Shift(GearID to) override
    {
        gear = to;
        return true;
    }
    bool IsGearChanging() const override { return false; }
    bool IsReversing() const override { return gear == G_REVERSE; }
    float GetSpeedometer() const override { return 0.0f; }
    float GetMaxSpeedometer() const override { return 70.0f; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetShiftPoint(GearID, GearID) const override { return 0.0f; }
    ShiftStatus GetShiftStatus() const override { return shift; }
    ShiftPotential GetShiftPotential() const override { return SHIFT_POTENTIAL_NONE; }

    bool IsBlown() const override { return blown; }
    void Blow() override { blown = true; }
    void Sabotage(float) override {}
    bool IsSabotaged() const override { return false; }
    void Repair() override { blown = false; }

    float rpm = 3000.0f, minRPM = 1000.0f, maxRPM = 7000.0f; // rpm
    float hp = 150.0f, minHP = 50.0f, maxHP = 250.0f;
    GearID gear = G_NEUTRAL;
    ShiftStatus shift = SHIFT_STATUS_NORMAL;
    bool nos = false;
    bool blown = false;
};

class TestHeliAI : public Behavior, public IAIHelicopter
{
  public:
    explicit TestHeliAI(const BehaviorParams &params) : Behavior(params, 1), IAIHelicopter(params.fowner) {}
    void Reset() override {}

    float GetDesiredHeightOverDest() const override { return 0.0f; }
    void SetDesiredHeightOverDest(float) override {}
    void SetLookAtPosition(UMath::Vector3) override {}
    UMath::Vector3 GetLookAtPosition() const override;
    void SetDestinationVelocity(const UMath::Vector3 &) override {}
    void SteerToNav(WRoadNav *, float, float, bool) override {}
    bool StartPathToPoint(UMath::Vector3 &) override { return false; }
    bool StrafeToDestIsSet() const override { return false; }
    void SetStrafeToDest(bool) override {}
    bool FilterHeliAltitude(UMath::Vector3 &) override { return false; }
    void RestrictPointToRoadNet(UMath::Vector3 &) override {}
    void SetFuelFull() override {}
    float GetFuelTimeRemaining() const override { return 0.0f; }
    void SetShadowScale(float scale) override { shadow = scale; }
    float GetShadowScale() const override { return shadow; }
    void SetDustStormIntensity(float intensity) override { dust = intensity; }
    float GetDustStormIntensity() const override { return dust; }

    float shadow = 0.75f;
    float dust = 0.25f;
};

// Damage, broken lights and tyres as the test sets them.
class TestDamage : public Behavior, public IDamageable, public IDamageableVehicle, public ISpikeable
{
  public:
    explicit TestDamage(const BehaviorParams &params)
        : Behavior(params, 3), IDamageable(params.fowner), IDamageableVehicle(params.fowner), ISpikeable(params.fowner)
    {
    }
    void Reset() override {}

    void SetInShock(float) override {}
    void SetShockForce(float) override {}
    float InShock() const override { return 0.0f; }
    void ResetDamage() override {}
    float GetHealth() const override { return health; }
    bool IsDestroyed() const override { return false; }
    void Destroy() override {}
    const DamageZone::Info &GetZoneDamage() const override { return zones; }

    bool IsLightDamaged(VehicleFX::ID light) const override { return (broken & light) != 0; }
    void DamageLight(VehicleFX::ID light, bool damaged) override
    {
        broken = damaged ? (broken | light) : (broken & ~static_cast<unsigned int>(light));
    }

    eTireDamage GetTireDamage(unsigned int wheel) const override { return wheel < 4 ? tires[wheel] : TIRE_DAMAGE_NONE; }
    unsigned int GetNumBlowouts() const override { return 0; }
    void Puncture(unsigned int wheel) override
    {
        if (wheel < 4)
            tires[wheel] = TIRE_DAMAGE_PUNCTURED;
    }

    float health = 1.0f;
    DamageZone::Info zones;
    unsigned int broken = 0; // VehicleFX::ID bits
    eTireDamage tires[4] = {TIRE_DAMAGE_NONE, TIRE_DAMAGE_NONE, TIRE_DAMAGE_NONE, TIRE_DAMAGE_NONE};
};

// The test cars, all racers of racertest::TestRacer with another DRAW behaviour:
// "traffic" (DrawTraffic and DrawTestDamage, with the part boxes "HOOD" and the zero-sized "FLAT"), "bare"
// (DrawTraffic, no suspension), "cop" (DrawCopCar, DrawTestEngine), "racer" (DrawRaceCar,
// DrawTestEngine), "nis" (DrawNISCar on the cut-scene path suspension and engine), "flash" (DrawTraffic on a vehicle
// body, RBVehicle) and "heli" (DrawHeli, DrawTestHeliAI in the EFFECTS slot: a vehicle's AI is chosen by its driver).
std::vector<testsupport::CarDesc> DrawCars();
testsupport::SimHarness::Extra DrawCollections();

// The answer of one exchange and the packet after it.
struct CarExchange
{
    bool answered;
    RenderConn::Pkt_Car_Service packet;
};
CarExchange Exchange(RenderConnFake *conn, bool inView = true, float distance = 12.0f);

struct DrawWorld
{
    DrawWorld() : world(DrawCars(), DrawCollections()) {}

    // A traffic-class vehicle facing +z.
    PVehicle *Create(const char *car, const UMath::Vector3 &position = {0.0f, 0.6f, 0.0f})
    {
        return world.Create(car, position);
    }

    RenderConnScope conns;
    racertest::RacerWorld world;
};
} // namespace drawtest
