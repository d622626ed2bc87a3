#pragma once
// Builds compiled event lists for tests, in the host's byte order and unresolved: the 16-byte
// header (fNumEvents, 12 reserved bytes), one 16-byte record per event (fEventID, fEventSize,
// fDataOffset from the record's start, fPad), then each event's static data on a 16-byte
// boundary, the last one ending the list. The result is the payload of an "el" item for the tagged-data writer, so references
// are tags of that writer's items (0 for none, 0xFFFFFFFF for the group). Records may be damaged
// after the fact through their byte offsets.
#include "support/udata_writer.h"

#include <cstdint>
#include <vector>

namespace testsupport
{
// The type of event-list items and their indexed tags.
constexpr uint32_t kEventListType = UIndexedType("el");
constexpr uint32_t EventListTag(uint16_t index)
{
    return UIndexedTag("el", index);
}

// One event's static data: its id, then its fields in order, 4 bytes each (vectors inline).
class EventRecord
{
  public:
    explicit EventRecord(uint32_t eventId) : mEventId(eventId) { mData.Word(eventId); }

    EventRecord &Word(uint32_t value)
    {
        mData.Word(value);
        return *this;
    }
    EventRecord &Int(int32_t value) { return Word(static_cast<uint32_t>(value)); }
    EventRecord &Float(float value)
    {
        mData.Float(value);
        return *this;
    }
    // A tag reference: a tag of the group's items, 0 or 0xFFFFFFFF.
    EventRecord &Ref(uint32_t tag) { return Word(tag); }
    EventRecord &Vector(std::initializer_list<float> values)
    {
        for (float v : values)
            mData.Float(v);
        return *this;
    }

    uint32_t EventId() const { return mEventId; }
    const UPayload &Data() const { return mData; }

  private:
    uint32_t mEventId;
    UPayload mData;
};

class EventListWriter
{
  public:
    EventListWriter &Add(const EventRecord &record)
    {
        mRecords.push_back(record);
        return *this;
    }

    UPayload Build()
    {
        const size_t count = mRecords.size();
        size_t at = 16 + 16 * count;
        mDataAt.clear();
        for (const EventRecord &r : mRecords)
        {
            mDataAt.push_back(at);
            at = (at + r.Data().Size() + 15) & ~size_t(15);
        }
        UPayload out;
        out.Word(static_cast<uint32_t>(count)).Word(0).Word(0).Word(0);
        for (size_t i = 0; i < count; ++i)
        {
            const size_t recordAt = 16 + 16 * i;
            out.Word(mRecords[i].EventId())
                .Word(static_cast<uint32_t>(mRecords[i].Data().Size()))
                .Word(static_cast<uint32_t>(mDataAt[i] - recordAt))
                .Word(0);
        }
        // No padding after the last record: the list ends where its data ends.
        for (size_t i = 0; i < count; ++i)
        {
            out.Align(16);
            out.Append(mRecords[i].Data());
        }
        return out;
    }

    // Byte offsets inside the last Build: record i and its static data.
    static size_t RecordAt(size_t i) { return 16 + 16 * i; }
    size_t DataAt(size_t i) const { return mDataAt[i]; }

  private:
    std::vector<EventRecord> mRecords;
    std::vector<size_t> mDataAt;
};

// A tagged block around one event list, as a loaded group holds it: the texts tx 1 ("Intro.fng")
// and tx 2 (16 bytes without a zero), an empty event list el 7, then the list itself as el 0,
// whose payload ends the block.
struct EventListBlock
{
    static constexpr uint32_t kText = UIndexedTag("tx", 1);
    static constexpr uint32_t kUnterminated = UIndexedTag("tx", 2);
    static constexpr uint32_t kOtherList = UIndexedTag("el", 7);

    explicit EventListBlock(const UPayload &list)
    {
        UDataWriter w(UTag("Root"));
        UPayload text;
        text.Bytes("Intro.fng", 10);
        w.Data(0, kText, text, 1, true);
        UPayload unterminated;
        unterminated.Bytes("abcdefghijklmnop", 16);
        w.Data(0, kUnterminated, unterminated, 1, true);
        UPayload empty;
        empty.Word(0).Word(0).Word(0).Word(0);
        const int other = w.Data(0, kOtherList, empty, 1, true);
        const int item = w.Data(0, EventListTag(0), list, 1, true);
        bytes = w.Build();
        otherListAt = w.PayloadAt(other);
        listAt = w.PayloadAt(item);
    }

    std::vector<uint8_t> bytes;
    size_t otherListAt = 0;
    size_t listAt = 0;
};
} // namespace testsupport
