#pragma once
// Builds collision-bounds chunks (0x8003B900) for tests from a description in code: one nested
// chunk per collection, each collection at the first 16-byte-aligned address of its nested chunk,
// 48-byte records in tree order (the top-level nodes first, then each node's children
// consecutively, breadth first), quaternions as i16 fractions of 32767 and vectors as i16
// millimetres, then the point clouds. Alignment is computed for a chunk that will lie at byte
// `base` of a 16-byte-aligned buffer. Offsets are kept so that tests can damage fields.
#include "base/umath.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct BoundsNode
{
    std::string name;
    uint16_t flags = 0;                           // CollisionGeometry::BoundFlags
    UMath::Vector3 half = {0.0f, 0.0f, 0.0f};     // half dimensions, m
    UMath::Vector3 position = {0.0f, 0.0f, 0.0f}; // from the parent, m
    UMath::Vector4 orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    UMath::Vector3 pivot = {0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    std::string surface; // empty: inherit
    int cloud = -1;      // index of the collection's point cloud
    std::vector<BoundsNode> children;
};

struct BoundsCollectionDesc
{
    std::string name;
    std::vector<BoundsNode> nodes; // top level: normally the one root; empty gives no records
    std::vector<std::vector<UMath::Vector4>> clouds;
};

// Primitives and markers.
BoundsNode BoundsBox(const std::string &name, const UMath::Vector3 &half, const UMath::Vector3 &position,
                     uint16_t flags);
BoundsNode BoundsSphere(const std::string &name, float radius, const UMath::Vector3 &position, uint16_t flags);
// A joint record (kBounds_Joint_Female or kBounds_Joint_Male) at a position of the root.
BoundsNode BoundsJoint(const std::string &name, uint16_t jointFlag, const UMath::Vector3 &position);
// The "COG" marker a prop's root carries as a child: its centre of gravity, m from the root.
BoundsNode BoundsCog(const UMath::Vector3 &position);

class BoundsWriter
{
  public:
    static constexpr uint32_t kChunkId = 0x8003B900;
    static constexpr uint32_t kNestedId = 0x00000001;

    BoundsWriter &Add(const BoundsCollectionDesc &collection)
    {
        mCollections.push_back(collection);
        return *this;
    }

    // The whole bounds chunk, header included.
    std::vector<uint8_t> Chunk(size_t base = 0);

    // After Chunk: byte offsets from the chunk's header.
    size_t CollectionOffset(size_t i) const { return mCollectionOffsets[i]; }
    size_t RecordOffset(size_t collection, size_t record) const
    {
        return mCollectionOffsets[collection] + 16 + 48 * record;
    }
    size_t CloudHeaderOffset(size_t collection) const { return mCloudOffsets[collection]; }
    size_t NestedOffset(size_t i) const { return mNestedOffsets[i]; }
    // Record index of a node by name (first match) in collection i, or -1.
    int RecordIndex(size_t collection, const std::string &name) const;

  private:
    std::vector<BoundsCollectionDesc> mCollections;
    std::vector<size_t> mCollectionOffsets;
    std::vector<size_t> mCloudOffsets;
    std::vector<size_t> mNestedOffsets;
    std::vector<std::vector<std::string>> mRecordNames;
};
} // namespace testsupport
