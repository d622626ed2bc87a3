#pragma once
// Scenery chunks for tests and fuzz seeds, little-endian as on disc: a scenery section (0x80034100:
// header, object kinds, instances, box tree, override hook-ups, preculler bits), the override
// entries (0x34108), scenery groups (0x34109), model hierarchies (0x8003410B), the lighting tables
// (0x80034115) and a preculler fix-up script's text. Aligned sub-chunks put their data at 16-byte
// boundaries counted from the start of the bytes returned, so the buffer they are loaded from
// must be 16-aligned (LoadedChunks is); a chunk written after others takes the bytes before it as
// base.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct SceneryInfoDesc
{
    std::string name = "KIND";
    std::array<uint32_t, 4> modelHashes = {0, 0, 0, 0}; // high, medium, low, reflection
    float radius = 1.0f;
    uint32_t heirarchyHash = 0;
};

struct SceneryInstanceDesc
{
    int kind = 0;
    float position[3] = {0, 0, 0};
    float halfSize = 1.0f; // the box about the position
    uint32_t flags = 0;
    int precullerIndex = -1;
    std::array<int16_t, 9> rotation = {8192, 0, 0, 0, 8192, 0, 0, 0, 8192};
};

struct SceneryTreeNodeDesc
{
    float min[3] = {-1e6f, -1e6f, -1e6f};
    float max[3] = {1e6f, 1e6f, 1e6f};
    std::vector<int16_t> children; // -k node k, c >= 0 instance c
};

struct ScenerySectionDesc
{
    int sectionNumber = 101;
    std::vector<SceneryInfoDesc> kinds;
    std::vector<SceneryInstanceDesc> instances;
    // Empty: one root node holding every instance (at most five).
    std::vector<SceneryTreeNodeDesc> tree;
    bool writeTree = true;
    std::vector<std::pair<int16_t, int16_t>> hookups; // (override entry, instance)
    // Each entry lists the preculler cells from which an instance is hidden.
    std::vector<std::vector<int>> precullerCells;
};

// A section of the instances (one kind, or those given) under a five-way tree built bottom-up,
// each node's box the union of its children's.
ScenerySectionDesc BalancedScenerySection(const std::vector<SceneryInstanceDesc> &instances,
                                          const std::vector<SceneryInfoDesc> &kinds);

// A section chunk whose bytes start at base bytes into the loaded buffer.
std::vector<uint8_t> ScenerySectionChunk(const ScenerySectionDesc &d, size_t base = 0);

struct SceneryOverrideDesc
{
    int16_t section;
    int16_t instance;
    uint16_t flags;
};
std::vector<uint8_t> SceneryOverridesChunk(const std::vector<SceneryOverrideDesc> &entries);

struct SceneryGroupDesc
{
    std::string name;
    int16_t number = 1;
    std::vector<int16_t> overrides;
    bool barrier = false;
    bool driveThrough = false;
};
std::vector<uint8_t> SceneryGroupsChunk(const std::vector<SceneryGroupDesc> &groups, size_t base = 0);

struct SceneryHeirarchyDesc
{
    uint32_t nameHash;
    std::vector<std::pair<uint32_t, uint32_t>> nodes; // (node name, model hash)
};
std::vector<uint8_t> SceneryHeirarchiesChunk(const std::vector<SceneryHeirarchyDesc> &heirarchies,
                                             size_t base = 0);

struct SceneryLightContextDesc
{
    int16_t number;
    int numLights;
};
std::vector<uint8_t> SceneryLightingChunk(int tableSize, const std::vector<SceneryLightContextDesc> &contexts,
                                          size_t base = 0);

// "BOOBOO: region a SET|CLR b x y z" lines.
struct BooBooDesc
{
    std::string region;
    std::string operation;
    float x, y, z;
};
std::string PrecullerScriptText(const std::vector<BooBooDesc> &lines);
// The preculler bit of a position's 32 x 32 cell, as the culling computes it.
int PrecullerCell(float x, float y);
} // namespace testsupport
