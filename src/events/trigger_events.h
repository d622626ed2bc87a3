#pragma once
// The shared generator of the random event-list and random-trigger events, and the byte-level
// switches of world trigger and collision-object records used in place. Main thread only.
#include <cstdint>

namespace RRandom
{
constexpr uint32_t kInitialState = 0xF874AF01u;
// The state and the multiplier; nothing changes the multiplier.
extern uint32_t fastRandom;
extern uint32_t randSeed;
// Bits 8 to 23 of state x multiplier; then the whole 32-bit state takes one linear congruential
// step, so that draws after the first vary.
unsigned int Draw();
void Reset();
} // namespace RRandom

namespace TriggerRecord
{
// Bit 0 of the 24-bit flags (the low bits of the little-endian word at byte 16) of a world trigger.
constexpr unsigned int kFlagsWordAt = 16;
constexpr uint32_t kEnabledBit = 0x1;
// The little-endian 16-bit flags at byte 34 of a world collision object; 0x20 marks it disabled.
constexpr unsigned int kObjectFlagsAt = 34;
constexpr uint16_t kObjectDisabledBit = 0x20;

uint32_t ReadWord32(const unsigned char *record, unsigned int at);
void WriteWord32(unsigned char *record, unsigned int at, uint32_t value);
uint16_t ReadWord16(const unsigned char *record, unsigned int at);
void WriteWord16(unsigned char *record, unsigned int at, uint16_t value);
} // namespace TriggerRecord
