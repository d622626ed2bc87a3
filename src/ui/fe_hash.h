#pragma once
// The front end's name hash of a text, as the car data and the presets are keyed by it.
// TODO: the front-end engine completes this with its own string hashes; until then it is the
// base library's upper-case name hash, which equals bStringHash for upper-case names.
#include "base/string_hash.h"

inline unsigned int FEHashUpper(const char *text)
{
    return bStringHashUpper(text);
}
