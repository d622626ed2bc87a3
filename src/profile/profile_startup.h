#pragma once
// The memory card and the front-end database as start-up calls them.
// InitMemoryCard makes the card library's system services and its card driver, which reads the
// card folder. TODO: the profile work completes InitFrontendDatabase; until then it does nothing.

void InitMemoryCard();
void InitFrontendDatabase();
