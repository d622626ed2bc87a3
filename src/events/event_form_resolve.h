#pragma once
// Object fields of loaded event records, resolved by type. A field that holds an event list must
// name an event-list item, whose own resolver checks its records: any other item would be walked as
// a list of whatever count its bytes give. Every other object (a world trigger, a collision object,
// a player, a runtime instance) exists only in memory, built by code: no item type of a block holds
// one, so a loaded record that names one is refused, never called through bytes of the file. Used
// by the catalogue's resolve callbacks.
#include "base/bptr32.h"
#include "main/event.h"

#include <cstdint>
#include <type_traits>

class UGroup;
namespace EventForm
{
// Reference words of event-list fields: an event-list item only.
void ResolveEventList(uint32_t &word, const UGroup *group);
// A non-zero word naming an in-memory object: the word becomes 0 and the item holding record is
// refused.
void RefuseMemoryObject(uint32_t &word, const UGroup *group, const void *record, const char *eventName);

template <typename T>
void ResolveObject(bPtr32<T> &field, const UGroup *group, const void *record, const char *eventName)
{
    using Record = std::remove_const_t<T>;
    uint32_t &word = reinterpret_cast<uint32_t &>(field);
    if constexpr (std::is_same_v<Record, BRISQ::EventList>)
        ResolveEventList(word, group);
    else
        RefuseMemoryObject(word, group, record, eventName);
}
} // namespace EventForm
