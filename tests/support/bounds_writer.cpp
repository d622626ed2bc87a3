/*
 * Turns trees of bounds nodes into the binary collision chunk. For each collection, Chunk pads to
 * alignment, has Flatten put the tree in record order, writes each node through Record, then adds
 * the point clouds. On the way it notes offsets and record names, which the lookup methods read,
 * so Chunk must run before them.
 */
#include "support/bounds_writer.h"

#include "base/string_hash.h"
#include "support/chunk_writer.h"

#include <cmath>
#include <deque>

namespace testsupport
{
namespace
{
// An empty name is stored as 0 instead of being hashed, which is how a node without a surface is
// written.
uint32_t Hash(const std::string &name)
{
    return name.empty() ? 0u : stringhash32(name.c_str());
}

// Rounds to the nearest step and keeps the two's complement bits: -0.25 m at scale 1000 is -250,
// stored as 0xFF06. The scaled value must fit 16 signed bits, so lengths in millimetres reach
// about 32.767 m either way.
uint16_t Fixed(float value, float scale)
{
    return static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * scale)));
}

void Millimetres(ChunkWriter &w, const UMath::Vector3 &v)
{
    w.Half(Fixed(v.x, 1000.0f)).Half(Fixed(v.y, 1000.0f)).Half(Fixed(v.z, 1000.0f));
}

// Points into the caller's tree, which must outlive it. childIndex is the record index of the
// first child, or -1 for a leaf.
struct Placed
{
    const BoundsNode *node;
    int childIndex;
};

// Tree order: the top-level nodes, then each node's children as one consecutive block.
std::vector<Placed> Flatten(const std::vector<BoundsNode> &nodes)
{
    std::vector<Placed> order;
    // Holds indices, because order may reallocate as it grows. For a root with children A and B,
    // where A has a child C, the result is root, A, B, C, with childIndex 1 for the root, 3 for A
    // and -1 for B and C.
    std::deque<size_t> pending;
    for (const BoundsNode &node : nodes)
    {
        order.push_back({&node, -1});
        pending.push_back(order.size() - 1);
    }
    while (!pending.empty())
    {
        size_t at = pending.front();
        pending.pop_front();
        const BoundsNode *node = order[at].node;
        if (node->children.empty())
            continue;
        // Must be taken before the children are pushed: the current size is where the first of
        // them lands.
        order[at].childIndex = static_cast<int>(order.size());
        for (const BoundsNode &child : node->children)
        {
            order.push_back({&child, -1});
            pending.push_back(order.size() - 1);
        }
    }
    return order;
}

void Record(ChunkWriter &w, const Placed &placed)
{
    // The fields add up to 48 bytes, the stride RecordOffset relies on, so a field added or
    // resized here must be matched there.
    const BoundsNode &n = *placed.node;
    const float q = 32767.0f;
    w.Half(Fixed(n.orientation.x, q)).Half(Fixed(n.orientation.y, q));
    w.Half(Fixed(n.orientation.z, q)).Half(Fixed(n.orientation.w, q));
    Millimetres(w, n.position);
    w.Half(n.flags);
    Millimetres(w, n.half);
    // The child count has one byte, so a node can have at most 255 children. A cloud of -1 becomes
    // 0xFF.
    w.Byte(static_cast<uint8_t>(n.children.size()));
    w.Byte(static_cast<uint8_t>(static_cast<int8_t>(n.cloud)));
    Millimetres(w, n.pivot);
    w.Half(static_cast<uint16_t>(static_cast<int16_t>(placed.childIndex)));
    w.Float(n.radius);
    w.Word(Hash(n.surface));
    w.Word(Hash(n.name));
    w.Word(0); // fCollection, set on load
}
} // namespace

BoundsNode BoundsBox(const std::string &name, const UMath::Vector3 &half, const UMath::Vector3 &position,
                     uint16_t flags)
{
    BoundsNode node;
    node.name = name;
    node.flags = flags;
    node.half = half;
    node.position = position;
    return node;
}

BoundsNode BoundsSphere(const std::string &name, float radius, const UMath::Vector3 &position, uint16_t flags)
{
    BoundsNode node;
    node.name = name;
    node.flags = flags;
    node.half = {radius, radius, radius};
    node.radius = radius;
    node.position = position;
    return node;
}

BoundsNode BoundsJoint(const std::string &name, uint16_t jointFlag, const UMath::Vector3 &position)
{
    BoundsNode node;
    node.name = name;
    node.flags = jointFlag;
    node.position = position;
    return node;
}

BoundsNode BoundsCog(const UMath::Vector3 &position)
{
    BoundsNode node;
    node.name = "COG";
    node.position = position;
    return node;
}

std::vector<uint8_t> BoundsWriter::Chunk(size_t base)
{
    // Cleared so that Chunk can be called again, for example with another base, without mixing in
    // old offsets.
    mCollectionOffsets.clear();
    mCloudOffsets.clear();
    mNestedOffsets.clear();
    mRecordNames.clear();
    ChunkWriter w;
    w.Begin(kChunkId);
    for (const BoundsCollectionDesc &c : mCollections)
    {
        mNestedOffsets.push_back(w.Size());
        w.Begin(kNestedId);
        // The collection starts at the first 16-byte-aligned address of the nested chunk's data.
        while ((base + w.Size()) % 16 != 0)
            w.Byte(0xCD);
        mCollectionOffsets.push_back(w.Size());
        std::vector<Placed> order = Flatten(c.nodes);
        // This 16-byte header comes before the records, hence the 16 in RecordOffset.
        w.Word(Hash(c.name)).Word(static_cast<uint32_t>(order.size())).Word(0).Word(0);
        mRecordNames.emplace_back();
        for (const Placed &placed : order)
        {
            Record(w, placed);
            mRecordNames.back().push_back(placed.node->name);
        }
        // Written even without clouds, with a count of 0. Header, records and points are all
        // multiples of 16 bytes, so alignment carries through to here.
        mCloudOffsets.push_back(w.Size());
        w.Word(static_cast<uint32_t>(c.clouds.size())).Word(0).Word(0).Word(0);
        for (const std::vector<UMath::Vector4> &cloud : c.clouds)
        {
            w.Word(static_cast<uint32_t>(cloud.size())).Word(0).Word(0).Word(0);
            for (const UMath::Vector4 &v : cloud)
                w.Float(v.x).Float(v.y).Float(v.z).Float(v.w);
        }
        w.End();
    }
    w.End();
    return w.Bytes();
}

int BoundsWriter::RecordIndex(size_t collection, const std::string &name) const
{
    const std::vector<std::string> &names = mRecordNames[collection];
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (names[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace testsupport
