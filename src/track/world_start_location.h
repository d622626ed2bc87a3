#pragma once
// Where the player's car starts in a freshly loaded world (simulation axes).
namespace UMath
{
struct Vector3;
}

// The start-up race's start marker, or the world origin facing +z.
// TODO: the world data work completes this (the region's start location without a race); until
// then a world without a start-up race starts at the origin.
void World_DEBUGStartLocation(UMath::Vector3 &position, UMath::Vector3 &direction);
