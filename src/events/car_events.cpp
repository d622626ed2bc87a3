// The work of the car events: control, reports, parts and damage (pursuit: pursuit_events.cpp).
#include "ai/ai_vehicle.h"
#include "ai/ihuman_ai.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "audio/sound_framework.h"
#include "base/foundation_video_mode.h"
#include "base/message.h"
#include "camera/camera_ai.h"
#include "cars/car_lights.h"
#include "cars/vehicle_render_conn.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "hud/hud_elements.h"
#include "physics/articulation.h"
#include "physics/behavior.h"
#include "physics/icollision_body.h"
#include "physics/idynamics_entity.h"
#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/rb_vehicle.h"
#include "physics/simable_type.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "sim/ientity.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_effect.h"
#include "ui/language.h"
#include "vehicle/idamageable.h"
#include "vehicle/idamageable_vehicle.h"
#include "vehicle/iengine.h"
#include "vehicle/iinput_player.h"
#include "vehicle/iresetable.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"
#include "world/wtrigger.h"

#include <cstdint>

namespace
{
// The perfect-launch text and the message script that shows it.
constexpr uint32_t kPerfectLaunchText = 0xB1E2E5C2u;
constexpr uint32_t kPerfectLaunchScript = 0xA19BB14Cu;
// The "OnTireBlow" effect of a car's vehicle attributes.
constexpr uint32_t kOnTireBlowKey = 0xD42E792Fu;
// The stimulus a detached object's event sequencer answers.
constexpr unsigned int kJointDetachedStimulus = 0xE16B3A09u;
// Force-stop bits: 1 stops the car gently, 3 at once; 3 clears both.
constexpr char kForceStopGently = 1;
constexpr char kForceStopInstantly = 3;
// The reset point stands this far above a trigger's centre, so the car drops onto the road.
constexpr float kResetAboveTrigger = 1.0f;

// The events store handles as 32-bit integers; widening through uintptr_t gives the pointer type
// its native width.
HSIMABLE__ *ToHandle(unsigned int handle)
{
    return reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(handle));
}

ISimable *FindSimable(unsigned int handle)
{
    return ISimable::FindInstance(ToHandle(handle));
}

// The interface of that class on the object's owner, or null.
template <typename T, typename Object>
T *Find(Object *object)
{
    // A null object gives null, so lookups can be nested, as in
    // Find<IVehicle>(FindSimable(handle)), with one test on the final result.
    T *found = nullptr;
    return object != nullptr && object->QueryInterface(&found) ? found : nullptr;
}

ISimable *FirstLocalPlayersSimable()
{
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    return player != nullptr ? player->GetSimable() : nullptr;
}

// The players' vehicle the reset events act on.
IResetable *PlayersResetable()
{
    IVehicle *vehicle = IVehicle::First(VEHICLE_PLAYERS);
    return vehicle != nullptr ? Find<IResetable>(vehicle->GetSimable()) : nullptr;
}

// The simable is dereferenced without a test, so callers check it first; the connection that comes
// back may be null and is tested by them as well.
VehicleRenderConn *RenderConnOf(const ISimable *simable)
{
    return VehicleRenderConn::Find(simable->GetWorldID());
}

// Null when no race status exists, so callers update a racer's figures only if they get a record.
GRacerInfo *RacerInfoOf(const ISimable *simable)
{
    GRaceStatus *race = GRaceStatus::Get();
    return race != nullptr ? race->GetRacerInfo(simable) : nullptr;
}

// Turns the player's speed breaker off when it is on.
void EndGameBreaker(IPlayer *player)
{
    // The player interface is used here through a toggle, so calling it with the breaker off would
    // switch it on; the state is tested first. A null player is accepted, which lets callers pass
    // on cars without one.
    if (player != nullptr && player->InGameBreaker())
        player->ToggleGameBreaker();
}

// The end of a car's race by a blown engine or a wreck: input blocked, the career's difficulty
// moved, and in split screen the race-over message of the player whose car it was.
void EndCarsRace(ISimable *simable, GRaceStatus::eAdaptiveGainReason reason)
{
    // Each of the three steps has its own condition: a car without an input interface still moves
    // the difficulty, and the message needs both split screen and a player's car.
    if (IInputPlayer *input = Find<IInputPlayer>(simable))
        input->BlockInput(true);
    if (GRaceStatus *race = GRaceStatus::Get())
        race->UpdateAdaptiveDifficulty(reason, simable);
    if (Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN && simable->IsPlayer())
        new EShowRaceOverMessage(simable->GetPlayer());
}

UMath::Vector3 Xyz(const UMath::Vector4 &v)
{
    return {v.x, v.y, v.z};
}

// A vector given in a trigger's axes, in world axes. The trigger's local Y is world up unless its
// flags say otherwise; then it is local Z x local X.
UMath::Vector3 TriggerToWorld(const WTriggerData::Trigger &trigger, const UMath::Vector3 &a)
{
    const UMath::Vector3 row0 = Xyz(trigger.fMatRow0Width);
    const UMath::Vector3 row2 = Xyz(trigger.fMatRow2Length);
    UMath::Vector3 row1 = {0.0f, 1.0f, 0.0f};
    // With row0 = (1, 0, 0) and row2 = (0, 0, 1) this cross product gives (0, 1, 0), the same up
    // axis as the default. Swapping the operands would point it down.
    if ((trigger.Flags() & kTriggerFlag_NonUpYVec) != 0)
        row1 = {row2.y * row0.z - row2.z * row0.y, row2.z * row0.x - row2.x * row0.z,
                row2.x * row0.y - row2.y * row0.x};
    // A sum of the three axes weighted by a, with no translation, so it suits directions and
    // accelerations but not positions. The rows are used at the length they are stored with.
    return {a.x * row0.x + a.y * row1.x + a.z * row2.x, a.x * row0.y + a.y * row1.y + a.z * row2.y,
            a.x * row0.z + a.y * row1.z + a.z * row2.z};
}
} // namespace

// ---- Car control ----

void EAccelerate::ActAtDrain()
{
    if (fPALOnly != 0 && GetFoundationVideoMode() != kFoundationVideoMode_PAL)
        return;
    ISimable *simable = FindSimable(fhSimable);
    IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    if (body == nullptr)
        return;
    UMath::Vector3 a = {fAccelerationX, fAccelerationY, fAccelerationZ};
    // Object axes win when both flags are set. With neither flag, or with the trigger flag but no
    // trigger, the vector is taken as already in world axes.
    if (fLocalToObject != 0)
        body->ConvertLocalToWorld(a, false);
    else if (fLocalToTrigger != 0 && fTrigger != nullptr)
        a = TriggerToWorld(*fTrigger, a);
    // Scaling by mass makes the resulting acceleration independent of the car: 10 on a mass of
    // 1500 is applied as a force of 15000.
    const float mass = body->GetMass();
    body->ResolveForce({a.x * mass, a.y * mass, a.z * mass});
}

void EAIEngineRev::ActAtOnce()
{
    ISimable *simable = FindSimable(fhSimable);
    JVX_CarState *state = simable != nullptr ? JVX_CarState::Find(simable->GetWorldID()) : nullptr;
    // The message carries the car's state, so nothing is sent for a car that has none.
    if (state == nullptr)
        return;
    MAIEngineRev message(fhSimable, fCarID, state, fPatterPlay);
    message.SetPort(UCrc32("QRev"));
    message.Deliver();
}

void EBecomeAiCar::ActAtDrain()
{
    if (Sim::GetUserMode() != Sim::USER_SINGLE)
        return;
    ISimable *simable = FirstLocalPlayersSimable();
    IVehicle *vehicle = Find<IVehicle>(simable);
    IHumanAI *human = Find<IHumanAI>(simable);
    IRBVehicle *body = Find<IRBVehicle>(simable);
    // The interfaces are gathered before anything changes, so a car lacking one is left untouched
    // rather than half switched. A car already under AI control is left alone, so a repeated event
    // does not reset its navigation.
    if (vehicle == nullptr || human == nullptr || body == nullptr || human->GetAiControl())
        return;
    human->SetAiControl(true);
    if (IVehicleAI *ai = vehicle->GetAIVehiclePtr())
        ai->ResetDriveToNav(SELECT_CURRENT_LANE);
    // Collisions with objects stay off until EBecomePlayerCar turns them on again.
    body->EnableObjectCollisions(false);
}

void EBecomePlayerCar::ActAtDrain()
{
    if (Sim::GetUserMode() != Sim::USER_SINGLE)
        return;
    ISimable *simable = FirstLocalPlayersSimable();
    IHumanAI *human = Find<IHumanAI>(simable);
    IRBVehicle *body = Find<IRBVehicle>(simable);
    // Undoes a switch that is in force and nothing else: without AI control the event ends here,
    // so repeating it does not grant the invulnerability again.
    if (human == nullptr || body == nullptr || !human->GetAiControl())
        return;
    human->SetAiControl(false);
    body->EnableObjectCollisions(true);
    body->SetInvulnerability(INVULNERABLE_FROM_CONTROL_SWITCH, 1.0f);
}

void EBecomePursuitCar::ActAtDrain()
{
    IPursuitAI *cop = Find<IPursuitAI>(FindSimable(fhSimable));
    if (cop == nullptr)
        return;
    // The cop's current pursuit is ended before the one against the first local player's car
    // begins.
    cop->EndPursuit();
    cop->StartPursuit(nullptr, FirstLocalPlayersSimable());
}

void EEnableAIPhysics::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    IVehicle *vehicle = Find<IVehicle>(simable);
    if (vehicle == nullptr)
        return;
    const UCrc32 mechanic = MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION);
    // Disabling removes the override instead of naming another suspension, so the car returns to
    // whatever it uses without one. Neither change is put into effect until the commit below.
    if (fEnable != 0)
        vehicle->SetBehaviorOverride(mechanic, UCrc32("SuspensionSimple"));
    else
        vehicle->RemoveBehaviorOverride(mechanic);
    vehicle->CommitBehaviorOverrides();
    // Asked after the commit: the suspension may be a new behaviour now.
    if (ISuspension *suspension = Find<ISuspension>(simable))
        suspension->MatchSpeed(fSpeed);
    // The speed is matched for both values of fEnable, and suspension and engine are matched
    // separately, so a car with just one of them is still handled.
    if (IEngine *engine = Find<IEngine>(simable))
        engine->MatchSpeed(fSpeed);
}

void EEnableModeling::ActAtDrain()
{
    ICollisionBody *body = Find<ICollisionBody>(FindSimable(fhSimable));
    if (body == nullptr)
        return;
    if (fEnable != 0)
        body->EnableModeling();
    else
        body->DisableModeling();
}

void EForceCarStop::ActAtDrain()
{
    if (IVehicle *vehicle = Find<IVehicle>(FindSimable(fhSimable)))
        vehicle->ForceStopOn(fStopInstantly != 0 ? kForceStopInstantly : kForceStopGently);
}

void EEndCarStop::ActAtDrain()
{
    // fDontRetestInput is kept in the record only: releasing always clears both bits.
    if (IVehicle *vehicle = Find<IVehicle>(FindSimable(fhSimable)))
        vehicle->ForceStopOff(kForceStopInstantly);
}

void EResetPlayerCar::ActAtDrain()
{
    // Picks the car the same way as ESetPlayerCarReset, the first of the players' vehicles, so a
    // reset point stored there belongs to the car reset here.
    if (IResetable *reset = PlayersResetable())
        reset->ResetVehicle(false);
}

void ESetPlayerCarReset::ActAtDrain()
{
    // The lookup is spelled out instead of using PlayersResetable because the simable itself is
    // needed below for its transform.
    IVehicle *vehicle = IVehicle::First(VEHICLE_PLAYERS);
    ISimable *simable = vehicle != nullptr ? vehicle->GetSimable() : nullptr;
    IResetable *reset = Find<IResetable>(simable);
    if (reset == nullptr)
        return;
    if (fUseTrigger == 0)
    {
        UMath::Matrix4 m;
        simable->GetTransform(m);
        // The car's own position is stored without the lift used for triggers; the third matrix
        // row serves as the direction.
        reset->SetResetPosition(Xyz(m.v3), Xyz(m.v2));
        return;
    }
    // Asking for a trigger without supplying one leaves the earlier reset point as it was.
    if (fTrigger == nullptr)
        return;
    // A BRISQ::Trigger is the world trigger's record as it lies in memory.
    const auto &trigger = *reinterpret_cast<const WTriggerData::Trigger *>(fTrigger);
    // Xyz drops the fourth component, the radius. A centre at height 12 gives a reset point at
    // height 13.
    UMath::Vector3 position = Xyz(trigger.fPosRadius);
    position.y += kResetAboveTrigger;
    reset->SetResetPosition(position, Xyz(trigger.fMatRow2Length));
}

void ETuneVehicle::ActAtDrain()
{
    // Any value other than 0 selects the last local player, which with a single local player is
    // the same one as the first.
    IPlayer *player = fPlayer == 0 ? IPlayer::First(PLAYER_LOCAL) : IPlayer::Last(PLAYER_LOCAL);
    IVehicle *vehicle = player != nullptr ? Find<IVehicle>(player->GetSimable()) : nullptr;
    if (vehicle != nullptr && fTunings != nullptr)
        vehicle->SetTunings(*fTunings);
}

// ---- Car reports ----

void EPlayerShift::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    VehicleRenderConn *conn = simable != nullptr && simable->IsPlayer() ? RenderConnOf(simable) : nullptr;
    // A shift into neutral shows nothing. A shift out of neutral is still reported, judged by the
    // comparison below.
    if (conn == nullptr || fTo == G_NEUTRAL)
        return;
    // A shift to the same gear shows as a downshift, as the game has always shown it.
    conn->HandleEvent(fTo > fFrom ? VehicleRenderConn::E_UPSHIFT : VehicleRenderConn::E_DOWNSHIFT);
}

void EPerfectShift::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    if (simable == nullptr || !simable->IsPlayer())
        return;
    if (VehicleRenderConn *conn = RenderConnOf(simable))
        conn->HandleEvent(VehicleRenderConn::E_PERFECT_SHIFT);
    // Counted separately from the display above, so a car without a render connection still gets
    // its perfect shift recorded.
    if (GRacerInfo *racer = RacerInfoOf(simable))
        racer->SetNumPerfectShifts(racer->GetPerfectShifts() + 1);
}

void EMissShift::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    VehicleRenderConn *conn = simable != nullptr && simable->IsPlayer() ? RenderConnOf(simable) : nullptr;
    if (conn != nullptr)
        conn->HandleEvent(VehicleRenderConn::E_MISS_SHIFT);
}

void EPerfectLaunch::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    if (simable == nullptr || !simable->IsPlayer())
        return;
    if (VehicleRenderConn *conn = RenderConnOf(simable))
        conn->HandleEvent(VehicleRenderConn::E_PERFECT_LAUNCH);
    // The text message does not depend on the render connection; a car without one can still show
    // it.
    IPlayer *player = simable->GetPlayer();
    if (IGenericMessage *message = FindHudElement<IGenericMessage>(player != nullptr ? player->GetHud() : nullptr))
        message->RequestGenericMessage(GetTranslatedString(kPerfectLaunchText), false, kPerfectLaunchScript, 0, 0,
                                       GenericMessage_Priority_3);
}

void EPlayerAirborne::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    if (simable != nullptr && simable->IsPlayer())
        CameraAI::MaybeDoJumpCam(simable);
}

void EPlayerTriggeredNOS::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    IEngine *engine = simable != nullptr && simable->GetPlayer() != nullptr ? Find<IEngine>(simable) : nullptr;
    // Passes when the car has NOS fitted and its capacity is down to zero. With 0.2 left the event
    // ends here and the flag stays as it was.
    if (engine == nullptr || !engine->HasNOS() || engine->GetNOSCapacity() > 0.0f)
        return;
    if (JVX_CarState *state = JVX_CarState::Find(simable->GetWorldID()))
        state->mNosEmptyFlag = true;
}

void EEngineBlown::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    if (simable == nullptr)
        return;
    if (GRacerInfo *racer = RacerInfoOf(simable))
        racer->BlowEngine();
    // Posted whether or not the car has a racer record, so an engine blown outside a race is
    // announced too.
    MNotifyEngineBlown(ToHandle(fhSimable)).Post(UCrc32("Gameplay"));
    // GetPlayer may give null for a car no player drives, which EndGameBreaker accepts.
    EndGameBreaker(simable->GetPlayer());
    EndCarsRace(simable, GRaceStatus::kAdaptiveGain_FromEngineBlown);
}

void EVehicleDestroyed::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    if (simable == nullptr)
        return;
    // The breaker goes off before anyone hears of the wreck; a remote player's car is not ours.
    if (IPlayer *player = simable->GetPlayer())
    {
        // Leaving here skips the notification, the racer's record and the end of the race alike. A
        // car with no player at all does not enter this block and is processed in full.
        if (!player->IsLocal())
            return;
        EndGameBreaker(player);
    }
    MNotifyVehicleDestroyed(ToHandle(fhSimable)).Post(UCrc32("Gameplay"));
    if (GRacerInfo *racer = RacerInfoOf(simable))
        racer->TotalVehicle();
    EndCarsRace(simable, GRaceStatus::kAdaptiveGain_FromVehicleDestroyed);
}

void EVehicleReset::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    // The player is reached through the simable's entity; an entity that is missing or is not a
    // player ends up as null and changes nothing.
    if (simable != nullptr)
        EndGameBreaker(Find<IPlayer>(simable->GetEntity()));
}

void ETireBlown::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    ISuspension *suspension = Find<ISuspension>(simable);
    IVehicle *vehicle = Find<IVehicle>(simable);
    if (suspension == nullptr || vehicle == nullptr)
        return;
    IVehicleAI *ai = Find<IVehicleAI>(simable);
    // The AI and its pursuit are optional: a car that is not being pursued skips this and still
    // gets the tire effect below.
    if (IPursuit *pursuit = ai != nullptr ? ai->GetPursuit() : nullptr)
        pursuit->SpikesHit(ai);
    // World up stands in when the car has no rigid body; otherwise the body's own up vector
    // replaces it, so the effect tilts with the car.
    UMath::Vector3 up = {0.0f, 1.0f, 0.0f};
    if (const IRigidBody *body = simable->GetRigidBody())
        body->GetUpVector(up);
    const auto *effect = static_cast<const Attrib::RefSpec *>(
        Attrib::Gen::ReadAttribute(vehicle->GetVehicleAttributes(), kOnTireBlowKey, 0, sizeof(Attrib::RefSpec)));
    // The effect starts at the position of the wheel named by the event and is tied to the car by
    // its world id.
    Sim::Effect::Fire(effect->GetCollection(), suspension->GetWheelPos(fIndex), up, simable->GetWorldID(),
                      simable->GetAttributes().GetConstCollection(), nullptr, 0);
}

void ETirePunctured::ActAtDrain()
{
    ISimable *simable = FindSimable(fhSimable);
    // Unlike ETireBlown, this acts on players' cars only and sends a gameplay moment instead of
    // firing an effect.
    ISuspension *suspension = simable != nullptr && simable->IsPlayer() ? Find<ISuspension>(simable) : nullptr;
    if (suspension == nullptr)
        return;
    const UMath::Vector3 &wheel = suspension->GetWheelPos(fIndex);
    // The fourth component of 1 marks the wheel position as a point; the two vectors after it are
    // left at zero.
    MGamePlayMoment moment({wheel.x, wheel.y, wheel.z, 1.0f}, {}, {}, fhSimable, 0);
    moment.SetPort(UCrc32("TireBlo"));
    moment.Deliver();
}

void EJointDetached::ActAtDrain()
{
    ISimable *simable = FindSimable(fhObject);
    if (simable == nullptr)
        return;
    // Sent to whatever object lost the joint, before the type test, so objects other than vehicles
    // get it too.
    simable->ProcessStimulus(kJointDetachedStimulus);
    if (simable->GetSimableType() != SIMABLE_VEHICLE)
        return;
    // The car's traffic AI stops where it is.
    MSetTrafficSpeed stop(0.0f, 0.0f, 1);
    // Set before posting, so the message says which car is to stop.
    stop.SetID(simable->GetWorldID());
    stop.Post(UCrc32("AIAction"));
}

// ---- Car parts and damage ----

void EDamageLights::ActAtDrain()
{
    IDamageableVehicle *damage = Find<IDamageableVehicle>(FindSimable(fhSimable));
    if (damage == nullptr)
        return;
    const VehicleFX::ID light = VehicleFX::LookupID(fName);
    // A name that maps to no light gives 0 and damages nothing.
    if (light != 0)
        damage->DamageLight(light, true);
}

void EHidePart::ActAtDrain()
{
    // This handle names a model, not a simable, so it is looked up through IModel. A model that no
    // longer exists is skipped.
    if (IModel *model = IModel::FindInstance(reinterpret_cast<HMODEL__ *>(static_cast<uintptr_t>(fhModel))))
        model->HidePart(fPartName);
}

void EDestroyVehicle::ActAtDrain()
{
    if (IDamageable *damage = Find<IDamageable>(FindSimable(fhSimable)))
        damage->Destroy();
}

void EKillJoint::ActAtDrain()
{
    // The release acts on the object's dynamics entity, so an object that is gone or has no such
    // interface is skipped.
    if (IDynamicsEntity *entity = Find<IDynamicsEntity>(FindSimable(fhSimable)))
        Dynamics::Articulation::Release(entity);
}
