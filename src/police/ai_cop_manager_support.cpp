// The cop manager's reinforcements and ground support.
#include "police/ai_cop_manager.h"

bool AICopManager::SpawnPursuitCar(IPursuit *)
{
    // TODO: the reinforcement work places a car (or the helicopter) behind or ahead of the target.
    return false;
}

bool AICopManager::SpawnPursuitCarByName(IPursuit *, const char *)
{
    // TODO: the reinforcement work takes the named car from the cache and places it for the pursuit.
    return false;
}

void AICopManager::UpdateSupportCops(IPursuit *)
{
    // TODO: the ground-support work serves the pursuit's pending heavy or leader request.
}
