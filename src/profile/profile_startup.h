#pragma once
// The memory card and the front-end database as start-up calls them.
// InitMemoryCard makes the card library's system services and its card driver, which reads the
// card folder. InitFrontendDatabase creates the front-end database with its default profile.

void InitMemoryCard();
void InitFrontendDatabase();
