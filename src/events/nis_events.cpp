// The work of the cut-scene events: car pose, lights and look, world and effects, start and camera.
#include "ai/ai_target.h"
#include "ai/ivehicle_ai.h"
#include "anim/anim_arrest.h"
#include "anim/anim_scene.h"
#include "anim/nis_anim.h"
#include "anim/world_anim_entry.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "base/bstring.h"
#include "base/string_hash.h"
#include "camera/camera_director.h"
#include "camera/ice_manager.h"
#include "cars/car_lights.h"
#include "cars/car_render_conn.h"
#include "events/event_catalogue.h"
#include "events/nis_event_rules.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "gameplay/nis_activity.h"
#include "gameplay/race_parameters.h"
#include "main/camera_shake.h"
#include "main/region_load.h"
#include "menus/in_game_screens_entry.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit.h"
#include "profile/fe_database_entry.h"
#include "render/emitter_system.h"
#include "render/lights.h"
#include "sim/iactivity.h"
#include "sim/icause.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_effect.h"
#include "track/face_pixelation.h"
#include "track/scenery_group.h"
#include "track/visual_treatment.h"
#include "track/world_model.h"
#include "ui/fe_hash.h"
#include "ui/feng.h"
#include "vehicle/idamageable.h"
#include "vehicle/inis_car_control.h"
#include "vehicle/inis_car_engine.h"
#include "vehicle/suspension_spline.h"
#include "vehicle/vehicle_fx.h"

#include <cmath>
#include <cstdint>

// Carries out the cut-scene events, some at once and some at the later drain. The car events look
// their car up by handle through CarInterface and do nothing when it is gone; others write global
// look, light and sound settings or act on the cut-scene that is running. Scenes start in
// EPlayRaceNIS, which EPlayEndNIS also goes through, and one starts only while no other exists.
// For a moment the order matters: ETriggerMomentNIS first records the time, and
// MomentConditionsHold later compares the clock with it.
int Tweak_TriggerMomentAlways = 0;
float g_TriggerMomentNISTime = 0.0f;

namespace
{
// The interface T of the car whose handle a cut-scene's sequencer put in the context; null when
// no object has the handle or it lacks the interface.
template <typename T>
T *CarInterface(unsigned int handle)
{
    // Handle 0 means no car, so it is answered without a search.
    if (handle == 0)
        return nullptr;
    ISimable *simable = ISimable::FindInstance(reinterpret_cast<HSIMABLE__ *>(static_cast<uintptr_t>(handle)));
    T *out = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&out))
        return nullptr;
    return out;
}

bool HasText(const char *text)
{
    return text != nullptr && text[0] != '\0';
}

// The camera events act only in a one-player game with a local player.
bool OnePlayerWithLocal()
{
    // A count of 0 passes the first test, so the second is what guarantees a local player to act
    // on.
    return IPlayer::Count(PLAYER_ALL) <= 1 && IPlayer::First(PLAYER_LOCAL) != nullptr;
}

// Render axes (X, Y, Z with Z up) to simulation axes (y up).
UMath::Vector3 RenderToSim(float x, float y, float z)
{
    // Render (1, 2, 3) becomes simulation (-2, 3, 1). Axes are only swapped and one negated, with
    // no offset or scaling, so the same conversion serves positions as well as the direction and
    // strength of an effect.
    return UMath::Vector3{-y, z, x};
}

// One environment-map scale of the cut-scene light material: the material's own value is kept the
// first time a look overrides it and given back when a look asks for a value outside 0 to 2.
struct RememberedScale
{
    bool overwrote = false;
    float original = 0.0f;
    // With a material value of 0.8, a wanted 0.5 stores 0.8 and sets 0.5; a wanted 1.5 then sets
    // 1.5 but still remembers 0.8; a wanted -1 puts 0.8 back. Both ends of the range, 0 and 2,
    // count as overrides.
    void Apply(float &scale, float wanted)
    {
        // Reading the value only while no override is in force keeps a second look from storing
        // the first look's value as the material's own.
        if (!overwrote)
            original = scale;
        if (wanted >= 0.0f && wanted <= 2.0f)
        {
            scale = wanted;
            overwrote = true;
        }
        else if (overwrote)
        {
            scale = original;
            // Clearing the flag makes the next override read the material afresh. A value outside
            // the range with no override in force leaves the scale as it is.
            overwrote = false;
        }
    }
};
// One memory for each scale, kept for the whole file and not in the event, because the look that
// restores a value is a later event than the one that replaced it.
RememberedScale fFacingScaleDefault;
RememberedScale fGrazingScaleDefault;
constexpr unsigned int kNISLightMaterialHash = 0x93c0eaf6u;
} // namespace

void ENISCarPitch::ActAtOnce()
{
    if (INISCarControl *control = CarInterface<INISCarControl>(fhSimable))
        control->SetAnimPitch(fPitch, fTime);
}

void ENISCarRoll::ActAtOnce()
{
    if (INISCarControl *control = CarInterface<INISCarControl>(fhSimable))
        control->SetAnimRoll(fRoll, fTime);
}

void ENISCarShake::ActAtOnce()
{
    if (INISCarControl *control = CarInterface<INISCarControl>(fhSimable))
        control->SetAnimShake(fShake, fRate, fRamp, fTime);
}

void ENISConstraint::ActAtOnce()
{
    if (INISCarControl *control = CarInterface<INISCarControl>(fhSimable))
        control->SetConstraintAngle(fDegrees);
}

void ENISSteering::ActAtOnce()
{
    // The control takes the angle as a fraction of a turn: 90 degrees is passed as about 0.25.
    if (INISCarControl *control = CarInterface<INISCarControl>(fhSimable))
        control->SetSteering(fDegrees * NISEventRules::kTurnsPerDegree, fBlendWeight);
}

void ENISBurnout::ActAtOnce()
{
    if (INISCarControl *control = CarInterface<INISCarControl>(fhSimable))
        control->SetBurnout(fSpeed);
}

void ENISBrakelock::ActAtOnce()
{
    if (INISCarControl *control = CarInterface<INISCarControl>(fhSimable))
        control->SetBrakeLock(fFront != 0, fRear != 0);
}

void ENISNeutralRev::ActAtOnce()
{
    INISCarEngine *engine = CarInterface<INISCarEngine>(fhSimable);
    if (engine == nullptr)
        return;
    // Switching off passes zeros and ignores the throttle and speed the event carries.
    if (fOn == 0)
        engine->SetNeutralRev(false, 0.0f, 0.0f);
    else
        engine->SetNeutralRev(true, fThrottle, fSpeed);
}

void ENISNitro::ActAtOnce()
{
    if (INISCarEngine *engine = CarInterface<INISCarEngine>(fhSimable))
        engine->SetNitro(fOn != 0);
}

void ENISDetach::ActAtDrain()
{
    if (IVehicle *vehicle = CarInterface<IVehicle>(fhSimable))
        vehicle->SetAnimating(false);
}

void ENISReattach::ActAtDrain()
{
    IVehicle *vehicle = CarInterface<IVehicle>(fhSimable);
    if (vehicle == nullptr)
        return;
    // Animation is switched back on before the car's animation state is reset. The repair is
    // optional and asks for its own interface, so a car that cannot be repaired is still
    // reattached.
    vehicle->SetAnimating(true);
    ResetCarAnimState(vehicle);
    if (fRepairDamage != 0)
        if (IDamageable *damage = CarInterface<IDamageable>(fhSimable))
            damage->ResetDamage();
}

void ENISAeroDynamics::ActAtOnce()
{
    gNIS_AeroDynamics = fAerodynamics;
}

void ENISCarDamageReset::ActAtOnce()
{
    if (IDamageable *damage = CarInterface<IDamageable>(fhSimable))
        damage->ResetDamage();
}

void ENISLights::ActAtOnce()
{
    IVehicle *vehicle = CarInterface<IVehicle>(fhSimable);
    if (vehicle == nullptr)
        return;
    // Both light groups are set by each event, on or off, so a scene that wants to change one must
    // also give the state it wants for the other.
    if (fCopLights == 0)
        vehicle->GlareOff(VehicleFX::LIGHT_COPS);
    else
        vehicle->GlareOn(VehicleFX::LIGHT_COPS);
    if (fHeadLights == 0)
        vehicle->GlareOff(VehicleFX::LIGHT_HEADLIGHTS);
    else
        vehicle->GlareOn(VehicleFX::LIGHT_HEADLIGHTS);
}

void ENISCopLights::ActAtOnce()
{
    // Any value but 0 is stored as 1. Switching off returns before the intensity and position are
    // written, so the last ones stay in place.
    gTWEAKER_NISLightEnabled = fEnable != 0 ? 1 : 0;
    if (fEnable == 0)
        return;
    gTWEAKER_NISLightIntensity = fLightIntensity;
    gTWEAKER_NISLightPosX = fLightPosX;
    gTWEAKER_NISLightPosY = fLightPosY;
    gTWEAKER_NISLightPosZ = fLightPosZ;
}

void ENISCopCarDoors::ActAtOnce()
{
    // The cast lets one comparison check both ends: doors 0 to 3 pass, while -1 turns into a huge
    // unsigned number and is refused like 4.
    if (static_cast<unsigned int>(fCarDoor) <= 3u)
        StartCopDoorAnim(fCarDoor, fCarDoorPos, fCarDoorAnimLength, fCarDoorEndPos);
}

void ENISPixelate::ActAtOnce()
{
    if (fEnable == 0)
    {
        FacePixelation::mPixelationOn = 0;
        return;
    }
    // The size is written only when switching on; switching off leaves the previous width and
    // height.
    FacePixelation::mPixelationOn = 1;
    FacePixelation::mWidth = fWidth;
    FacePixelation::mHeight = fHeight;
}

void ENISScreenFlash::ActAtOnce()
{
    if (IVisualTreatment *treatment = IVisualTreatment::Get())
        treatment->TriggerPulse(fLength);
}

void ENISVisualLook::ActAtOnce()
{
    if (IVisualTreatment *treatment = IVisualTreatment::Get())
    {
        treatment->DesaturationTarget = fDesaturation;
        treatment->ColourBloomIntensityTarget = fColourBloom;
    }
    // The screen's colour targets above are already set by now, so a missing light material loses
    // only the two reflection scales.
    eLightMaterial *material = elGetLightMaterial(kNISLightMaterialHash);
    if (material == nullptr)
        return;
    fFacingScaleDefault.Apply(material->feData.EnvmapMaxScale, fFacingScale);
    fGrazingScaleDefault.Apply(material->feData.EnvmapMinScale, fGrazingScale);
}

void ENISOverlayMessage::ActAtOnce()
{
    if (!HasText(fOverlayName) || !HasText(fOverlayMessage) || cFEng::mInstance == nullptr)
        return;
    // The message text is sent as its hash, and the overlay name is the package it is addressed
    // to.
    cFEng::mInstance->QueuePackageMessage(FEHashUpper(fOverlayMessage), fOverlayName, nullptr);
}

void ENISRoadNoise::ActAtOnce()
{
    Tweak_DisableRoadNoise = fDisableRoadNoise;
}

void ENISWolrdGeometry::ActAtOnce()
{
    if (!HasText(fSceneryGroupName))
        return;
    // The two directions take different keys: enabling goes by the group's name, disabling by the
    // hash of that name.
    if (fEnable != 0)
        EnableBarrierSceneryGroup(fSceneryGroupName, false);
    else
        DisableSceneryGroup(bStringHash(fSceneryGroupName));
}

void ENISWorldAnimTrigger::ActAtOnce()
{
    // The same rule as the world's own control by name: hide beats pause beats play.
    if (HasText(fAnimTreeName))
        ControlWorldAnim(bStringHash(fAnimTreeName), fTimeSet, fAnimPause != 0, fAnimHide != 0);
}

void ENISHideCharacter::ActAtOnce()
{
    INIS *nis = INIS::Get();
    if (!HasText(fAnimModelName) || nis == nullptr)
        return;
    if (WorldModel *model = GetSceneWorldModel(nis->GetAnimScene(), fAnimModelName))
        model->SetEnabledFlag(fAnimShow != 0);
}

void ENISFreeze::ActAtOnce()
{
    INIS *nis = INIS::Get();
    if (nis == nullptr)
        return;
    if (fFreezeAnimation != 0)
        nis->Pause();
    else
        nis->UnPause();
}

void ENISStopEffects::ActAtOnce()
{
    // The kill comes first so that it cannot catch the world effects refreshed after it.
    gEmitterSystem.KillEverything();
    gEmitterSystem.RefreshWorldEffects();
}

void ENISNukeSmack::ActAtDrain()
{
    NIS_NukeSmackablesWithinRange(RenderToSim(fPositionX, fPositionY, fPositionZ), fRadius);
}

void ENISPlayEffect::ActAtDrain()
{
    if (fEffect == nullptr)
        return;
    // The text names a collection in the "effects" class; a name without one plays nothing.
    const Attrib::Collection *effect = Attrib::FindCollection(stringhash32("effects"), Attrib::StringToKey(fEffect));
    if (effect == nullptr)
        return;
    Sim::Effect::Fire(effect, RenderToSim(fPositionX, fPositionY, fPositionZ),
                      RenderToSim(fMagnitudeX, fMagnitudeY, fMagnitudeZ), 0, nullptr, nullptr, 0);
}

namespace
{
// The player's car, first of the players' vehicles.
IVehicle *PlayerVehicle()
{
    return IVehicle::First(VEHICLE_PLAYERS);
}

bool TwoPlayerQuickRace()
{
    return FEDatabase != nullptr && FEDatabase->IsQuickRaceMode() && FEDatabase->iNumPlayers == 2;
}

bool JumpCamOn()
{
    // Without a database the setting counts as on, and TwoPlayerQuickRace answers false, so
    // neither blocks a moment.
    return FEDatabase == nullptr || FEDatabase->GetUserProfile(0)->GetOptions()->TheGameplaySettings.JumpCam;
}

// An active AI cop car that targets the player's car and is near enough (see
// NISEventRules::CopNearEnough).
bool PursuingCopNear(ISimable *player)
{
    // The player must not be null; the caller checks it. Without a body the forward vector stays
    // zero, and CopNearEnough is told not to use it.
    const IRigidBody *body = player->GetRigidBody();
    UMath::Vector3 forward = {0.0f, 0.0f, 0.0f};
    if (body != nullptr)
        body->GetForwardVector(forward);
    for (IVehicle *cop : IVehicle::GetList(VEHICLE_AICOPS))
    {
        if (!cop->IsActive() || !(cop->GetVehicleClass() == VehicleClass::CAR))
            continue;
        const IVehicleAI *ai = cop->GetAIVehiclePtr();
        const AITarget *target = ai != nullptr ? ai->GetTarget() : nullptr;
        // World IDs are compared to decide whether the cop's target is this player; cops that
        // chase somebody else, or have no valid target, are passed over.
        if (target == nullptr || !target->IsValid() || target->GetSimable() == nullptr ||
            target->GetSimable()->GetWorldID() != player->GetWorldID())
            continue;
        if (NISEventRules::CopNearEnough(cop->GetPosition(), player->GetPosition(), forward, body != nullptr))
            return true;
    }
    return false;
}

bool MomentConditionsHold()
{
    // This comes before every other test, so it also lets a moment through when there is no player
    // car.
    if (Tweak_TriggerMomentAlways != 0)
        return true;
    if (!JumpCamOn() || TwoPlayerQuickRace() || gGameBreakerCamera != 0)
        return false;
    GRaceParameters *race = GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
    // Having no race at all is accepted; a race that is not a pursuit race is not.
    if (race != nullptr && !race->GetIsPursuitRace())
        return false;
    // Armed at 100.0, a moment may start at 101.5 or at exactly 102.0, but not at 102.5. The
    // arming time is only read here, so a check does not use it up.
    if (Sim::GetTime() - g_TriggerMomentNISTime > NISEventRules::kMomentArmSeconds)
        return false;
    IVehicle *player = PlayerVehicle();
    if (player == nullptr)
        return false;
    // A player without an AI object or without a pursuit passes; only a pursuit that has ended in
    // a bust refuses the moment.
    if (IVehicleAI *ai = player->GetAIVehiclePtr())
        if (IPursuit *pursuit = ai->GetPursuit())
            if (pursuit->IsPerpBusted())
                return false;
    ISimable *simable = player->GetSimable();
    return simable != nullptr && PursuingCopNear(simable);
}
} // namespace

void EPlayRaceNIS::ActAtOnce()
{
    // Only one cut-scene may exist at a time, so a request made during another is dropped, not
    // queued.
    if (!HasText(fSceneName) || INIS::Exists())
        return;
    int kind = 0;
    if (!NISEventRules::SceneKindOf(fSceneType, kind))
        return;
    if (kind == CAnimChooser::Moment && !MomentConditionsHold())
        return;
    TheICEManager.SetGenericCameraToPlay("", "");
    Sim::IActivity *activity = Sim::IActivity::CreateInstance(UCrc32("NISActivity"), Sim::Param());
    INIS *nis = nullptr;
    if (activity == nullptr || !activity->QueryInterface(&nis))
        return;
    // A moment gets no racers. For the other kinds the counter goes up before the name is made, so
    // the first racer is "car1" and a ninth is left out.
    if (kind != CAnimChooser::Moment)
    {
        int n = 0;
        for (IVehicle *racer : IVehicle::GetList(VEHICLE_RACERS))
        {
            if (n >= NISEventRules::kMaxSceneRacers)
                break;
            char channel[16];
            bSNPrintf(channel, sizeof(channel), "car%d", ++n);
            nis->AddCar(UCrc32(channel), racer);
        }
    }
    UMath::Vector3 position = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 direction = {0.0f, 0.0f, 1.0f};
    IVehicle *player = PlayerVehicle();
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    // The start marker wins, then the player's car, whose place and direction are rows v3 and v0
    // of its transform. With neither, the scene stays at the origin, facing along z.
    if (fStartMarker != nullptr)
    {
        position = fStartMarker->GetPosition();
        direction = fStartMarker->GetDirection();
    }
    else if (simable != nullptr)
    {
        UMath::Matrix4 transform;
        simable->GetTransform(transform);
        position = UMath::Vector3{transform.v3.x, transform.v3.y, transform.v3.z};
        direction = UMath::Vector3{transform.v0.x, transform.v0.y, transform.v0.z};
    }
    const float heading = VU0_Atan2(direction.x, direction.z);
    nis->SetPreMovie(fPreMovie);
    nis->SetPostMovie(fPostMovie);
    nis->StartLocation(position, 1.0f - heading);
    nis->Load(static_cast<unsigned int>(kind), fSceneName, fCameraTrack, true);
    // The call is a toggle, so it must stay behind the check: made unconditionally it would switch
    // the game breaker on for a player who was not in it.
    if (IPlayer *local = IPlayer::First(PLAYER_LOCAL))
        if (local->InGameBreaker())
            local->ToggleGameBreaker();
}

void EPlayEndNIS::ActAtDrain()
{
    // The scene goes through the same checks as any other. With no start marker it is placed at
    // the player's car.
    new EPlayRaceNIS(nullptr, fSceneName, "Intro", 0, 0, "", "");
}

void EPlayRaceMovie::ActAtOnce()
{
    new EFadeScreenOn(false);
    if (NISEventRules::IsTutorialMovie(fMovieName))
        InGameAnyTutorialScreen::LaunchMovie(fMovieName, nullptr);
    else
        InGameAnyMovieScreen::LaunchMovie(fMovieName);
}

void ETriggerMomentNIS::ActAtDrain()
{
    // The model's handle leads to whatever caused its state, and that must be a player's object.
    // If any link is missing, or the cause is someone else, the earlier arming time stays as it
    // was.
    const IModel *model =
        fhModel != 0 ? IModel::FindInstance(reinterpret_cast<HMODEL__ *>(static_cast<uintptr_t>(fhModel))) : nullptr;
    HCAUSE__ *cause = model != nullptr ? model->GetCausality() : nullptr;
    ICause *causer = cause != nullptr ? ICause::FindInstance(cause) : nullptr;
    ISimable *simable = nullptr;
    if (causer == nullptr || !causer->QueryInterface(&simable) || !simable->IsPlayer())
        return;
    g_TriggerMomentNISTime = Sim::GetTime();
}

void ECinematicMoment::ActAtDrain()
{
    if (!OnePlayerWithLocal())
        return;
    TheICEManager.SetGenericCameraToPlay(fGenericGroupName, fGenericTrackName);
    CameraAI::SetAction(EVIEW_PLAYER1, "CDActionIce");
}

void ECameraPhotoFinish::ActAtDrain()
{
    // The count must be exactly 2, so a lone racer or a larger field gets no photo finish.
    if (!OnePlayerWithLocal() || !GRaceStatus::Exists() || GRaceStatus::Get()->GetRacerCount() != 2)
        return;
    if (IVisualTreatment *treatment = IVisualTreatment::Get())
        treatment->TriggerPulse(0.0f);
    // The flash above does not depend on sound and happens even when there is no sound object.
    if (g_pJVXSound != nullptr)
    {
        g_pJVXSound->bPlayCameraSnapShot = true;
        SetSoundControlState(false, SNDSTATE_PAUSE, "ECameraPhotoFinish");
    }
}

void ECameraShake::ActAtDrain()
{
    if (!OnePlayerWithLocal())
        return;
    bVector3 amplitude(0.2f, 0.0f, 0.3f);
    ForceCameraShake(0, &amplitude);
}

void EMomentStrm::ActAtDrain()
{
    // A key already given wins over the text. A key made from the text is stored in the event;
    // with neither, the message still goes out with key 0.
    if (fAttribKey == 0 && fAttribStrm != nullptr)
        fAttribKey = Attrib::StringToKey(fAttribStrm);
    MGamePlayMoment moment(fPosition, fVector, fVelocity, fhSimable, fAttribKey);
    moment.SetPort(UCrc32("MomentStrm"));
    moment.Deliver();
}

bool NISEventRules::SceneKindOf(const char *type, int &kind)
{
    // Only a null type counts as an intro; an empty text matches no name and is refused. On false,
    // kind is left unchanged, so callers must test the result before using it.
    if (type == nullptr || bStrICmp(type, "Intro") == 0)
        kind = CAnimChooser::Intro;
    else if (bStrICmp(type, "Outro") == 0)
        kind = CAnimChooser::Ending;
    else if (bStrICmp(type, "Arrest") == 0)
        kind = CAnimChooser::Arrest;
    else if (bStrICmp(type, "Moment") == 0)
        kind = CAnimChooser::Moment;
    else
        return false;
    return true;
}

bool NISEventRules::IsTutorialMovie(const char *name)
{
    static const char *const kTutorials[] = {"drag_tutorial", "speedtrap_tutorial", "tollbooth_tutorial",
                                             "pursuit_tutorial", "bounty_tutorial"};
    if (name == nullptr)
        return false;
    for (const char *tutorial : kTutorials)
        if (bStrICmp(name, tutorial) == 0)
            return true;
    return false;
}

bool NISEventRules::CopNearEnough(const UMath::Vector3 &copPos, const UMath::Vector3 &playerPos,
                                  const UMath::Vector3 &forward, bool hasBody)
{
    const float dx = playerPos.x - copPos.x;
    const float dz = playerPos.z - copPos.z;
    float limit = kMomentCopRange;
    if (hasBody)
    {
        const float dy = playerPos.y - copPos.y;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The vector runs from the cop to the player, so d is 1 for a cop straight behind, 0
        // alongside and -1 straight ahead, provided forward has unit length. Two cars at the same
        // point would divide by zero, so they count as 0.
        const float d = length > 0.0f ? (forward.x * dx + forward.y * dy + forward.z * dz) / length : 0.0f;
        // This gives 80 metres behind, 80 * (0.25 + 0.375) = 50 alongside and 20 ahead: a cop 30
        // metres behind is near enough, one 30 metres ahead is not.
        limit = kMomentCopRange * (0.25f + 0.75f * (1.0f + d) * 0.5f);
    }
    // Height affects the angle but not the distance compared here. A cop exactly at the limit is
    // too far.
    return std::sqrt(dx * dx + dz * dz) < limit;
}
