// Seeds: a bank chunk and a skeleton chunk (images 16-aligned 8 bytes into their data) followed by
// a cut-scene directory with scene load data and candidate data; the disc's arrest scene file (the
// cars' skeleton, a bank and the scene data) and the disc's cut-scene directory.
#include "seeds.h"
#include "support/anim_chunk_writer.h"
#include "support/arrest_scene_writer.h"
#include "anim/jvgl4_anim_fixture.h"

namespace anim_chunks_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    std::vector<uint8_t> file = ImageChunk(0x00E34010, animtest::BankImage({{"idle", 15}, {"run", 22}}));
    std::vector<uint8_t> skeleton = ImageChunk(0x00E34009, SkeletonImage("ROOT"), 8 + (16 - file.size() % 16) % 16);
    file.insert(file.end(), skeleton.begin(), skeleton.end());
    seeds.push_back(file);
    CandidateSpec spec;
    spec.counts[0] = 1;
    spec.counts[5] = 1;
    spec.raceStarts = {{0x1234, 2}};
    spec.moments = {{0x1234, 12}};
    std::vector<uint8_t> directory =
        DirectoryChunk({DataChunk(0x00037060, SceneLoadData({{0x1234, 1, 0, 1, 1}}, {"a.bun", "b.bun"})),
                        DataChunk(0x00037070, CandidateData(spec))});
    seeds.push_back(directory);
    // The directory's data alone: the container form.
    seeds.push_back(std::vector<uint8_t>(directory.begin() + 8, directory.end()));
    seeds.push_back(ArrestSceneFile("ArrestM01"));
    seeds.push_back(ArrestSceneDirectoryChunk());
}

fuzz::SeedRegistration reg("anim_chunks", &WriteSeeds);
} // namespace anim_chunks_seeds
