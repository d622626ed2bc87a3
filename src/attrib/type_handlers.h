#pragma once
// Handlers of the attribute value types that hold collection references (RefSpec and the records
// that embed RefSpecs), found by type id through TypeDesc::Lookup. One singleton per type.
// Clean and Release drop the cached references; Retain takes one for every cached reference of a
// value that was copied byte for byte, so that the copy owns what it later drops. Main thread.
#include "attrib/database.h"

#include <cstdint>

namespace Attrib
{
class Class;

// StringToTypeID("Attrib::RefSpec").
constexpr unsigned int kRefSpecTypeId = 0x2B936EB7u;

// Size of the value type that the generated handler of typeId works on; 0 when there is none. A
// type with a handler is used in place by it, so its size in the database must be this one.
unsigned int HandledValueSize(unsigned int typeId);

// What ApplyHandler does to each value.
enum HandlerOp
{
    kHandlerRetain,  // take a reference for every cached reference (a byte copy now owns them)
    kHandlerClean,   // drop the cached references
    kHandlerRelease, // the value is going away
    kHandlerForget,  // loading: clear the cache words without releasing (see ForgetStoredCaches)
};

// The one walk of a handler over a value: the value at place, or each element of the array whose
// header is at place (at most maxCount of them: a count from data may exceed the room a laid-out
// array has). Pointer elements that are unset hold nothing and are skipped. Null-safe.
void ApplyHandler(ITypeHandler *handler, HandlerOp op, bool isArray, void *place, unsigned int maxCount = 0xFFFFu);

// For a layout block just made as a byte copy of another (Class::CloneLayout): every laid-out
// value whose type has a handler gets its handler's Retain, so the copy holds its own references.
void RetainLaidOutValues(const Class &cls, void *layout);
// Before a run-time layout block is freed: every laid-out value whose type has a handler gets its
// handler's Release.
void ReleaseLaidOutValues(const Class &cls, void *layout);
// A vault collection's laid-out values as they came from the file: their cached-collection words
// are run-time fields, so whatever the file left there is cleared, never released.
void ForgetStoredCaches(const Class &cls, void *layout);
} // namespace Attrib
