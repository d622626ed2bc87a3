// Seeds: a container with a race-start scene (a car animation, a prop and a character) and a
// second header with its own prop, and a location scene with an overlay and no records.
#include "seeds.h"
#include "support/anim_entity_writer.h"
#include "support/anim_scene_writer.h"

namespace anim_scene_data_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    SceneHeaderSpec race;
    race.hash = 0x1234;
    race.name = "Fuzz";
    race.type = 0;
    race.haveCarAnimation = 1;
    race.startFrame = 30;
    race.vanishFrame = 300;
    PropRecordSpec prop;
    prop.instanceHash = 0x51;
    CharacterRecordSpec hero;
    hero.instanceHash = 0x52;
    hero.transAnim = 0x00011F5F;
    SceneHeaderSpec second = race;
    second.hash = 0x5678;
    second.type = 2;
    SceneDataWriter two;
    two.Header(race).Entity(PropRecord(prop)).Entity(CharacterRecord(hero)).Header(second).Entity(PropRecord(prop));
    seeds.push_back(two.Build());
    SceneHeaderSpec location;
    location.hash = 0x9ABC;
    location.name = "Spot";
    location.type = 4;
    location.overlay = "OVERLAY_A";
    seeds.push_back(SceneDataFile(location));
}

fuzz::SeedRegistration reg("anim_scene_data", &WriteSeeds);
} // namespace anim_scene_data_seeds
