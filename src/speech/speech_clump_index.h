#pragma once
// The clump index of a speech data set: which voice-bank headers it holds and where each bank's
// sample data lies in the speech sample file. On disc it is big-endian:
//   +0 numtypes, +4 numbanks[20] (banks per type, the first numtypes used), +84 count,
//   +88 count items of 16 bytes {key = type * 0x1000000 + index, size (bytes of the bank header,
//   0: no bank), header (byte offset of the header in this file), sample (byte offset of the
//   bank's data in the speech sample file)}, sorted by key.
// ReadClumpIndex parses it into a host CLUMP_IDX_FILEtag (main pool, FreeClumpIndex frees it);
// the bank headers stay in the file's bytes, which must outlive the parsed index. The cop speech
// and the cut-scene speech modules both read their index through it. Main thread only.
#include <cstdint>

constexpr int kClumpMaxTypes = 20;
constexpr uint32_t kClumpHeaderBytes = 88;
constexpr uint32_t kClumpItemBytes = 16;
constexpr uint32_t kClumpTypeShift = 24; // key = type << 24 | index

struct CLUMP_ITEMtag
{
    uint32_t key;
    uint32_t size;   // bytes of the bank header; 0 means no bank
    uint32_t header; // byte offset of the bank header within the index file
    uint32_t sample; // byte offset of the bank's sample data within the speech sample file
};

struct CLUMP_IDX_FILEtag
{
    uint32_t numtypes;
    uint32_t numbanks[kClumpMaxTypes];
    uint32_t count;            // items kept (items that do not fit the file are skipped)
    CLUMP_ITEMtag *item;       // count items in ascending key order, behind this record
    const unsigned char *file; // the index file's bytes, which the bank headers lie in
    uint32_t fileSize;
};

// One bank of a speech module as the index gives it: mem points at its header bytes, bank is the
// header's size until the header is handed to the speech library, then the library's bank handle
// (-1 for none), offset the byte offset of its sample data in the speech sample file.
struct SPEECH_BANK
{
    char *mem;
    int bank;
    int offset;
};

// Why an index was refused, or the first item that was skipped: the byte offset and the fault.
struct ClumpIndexError
{
    uint32_t mOffset = 0;
    int mSkippedItems = 0;
    char mText[96] = "";
};

// Null (with the fault reported under name and kept in error) when numtypes exceeds 20, the items
// do not fit the file, the banks of the types outnumber the items or a bank header lies inside the
// item table (the count disagrees with the file). An item whose header lies outside the file is
// skipped with a report; the others are kept.
CLUMP_IDX_FILEtag *ReadClumpIndex(const unsigned char *file, uint32_t size, const char *name,
                                  ClumpIndexError *error = nullptr);
void FreeClumpIndex(CLUMP_IDX_FILEtag *idx); // null is ignored

// The banks of the first numtypes types.
int GetClumpNumBanks(const CLUMP_IDX_FILEtag &idx);
// The item of key by bisection, or null.
const CLUMP_ITEMtag *FindClumpItem(const CLUMP_IDX_FILEtag &idx, uint32_t key);
