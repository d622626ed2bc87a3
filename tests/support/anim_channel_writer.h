#pragma once
// Builders of the raw, phase, pose, event and compound animation records (attribute blocks and
// banks come from support/anim_codec_writer.h), written into a section of an ELF image being built (records 4-byte
// aligned, pointers as relocated words, fields big-endian). Each gives the record's section offset.
#include "support/anim_codec_writer.h"
#include "support/elf32_writer.h"

#include <cstdint>
#include <vector>

namespace testsupport
{
// A raw pose channel (type 0): one group of codes per bone (0 quaternion, 1 Euler, 2
// translation), both signatures alike unless interpSig is given; frames of floats.
inline uint32_t WriteRawPose(Elf32Writer &w, int s, const std::vector<std::vector<int32_t>> &groups,
                             const std::vector<std::vector<float>> &frames, int32_t frameSize = -1,
                             const std::vector<int32_t> *interpSig = nullptr)
{
    std::vector<int32_t> sig;
    for (const auto &g : groups)
    {
        sig.push_back(static_cast<int32_t>(g.size()));
        sig.insert(sig.end(), g.begin(), g.end());
    }
    if (frameSize < 0)
        frameSize = frames.empty() ? 0 : static_cast<int32_t>(frames[0].size());
    w.Align(s, 4);
    const uint32_t at = w.BE16(s, 0);
    w.BE16(s, 0xC5C5);
    w.BE32(s, static_cast<uint32_t>(sig.size()));
    w.BE32(s, static_cast<uint32_t>(frameSize));
    w.BE32(s, static_cast<uint32_t>(frames.size()));
    for (int32_t v : sig)
        w.BE32(s, static_cast<uint32_t>(v));
    for (int32_t v : interpSig != nullptr ? *interpSig : sig)
        w.BE32(s, static_cast<uint32_t>(v));
    for (const auto &f : frames)
        for (float v : f)
            w.BEFloat(s, v);
    return at;
}

// A raw linear channel (type 2): frames[frame][dof], each dof to its output index.
inline uint32_t WriteRawLinear(Elf32Writer &w, int s, const std::vector<uint16_t> &indices,
                               const std::vector<std::vector<float>> &frames)
{
    w.Align(s, 4);
    const uint32_t at = w.BE16(s, 2);
    w.BE16(s, 0xC5C5);
    w.BE16(s, static_cast<uint16_t>(indices.size()));
    w.BE16(s, static_cast<uint16_t>(frames.size()));
    for (uint16_t i : indices)
        w.BE16(s, i);
    const uint32_t table = ((static_cast<uint32_t>(indices.size()) + 1) * 2) & ~3u;
    w.Zeros(s, table - 2 * indices.size());
    for (const auto &f : frames)
        for (float v : f)
            w.BEFloat(s, v);
    return at;
}

// Decode word of a state field: stored form (0 1 bit, 1 2 bits, 2 4 bits, 3 byte, 4 u16, 5 u32),
// destination width in bytes (1, 2 or 4) and offset.
inline uint16_t StateField(unsigned form, unsigned width, unsigned offset)
{
    return static_cast<uint16_t>((form << 13) | ((width - 1) << 11) | (offset & 0xFF));
}

struct StateKey
{
    float time;
    std::vector<uint8_t> packed;
};

// A raw state channel (type 16): keys of keySize bytes (time, then the packed bytes, zero-filled).
inline uint32_t WriteRawState(Elf32Writer &w, int s, uint16_t numFrames, const std::vector<uint16_t> &fields,
                              const std::vector<StateKey> &keys, uint8_t keySize)
{
    w.Align(s, 4);
    const uint32_t at = w.BE16(s, 16);
    w.BE16(s, 0xC5C5);
    w.BE16(s, numFrames);
    w.BE16(s, static_cast<uint16_t>(keys.size()));
    const uint8_t counts[2] = {static_cast<uint8_t>(fields.size()), keySize};
    w.Bytes(s, counts, 2);
    for (uint16_t f : fields)
        w.BE16(s, f);
    w.Align(s, 4);
    for (const StateKey &k : keys)
    {
        w.BEFloat(s, k.time);
        std::vector<uint8_t> bytes = k.packed;
        bytes.resize(keySize - 4u, 0);
        w.Bytes(s, bytes.data(), bytes.size());
    }
    return at;
}

// A phase channel (type 14): flag bits 0 left start, 1 cycle, 3-6 sample rate 1, 2, 4, 8.
inline uint32_t WritePhase(Elf32Writer &w, int s, uint16_t numFrames, uint16_t startTime, uint8_t flag,
                           std::vector<uint8_t> cycles, const std::vector<uint8_t> &samples)
{
    w.Align(s, 4);
    const uint32_t at = w.BE16(s, 14);
    w.BE16(s, 0xC5C5);
    w.BE16(s, numFrames);
    w.BE16(s, startTime);
    const uint8_t head[2] = {flag, static_cast<uint8_t>(cycles.size())};
    w.Bytes(s, head, 2);
    cycles.resize(cycles.size() < 2 ? 2 : cycles.size(), 0);
    w.Bytes(s, cycles.data(), cycles.size());
    w.Bytes(s, samples.data(), samples.size());
    return at;
}

// A pose animation (type 25) over palette `palette`.
inline uint32_t WritePoseAnim(Elf32Writer &w, int s, uint8_t palette, const std::vector<uint8_t> &poses,
                              const std::vector<uint16_t> &times)
{
    w.Align(s, 2);
    const uint32_t timesAt = w.Size(s);
    for (uint16_t t : times)
        w.BE16(s, t);
    const uint32_t posesAt = w.Bytes(s, poses.data(), poses.size());
    w.Align(s, 4);
    const uint32_t at = w.BE16(s, 25);
    w.BE16(s, 0xC5C5);
    w.BE16(s, static_cast<uint16_t>(times.size()));
    const uint8_t b[2] = {palette, 0};
    w.Bytes(s, b, 2);
    w.PointerTo(s, s, posesAt);
    w.PointerTo(s, s, timesAt);
    return at;
}

struct Palette
{
    int numQs = 0;
    int numTs = 0;
    std::vector<std::vector<float>> poses; // per pose 4 x (numQs + numTs) floats
    std::vector<uint16_t> indices;         // numQs + numTs output indices
};

// A pose palette bank.
inline uint32_t WritePaletteBank(Elf32Writer &w, int s, const std::vector<Palette> &palettes)
{
    std::vector<uint32_t> records;
    for (const Palette &p : palettes)
    {
        w.Align(s, 4);
        const uint32_t data = w.Size(s);
        for (const auto &pose : p.poses)
            for (float v : pose)
                w.BEFloat(s, v);
        const uint32_t indices = w.Size(s);
        for (uint16_t i : p.indices)
            w.BE16(s, i);
        w.Align(s, 4);
        records.push_back(w.PointerTo(s, s, data));
        w.PointerTo(s, s, indices);
        const uint8_t counts[4] = {static_cast<uint8_t>(p.poses.size()), static_cast<uint8_t>(p.numQs),
                                   static_cast<uint8_t>(p.numTs), 0};
        w.Bytes(s, counts, 4);
    }
    const uint32_t at = w.BE16(s, 0x1111);
    w.BE16(s, 0x2222);
    w.BE16(s, static_cast<uint16_t>(palettes.size()));
    w.BE16(s, 0);
    for (uint32_t r : records)
        w.PointerTo(s, s, r);
    return at;
}

struct RawEvent
{
    int32_t id;
    float time;
    float duration = 0.0f;
    float parameter = 0.0f;
};

// A raw event channel (type 1), events sorted by time.
inline uint32_t WriteRawEvents(Elf32Writer &w, int s, const std::vector<RawEvent> &events)
{
    w.Align(s, 4);
    const uint32_t at = w.BE16(s, 1);
    w.BE16(s, 0xC5C5);
    w.BE32(s, static_cast<uint32_t>(events.size()));
    for (const RawEvent &e : events)
    {
        w.BE32(s, static_cast<uint32_t>(e.id));
        w.BEFloat(s, e.time);
        w.BEFloat(s, e.duration);
        w.BEFloat(s, e.parameter);
    }
    return at;
}

struct PlexoMeta
{
    int32_t eventId;
    uint16_t numParams;
    uint16_t crc;
    int32_t paramIdx;
};

// A bank's dictionary of sound-interface events.
inline uint32_t WritePlexoDictionary(Elf32Writer &w, int s, const std::vector<int32_t> &startValues,
                                     const std::vector<uint8_t> &numBits, const std::vector<PlexoMeta> &metas)
{
    w.Align(s, 4);
    const uint32_t starts = w.Size(s);
    for (int32_t v : startValues)
        w.BE32(s, static_cast<uint32_t>(v));
    const uint32_t bits = w.Bytes(s, numBits.data(), numBits.size());
    w.Align(s, 4);
    const uint32_t meta = w.Size(s);
    for (const PlexoMeta &m : metas)
    {
        w.BE32(s, static_cast<uint32_t>(m.eventId));
        w.BE16(s, m.numParams);
        w.BE16(s, m.crc);
        w.BE32(s, static_cast<uint32_t>(m.paramIdx));
    }
    const uint32_t at = w.BE32(s, static_cast<uint32_t>(metas.size()));
    w.PointerTo(s, s, starts);
    w.PointerTo(s, s, bits);
    w.PointerTo(s, s, meta);
    return at;
}

struct PlexoEventSpec
{
    uint16_t globalIndex;
    uint16_t localIndex;
    float time;
};

// A sound-interface event channel (type 24): dataIndex[local] is the byte offset of an event's
// packed parameters in data.
inline uint32_t WritePlexoEvents(Elf32Writer &w, int s, uint32_t dictionary, const std::vector<uint16_t> &dataIndex,
                                 const std::vector<uint8_t> &data, const std::vector<PlexoEventSpec> &events)
{
    w.Align(s, 2);
    const uint32_t index = w.Size(s);
    for (uint16_t i : dataIndex)
        w.BE16(s, i);
    const uint32_t bytes = w.Bytes(s, data.data(), data.size());
    w.Align(s, 4);
    const uint32_t at = w.BE16(s, 24);
    w.BE16(s, 0xC5C5);
    w.BE32(s, static_cast<uint32_t>(events.size()));
    w.PointerTo(s, s, dictionary);
    w.PointerTo(s, s, index);
    w.PointerTo(s, s, bytes);
    for (const PlexoEventSpec &e : events)
    {
        w.BE16(s, e.globalIndex);
        w.BE16(s, e.localIndex);
        w.BEFloat(s, e.time);
    }
    return at;
}

constexpr uint32_t kNoAttributes = 0xFFFFFFFFu;

// A compound channel (type 15) over sub-records of the same section.
inline uint32_t WriteCompound(Elf32Writer &w, int s, uint16_t numFrames, const std::vector<uint32_t> &channels,
                              uint32_t attributes = kNoAttributes)
{
    w.Align(s, 4);
    const uint32_t at = w.BE16(s, 15);
    w.BE16(s, 0xC5C5);
    if (attributes == kNoAttributes)
        w.LE32(s, 0);
    else
        w.PointerTo(s, s, attributes);
    w.BE16(s, static_cast<uint16_t>(channels.size()));
    w.BE16(s, numFrames);
    for (uint32_t c : channels)
        w.PointerTo(s, s, c);
    return at;
}
} // namespace testsupport
