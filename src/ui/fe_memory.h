#pragma once
// The UI engine's memory and its thin wrappers over the C library and the base library's maths.
// The engine keeps its own memory pool of FEngMemoryPoolSize bytes, set up once by
// InitFEngMemoryPool; FEngMalloc takes from it only while its largest free block is larger than
// the request plus 64 bytes, so that it never fills, and from the main pool otherwise (also
// before the pool exists). Everything from FEngMalloc goes back with bFree. Main thread only.
#include <cstdint>

// The engine pool's number: -1 until set up; 0 keeps the engine in the main pool.
extern int FEngMemoryPoolNumber;
// The pool's memory; taken from the main pool at set-up when null.
extern void *pFEngMemoryPoolMemory;
extern int FEngMemoryPoolSize; // 390000 bytes
extern int FEngMemoryPoolTracingEnabled;

// Requests that would leave the engine pool's largest block at this or less go to pool 0.
constexpr int FENG_MEMORY_POOL_RESERVE = 64;

void InitFEngMemoryPool();
// size bytes from the engine pool or pool 0 (file and line are not used). Aligned for any
// record: the records the engine builds in this memory hold 8-byte pointers on this host.
void *FEngMalloc(unsigned int size, const char *file, int line);
// An owned copy of text from FEngMalloc, or null for null.
char *FEngStrDup(const char *text);

void FEngMemCpy(void *dst, const void *src, unsigned int count);
void FEngMemSet(void *dst, int value, unsigned int count);
void FEngStrCpy(char *dst, const char *src);
unsigned int FEngStrLen(const char *text);
int FEngStrICmp(const char *a, const char *b);

float FEngAbs(float x);
// 0 for x up to 5e-11 (negative x included), else the square root.
float FEngSqrt(float x);
float FEngSin(float radians);
// In radians, through the base library's 16-bit arc sine.
float FEngACos(float x);
