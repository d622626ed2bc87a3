#pragma once
// The sound behaviours of vehicles (the AUDIO mechanic): "SoundTraffic", "SoundCop", "SoundRacer"
// and "SoundHeli". Each opens a sound service when built and closes it when it goes; once a frame
// the sound side hands it a service packet, which a car behaviour fills with the car's engine,
// pedals, gear, wheels, damage and siren, and from which it takes back the engine speed the sound
// plays (for the tachometer). Every interface it reads may be missing: the packet's preset values
// stay. Cached interfaces are refreshed when their mechanic changes. Nothing runs in the
// simulation step. Main thread only.
#include "attrib/attrib_classes.h"
#include "audio/sound_conn.h"
#include "physics/behavior.h"
#include "vehicle/chassis.h"
#include "vehicle/iaudible.h"
#include "vehicle/icar_audio.h"

class IDamageable;
class IDamageableVehicle;
class IEngine;
class IEngineDamage;
class IHumanAI;
class IInput;
class INISCarControl;
class IPursuitAI;
class ISpikeable;
class ISuspension;
class ITransmission;
class IVehicleAI;

// The base of every car's sound; never created by name itself.
class SoundCar : public VehicleBehavior, public ICarAudio, public IAudible
{
  public:
    SoundCar(const BehaviorParams &params, Sound::Context context);
    ~SoundCar() override;

    // Behavior
    void Reset() override {}
    void OnTaskSimulate(float) override {}
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // Sim::Object: refused (false, packet untouched) during a cut-scene, for another handle, for
    // another packet type or while paused.
    bool OnService(HSIMSERVICE__ *service, Sim::Packet *packet) override;

    // IAudible: the sound connection is ready.
    bool IsAudible() const override;
    // ICarAudio: rpm the sound side last played; the engine's own until the sound has played the
    // car once (a game without sound never does, and the tachometer would stand at idle).
    float GetRPM() const override;

    // The packet slot of suspension wheel i (0 FL, 1 FR, 2 RL, 3 RR).
    static Sound::WheelConfig WheelSlot(unsigned int wheel);
    // Longitudinal slip beyond a dead zone of half-width deadZone, which it is moved towards; 0
    // inside the zone, edges included.
    static float SlipBeyondDeadZone(float slip, float deadZone);

  protected:
    // The car's part of the exchange; subclasses add theirs after calling it.
    virtual void OnService(SoundConn::Pkt_Car_Service &packet);
    virtual void OnServiceTire(SoundConn::Pkt_Car_Service &, unsigned int, Sound::WheelConfig) {}

    HSIMSERVICE__ *mSoundService;
    IEngine *mEngine;
    IInput *mInput;
    ITransmission *mTransmission;
    ISuspension *mSuspension;
    IVehicleAI *mAI;
    IHumanAI *mHumanAI;
    IDamageable *mDamage;
    float mSoundRPM;           // rpm
    bool mSoundPlayed = false; // an engine sound has told us its rpm
    INISCarControl *mNIS;
    BehaviorSpecsPtr<Attrib::Gen::engine> mEngineInfo;

  private:
    void ServiceEngine(SoundConn::Pkt_Car_Service &packet);
    void ServiceInput(SoundConn::Pkt_Car_Service &packet);
    void ServiceWheels(SoundConn::Pkt_Car_Service &packet);
};

// Traffic cars, tractors and trailers; a tractor reports its trailer's world id.
class SoundTraffic : public SoundCar
{
  public:
    // Null when the owner is no vehicle.
    static Behavior *Construct(const BehaviorParams &params);
    SoundTraffic(const BehaviorParams &params, Sound::Context context);

    void OnBehaviorChange(const UCrc32 &mechanic) override;
    using SoundCar::OnService;

  protected:
    void OnService(SoundConn::Pkt_Car_Service &packet) override;

  private:
    void LocateTrailer();

    unsigned int mTrailer; // world id; 0 when none
};

// Police cars: the siren, the formation and the time since the target was seen.
class SoundCop : public SoundCar
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit SoundCop(const BehaviorParams &params);

    void OnBehaviorChange(const UCrc32 &mechanic) override;
    using SoundCar::OnService;

  protected:
    void OnService(SoundConn::Pkt_Car_Service &packet) override;

  private:
    IPursuitAI *mPursuitAI;
    IDamageableVehicle *mVehicleDamage;
};

// The player's and the AI racers' cars: blown or sabotaged engines and spiked tyres.
class SoundRacer : public SoundCar
{
  public:
    // Null when the owner is no vehicle.
    static Behavior *Construct(const BehaviorParams &params);
    SoundRacer(const BehaviorParams &params, Sound::Context context);

    void OnBehaviorChange(const UCrc32 &mechanic) override;
    using SoundCar::OnService;

  protected:
    void OnService(SoundConn::Pkt_Car_Service &packet) override;
    void OnServiceTire(SoundConn::Pkt_Car_Service &packet, unsigned int wheel, Sound::WheelConfig slot) override;

  private:
    IEngineDamage *mEngineDamage;
    ISpikeable *mSpikeDamage;
};

// The police helicopter: it only answers; the sound side follows its body by itself.
class SoundHeli : public VehicleBehavior, public IAudible
{
  public:
    static Behavior *Construct(const BehaviorParams &params);
    explicit SoundHeli(const BehaviorParams &params);
    ~SoundHeli() override;

    void Reset() override {}
    void OnTaskSimulate(float) override {}
    void OnBehaviorChange(const UCrc32 &) override {}
    // Refused for another handle or while paused; a cut-scene does not stop it.
    bool OnService(HSIMSERVICE__ *service, Sim::Packet *packet) override;

    bool IsAudible() const override;

  private:
    HSIMSERVICE__ *mSoundService;
};
