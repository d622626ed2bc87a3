#pragma once
// Auxiliary-memory files: bundles kept in the console's auxiliary RAM (the virtual-memory pool)
// instead of main memory. A file is read into main memory through the queued files, expanded when
// it is a compressed container, copied into auxiliary memory and released from main memory; only
// then are its chunks swapped, checked and loaded, so their loaders keep pointers into auxiliary
// memory. A fixed table of 5 slots: at most 5 such files are loaded at once. Main thread only.
//
// A file that is missing or empty, whose read fails, whose container is bad, whose chunks do not
// fit it or that the pools cannot hold is reported and its slot stays in use with no chunks;
// unloading frees the slot as usual.

constexpr int NUM_VM_FILES = 5;
constexpr int VM_FILE_NAME_SIZE = 48;                    // 47 characters and the terminator
constexpr int VM_FILE_MAIN_MEMORY_ALLOC_PARAMS = 0x2040; // pool 0, top end, 128-byte alignment

// The console's record is 76 bytes; here the two buffer pointers are native.
struct VMFile
{
    bool mInit; // the slot is in use
    char mFilename[VM_FILE_NAME_SIZE];
    bool mCompressed;
    int mSize;           // bytes read from disc
    int mSizeOfChunks;   // bytes of chunk data in auxiliary memory once loaded
    void *mMainMemAddr;  // the buffer the file is read into; null once released
    void *mVirtMemAddr;  // the auxiliary-memory buffer holding the chunks
    bool mUsedTrackPool; // the main-memory buffer was borrowed from the track streamer

    VMFile();
};

extern VMFile queued_vm_files[NUM_VM_FILES];

// Starts the load and answers the slot at once; null when all 5 slots are in use.
VMFile *LoadFileIntoVirtualMemory(const char *name, bool compressed, bool useTrackPool);
// Unloads the chunks, frees the auxiliary memory and the slot. A read still in flight is waited
// for first. Null is ignored.
void UnloadFileFromVirtualMemory(VMFile *file);
// The first free slot, or null.
VMFile *GetVMFile();
// The read's completion: param is the slot.
void MoveFileIntoVirtualMemoryThenLoadChunks(void *param, int error);
