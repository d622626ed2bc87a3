#pragma once
// Display lists of the graphics library (GX): command bytes in the console's byte order, recorded
// between GXBeginDisplayList and GXEndDisplayList or loaded with solid data, run by
// GXCallDisplayList. A list holds, command after command:
//   0x00                     no-op (the recorder pads lists to 32 bytes with them)
//   0x08 reg:u8 value:u32    command-processor register load: the vertex descriptor (0x50, 0x60),
//                            the attribute formats (0x70, 0x80, 0x90 + format) and the matrix
//                            indices (0x30, 0x40) are applied; other registers are skipped
//   0x10 n-1:u16 addr:u16 n x u32   transform-unit load: matrix memory and the matrix index
//                            registers (gx_raster.h) are applied, other addresses skipped
//   0x20, 0x28, 0x30, 0x38 u32      indexed transform-unit loads, skipped
//   0x48                     vertex cache invalidation
//   0x61 u32                 pixel-engine register load, skipped
//   0x80 .. 0xB8 | format, count:u16, vertices   a primitive (GXPrimitive and the format in the
//                            low three bits), vertices laid out by the current descriptor
// The recorder writes primitives with the descriptor and format loads each needs, matrix loads
// and the vertex cache invalidation; other state calls made while recording take effect at once.
// Lists come from disc: a list that ends inside a command, names an unknown opcode, holds a
// primitive whose vertices overrun it or whose index reads past its array stops at that command
// with a report; nothing past the list or an array is read. Main thread only.
#include "host/gx_draw.h"
#include "host/gx_vertex.h"

typedef enum _GXMiscToken
{
    GX_MT_NULL = 0,
    GX_MT_XF_FLUSH = 1,
    GX_MT_DL_SAVE_CONTEXT = 2,
    GX_MT_ABORT_WAIT_COPYOUT = 3,
} GXMiscToken;

// Starts recording into size bytes at list (32-byte aligned, a multiple of 32 bytes).
void GXBeginDisplayList(void *list, u32 size);
// Ends recording; the bytes recorded, padded to 32, or 0 when the list did not fit its buffer.
u32 GXEndDisplayList();
void GXCallDisplayList(const void *list, u32 nbytes);
// GX_MT_DL_SAVE_CONTEXT (on at start-up): the vertex descriptor and formats that a called list
// loads are put back when it returns, so later primitives use what the game set. GX_MT_XF_FLUSH
// and the others change nothing on the host.
void GXSetMisc(GXMiscToken token, u32 val);

// Why a list stopped.
enum HostGXListStatus
{
    HOSTGX_LIST_OK = 0,
    HOSTGX_LIST_TRUNCATED,      // the list ends inside a command's header or register load
    HOSTGX_LIST_UNKNOWN_OPCODE, // (nested calls are not taken either)
    HOSTGX_LIST_OVERRUN,        // a primitive's vertices run past the end of the list
    HOSTGX_LIST_BAD_PRIMITIVE   // a primitive refused by the fetcher (index past its array, ...)
};
const char *HostGXListStatusName(HostGXListStatus status);

struct HostGXListResult
{
    HostGXListStatus status = HOSTGX_LIST_OK;
    u32 offset = 0; // of the command that stopped the list
    u32 opcode = 0;
    u32 primitives = 0; // drawn before it stopped
    HostGXFetchResult fetch;
};

// Runs a list as GXCallDisplayList does (which reports a stop), returning how it went.
HostGXListResult HostGXRunDisplayList(const u8 *list, u32 size);

// The recorder, for the vertex and raster modules.
bool HostGXRecordingList();
// GXInit: a list left open is dropped (reported), so that drawing goes to the pipe again.
void HostGXResetRecorder();
void HostGXRecordBegin(GXPrimitive type, u32 vtxfmt, u16 nverts);
void HostGXRecordBytes(const u8 *bytes, u32 n);
// The primitive begun last sent the wrong amount of data: it is taken out of the list.
void HostGXRecordMismatch();
void HostGXRecordXF(u32 address, const u32 *words, u32 count);
void HostGXRecordInvalidateVtxCache();

// Command-processor register words of the vertex state, as the recorder writes and the parser
// reads them: the descriptor (0x50, 0x60) and format vtxfmt's three words (0x70, 0x80, 0x90).
void HostGXVertexDescWords(u32 *lo, u32 *hi);
void HostGXVertexFormatWords(u32 vtxfmt, u32 words[3]);
void HostGXApplyVertexDescWords(u32 lo, u32 hi);
void HostGXApplyVertexFormatWord(u32 vtxfmt, u32 which, u32 word);
