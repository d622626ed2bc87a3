#pragma once
// The memory card and the front-end database as start-up calls them.
// InitMemoryCard makes the memory-card service (MemoryCard::s_pThis) with the card library over the
// game's system services, and loads the card texts of the current language. InitFrontendDatabase creates the front-end database with its default profile.

void InitMemoryCard();
void InitFrontendDatabase();
