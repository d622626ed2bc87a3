#include "profile/memory_card.h"

MemoryCard *MemoryCard::s_pThis = nullptr;
