#pragma once
// Bisection over loaded tables of fixed-size records sorted by an unsigned key at a fixed
// offset: texture and solid indexes, streaming-pack entries (32-bit keys) and the car parts
// (8-bit keys). Each answers the first record of the key, stepping back over equal keys, or
// null for a null table, a count of 0 or less, or records too short to hold the key.
void *ScanHashTableKey32(unsigned int key, void *table, int count, int key_offset, int entry_size);
void *ScanHashTableKey8(unsigned char key, void *table, int count, int key_offset, int entry_size);
