#pragma once
// Scalar types of the console's operating-system interface, as the game code uses them.
#include <cstdint>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;
typedef int BOOL;

// Time base: OSGetTime counts 64-bit ticks, OSGetTick is its low 32 bits.
typedef s64 OSTime;
typedef u32 OSTick;
