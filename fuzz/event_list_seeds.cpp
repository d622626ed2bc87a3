// Seeds: lists of records of every field kind, with references to nothing, the group, a text
// and another list.
#include "events/event_catalogue.h"
#include "seeds.h"
#include "support/event_list_writer.h"

namespace
{
using namespace testsupport;

std::vector<uint8_t> Bytes(EventListWriter &list)
{
    return list.Build().Data();
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    EventListWriter references;
    references.Add(EventRecord(EScheduleEvent::kEventID).Ref(EventListBlock::kOtherList).Float(1.0f))
        .Add(EventRecord(EScheduleEvent::kEventID).Ref(0xFFFFFFFFu).Float(0.5f))
        .Add(EventRecord(ENISOverlayMessage::kEventID).Ref(EventListBlock::kText).Ref(0))
        .Add(EventRecord(EPlayRaceNIS::kEventID).Ref(0).Ref(EventListBlock::kText).Ref(0).Int(0).Int(1).Ref(0).Ref(
            EventListBlock::kText));
    seeds.push_back(Bytes(references));

    EventListWriter values;
    values.Add(EventRecord(EAccelerate::kEventID).Float(0.0f).Float(0.0f).Float(10.0f).Int(0).Int(1).Int(0))
        .Add(EventRecord(EProcessStimulus::kEventID).Word(1).Word(2).Word(0x102ABF91u))
        .Add(EventRecord(ESndGameState::kEventID).Int(11).Word(1))
        .Add(EventRecord(EDamageLights::kEventID).Word(0x1234u))
        .Add(EventRecord(ECameraShake::kEventID));
    seeds.push_back(Bytes(values));

    EventListWriter empty;
    seeds.push_back(Bytes(empty));
}

fuzz::SeedRegistration reg("event_list", &WriteSeeds);
} // namespace
