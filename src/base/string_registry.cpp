#include "base/string_registry.h"

StringStoreBlockPtr *StringStoreBlockPtr::sStringStoreBlockPtrCache = nullptr;

// Zero storage first, then the constructor: the counts read 0 although the constructor leaves them.
StringRegistry StringRegistry::fgThis;
