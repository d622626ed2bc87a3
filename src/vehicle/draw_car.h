#pragma once
// The concrete draw behaviours (mechanic DRAW) that connect a vehicle to its renderer. Each
// opens a render service at construction (cars only when the vehicle has a suspension); once a
// rendered frame the render side hands over a service packet with its in-view report and the
// behaviour fills the rest: wheels, lights, damage, hidden parts, gear and engine, cut-scene
// motion. Prototypes: "DrawTraffic", "DrawNISCar", "DrawCopCar", "DrawRaceCar" (cars, the packet
// RenderConn::Pkt_Car_Service) and "DrawHeli" (RenderConn::Pkt_Heli_Service), which also plays
// the rotor wash ("heliwash") on the ground below it from a "Physics" task. A hidden model
// answers no exchange and reports out of view; missing interfaces leave their packet fields at
// the render side's values. Main thread only.
#include "attrib/attrib_classes.h"
#include "cars/ride_info.h"
#include "physics/fastmem_allocator.h"
#include "physics/ivehicle.h"
#include "vehicle/draw_vehicle.h"

#include <map>

class IAIHelicopter;
class ICollisionBody;
class IDamageable;
class IDamageableVehicle;
class IEngine;
class IEngineDamage;
class INISCarControl;
class IRBVehicle;
class ISpikeable;
class ISuspension;
class ITransmission;
struct HSIMSERVICE__;
struct HSIMTASK__;

namespace RenderConn
{
class Pkt_Car_Service;
class Pkt_Heli_Service;
} // namespace RenderConn

class DrawCar : public DrawVehicle
{
  public:
    // The packet's wheel slot of a suspension wheel: front left 0, front right 1, rear right 2,
    // rear left 3.
    static unsigned int WheelSlot(unsigned int wheel) { return wheel <= 1 ? wheel : ((wheel & 1u) == 0 ? 3u : 2u); }

    DrawCar(const BehaviorParams &params, CarRenderUsage usage);
    ~DrawCar() override;

    // Behavior
    bool OnService(HSIMSERVICE__ *service, Sim::Packet *packet) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void Reset() override {}
    void OnTaskSimulate(float) override {}

    // IRenderable and IModel
    bool InView() const override { return mInView; }
    bool IsRenderable() const override;
    float DistanceToView() const override { return mDistanceToView; }
    bool IsHidden() const override;
    void HideModel() override;
    void ReleaseModel() override;
    void ReleaseChildModels() override;
    // Hides count up and shows count down; the part shows again at 0.
    void HidePart(const UCrc32 &partName) override;
    void ShowPart(const UCrc32 &partName) override;
    bool IsPartVisible(const UCrc32 &partName) const override;

    HSIMSERVICE__ *GetRenderService() const { return mRenderService; }
    // The hide count of a part; 0 when it shows.
    int GetHideCount(const UCrc32 &partName) const;

  protected:
    // The class's share of the frame's packet.
    virtual void FillPacket(RenderConn::Pkt_Car_Service &packet);

    IVehicle *Vehicle() const { return mVehicle; }

  private:
    typedef std::map<UCrc32, int, std::less<UCrc32>, FastMemAllocator<std::pair<const UCrc32, int>>> PartMap;

    void FindSuspension();
    void FindDamage();
    void FillLights(RenderConn::Pkt_Car_Service &packet) const;
    void FillBodyMotion(RenderConn::Pkt_Car_Service &packet) const;
    void FillWheels(RenderConn::Pkt_Car_Service &packet) const;

    HSIMSERVICE__ *mRenderService;
    ISuspension *mSuspension;
    IDamageable *mDamage;
    IDamageableVehicle *mVehicleDamage;
    IRBVehicle *mRBVehicle;
    INISCarControl *mNIS; // while a cut-scene spline drives the car
    ISpikeable *mSpikeDamage;
    PartMap mParts;
    bool mInView;
    float mDistanceToView; // m
    bool mHidden;
};

class DrawTraffic : public DrawCar
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit DrawTraffic(const BehaviorParams &params) : DrawCar(params, CarRenderUsage_AITraffic) {}
};

// Cars with an engine and a gearbox worth showing: gear, shift, nitrous and the engine's needle.
class DrawPerformanceCar : public DrawCar
{
  public:
    // Below this a range counts as empty and its fraction as 0.
    static constexpr float kMinRange = 0.000001f;

    DrawPerformanceCar(const BehaviorParams &params, CarRenderUsage usage);

    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // (value - min) / (max - min) clamped to 0..1; 0 for a range of kMinRange or less.
    static float RangeFraction(float value, float min, float max);

  protected:
    void FillPacket(RenderConn::Pkt_Car_Service &packet) override;

  private:
    void FindEngine();

    ITransmission *mTransmission;
    IEngine *mEngine;
};

class DrawNISCar : public DrawPerformanceCar
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit DrawNISCar(const BehaviorParams &params) : DrawPerformanceCar(params, carRenderUsage_NISCar) {}
};

class DrawCopCar : public DrawPerformanceCar
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit DrawCopCar(const BehaviorParams &params) : DrawPerformanceCar(params, CarRenderUsage_AICop) {}
};

class DrawRaceCar : public DrawPerformanceCar
{
  public:
    // Null when the owner is no vehicle.
    static Behavior *Construct(const BehaviorParams &params);
    DrawRaceCar(const BehaviorParams &params, CarRenderUsage usage);

    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // Player, remote player or AI racer, by who drives the car.
    static CarRenderUsage UsageFor(DriverClass driver);

  protected:
    void FillPacket(RenderConn::Pkt_Car_Service &packet) override;

  private:
    IEngineDamage *mEngineDamage;
};

class DrawHeli : public DrawVehicle
{
  public:
    // Altitudes (m above the ground) of the rotor wash: full strength up to the first, none from
    // the first plus the fade.
    static constexpr float kWashFullHeight = 5.0f;
    static constexpr float kWashFade = 25.0f;

    static Behavior *Construct(const BehaviorParams &params);
    explicit DrawHeli(const BehaviorParams &params);
    ~DrawHeli() override;

    // 1 - clamp((altitude - 5) / 25, 0, 1); altitude in m above the ground.
    static float WashStrength(float altitude);

    // Behavior
    bool OnService(HSIMSERVICE__ *service, Sim::Packet *packet) override;
    bool OnTask(HSIMTASK__ *task, float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    void Reset() override {}
    void OnTaskSimulate(float) override {}

    // IRenderable and IModel
    bool InView() const override { return mInView; }
    bool IsRenderable() const override;
    float DistanceToView() const override { return mDistanceToView; }
    void HidePart(const UCrc32 &) override {}
    void ShowPart(const UCrc32 &) override {}
    bool IsPartVisible(const UCrc32 &) const override { return true; }

    HSIMSERVICE__ *GetRenderService() const { return mRenderService; }
    HSIMTASK__ *GetWashTask() const { return mWashTask; }
    const Sim::Effect &GetWash() const { return *mEffect; }

  private:
    void UpdateWash();

    HSIMSERVICE__ *mRenderService;
    Sim::Effect *mEffect; // the rotor wash
    Attrib::Gen::effects mWash;
    HSIMTASK__ *mWashTask;
    bool mInView;
    float mDistanceToView; // m
    IAIHelicopter *mIAIHelicopter;
    ICollisionBody *mCollisionBody;
};
