#pragma once
// The message classes that scripts can see, declared once: gmessages.h expands this table into the
// records, kinds and accessors, lua_messages.cpp into the table builders and the script delivery
// handlers, and the event registry binds them to the port "Gameplay" in the table's order.
//
//   GMESSAGE_CLASSES(X)       X(class, ports): every class, in order of binding; ports names where
//                             the game sends the class ("" when nothing sends it on a port)
//   GMESSAGE_FIELDS_<class>(F) F(type, name): the fields after the message header, in record order;
//                             member f<name>, accessors Get<name> / Set<name>, table key "<name>"
//
// Field types (each 4 bytes wide unless said otherwise, so compiled handler filters find a field
// at its byte offset after the header):
//   Float, Int, UInt     number (UInt converted as unsigned)
//   Bool                 boolean; held as a 32-bit word, 0 or 1
//   String               string (copied); nil for a null pointer
//   Simable              a simulation object's handle: "ISimable" userdata while it lives, else nil
//   Key                  GCollectionKey: "GRuntimeInstance" userdata of its runtime instance, or nil
//   CarState             JVX_CarState *: "JVX_CarState" userdata, nil for null
//   SpeechEvent          Speech::ScheduledSpeechEvent *: "Speech::ScheduledSpeechEvent" userdata
//   Vector3, Vector4     12 and 16 bytes; nil in the table
//   AttribKey            an attribute key held as unsigned int; nil in the table

// clang-format off
#define GMESSAGE_CLASSES(X) \
    X(MEnterFreeRoam, "") \
    X(MNotifyRaceTimeSecTick, "Gameplay") \
    X(MNotifyMilestoneProgress, "Gameplay") \
    X(MNotifyPlayerRep, "Gameplay") \
    X(MNotifyMilestoneReached, "Gameplay") \
    X(MTriggerExit, "Gameplay") \
    X(MICECameraFinished, "Gameplay") \
    X(MNotifyCellCallComplete, "Gameplay") \
    X(MEnteringGameplay, "Gameplay") \
    X(MNotifyEngineBlown, "Gameplay") \
    X(MJackKnife, "AIAction") \
    X(MNotifyMusicFlow, "PartUpdate InteractiveDone Init Terminate UserTunes") \
    X(MTriggerInside, "Gameplay") \
    X(MPerpBusted, "Gameplay and two police-side ports") \
    X(MUnspawnCop, "SoundAI") \
    X(MNotifyFinished, "Gameplay") \
    X(MNotifyChallengePassed, "Gameplay") \
    X(MAudioReflection, "FRONT_BARRIER FRONT_BARRIER_HIT") \
    X(MJumpCut, "CameraMessagePort") \
    X(MFlowReadyForOutro, "Gameplay") \
    X(MNotifyCellCallStarted, "Gameplay") \
    X(MNISComplete, "Gameplay") \
    X(MQuitToFrontEnd, "") \
    X(MNotifyMovieFinished, "Gameplay") \
    X(MNotifyRaceTime, "Gameplay") \
    X(MAcceptEnterCareerEvent, "Gameplay") \
    X(MNotifyRaceAbandoned, "Gameplay") \
    X(MSetCopsEnabled, "AICopManager") \
    X(MEnterSafeHouse, "Gameplay") \
    X(MEnterRaceOverFlow, "") \
    X(MAIEngineRev, "QRev RevOFF AIRev") \
    X(MNotifyVehicleDestroyed, "Gameplay") \
    X(MNotifyRacePlacement, "Gameplay") \
    X(MNotifySpeechStatus, "Gameplay and a speech port") \
    X(MReqRoadBlock, "Created Dodged Position ReqHeliJoin") \
    X(MNotifySimTick, "Gameplay") \
    X(MLoadingComplete, "Gameplay") \
    X(MBreakerStopCops, "AICopManager") \
    X(MSpawnTraffic, "") \
    X(MTriggerEnter, "Gameplay") \
    X(MNotifyMessageDone, "Gameplay") \
    X(MStateEnter, "") \
    X(MNotifySpeedTrap, "Gameplay") \
    X(MEnterPostRaceFlow, "") \
    X(MRestartRace, "Gameplay") \
    X(MSetTrafficSpeed, "AIAction") \
    X(MControlWayloom, "the interactive-music ports") \
    X(MDeclineEnterCareerEvent, "Gameplay") \
    X(MPerpEscaped, "Gameplay") \
    X(MPursuitOver, "") \
    X(MStateExit, "") \
    X(MNotifyRaceTimeExpired, "Gameplay") \
    X(MNotifyOnlineRaceOver, "") \
    X(MGamePlayMoment, "MomentStrm BlewByCop TireBlo") \
    X(MPlayerEnterPursuit, "") \
    X(MPursuitBreaker, "PursuitBreaker") \
    X(MSetCopAutoSpawnMode, "AICopManager") \
    X(MMiscSound, "Snd TunnelUpdate Infraction RBLOS") \
    X(MCountdownDone, "Gameplay") \
    X(MNotifyPursuitLength, "Gameplay") \
    X(MForcePursuitStart, "AICopManager") \
    X(MSpawnCop, "") \
    X(MReqBackup, "Request ReqDenied") \
    X(MNotifyTimer, "Gameplay") \
    X(MNotifyKnockedOut, "Gameplay")

// Sent on "Gameplay": scripts receive these.
#define GMESSAGE_FIELDS_MAcceptEnterCareerEvent(F)
#define GMESSAGE_FIELDS_MCountdownDone(F)
#define GMESSAGE_FIELDS_MDeclineEnterCareerEvent(F)
#define GMESSAGE_FIELDS_MEnterSafeHouse(F) F(String, ZoneType)
#define GMESSAGE_FIELDS_MEnteringGameplay(F)
#define GMESSAGE_FIELDS_MFlowReadyForOutro(F)
#define GMESSAGE_FIELDS_MICECameraFinished(F)
#define GMESSAGE_FIELDS_MLoadingComplete(F)
#define GMESSAGE_FIELDS_MNISComplete(F) F(String, NISName)
#define GMESSAGE_FIELDS_MNotifyCellCallComplete(F)
#define GMESSAGE_FIELDS_MNotifyCellCallStarted(F)
#define GMESSAGE_FIELDS_MNotifyChallengePassed(F) F(String, ChallengeName)
#define GMESSAGE_FIELDS_MNotifyEngineBlown(F) F(Simable, Racer)
#define GMESSAGE_FIELDS_MNotifyFinished(F) F(Key, Sender)
#define GMESSAGE_FIELDS_MNotifyKnockedOut(F) F(Simable, Racer)
#define GMESSAGE_FIELDS_MNotifyMessageDone(F)
#define GMESSAGE_FIELDS_MNotifyMilestoneProgress(F) F(String, MilestoneName) F(Float, ValueReached)
#define GMESSAGE_FIELDS_MNotifyMilestoneReached(F) F(String, MilestoneName) F(Float, ValueReached)
#define GMESSAGE_FIELDS_MNotifyMovieFinished(F)
#define GMESSAGE_FIELDS_MNotifyPlayerRep(F) F(Simable, Racer) F(Int, RepPoints)
#define GMESSAGE_FIELDS_MNotifyPursuitLength(F) F(Simable, Perpetrator) F(Float, PursuitLength)
#define GMESSAGE_FIELDS_MNotifyRaceAbandoned(F)
#define GMESSAGE_FIELDS_MNotifyRacePlacement(F) F(Key, Activity) F(Simable, Racer) F(Int, Placing)
#define GMESSAGE_FIELDS_MNotifyRaceTime(F) F(Float, TimeElapsed) F(Bool, TimeIsLimited) F(Float, TimeRemaining)
#define GMESSAGE_FIELDS_MNotifyRaceTimeExpired(F)
#define GMESSAGE_FIELDS_MNotifyRaceTimeSecTick(F) F(Float, TimeElapsed)
#define GMESSAGE_FIELDS_MNotifySimTick(F) F(Float, SimTime) F(Float, TimeStep)
#define GMESSAGE_FIELDS_MNotifySpeechStatus(F) F(SpeechEvent, Event)
#define GMESSAGE_FIELDS_MNotifySpeedTrap(F) F(Key, TrapActivity) F(Simable, Racer) F(Float, SpeedKmh)
#define GMESSAGE_FIELDS_MNotifyTimer(F) F(String, Name)
#define GMESSAGE_FIELDS_MNotifyVehicleDestroyed(F) F(Simable, Racer)
#define GMESSAGE_FIELDS_MPerpBusted(F) F(Simable, Perpetrator)
#define GMESSAGE_FIELDS_MPerpEscaped(F) F(Simable, Perpetrator)
#define GMESSAGE_FIELDS_MRestartRace(F)
#define GMESSAGE_FIELDS_MTriggerEnter(F) F(Key, Sender) F(Simable, Element)
#define GMESSAGE_FIELDS_MTriggerExit(F) F(Key, Sender) F(Simable, Element)
#define GMESSAGE_FIELDS_MTriggerInside(F) F(Key, Sender) F(Simable, Element)

// Sent only on other ports: scripts never receive these.
#define GMESSAGE_FIELDS_MAIEngineRev(F) F(UInt, hSimable) F(UInt, CarID) F(CarState, CarState) F(UInt, PatterToPlay)
#define GMESSAGE_FIELDS_MAudioReflection(F) F(Int, PlayerNum) F(Float, Dist) F(Bool, Covered)
#define GMESSAGE_FIELDS_MBreakerStopCops(F) F(Vector3, InitialPos) F(Float, Duration) F(Float, Radius)
#define GMESSAGE_FIELDS_MControlWayloom(F) F(Bool, Licenced) F(UInt, PathEvent) F(UInt, PathControl) F(UInt, PartID)
#define GMESSAGE_FIELDS_MForcePursuitStart(F) F(Int, MinHeatLevel)
#define GMESSAGE_FIELDS_MGamePlayMoment(F) \
    F(Vector4, Position) F(Vector4, Vector) F(Vector4, Velocity) F(UInt, hSimable) F(AttribKey, AttribKey)
#define GMESSAGE_FIELDS_MJackKnife(F)
#define GMESSAGE_FIELDS_MJumpCut(F) F(UInt, AnchorWorldID)
#define GMESSAGE_FIELDS_MMiscSound(F) F(Int, SoundID)
#define GMESSAGE_FIELDS_MNotifyMusicFlow(F) F(Int, Part)
#define GMESSAGE_FIELDS_MPursuitBreaker(F) F(Bool, StartBreaker)
#define GMESSAGE_FIELDS_MReqBackup(F) F(Int, BackupType)
#define GMESSAGE_FIELDS_MReqRoadBlock(F) F(Int, Data)
#define GMESSAGE_FIELDS_MSetCopAutoSpawnMode(F) F(Bool, AutoSpawnMode)
#define GMESSAGE_FIELDS_MSetCopsEnabled(F) F(Bool, CopsEnabled)
#define GMESSAGE_FIELDS_MSetTrafficSpeed(F) F(Float, SpeedDefault) F(Float, SpeedHighway) F(UInt, FixSpeed)
#define GMESSAGE_FIELDS_MUnspawnCop(F) F(Simable, CopHandle) F(Int, Param)

// Sent by no code; MStateEnter and MStateExit an activity hands to its own handlers directly.
#define GMESSAGE_FIELDS_MEnterFreeRoam(F)
#define GMESSAGE_FIELDS_MEnterPostRaceFlow(F)
#define GMESSAGE_FIELDS_MEnterRaceOverFlow(F)
#define GMESSAGE_FIELDS_MPlayerEnterPursuit(F)
#define GMESSAGE_FIELDS_MQuitToFrontEnd(F)
#define GMESSAGE_FIELDS_MNotifyOnlineRaceOver(F) F(Bool, ShowPostRace)
#define GMESSAGE_FIELDS_MPursuitOver(F) F(Simable, Perpetrator)
#define GMESSAGE_FIELDS_MSpawnCop(F) \
    F(Vector3, InitialPos) F(Vector3, InitialVec) F(String, VehicleName) F(Bool, InPursuit) F(Bool, RoadBlock)
#define GMESSAGE_FIELDS_MSpawnTraffic(F) F(Vector3, InitialPos) F(Vector3, InitialVec) F(String, VehicleName)
#define GMESSAGE_FIELDS_MStateEnter(F)
#define GMESSAGE_FIELDS_MStateExit(F)
// clang-format on

// The number of classes in the table.
#define GMESSAGE_COUNT_ONE(C, P) +1
constexpr int kNumGameplayMessageClasses = 0 GMESSAGE_CLASSES(GMESSAGE_COUNT_ONE);
#undef GMESSAGE_COUNT_ONE
static_assert(kNumGameplayMessageClasses == 65, "every script-visible message class is in the table");
