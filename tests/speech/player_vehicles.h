#pragma once
// Player cars for the speech tests that ask what the player drives: pvehicle collections with a
// verbal type under the collection families the radio refuses to describe. Add them to a sound AI
// world's vault with PlayerVehicles() and make one the sound AI's player car with SetPlayerVehicle.
//
//   "tractors" (root) -> "default" -> "player" (kPlayerVerbalType) -> "tunedplayer"
//                                  -> "exotic" (Type_car_type_Exotic), "silent" (no verbal type)
//                                  -> "traffic" -> "trafficbase" -> "trafficsedan"
//                                  -> "cops" -> "copmidsize"
//                     -> "semi" (below "tractors", but not through "default")
//   "loner" (root, no "default" above it)
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "speech/sound_ai.h"
#include "support/sim_fixture.h"

namespace speechtest
{
constexpr uint32_t kPlayerVerbalType = 0x40;

inline testsupport::SimHarness::Extra PlayerVehicles()
{
    return [](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
    {
        schema.Type("unsigned int", 4);
        schema.Class("pvehicle")
            .Laid("VerbalType", "unsigned int", 64)
            .LayoutSize(Attrib::Gen::pvehicle::GetLayoutSize());
        vault.ExportClass("pvehicle");
        // "default" below "tractors": the walk stops at "default" and never sees it.
        vault.Collection("pvehicle", "tractors");
        vault.Collection("pvehicle", "default", "tractors");
        vault.Collection("pvehicle", "semi", "tractors").Set("VerbalType", 8u);
        vault.Collection("pvehicle", "player", "default").Set("VerbalType", kPlayerVerbalType);
        vault.Collection("pvehicle", "tunedplayer", "player");
        vault.Collection("pvehicle", "exotic", "default")
            .Set("VerbalType", static_cast<uint32_t>(Type_car_type_Exotic));
        vault.Collection("pvehicle", "silent", "default").Set("VerbalType", 0u);
        vault.Collection("pvehicle", "traffic", "default");
        vault.Collection("pvehicle", "trafficbase", "traffic");
        vault.Collection("pvehicle", "trafficsedan", "trafficbase").Set("VerbalType", 4u);
        vault.Collection("pvehicle", "cops", "default");
        vault.Collection("pvehicle", "copmidsize", "cops").Set("VerbalType", 2u);
        vault.Collection("pvehicle", "loner").Set("VerbalType", 16u);
    };
}

// The sound AI's player car becomes the collection, of the colour (0 while unknown).
inline void SetPlayerVehicle(SoundAI &ai, const char *collection, uint32_t color)
{
    ai.mPVehicle = Attrib::Gen::pvehicle(Attrib::StringToKey(collection));
    ai.mPlayerCarCustomData.color = color;
    ai.mPlayerCarCustom = &ai.mPlayerCarCustomData;
}
} // namespace speechtest
