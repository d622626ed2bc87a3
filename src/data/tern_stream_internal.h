#pragma once
// The ring's room step, apart from the reads it decides, so that a ring laid out by hand can be
// put through it.
#include "data/tern_stream.h"

namespace TernStreamRing
{
// The free room for the next read, wrapping the ring when its end is too close; -1 when the
// stream has to stop for room. memory: a memory request (its copies need no device alignment).
int FreeSpace(STREAMHEADERtag *s, bool memory);
} // namespace TernStreamRing
