// Seeds: characters on the shared skeleton and on the 48-bone rig with their animations, a prop,
// and a record of another type.
#include "base/string_hash.h"
#include "seeds.h"
#include "support/anim_entity_writer.h"

namespace anim_entity_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    CharacterRecordSpec shared;
    shared.transAnim = bStringHash("walk");
    shared.playFlags = 0x60;
    shared.loopEnd = 4;
    seeds.push_back(CharacterRecord(shared));
    CharacterRecordSpec rig;
    rig.skeleton = bStringHash("FACE_RIG");
    rig.skelAnim = bStringHash("skel");
    rig.playSpeed = 2.0f;
    rig.playFlags = 0x10;
    seeds.push_back(CharacterRecord(rig));
    PropRecordSpec prop;
    prop.lodHashes[0] = 0x1234;
    seeds.push_back(PropRecord(prop));
    seeds.push_back({3, 0, 0, 0});
}

fuzz::SeedRegistration reg("anim_entity", &WriteSeeds);
} // namespace anim_entity_seeds
