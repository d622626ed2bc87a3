#pragma once
// The car loader's memory pool, as the layers below it see it: a queued bundle of car files may
// take its buffer from it. The texture system reaches the composite cache through here too.
#include "cars/skin_composite.h"

// Base-library pool number of the "Cars" pool; -1 while no pool exists.
extern int CarLoaderMemoryPoolNumber;
