#pragma once
// The city of the synthesised disc: region "QR" of track 2000, a grid of blocks and streets cut
// into streamed sections, with its roads, collision, scenery, textures, lights, sky, sun and look.
// Test and demo data in the game's own formats; the disc writer composes it.
//
//   db content:   AddCityAttributes(schema, db)       the looks, the cameras, the road surfaces
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
class VaultSchema;
class VaultDesc;

// The city's vault content in "db": the "visuallook" collections "default", "sunset", "uves" and
// "copcam"; the "simsurface" collections "kerb" and "wall" beside the race's "asphalt" (the class
// must already declare the tyre grips); the "camerainfo" collections of the chase views and the
// "ecar" "default" record naming them.
void AddCityAttributes(VaultSchema &schema, VaultDesc &db);
} // namespace testsupport
