#pragma once
// The refinements of vehicle damage, each a DAMAGE behaviour under its own name, all reading a
// DamageParams record as DamageVehicle does:
//   DamageRacer ("DamageRacer"): tyres that spike strips puncture and that blow out a while later
//     (ISpikeable); visual damage only while the player's damage option is on.
//   DamageDragster ("DamageDragster"): a racer that is totalled by a hard hit at high speed.
//   DamageHeli ("DamageHeli"): the plain vehicle damage under the helicopter's name.
//   DamageCopCar ("DamageCopCar"): destroyed when it lies flipped over, immune to light props;
//     it runs a think task of its own.
// Wheels are numbered 0 to 3 in the suspension's order. Main thread only.
#include "vehicle/damage_vehicle.h"
#include "vehicle/ispikeable.h"

class ISuspension;
struct HSIMTASK__;

class DamageRacer : public DamageVehicle, public ISpikeable
{
  public:
    static constexpr float kBlowOutTime = 0.5f;          // s from puncture to blow-out
    static constexpr float kRunFlatBlowOutTime = 180.0f; // s, with run-flat tyres

    static Behavior *Construct(const BehaviorParams &params);

    DamageRacer(const BehaviorParams &params, const DamageParams &damage);
    ~DamageRacer() override;

    // Behavior
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // DamageVehicle
    bool CanDamageVisuals() const override;
    bool IsLightDamaged(VehicleFX::ID light) const override;
    const DamageZone::Info &GetZoneDamage() const override;
    void ResetDamage() override;

    // ISpikeable
    eTireDamage GetTireDamage(unsigned int wheel) const override;
    unsigned int GetNumBlowouts() const override;
    void Puncture(unsigned int wheel) override;

    float GetBlowOutTime(unsigned int wheel) const { return wheel < 4 ? mBlowOutTimes[wheel] : 0.0f; }

  protected:
    ISuspension *mSuspension;

  private:
    void BlowOut(unsigned int wheel);

    float mBlowOutTimes[4];   // s until a punctured tyre blows out
    unsigned char mDamage[4]; // eTireDamage per wheel
};

class DamageDragster : public DamageRacer
{
  public:
    static constexpr float kTotalSpeed = 100.0f * 0.44703f; // m/s an impact must exceed
    static constexpr float kTotalLoss = 40.0f * 0.44703f;   // m/s of speed the impact must take

    static Behavior *Construct(const BehaviorParams &params);

    DamageDragster(const BehaviorParams &params, const DamageParams &damage) : DamageRacer(params, damage) {}

    void OnCollision(const Sim::Collision::Info &info) override;

  private:
    void CheckTotalled(const Sim::Collision::Info &info);
};

class DamageHeli : public DamageVehicle
{
  public:
    static Behavior *Construct(const BehaviorParams &params);

    DamageHeli(const BehaviorParams &params, const DamageParams &damage) : DamageVehicle(params, damage) {}
};

class DamageCopCar : public DamageVehicle
{
  public:
    static constexpr float kFlippedTime = 6.0f; // s flipped over before the car is destroyed
    static constexpr float kPropMass = 2000.0f; // kg a movable prop must exceed to count
    static constexpr float kThinkRate = 0.1f;

    static Behavior *Construct(const BehaviorParams &params);

    DamageCopCar(const BehaviorParams &params, const DamageParams &damage);
    ~DamageCopCar() override;

    void OnImpact(const UMath::Vector3 &arm, const UMath::Vector3 &normal, float force, float speed,
                  const SimSurface &surface, ISimable *other) override;
    bool OnTask(HSIMTASK__ *task, float dT) override;
    void ResetDamage() override;

    float GetFlippedOver() const { return mFlippedOver; }
    HSIMTASK__ *GetThinkTask() const { return mThinkTask; }

  private:
    void CheckUpright(float dT);
    // Whether the cause on the owner is the first local player's car.
    bool FlippedByPlayer() const;

    float mFlippedOver; // s spent flipped over
    HSIMTASK__ *mThinkTask;
};
