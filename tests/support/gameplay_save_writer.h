#pragma once
// Builds gameplay save blocks for tests from a description, written on its own (not through the
// game's writer) so that tests can hold the two against each other: the MD5 of bytes 16 to the
// end at byte 0, the big-endian header, zeros to byte 128, then the sections, each on a 16-byte
// boundary. Every count in the header can be set apart from what the lists hold, and the sections
// are written only as far as the block reaches, so hostile blocks come out as well as sound ones.
//
//   testsupport::GameplaySaveWriter save;
//   save.timers.push_back({2.0f, 1, 0.5f, "lap"});
//   save.sms = {20, 21};
//   std::vector<uint8_t> block = save.Build();    // 16,384 bytes
//   save.counts.timers = 1000;                    // a count over what the block holds
#include "data/md5.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace testsupport
{
class GameplaySaveWriter
{
  public:
    struct ObjectState
    {
        uint32_t key;
        std::vector<uint8_t> data;
        std::optional<uint32_t> size; // the stored size, when not the data's
    };
    struct Timer
    {
        float interval;
        uint32_t running;
        float elapsed;
        std::string name; // up to 20 bytes are stored
    };
    struct TrackedValue
    {
        uint32_t typeKey;
        float last;
        float best;
        uint32_t flags;
    };
    struct Milestone
    {
        uint32_t typeKey;
        uint32_t challengeKey;
        uint8_t state;
        uint8_t flags;
        uint16_t bin;
        float required;
        float recorded;
    };
    struct SpeedTrap
    {
        uint16_t flags;
        uint16_t bin;
        uint32_t trapKey;
        uint32_t cameraKey;
        float required;
        float recorded;
    };
    // Header counts written in place of the lists' own.
    struct Counts
    {
        std::optional<uint32_t> persistent, timers, trackedValues, milestones, speedTraps, hidingSpotFlags, binBytes,
            sms;
    };

    static constexpr uint32_t kMagic = 0x656D6147;
    static constexpr unsigned int kDataStart = 128;

    uint32_t magic = kMagic;
    uint32_t version = 8;
    std::vector<ObjectState> objectStates;
    std::vector<Timer> timers;
    std::vector<TrackedValue> trackedValues;
    std::vector<Milestone> milestones;
    std::vector<SpeedTrap> speedTraps;
    uint32_t hidingSpotWords[16] = {};
    std::vector<uint8_t> bins; // the bin progress block as the race database writes it
    std::vector<uint32_t> sms;
    uint32_t startMarker = 0;
    uint32_t safeHouseMarker = 0;
    Counts counts;
    bool stamp = true; // write the digest

    std::vector<uint8_t> Build(size_t size = 0x4000) const
    {
        Block b{std::vector<uint8_t>(size), kDataStart};
        WriteSections(b);
        WriteHeader(b);
        if (stamp && size >= 16)
        {
            MD5 digest;
            digest.Update(b.bytes.data() + 16, static_cast<int>(size - 16));
            memcpy(b.bytes.data(), digest.GetRaw(), 16);
        }
        return b.bytes;
    }

    // Where each section starts in the last block built, from byte 0.
    struct Offsets
    {
        size_t timers = 0, trackedValues = 0, milestones = 0, speedTraps = 0, hidingSpots = 0, bins = 0, sms = 0,
               startMarker = 0, safeHouseMarker = 0, end = 0;
    };
    mutable Offsets offsets;

  private:
    struct Block
    {
        std::vector<uint8_t> bytes;
        size_t at;

        // Bytes past the end are dropped: a hostile block is cut where the block ends.
        void Byte(uint8_t value)
        {
            if (at < bytes.size())
                bytes[at] = value;
            ++at;
        }
        void Half(uint32_t value)
        {
            Byte(static_cast<uint8_t>(value >> 8));
            Byte(static_cast<uint8_t>(value));
        }
        void Word(uint32_t value)
        {
            Half(value >> 16);
            Half(value);
        }
        void Float(float value)
        {
            uint32_t bits;
            memcpy(&bits, &value, 4);
            Word(bits);
        }
        void Align() { at = (at + 15) & ~size_t(15); }
    };

    void WriteHeader(Block &b) const
    {
        const uint32_t fields[] = {magic,
                                   version,
                                   counts.persistent.value_or(static_cast<uint32_t>(objectStates.size())),
                                   counts.timers.value_or(static_cast<uint32_t>(timers.size())),
                                   counts.trackedValues.value_or(static_cast<uint32_t>(trackedValues.size())),
                                   counts.milestones.value_or(static_cast<uint32_t>(milestones.size())),
                                   counts.speedTraps.value_or(static_cast<uint32_t>(speedTraps.size())),
                                   0,
                                   counts.hidingSpotFlags.value_or(512),
                                   counts.binBytes.value_or(static_cast<uint32_t>(bins.size())),
                                   counts.sms.value_or(static_cast<uint32_t>(sms.size()))};
        b.at = 16;
        for (uint32_t field : fields)
            b.Word(field);
    }

    void WriteSections(Block &b) const
    {
        for (const ObjectState &state : objectStates)
        {
            const size_t start = b.at;
            b.Word(state.key);
            b.Word(state.size.value_or(static_cast<uint32_t>(state.data.size())));
            for (uint8_t byte : state.data)
                b.Byte(byte);
            b.at = start + ((state.data.size() + 23) & ~size_t(15));
        }
        b.Align();
        offsets.timers = b.at;
        for (const Timer &timer : timers)
        {
            b.Float(timer.interval);
            b.Word(timer.running);
            b.Float(timer.elapsed);
            for (size_t i = 0; i < 20; ++i)
                b.Byte(i < timer.name.size() ? static_cast<uint8_t>(timer.name[i]) : 0);
        }
        WriteTables(b);
        offsets.hidingSpots = b.at;
        for (uint32_t word : hidingSpotWords)
            b.Word(word);
        b.Align();
        offsets.bins = b.at;
        for (uint8_t byte : bins)
            b.Byte(byte);
        b.Align();
        offsets.sms = b.at;
        for (uint32_t id : sms)
            b.Word(id);
        b.Align();
        offsets.startMarker = b.at;
        b.Word(startMarker);
        b.Align();
        offsets.safeHouseMarker = b.at;
        b.Word(safeHouseMarker);
        offsets.end = b.at;
    }

    void WriteTables(Block &b) const
    {
        offsets.trackedValues = b.at;
        for (const TrackedValue &value : trackedValues)
        {
            b.Word(value.typeKey);
            b.Float(value.last);
            b.Float(value.best);
            b.Word(value.flags);
        }
        b.Align();
        offsets.milestones = b.at;
        for (const Milestone &m : milestones)
        {
            b.Word(m.typeKey);
            b.Word(m.challengeKey);
            b.Byte(m.state);
            b.Byte(m.flags);
            b.Half(m.bin);
            b.Float(m.required);
            b.Float(m.recorded);
        }
        b.Align();
        offsets.speedTraps = b.at;
        for (const SpeedTrap &t : speedTraps)
        {
            b.Half(t.flags);
            b.Half(t.bin);
            b.Word(t.trapKey);
            b.Word(t.cameraKey);
            b.Float(t.required);
            b.Float(t.recorded);
        }
        b.Align();
    }
};
} // namespace testsupport
