#pragma once
// Synchronous forms of the file operations, for code that may block: each submits with no user
// data, waits with FILESYS_waitop and collects. A submission the file system refuses gives the
// failure value (0). And two one-call queries on a path.

int FILESYS_opensync(const char *path, unsigned flags, int priority);                       // the handle, 0 on failure
int FILESYS_readsync(int handle, int offset, void *buffer, int bytes, int priority);        // bytes read
int FILESYS_writesync(int handle, int offset, const void *buffer, int bytes, int priority); // bytes written
int FILESYS_closesync(int handle, int priority);                                            // 1 when closed
int FILESYS_sizesync(int handle, int priority);                                             // the size's low 32 bits
int FILESYS_existssync(const char *path, int priority);                                     // 1 if the file exists

// FILESYS_existssync at priority 100.
int FILE_exists(const char *path);
// The size, or 0 for a missing file; the open, size and close run as one sequence through
// FILESYS_atomic on the path's device, so reads of lower priority do not hold it up.
int FILE_size(const char *path);
