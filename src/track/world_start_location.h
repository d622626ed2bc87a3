#pragma once
// Where the player's car starts in a freshly loaded world (simulation axes).
namespace UMath
{
struct Vector3;
}

// The region's debug start (else the position passed in, facing +z), replaced by the start-up
// race's start marker when there is one, and the position by SkipFEOverrideStartPosition when set
// (debug_world.cpp).
void World_DEBUGStartLocation(UMath::Vector3 &position, UMath::Vector3 &direction);
