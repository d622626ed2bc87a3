// The script hooks that drive gameplay characters: spawning and unspawning them, the messages to
// their cars' AI, and stimuli to their cars' event sequencers. A nil or foreign character, or one
// without a car, is no target: the hook does nothing.
#include "base/message.h"
#include "base/string_hash.h"
#include "gameplay/gcharacter.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/lua_hooks.h"
#include "main/event_sequencer.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"
#include "sim/sim.h"

namespace
{
GCharacter *AsCharacter(GRuntimeInstance *instance)
{
    return instance != nullptr && instance->GetType() == GCharacter::kType ? static_cast<GCharacter *>(instance)
                                                                           : nullptr;
}

// The simulation object of the character's spawned car, or null.
ISimable *SpawnedSimable(GRuntimeInstance *characterInst)
{
    GCharacter *character = AsCharacter(characterInst);
    IVehicle *vehicle = character != nullptr ? character->GetSpawnedVehicle() : nullptr;
    return vehicle != nullptr ? vehicle->GetSimable() : nullptr;
}

void PostToCar(Vexil::Message &message, const ISimable &car)
{
    message.SetID(car.GetWorldID());
    message.Post(UCrc32("AIAction"));
}
} // namespace

void Game_JackKnife(GRuntimeInstance *characterInst)
{
    if (ISimable *car = SpawnedSimable(characterInst))
    {
        MJackKnife message;
        PostToCar(message, *car);
    }
}

void Game_SetTrafficSpeed(GRuntimeInstance *characterInst, float speedDefault, float speedHighway)
{
    if (ISimable *car = SpawnedSimable(characterInst))
    {
        MSetTrafficSpeed message(speedDefault, speedHighway, 1);
        PostToCar(message, *car);
    }
}

void Game_SpawnCharacter(GRuntimeInstance *characterInst, GRuntimeInstance *spawnMarker, GRuntimeInstance *targetMarker,
                         float initialSpeed)
{
    GCharacter *character = AsCharacter(characterInst);
    UMath::Vector3 position, direction;
    if (character == nullptr || spawnMarker == nullptr || !spawnMarker->GetPosition(position) ||
        !spawnMarker->GetDirection(direction))
        return;
    const GMarker *target = targetMarker != nullptr && targetMarker->GetType() == GMarker::kType
                                ? static_cast<const GMarker *>(targetMarker)
                                : nullptr;
    character->Spawn(position, direction, target, initialSpeed);
}

void Game_UnspawnCharacter(GRuntimeInstance *characterInst)
{
    if (GCharacter *character = AsCharacter(characterInst))
        character->UnspawnWhenOffscreen();
}

void Game_SendCharacterStimulus(GRuntimeInstance *characterInst, const char *stimulus)
{
    GCharacter *character = AsCharacter(characterInst);
    IVehicle *vehicle = character != nullptr ? character->GetSpawnedVehicle() : nullptr;
    if (vehicle == nullptr)
        return;
    // A truck's scripted events belong to its trailer.
    IArticulatedVehicle *truck = nullptr;
    if (vehicle->QueryInterface(&truck) && truck->GetTrailer() != nullptr)
        vehicle = truck->GetTrailer();
    ISimable *car = vehicle->GetSimable();
    EventSequencer::IEngine *sequencer = car != nullptr ? car->GetEventSequencer() : nullptr;
    if (sequencer != nullptr)
        sequencer->ProcessStimulus(stringhash32(stimulus), Sim::GetTime(), nullptr, EventSequencer::QUEUE_ALLOW);
}
