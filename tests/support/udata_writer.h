#pragma once
// Builds tagged data blocks in memory for tests, in the host's byte order and unresolved (every
// header embedded, offsets in place): the root header first, then each group's child array (its
// child groups, then its data headers) in breadth-first order, then the payloads, every part on a
// 16-byte boundary. The offsets of every header and payload are kept so tests can damage a block.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport
{
// Four characters packed most significant first ("Sect").
constexpr uint32_t UTag(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}
// An indexed tag: two type characters and a 16-bit index.
constexpr uint32_t UIndexedTag(const char (&type)[3], uint16_t index)
{
    return (uint32_t(uint8_t(type[0])) << 24) | (uint32_t(uint8_t(type[1])) << 16) | index;
}
// The type of an indexed tag: its two characters and two spaces.
constexpr uint32_t UIndexedType(const char (&type)[3])
{
    return (uint32_t(uint8_t(type[0])) << 24) | (uint32_t(uint8_t(type[1])) << 16) | 0x2020u;
}

// A payload in the host's byte order.
class UPayload
{
  public:
    UPayload &Word(uint32_t value) { return Bytes(&value, 4); }
    UPayload &Float(float value) { return Bytes(&value, 4); }
    UPayload &Byte(uint8_t value) { return Bytes(&value, 1); }
    UPayload &Bytes(const void *data, size_t size)
    {
        const uint8_t *p = static_cast<const uint8_t *>(data);
        mBytes.insert(mBytes.end(), p, p + size);
        return *this;
    }
    UPayload &Append(const UPayload &other) { return Bytes(other.mBytes.data(), other.mBytes.size()); }
    // Pads with zeros to a multiple of alignment.
    UPayload &Align(size_t alignment)
    {
        while (mBytes.size() % alignment)
            mBytes.push_back(0);
        return *this;
    }
    size_t Size() const { return mBytes.size(); }
    const std::vector<uint8_t> &Data() const { return mBytes; }

  private:
    std::vector<uint8_t> mBytes;
};

class UDataWriter
{
  public:
    static constexpr uint32_t kIndexed = 0x80000000u;
    static constexpr uint32_t kEmbedded = 0x40000000u;
    static constexpr uint32_t kDataSorted = 0x10000000u;
    static constexpr uint32_t kGroupSorted = 0x08000000u;

    // The root is group 0.
    explicit UDataWriter(uint32_t rootTag, bool indexed = false)
    {
        mGroups.push_back(Node{rootTag, indexed, -1, {}, {}});
    }

    // Returns the new group's id; children keep the order in which they are added.
    int Group(int parent, uint32_t tag, bool indexed = false)
    {
        mGroups.push_back(Node{tag, indexed, parent, {}, {}});
        int id = static_cast<int>(mGroups.size()) - 1;
        mGroups[parent].groups.push_back(id);
        return id;
    }
    // Returns the new data item's id.
    int Data(int group, uint32_t tag, const UPayload &payload, uint32_t count, bool indexed = false)
    {
        mItems.push_back({tag, indexed, count, payload});
        int id = static_cast<int>(mItems.size()) - 1;
        mGroups[group].items.push_back(id);
        return id;
    }
    void SetSorted(int group, bool groupsSorted, bool dataSorted)
    {
        mGroups[group].groupsSorted = groupsSorted;
        mGroups[group].dataSorted = dataSorted;
    }

    std::vector<uint8_t> Build()
    {
        std::vector<uint8_t> out(16, 0);
        mGroupAt.assign(mGroups.size(), 0);
        mItemAt.assign(mItems.size(), 0);
        mPayloadAt.assign(mItems.size(), 0);
        mArrayAt.assign(mGroups.size(), 0);
        // Child arrays, breadth first.
        std::vector<int> queue = {0};
        for (size_t q = 0; q < queue.size(); ++q)
        {
            Node &g = mGroups[queue[q]];
            mArrayAt[queue[q]] = out.size();
            for (int child : g.groups)
            {
                mGroupAt[child] = out.size();
                out.resize(out.size() + 16, 0);
                queue.push_back(child);
            }
            for (int item : g.items)
            {
                mItemAt[item] = out.size();
                out.resize(out.size() + 16, 0);
            }
        }
        for (size_t i = 0; i < mItems.size(); ++i)
        {
            mPayloadAt[i] = out.size();
            const std::vector<uint8_t> &bytes = mItems[i].payload.Data();
            out.insert(out.end(), bytes.begin(), bytes.end());
            out.resize((out.size() + 15) & ~size_t(15), 0);
        }
        for (size_t i = 0; i < mGroups.size(); ++i)
        {
            const Node &g = mGroups[i];
            uint32_t flags = kEmbedded | static_cast<uint32_t>(g.groups.size());
            flags |= g.indexed ? kIndexed : 0;
            flags |= g.groupsSorted ? kGroupSorted : 0;
            flags |= g.dataSorted ? kDataSorted : 0;
            uint32_t offset = static_cast<uint32_t>((mArrayAt[i] - mGroupAt[i]) / 16);
            Put(out, mGroupAt[i], {g.tag, flags, static_cast<uint32_t>(g.items.size()), offset});
        }
        for (size_t i = 0; i < mItems.size(); ++i)
        {
            const Item &d = mItems[i];
            uint32_t flags =
                kEmbedded | (d.indexed ? kIndexed : 0) | static_cast<uint32_t>(d.payload.Size() & 0xFFFFFF);
            Put(out, mItemAt[i], {d.tag, flags, d.count, static_cast<uint32_t>(mPayloadAt[i] - mItemAt[i])});
        }
        return out;
    }

    // Byte offsets in the last Build.
    size_t GroupAt(int group) const { return mGroupAt[group]; }
    size_t ItemAt(int item) const { return mItemAt[item]; }
    size_t PayloadAt(int item) const { return mPayloadAt[item]; }

  private:
    struct Node
    {
        uint32_t tag;
        bool indexed;
        int parent;
        std::vector<int> groups;
        std::vector<int> items;
        bool groupsSorted = false;
        bool dataSorted = false;
    };
    struct Item
    {
        uint32_t tag;
        bool indexed;
        uint32_t count;
        UPayload payload;
    };

    static void Put(std::vector<uint8_t> &out, size_t at, const std::vector<uint32_t> &words)
    {
        memcpy(out.data() + at, words.data(), words.size() * 4);
    }

    std::vector<Node> mGroups;
    std::vector<Item> mItems;
    std::vector<size_t> mGroupAt, mItemAt, mPayloadAt, mArrayAt;
};

// A block copied into 16-byte aligned memory (game memory, below 4 GB), as loaders hold it.
class UBlock
{
  public:
    explicit UBlock(const std::vector<uint8_t> &bytes, size_t slack = 0) : mLines((bytes.size() + slack + 15) / 16 + 1)
    {
        memcpy(mLines.data(), bytes.data(), bytes.size());
        mSize = static_cast<unsigned int>(bytes.size());
    }
    unsigned char *Data() { return reinterpret_cast<unsigned char *>(mLines.data()); }
    unsigned int Size() const { return mSize; }
    uint32_t &WordAt(size_t at) { return *reinterpret_cast<uint32_t *>(Data() + at); }

  private:
    struct alignas(16) Line
    {
        uint8_t b[16];
    };
    std::vector<Line> mLines;
    unsigned int mSize;
};
} // namespace testsupport
