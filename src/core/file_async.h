#pragma once
// ASYNCFILE: whole-file loads. A load opens the file, learns its size, allocates a buffer from the
// file system's allocator ("ASYNCFILE BUF"), reads it in slices of LargeReadSliceSize and closes
// it, every step chained from the previous one's completion. The caller must release every load;
// the buffer then belongs to it, to be freed through the file system's allocator. A fixed table
// of requests (ASYNCFILE_init); load and release may be called from any thread.

// Allocation flags of ASYNCFILE_init and ASYNCFILE_load.
constexpr unsigned ASYNCFILE_ALLOC_BOTTOM = 0x100; // placed at the bottom of the pool
constexpr unsigned ASYNCFILE_ALLOC_ALIGN = 0x400;  // aligned to AllocAlignBoundary

// Once a file system: later calls do nothing until FILE_restore gives the table back. count at
// most 256.
void ASYNCFILE_init(int count, unsigned flags);
// The request id, or 0 (with a report) when no request is free or the open is refused.
int ASYNCFILE_load(const char *path, int flags);
// Waits for the load, hands out the buffer and the bytes read (either output may be null; a file
// that could not be opened gives null and 0) and frees the request: 1. -1 for an id not in use.
int ASYNCFILE_release(int id, void **buffer, int *size);
