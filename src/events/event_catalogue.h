/*
 * Turns one macro table into the event classes: the last line applies EVENT_FORM_DECLARE to each
 * row, and event_catalogue.cpp applies other forms to the same rows for definitions, callbacks and
 * registry entries. The order of a row's static fields fixes the record layout, the constructor's
 * parameters and the script's arguments together, so swapping two fields changes all three.
 * ENISCarPitch has two floats, which gives a record of 4 + 4 + 4 = 12 bytes, two script arguments
 * and the constructor (fPitch, fTime, fhSimable). Rows may stand in any order, but their ids must
 * differ and their number must equal kNumEventClasses.
 */
#pragma once
// The event catalogue: every event class of the game, described once. Each row gives the class,
// its id (the stringhash32 of its name), its callbacks, when it acts, where its context fields
// stand, its static fields in record order and its context fields (events/event_form.h says how a
// row reads). The classes are declared from this table here; their constructors, callbacks and
// the registry's constant tables are expanded in event_catalogue.cpp, and each class's own work
// lives beside the other events of its topic. Enumerations are held as int.
#include "events/event_form.h"
#include "sim/sim_collision.h"

// The table uses the types declared from here down through pointers, so an incomplete type is
// enough: a row makes a bPtr32 in the record and a plain pointer in the class. The Info in
// ECollision is different, because kind C makes it a member by value, so sim/sim_collision.h is
// included in full. GMarker serves EPlayRaceNIS, whose seven static fields of 4 bytes each make a
// record of 4 + 7 * 4 = 32 bytes, with the marker's word at offset 4.
class GMarker;
// EReportMilestoneAtStake acts in its constructor and has nothing to do at the drain, so its
// milestone has to be valid only while the event is being built. From a script the single argument
// is a runtime instance, which ScriptObject<GMilestone> exchanges for the manager's milestone of
// the same collection. If the argument names no instance, or there is no manager, the result is
// null and the event is made all the same, so ActAtOnce can meet a null fMilestonePtr.
class GMilestone;
// EKnockoutRacer holds this as kind P, which makes its kCodeOnly true: the make callback reads the
// record's word as a finished pointer, with no tag resolved first. Its row says Make, so it has
// neither a resolve callback nor a Lua binding; changing that to All would not compile, since kind
// P has no EF_LLOCAL form. The racer is not copied and the work is done at the drain, so the
// object must live at least as long as the event waits.
class GRacerInfo;
// Four rows refer to a runtime instance, and the script conversion passes it on without checking
// its type, unlike the one for GMarker; a row that needs an activity has to test for it in its own
// work. The binding checks the argument count first: ERequestEventInfoDialog wants exactly two,
// fJoyPort and fRaceActivity, and with one or three it returns without making an event.
// EReloadGame acts both at once and at the drain, so its instance must stay valid between the two.
class GRuntimeInstance;
// No script conversion exists for a player, so a script's argument for fPlayer becomes null
// whatever it is, yet it still counts: EShowTimeExtension called with (nil, 5) is made with a null
// player and 5.0, while a call with 5 alone makes nothing. The three rows also differ in timing.
// EShowRaceOverMessage waits for the drain but EHideRaceOverMessage acts in its constructor, so a
// hide created while a show is still queued acts before that show.
class IPlayer;
namespace BRISQ
{
// The world's trigger and collision-object records, used in place.
struct Trigger;
// Declared inside BRISQ because the rows write the qualified name, and C++ does not let such a
// name introduce a type. In the record of EEnableCollisionElement the id is at offset 0, fEnable
// at 4 and this reference at 8, 12 bytes in all. The word starts as a tag and must be resolved
// before the make callback reads it as a pointer. Trigger works the same way in five rows;
// EFireRandomTrigger holds four of them, each followed by its chance, so its record takes 4 + 8 *
// 4 = 36 bytes.
struct CollisionObject;
} // namespace BRISQ
namespace Physics
{
// The const stands in the row's type, so the record, the parameter and the member of ETuneVehicle
// all point to const tunings that the event can read but not change through them. Only the pointer
// is kept: what ActAtDrain reads is the state of the tunings at the drain, not when the event was
// made. A maker must therefore not pass a local that ends before the drain. A kind E field would
// carry its own copy instead, at the cost of space in the event buffer.
struct Tunings;
}
namespace UTL
{
namespace COM
{
// ESimulate keeps this as a plain kind P pointer. The generated constructor only stores it and
// takes no reference, so the event by itself does not keep the object alive; whoever makes the
// event has to see that the object lasts until ActAtDrain has run. The record is 8 bytes, the id
// and one 32-bit pointer word, and as with other kind P fields that word is never resolved from a
// tag, so loaded data cannot supply it.
class IUnknown;
}
} // namespace UTL
namespace Vexil
{
// EDeliverMessage takes the message as kind E, so the constructor accepts a pointer to const but
// the member is a plain pointer to the event's own copy, on which ActAtDrain may call SetPort. The
// member starts null and is set by EmbedField in the constructor body, before anything else may be
// allocated, because the copy must follow the event directly. The caller's message can go away
// once the constructor returns. This declaration is enough for the header; sources that copy or
// deliver the message include base/message.h.
class Message;
}

// clang-format off
#define EVENT_CATALOGUE(X) \
    /* Cut-scene car pose and motion. */ \
    X(ENISCarPitch, 0xA18E1896u, All, Once, After, (F, fPitch)(F, fTime), (fhSimable)) \
    X(ENISCarRoll, 0x3081837Du, All, Once, After, (F, fRoll)(F, fTime), (fhSimable)) \
    X(ENISCarShake, 0xFB3DAD79u, All, Once, After, (F, fShake)(F, fRate)(F, fRamp)(F, fTime), (fhSimable)) \
    X(ENISConstraint, 0x22AA36CEu, All, Once, After, (F, fDegrees), (fhSimable)) \
    X(ENISSteering, 0x7282975Du, All, Once, After, (F, fDegrees)(F, fBlendWeight), (fhSimable)) \
    X(ENISBurnout, 0x6A5265B2u, All, Once, After, (F, fSpeed), (fhSimable)) \
    X(ENISBrakelock, 0xA01A259Bu, All, Once, After, (U, fFront)(U, fRear), (fhSimable)) \
    X(ENISNeutralRev, 0x00EB198Bu, All, Once, After, (U, fOn)(F, fThrottle)(F, fSpeed), (fhSimable)) \
    X(ENISNitro, 0xEB348F62u, All, Once, After, (U, fOn), (fhSimable)) \
    X(ENISDetach, 0x257A10A8u, All, Drain, After, (F, fSpeed), (fhSimable)) \
    X(ENISReattach, 0xCF01B27Eu, All, Drain, After, (I, fRepairDamage), (fhSimable)) \
    X(ENISAeroDynamics, 0x8DA05B3Du, All, Once, After, (F, fAerodynamics), ) \
    /* Cut-scene car lights, doors and screen look. */ \
    X(ENISCarDamageReset, 0x991DD250u, All, Once, After, , (fhSimable)) \
    X(ENISLights, 0x5E565165u, All, Once, After, (U, fCopLights)(U, fHeadLights), (fhSimable)) \
    X(ENISCopLights, 0x83E731C7u, All, Once, After, (I, fEnable)(F, fLightIntensity)(F, fLightPosX)(F, fLightPosY)(F, fLightPosZ), ) \
    X(ENISCopCarDoors, 0x3F56A04Eu, All, Once, After, (I, fCarDoor)(F, fCarDoorPos)(F, fCarDoorAnimLength)(F, fCarDoorEndPos), ) \
    X(ENISPixelate, 0x86D368CBu, All, Once, After, (I, fEnable)(F, fWidth)(F, fHeight), ) \
    X(ENISScreenFlash, 0x9F79A4EDu, All, Once, After, (F, fLength), ) \
    X(ENISVisualLook, 0x41D652BBu, All, Once, After, (F, fDesaturation)(F, fColourBloom)(F, fBleachFactor)(I, fUseHDR)(F, fFacingScale)(F, fGrazingScale), ) \
    X(ENISOverlayMessage, 0x37A3EE72u, All, Once, After, (S, fOverlayName)(S, fOverlayMessage), ) \
    X(ENISMotionBlur, 0xFC382D92u, All, Never, After, (I, fEnableMotionBlur), ) \
    X(ENISFakeFar, 0x49D34FF1u, All, Never, After, (F, fFakeFar), ) \
    /* Cut-scene world, weather and effects. */ \
    X(ENISRoadNoise, 0xB9A02FA8u, All, Once, After, (I, fDisableRoadNoise), ) \
    X(ENISWolrdGeometry, 0x509649B1u, All, Once, After, (SE, fSceneryGroupName)(I, fEnable), ) \
    X(ENISWorldAnimTrigger, 0x62F10875u, All, Once, After, (S, fAnimTreeName)(F, fTimeSet)(I, fAnimPause)(I, fAnimHide), ) \
    X(ENISHideCharacter, 0x534BEE88u, All, Once, After, (S, fAnimModelName)(I, fAnimShow), ) \
    X(ENISFreeze, 0x7E045D1Fu, All, Once, After, (I, fFreezeAnimation), ) \
    X(ENISStopEffects, 0xC0582354u, All, Once, After, , ) \
    X(ENISNukeSmack, 0xA87E176Du, All, Drain, After, (F, fPositionX)(F, fPositionY)(F, fPositionZ)(F, fRadius), ) \
    X(ENISPlayEffect, 0x58AAE7A8u, All, Drain, After, (S, fEffect)(F, fPositionX)(F, fPositionY)(F, fPositionZ)(F, fMagnitudeX)(F, fMagnitudeY)(F, fMagnitudeZ), ) \
    X(ENISDetail, 0x74E96511u, All, Never, After, (I, fSceneryDetail), ) \
    X(ENISTimeOfDay, 0xF699BF04u, All, Never, After, (F, fTimeOfDay)(F, fUpdateRate)(F, fSunAzimuth)(F, fTimeOfDayOvercast), ) \
    X(ENISRain, 0x6A465054u, All, Never, After, (F, fRainIntensity), ) \
    /* Cut-scene start, moments and camera. */ \
    X(EPlayRaceNIS, 0x66666DC8u, All, Once, After, (R, fStartMarker, GMarker)(SE, fSceneName)(SE, fSceneType)(I, fPlayerIdx)(I, fCameraTrack)(SE, fPreMovie)(SE, fPostMovie), ) \
    X(EPlayEndNIS, 0x4FB8AE5Cu, All, Drain, After, (SE, fSceneName), ) \
    X(EPlayRaceMovie, 0xF4A034F9u, All, Once, After, (SE, fMovieName), ) \
    X(ETriggerMomentNIS, 0x7DF7F613u, All, Drain, After, (S, fSceneName), (fhModel)) \
    X(ECinematicMoment, 0x7D2B68BDu, All, Drain, After, (S, fGenericGroupName)(S, fGenericTrackName)(F, fEventRadius), ) \
    X(ECameraPhotoFinish, 0x2096C371u, All, Drain, After, , ) \
    X(ECameraShake, 0xDEDC722Au, All, Drain, After, , ) \
    X(EMomentStrm, 0xF07A31ACu, All, Drain, First, (S, fAttribStrm)(K, fAttribKey), (fPosition)(fVector)(fVelocity)(fhSimable)) \
    /* Car control. */ \
    X(EAccelerate, 0x148F983Eu, All, Drain, After, (F, fAccelerationX)(F, fAccelerationY)(F, fAccelerationZ)(I, fLocalToObject)(I, fLocalToTrigger)(I, fPALOnly), (fhSimable)(fTrigger)) \
    X(EAIEngineRev, 0x6AD404FFu, All, Once, First, (U, fCarID)(U, fPatterPlay), (fhSimable)) \
    X(EBecomeAiCar, 0x079E93AEu, All, Drain, After, , ) \
    X(EBecomePlayerCar, 0xBBE323C4u, All, Drain, After, , ) \
    X(EBecomePursuitCar, 0x3B6225C9u, All, Drain, After, , (fhSimable)) \
    X(EEnableAIPhysics, 0x8E8B60DEu, Make, Drain, After, (H, fhSimable)(F, fSpeed)(U, fEnable), ) \
    X(EEnableModeling, 0x2BA00F54u, All, Drain, After, (I, fEnable), (fhSimable)) \
    X(EForceCarStop, 0x0181B5C6u, All, Drain, After, (I, fStopInstantly), (fhSimable)) \
    X(EEndCarStop, 0x7C48A840u, All, Drain, After, (I, fDontRetestInput), (fhSimable)) \
    X(EResetPlayerCar, 0x16A9A8DFu, All, Drain, After, , ) \
    X(ESetPlayerCarReset, 0x05F022EEu, All, Drain, After, (I, fUseTrigger)(R, fTrigger, BRISQ::Trigger), ) \
    X(ETuneVehicle, 0x0EE7940Fu, Make, Drain, After, (U, fPlayer)(P, fTunings, const Physics::Tunings), ) \
    X(ESetPlayerCollisionCache, 0x16AF830Du, All, Never, After, , (fTriggerStimulus)) \
    /* Car reports. */ \
    X(EPlayerShift, 0x45CFC754u, Make, Drain, After, (H, fhSimable)(I, fStatus)(B, fAutomatic)(I, fFrom)(I, fTo), ) \
    X(EPerfectShift, 0x766C6A6Eu, Make, Drain, After, (H, fhSimable)(F, fBonus), ) \
    X(EMissShift, 0xF6E5EBDAu, Make, Drain, After, (H, fhSimable)(F, fBonus), ) \
    X(EPerfectLaunch, 0x73A12483u, Make, Drain, After, (H, fhSimable)(F, fBonus), ) \
    X(EPlayerAirborne, 0x54E8FC2Bu, Make, Drain, After, (H, fhSimable), ) \
    X(EPlayerTriggeredNOS, 0x03419522u, Make, Drain, After, (H, fhSimable), ) \
    X(EEngineBlown, 0xB27B8608u, Make, Drain, After, (H, fhSimable), ) \
    X(EVehicleDestroyed, 0x08EEAA09u, Make, Drain, After, (H, fhSimable), ) \
    X(EVehicleReset, 0x25B87D1Fu, Make, Drain, After, (H, fhSimable)(V3, fFrom)(V3, fTo), ) \
    X(ETireBlown, 0xE998FAA4u, Make, Drain, After, (H, fhSimable)(U, fIndex), ) \
    X(ETirePunctured, 0xB34E3015u, Make, Drain, After, (H, fhSimable)(U, fIndex), ) \
    X(EJointDetached, 0x8610085Fu, Make, Drain, After, (H, fhObject), ) \
    X(ECollision, 0x65012BC5u, None, Drain, After, (C, fInfo, Sim::Collision::Info), ) \
    /* Car parts and damage. */ \
    X(EDamageLights, 0x4FD8F6DCu, All, Drain, After, (N, fName), (fhSimable)) \
    X(EHidePart, 0xEFFECDD6u, All, Drain, After, (N, fPartName), (fhModel)) \
    X(EDestroyVehicle, 0xF650FA09u, All, Drain, After, , (fhSimable)) \
    X(EKillJoint, 0x35F52C01u, All, Drain, After, , (fhSimable)) \
    /* Pursuit, infractions, milestones and route guidance. */ \
    X(EBailPursuit, 0x643BCCA0u, All, Drain, After, (I, fPlayAudio)(I, fDisperseCops), ) \
    X(EBreakerStopCops, 0xDDA7829Bu, All, Drain, After, (F, fEventRadius)(F, fDuration), (fPosition)) \
    X(EDisablePursuitVehicle, 0x09A11738u, All, Drain, After, , (fhSimable)) \
    X(ESetCopAutoSpawnMode, 0x8212EEB0u, All, Drain, After, (I, fAutoSpawn), ) \
    X(EPursuitBreaker, 0x47C1D36Du, Make, Once, After, (I, fBegin), ) \
    X(EReportInfraction, 0xE2A5B82Au, Make, Drain, After, (I, fInfraction), ) \
    X(EReportMilestoneAtStake, 0x3223154Cu, All, Once, After, (R, fMilestonePtr, GMilestone), ) \
    X(EGPSFinished, 0x6C3EC469u, Make, Never, After, , ) \
    X(EGPSLost, 0x473C46C4u, Make, Drain, After, , ) \
    /* Triggers and event lists. */ \
    X(EDisableTrigger, 0xFA777CFAu, All, Drain, After, (R, fTrigger, BRISQ::Trigger), ) \
    X(EEnableTrigger, 0x663056FDu, All, Drain, After, (R, fTrigger, BRISQ::Trigger), ) \
    X(EEnableCollisionElement, 0x7D8AD548u, All, Drain, After, (I, fEnable)(R, fColElement, BRISQ::CollisionObject), ) \
    X(EFireEventList, 0xA3CFBFECu, All, Both, After, (R, fEventList, const BRISQ::EventList)(I, fDelayed)(I, fVerbose), ) \
    X(ERandomEventList, 0xBCF19D46u, All, Drain, After, (R, fEventList, const BRISQ::EventList), ) \
    X(EFireRandomTrigger, 0xF122FCB9u, All, Drain, After, (R, fTrigger1, BRISQ::Trigger)(F, fChance1)(R, fTrigger2, BRISQ::Trigger)(F, fChance2)(R, fTrigger3, BRISQ::Trigger)(F, fChance3)(R, fTrigger4, BRISQ::Trigger)(F, fChance4), (fhSimable)) \
    X(EFireTriggerSpeedCondition, 0x34E26D9Eu, All, Drain, After, (R, fTrigger, BRISQ::Trigger)(F, fSpeed)(I, fTriggerIfSpeedBelow), (fhSimable)) \
    X(EGTriggerInternal, 0xC34649C0u, Make, Once, First, (U, fTriggerKey), (fhSimable)(fTriggerStimulus)) \
    X(EEnterEngagableTrigger, 0x1670C5CBu, All, Drain, After, (R, fRaceActivity, GRuntimeInstance), ) \
    X(EExitEngagableTrigger, 0xF82046BBu, All, Drain, After, (R, fRaceActivity, GRuntimeInstance), ) \
    /* World objects and sequencers. */ \
    X(EHideObject, 0x0713D2FAu, All, Drain, After, , (fhModel)) \
    X(EKillObject, 0xBD2F6FF1u, All, Drain, After, , (fhSimable)(fhModel)) \
    X(EWakeObject, 0x8E60A642u, All, Drain, After, , (fhModel)) \
    X(EShockObject, 0xD84AB50Fu, All, Drain, After, (F, fAmount), (fhSimable)) \
    X(EStopObjectEffect, 0x3338EFB8u, All, Drain, After, (N, fID), (fhModel)) \
    X(EStopObjectEffects, 0xC7389F39u, All, Drain, After, , (fhModel)) \
    X(EProcessStimulus, 0xE3C86F4Cu, All, Drain, After, (N, fSystemName)(N, fStimulus)(N, fQueueMode), (fEventSeqEngine)(fEventSeqSystem)) \
    X(EProcessAreaStimulus, 0x762442F3u, All, Drain, After, (N, fSystemName)(N, fStimulus)(N, fQueueMode)(F, fRadius), (fPosition)) \
    X(EResetSequencer, 0xA20E0BF5u, All, Drain, After, , (fEventSeqEngine)) \
    X(EResetSystem, 0x4DCA3442u, All, Drain, After, (N, fSystemName), (fEventSeqEngine)(fEventSeqSystem)) \
    X(EResetProps, 0x8C424B17u, All, Drain, After, , ) \
    X(EDynamicRegion, 0xAA6E2CDBu, All, Drain, After, (I, fOn), (fPosition)(fVector)(fVelocity)(fhSimable)) \
    X(ELoadLost, 0xA629B821u, All, Drain, After, , (fhSimable)) \
    /* Effects, explosions, fragments and smackables. */ \
    X(EPlayObjectEffect, 0xC1AF4FDDu, All, Drain, After, (S, fEffect)(N, fPosition)(F, fIntensity)(N, fID)(U, fTracking)(U, fAllowHiddenSpawn), (fhModel)(fVelocity)) \
    X(ESpawnExplosion, 0x31BBBAE2u, All, Drain, After, (N, fPosition)(F, fSpeed)(F, fRadius)(F, fStartRadius)(U, fEffectThis)(U, fDoesDamage)(U, fIncludePlayers)(U, fExcludeVehicles)(U, fExcludeSmackables), (fhModel)) \
    X(ERandomExplosion, 0x0A6B1ABDu, All, Never, After, (I, fClass)(I, fType), (fTrigger)) \
    X(ESpawnFragment, 0x2554C48Au, All, Drain, After, (N, fPartName)(N, fCollisionName)(N, fAttributeName)(N, fJointName)(U, fAllowDupes)(F, fInheritVelocity)(U, fHideParent)(U, fHidePart)(U, fAllowHiddenSpawn)(U, fNoPhysics)(U, fSimplePhysics), (fhModel)(fVelocity)(fAngularVelocity)) \
    X(ESpawnSmackable, 0xEB626F77u, Make, Both, After, (V3, fPosition)(H, fScenery)(V4, fOrientation)(B, fVirginSpawn), (fTrigger)(fhSimable)) \
    /* Scheduling, simulation and system. */ \
    X(ESimulate, 0x522D67DBu, Make, Drain, After, (P, fSim, UTL::COM::IUnknown), ) \
    X(EDeliverMessage, 0x26522D72u, Make, Drain, After, (E, fMessage, Vexil::Message)(N, fPort), ) \
    X(EScheduleEvent, 0x88281A34u, All, Drain, After, (R, fEventList, const BRISQ::EventList)(F, fTimeDelay), ) \
    X(EScheduleEventUpdate, 0xC945BC1Fu, Make, Drain, After, (P, fStaticData, void)(P, fEventList, const BRISQ::EventList)(I, fTaskHandle)(F, fExecuteOnSimTime)(I, fResetCount), ) \
    X(ECommitAudioAssets, 0x2D04B9E8u, Make, Drain, After, , ) \
    X(ECommitRenderAssets, 0x216AC2FAu, Make, Drain, After, , ) \
    X(EAudioWorldTest, 0xF2D10992u, Make, Drain, After, , ) \
    X(ESetSimRate, 0x6209F42Du, All, Never, After, (F, fSpeed)(F, fTransitionStepSize), ) \
    X(EAudioRigidBodyTest, 0x0F803EFEu, Make, Never, After, , ) \
    X(EAudioSmackableTest, 0x8E396A7Du, Make, Never, After, (F, fTestRadius), ) \
    X(EDebugPrint, 0xF0D05F9Au, All, Never, After, (SE, fDebugMsg), ) \
    X(EDebugScreenMessage, 0x10CCA629u, All, Never, After, (SE, fDebugMsg)(F, fDuration)(I, fX)(I, fY), ) \
    /* Game flow. */ \
    X(EPause, 0xB680DFD9u, Make, Drain, After, (I, fPlayerIndex)(I, fCalledFromPostRace)(I, fShowFlatPause), ) \
    X(EUnPause, 0x0F9F8F67u, Make, Drain, After, , ) \
    X(EQuitToFE, 0x919AA63Fu, Make, Both, After, (I, fGarageType)(P, fFirstScreenName, const char), ) \
    X(EQuitDemo, 0x25C6F1CBu, Make, Once, After, (I, fEndDemoReason), ) \
    X(EReloadGame, 0x719CCA1Du, All, Both, After, (R, fRestartRace, GRuntimeInstance), ) \
    X(ERestartRace, 0x308383A4u, Make, Both, After, , ) \
    X(EAutoSave, 0x2EC2700Du, All, Drain, After, , ) \
    /* Career progress. */ \
    X(EEnterBin, 0x2AF7332Bu, All, Once, After, (I, fBinIndex), ) \
    X(EAwardUpgrade, 0x83ED76FEu, Make, Once, After, (U, fUpgradeKey), ) \
    X(EChangeState, 0x87DB3D2Cu, Make, Drain, After, (U, fActivityKey)(U, fStateKey), ) \
    X(EKnockoutRacer, 0x4DD829EAu, Make, Drain, After, (P, fRacer, GRacerInfo), ) \
    X(EAddSMS, 0x97EB86D4u, All, Drain, After, (I, fNumber), ) \
    /* Fade and loading screens. */ \
    X(EFadeScreenOn, 0x5F8C3748u, Make, Once, After, (B, fLoadingBarOnly), ) \
    X(EFadeScreenOff, 0x77803D76u, Make, Both, After, (I, fDurationScript), ) \
    X(EFadeScreenNoLoadingBarOn, 0xD1703F59u, All, Once, After, , ) \
    X(EFadeScreenNoLoadingBarOff, 0x7B129988u, All, Once, After, , ) \
    X(ELoadingScreenOn, 0x28F13822u, Make, Once, After, (I, fLoadingType), ) \
    X(ELoadingScreenOff, 0x396E0F75u, Make, Both, After, , ) \
    /* Front-end screens. */ \
    X(EShowResults, 0x60B06742u, Make, Once, After, (I, fResultType)(B, fCalledWhileDriving), ) \
    X(EShowMilestones, 0x6A15C6C7u, Make, Once, After, (I, fEnterSafehouseOnExit), ) \
    X(ERaceSheetOn, 0xB0F01146u, Make, Once, After, (I, fRivalFlow), ) \
    X(ERaceSheetOff, 0x1CEC643Eu, Make, Drain, After, , ) \
    X(EWorldMapOn, 0x8E73AD1Au, All, Once, After, , ) \
    X(EWorldMapOff, 0x49A7AFEFu, Make, Drain, After, , ) \
    X(EShowSMS, 0x86D32FBBu, All, Once, After, (I, fShowMsg), ) \
    X(EShowMarketingScreen, 0x312E1E33u, All, Once, After, (I, fShowFor), ) \
    X(EShowMessageScreen, 0xDE59505Au, All, Both, After, (U, fID), ) \
    X(ERequestEventInfoDialog, 0xE33BBBCAu, All, Drain, After, (I, fJoyPort)(R, fRaceActivity, GRuntimeInstance), ) \
    /* HUD messages. */ \
    X(EShowRaceCountdown, 0x4C7A247Au, All, Drain, After, , ) \
    X(EShowRaceOverMessage, 0x1CCA882Cu, All, Drain, After, (R, fPlayer, IPlayer), ) \
    X(EHideRaceOverMessage, 0xA537E70Fu, All, Once, After, (R, fPlayer, IPlayer), ) \
    X(EShowTimeExtension, 0xD44ED7B5u, All, Drain, After, (R, fPlayer, IPlayer)(F, fTimeToShow), ) \
    X(ETips, 0x479BEC5Cu, All, Never, After, (I, fPlayerIndex)(I, fTipNum), ) \
    X(EReloadHud, 0x42DFDB2Fu, All, Drain, After, , ) \
    /* Speech, music and sound states. */ \
    X(ESndGameState, 0x75B0D22Bu, All, Drain, After, (I, fState)(B, fTurningOn), ) \
    X(ETerminateMusic, 0xAE37AF4Au, All, Drain, After, , ) \
    X(EDDaySpeech, 0xA67E8286u, All, Drain, After, , ) \
    X(EDispIntroRace, 0xC6D64D12u, All, Drain, After, , ) \
    X(EJumpToStrategyFlow, 0x8CE4705Au, All, Drain, After, , ) \
    X(E911Call, 0x8BA7F63Du, All, Never, After, , ) \
    X(ECellCall, 0x885F756Eu, All, Drain, After, (I, fID), )
// clang-format on

EVENT_CATALOGUE(EVENT_FORM_DECLARE)
