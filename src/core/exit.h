#pragma once
// Exit handlers of the core library: up to 64 functions registered for shutdown. Nothing in the
// game runs them.

const int SYSTEM_MAXEXITFUNCTIONS = 64;
extern void (*exitfunctions[SYSTEM_MAXEXITFUNCTIONS])();

// Registers fn once: nothing when it is already registered or when all entries are taken.
void SYSTEM_addexit(void (*fn)());
