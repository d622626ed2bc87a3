#include "world/collision_assets.h"

void WCollisionAssets::LoadCollisionPack(bChunk *)
{
    // TODO: the world-collision subsystem builds the pack here.
}

void WCollisionAssets::UnLoadCollisionPack(bChunk *)
{
    // TODO: the world-collision subsystem destroys the pack here.
}
