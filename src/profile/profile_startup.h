#pragma once
// The memory card and the front-end database as start-up calls them.
// TODO: the profile and memory-card work completes these; until then they do nothing.

void InitMemoryCard();
void InitFrontendDatabase();
