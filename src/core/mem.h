#pragma once
// Byte copy, fill and clear of the core library.
//
// MEM_copy copies in ascending address order, so overlapping ranges copy correctly only when dst
// lies below src. MEM_fill writes a 32-bit pattern: edge stores of one or two bytes take the
// pattern's low byte or low half, so only patterns with equal bytes give a uniform fill.
// Counts of 0 or less do nothing.

void MEM_copy(void *dst, const void *src, int n);
void MEM_fill(void *dst, unsigned value, int n);
void MEM_clear(void *dst, int n);
