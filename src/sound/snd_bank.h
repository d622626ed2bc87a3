#pragma once
// Sample banks: the big-endian BANKVER5 image (header, up to 512 patches of tagged timbres, sample
// data for auxiliary RAM) used in place, the bank table, adding a bank at once or asynchronously
// (from memory on the 100-Hz server, from a file through four read buffers that feed both the
// header copy and the auxiliary-RAM downloads), removal, and the timbre parser that turns a
// patch's tag stream into the SNDIPATCHHEADER a voice start reads.
//
// A bank is outside data: before anything is downloaded every count, offset, tag size, table and
// sample extent is checked against the bank's own bytes (SNDBANKI_check); a bank that fails is
// refused with -7. Once checked, its tag streams are parsed without further bounds.
#include "sound/snd_sys.h"
#include "sound/snd_util.h"

#include <cstdint>

const int SNDBANK_MAXPATCHES = 512;
const int SNDBANK_HEADERSIZE = 20; // the fixed fields before the patch offsets
const int SNDBANK_MAXUSERDATA = 4;

// The bank image: every field is big-endian bytes, read through the accessors below.
struct BANKVER5
{
    uint8_t id[4];
    uint8_t ver;
    uint8_t resolved;
    uint8_t numpatches[2];
    uint8_t hdrsize[4];
    uint8_t spusize[4];
    uint8_t iopcpusize[4];
    uint8_t patch[SNDBANK_MAXPATCHES][4]; // offset from the entry itself; 0 = no patch
};

int SNDBANKI_numpatches(const BANKVER5 *bank);
uint32_t SNDBANKI_hdrsize(const BANKVER5 *bank);
uint32_t SNDBANKI_spusize(const BANKVER5 *bank);
uint32_t SNDBANKI_iopcpusize(const BANKVER5 *bank);

// A bank table entry. The console packs it into 12 bytes; the host pointer makes it 16.
struct BANKLIST
{
    BANKVER5 *phdr;   // null when free
    uint32_t pspuram; // auxiliary-RAM block of the sample data, 0 when none
    int8_t locked;    // 1 while being added or loaded
    uint8_t pad[3];
};
static_assert(sizeof(BANKLIST) <= SNDSYS_BANKLISTENTRYSIZE, "the system layer sizes the bank table");

// What a user-data client receives.
enum
{
    SNDUSERDATA_LOADED = 0,
    SNDUSERDATA_PLAYED = 1,
    SNDUSERDATA_REMOVED = 2,
    SNDUSERDATA_STREAMHEADER = 3,
};
struct SNDUSERDATACBINFO
{
    int32_t type;
    const void *pdata;
    int32_t size;
    int32_t shandle;        // sound handle, -1 when none
    int32_t sndstrmrequest; // the stream request of a stream header's user data, else -1
};

// ---- adding and removing ----

// 7 when sample data went to auxiliary RAM (or the bank has a further data part), 8 when the
// bank stays in main memory; -7 bad bank, -6 auxiliary RAM full, -9 bank table full.
int SNDbankadd(int *handle, BANKVER5 *bank);
// -1 removes every bank. 0, or -8.
int SNDbankremove(int handle);
int SNDbankheadersize(int handle);
// Moves the header part to dst (the ranges may overlap) and points the table entry there; 0 or -8.
int SNDbankheadercopy(void *dst, int handle);
// 0 valid, -8 out of range or free, -18 locked.
int SNDBANKI_valid(int handle);
// First free entry (not yet taken), or -9.
int SNDBANKI_alloc();
// The patch, or null for a patch number outside the bank or an offset of 0.
const TAGGEDPATCH *SNDBANKI_getppatch(const BANKVER5 *bank, int patnum);
// The table entry of a handle; null when out of range.
BANKLIST *SNDBANKI_entry(int handle);

// The whole-bank check: 0, or -7 for a bank whose header, patch offsets, tag streams, tables or
// sample extents do not lie within its bytes. size is the bytes the caller has (0: the bank's
// own claim, hdrsize + iopcpusize + spusize). headeronly: only the header part is present yet.
int SNDBANKI_check(const BANKVER5 *bank, uint64_t size, bool headeronly = false);

// Asynchronous loads. From a file: the bank handle, or the error when the load ended at once.
int SNDBANK_asyncload(const char *file, int offset, void *loadbuf, int loadbufsize, void *(*alloc)(int));
// 0 while loading, 1 done, or the load's error.
int SNDBANK_asyncdone();
// From memory: 7 or 8 as SNDbankadd, -6, -7, -9.
int SNDBANK_asyncloadmem(int *handle, BANKVER5 *bank);
int SNDBANK_asyncloadmemdone();
// The load-buffer layout of a file load: bytes per read buffer and the offset of buffer i.
int SNDBANKI_asyncbufsize(int loadbufsize);
int SNDBANKI_asyncbufoffset(const void *loadbuf, int bufsize, int i);

// Host only: forgets any asynchronous load (between tests; the library must be shut down).
void SNDBANK_hostreset();

int SNDBANK_patchinfo(int handle, int patnum, SNDSAMPLEFORMAT *sf, SNDSAMPLEATTR *sa, SNDSAMPLEDESC *sd);

// ---- timbres ----

// Parses one timbre at *stream into hdr and moves *stream past it; true when another follows.
// The stream must lie in a checked bank.
bool SNDI_parsetimbre(const void **stream, SNDIPATCHHEADER *hdr);
// The same, bounded by end: 1 another timbre follows, 0 the last, -7 the tags run past end.
int SNDBANKI_parsetimbre(const void **stream, SNDIPATCHHEADER *hdr, const uint8_t *end);
// Reports the header's user data to the user-data clients, last item first, and clears its count.
void SNDBANKI_userdatacallback(SNDIPATCHHEADER *hdr, int shandle, int type, int request = -1);
// Resolves the sample addresses of every timbre with a bit of rendermask against ram; the patch
// is one of bank's, whose header bounds the parse.
void SNDBANKI_asyncresolvepatch(int rendermask, const BANKVER5 *bank, const TAGGEDPATCH *patch, uint32_t ram,
                                int *state);
// The end of a bank's header part, which bounds every tag stream in it.
const uint8_t *SNDBANKI_hdrend(const BANKVER5 *bank);
// Resolves every patch of a bank against its auxiliary-RAM block; report: their user data too.
void SNDBANKI_resolve(BANKVER5 *bank, uint32_t ram, bool report);
// Auxiliary-RAM byte address of a parsed timbre's sample data in a bank (0 when it has none).
uint32_t SNDBANKI_timbreaddress(const SNDIPATCHHEADER *hdr, int bhandle);
