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

// For a layout block just made as a byte copy of another (Class::CloneLayout): every laid-out
// value whose type has a handler gets its handler's Retain, so the copy holds its own references.
void RetainLaidOutValues(const Class &cls, void *layout);
// Before a run-time layout block is freed: every laid-out value whose type has a handler gets its
// handler's Release.
void ReleaseLaidOutValues(const Class &cls, void *layout);
// The handler of one value type, and every element of an array of it (null-safe).
void RetainValue(ITypeHandler *handler, bool isArray, void *place);
void ReleaseValue(ITypeHandler *handler, bool isArray, void *place);
} // namespace Attrib
