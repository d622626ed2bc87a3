#pragma once
// What the file system shares with its drivers and helpers: its options as FILE_init took them
// (gFileSysOpts before that) and allocation through the options' allocator.
#include "core/filesys.h"

// Allocation attributes of iFileAlloc.
constexpr unsigned FILEALLOC_BOTTOM = 1; // placed at the bottom of the pool
constexpr unsigned FILEALLOC_ALIGN = 2;  // aligned to AllocAlignBoundary

const FILESYSOPTS &iFileOptions();
// Null when there is no allocator or it is out of memory. alignment 0: the allocator's own.
void *iFileAlloc(unsigned size, unsigned attributes, unsigned alignment = 0);
void iFileFree(void *pointer, unsigned size);

// Gives back the ASYNCFILE request table with the file system whose allocator holds it, so that a
// later FILE_init and ASYNCFILE_init start a table of their own. Loads not yet released are dropped.
void iAsyncFileRestore();
