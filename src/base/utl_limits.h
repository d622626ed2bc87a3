#pragma once
// The program's limits on live objects of each kind: the capacities of its fixed vectors and of the
// class-wide registries built on them. A registry never grows, so an entry beyond its capacity is
// refused (see base/utl_listable.h).

namespace UTL
{
namespace Limits
{

// Cameras, HUD and debugging.
constexpr unsigned int kCameraDirectors = 2;
constexpr unsigned int kDebugWatchCars = 2;
constexpr unsigned int kHuds = 2;

// Players, entities, pursuit and traffic.
constexpr unsigned int kInputPlayers = 8;
constexpr unsigned int kRecordablePlayers = 8;
constexpr unsigned int kPlayersPerList = 8;
constexpr unsigned int kEntitiesPerList = 8;
constexpr unsigned int kEntities = 8;
constexpr unsigned int kPursuits = 8;
constexpr unsigned int kRoadBlocks = 8;
constexpr unsigned int kTrafficCenters = 8;

// Vehicles and what follows each vehicle.
constexpr unsigned int kVehiclesPerList = 10;
constexpr unsigned int kVehicleSimables = 10;
constexpr unsigned int kVehicleManageNodes = 10;
constexpr unsigned int kVehicleRenderConns = 10;
constexpr unsigned int kSpikeables = 10;
constexpr unsigned int kCauses = 10;
constexpr unsigned int kCarSoundConns = 10;
constexpr unsigned int kHeliSoundConns = 10;
constexpr unsigned int kCarStates = 10;
constexpr unsigned int kHeliStates = 10;
constexpr unsigned int kVehicleCaches = 18;

// Sound and speech.
constexpr unsigned int kSndAttachables = 15;
constexpr unsigned int kEngineMappings = 24;
constexpr unsigned int kSampleWarppersPerList = 25;
constexpr unsigned int kSampleQueueItems = 43;
constexpr unsigned int kMomentStreamDescriptions = 64;
constexpr unsigned int kSpeechPairs = 264;

// Input.
constexpr unsigned int kActionQueues = 20;

// Simulation objects.
constexpr unsigned int kActivities = 40;
constexpr unsigned int kExplosions = 96;
constexpr unsigned int kSimpleBodies = 96;
constexpr unsigned int kWColliders = 100;
constexpr unsigned int kSimables = 160;
constexpr unsigned int kPhysicsObjects = 160;
constexpr unsigned int kRigidBodies = 160;
constexpr unsigned int kCollisionBodies = 160;
constexpr unsigned int kDisposables = 160;
constexpr unsigned int kSmackables = 160;
constexpr unsigned int kModels = 434;
constexpr unsigned int kEventSequencerEngines = 434;

} // namespace Limits
} // namespace UTL
