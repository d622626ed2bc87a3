#pragma once
// The ".mxb" mix map image: what the dynamic mixer is wired from. On disc every field is a
// big-endian 32-bit word; MixMapHostImage copies the file into a private host-order block of the
// audio pool, which the mixer only reads (scale counts are kept per instance, and a zero duration
// is read as one frame). MixMapCheck walks the whole copy once before anything is built: the map
// carries no magic, version or checksum, and its offsets and counts drive pointer arithmetic, so
// every offset, count and record length is held against the image size, and the file header, the
// state table and the state headers against each other and every section. Main thread only.
#include <cstdint>

// Kinds of mixer identifiers, bits 29-31 (eMIX_OBJ_TYPE).
enum eMIX_OBJ_TYPE
{
    MIX_OBJ_TYPE_MIXCTL = 0,
    MIX_OBJ_TYPE_MIXCH = 1,
    MIX_OBJ_TYPE_SFX = 2,
    MIX_OBJ_TYPE_SFXCTL = 3,
    MIX_OBJ_TYPE_3DMIXCTL = 4,
    MIX_OBJ_TYPE_EVT = 5, // 0xB0000000, MIX_OBJ_TYPE_EVT_INP, falls here too
    MIX_OBJ_TYPE_MIXCHID = 6,
    MIX_OBJ_TYPE_RESERVED = 7,
};

enum eDMIXENVELOPS
{
    DMENV_AR = 0,
    DMENV_ASR = 1,
    DMENV_ATR = 2,
    DMENV_LFO = 3,
};

// The fields of a mixer identifier.
namespace MixID
{
constexpr unsigned int kInstanceMask = 0x1Fu << 11;
constexpr unsigned int kSubMixFlag = 0x10000000u; // of a mix channel: sub-mix, else master-mix
constexpr int kMaxInstances = 32;                 // what bits 11-15 can name

constexpr int Type(int id)
{
    return static_cast<int>(static_cast<unsigned int>(id) >> 29);
}
constexpr int State(int id)
{
    return static_cast<int>((static_cast<unsigned int>(id) >> 16) & 0xFF);
}
constexpr int Instance(int id)
{
    return static_cast<int>((static_cast<unsigned int>(id) >> 11) & 0x1F);
}
constexpr int Index(int id) // of a mix control, channel, 3-D or event control
{
    return static_cast<int>(static_cast<unsigned int>(id) & 0xFF);
}
constexpr int Shape(int id)
{
    return static_cast<int>((static_cast<unsigned int>(id) >> 24) & 0xF);
}
constexpr int WithInstance(int id, int k)
{
    return static_cast<int>((static_cast<unsigned int>(id) & ~kInstanceMask) | (static_cast<unsigned int>(k) << 11));
}
} // namespace MixID

// The records as they sit in the host-order copy; sizes are the file's.
struct stMixMapHeader
{
    int32_t MixMapID;
    int32_t NumStates; // at most 13
    int32_t StateTableOffset;
    int32_t DynamicMapOffset; // not read
};
static_assert(sizeof(stMixMapHeader) == 16);

struct stMixMapStateHdr
{
    int32_t StateIndex; // not read
    int32_t OffsetMixCtlData;
    int32_t Offset3DMixCtlData;
    int32_t OffsetSubMixData;
    int32_t OffsetMasterMixData;
    int32_t OffsetPresetData;
    int32_t OffsetEventCtlData;
    int32_t Offset_Reserved_07;
};
static_assert(sizeof(stMixMapStateHdr) == 32);

// The common 16-byte head of every section: its record count first.
struct stMixSectionHdr
{
    int32_t NumRecords;
    int32_t Word1; // master-mix: NumUniqueSFXOBJs
    int32_t Word2;
    int32_t Word3;
};
static_assert(sizeof(stMixSectionHdr) == 16);

// Followed by N scale ids (bits 16-19 of nUScaleCntSwing).
struct stMixCtlParams
{
    int32_t nINPUTID;
    int32_t nUScaleCntSwing; // swing bits 0-15, N bits 16-19 (the expanded count is kept per instance)
    int32_t *ScaleIDs() { return &nUScaleCntSwing + 1; }
};
static_assert(sizeof(stMixCtlParams) == 8);

struct st3DStateParams
{
    int32_t n3DSTATEINFOID;   // camera bits 24-27, distance source 12-15, azimuth source 8-11
    int32_t nCURVEID_DOPPLER; // Doppler speed bits 0-15; shapes front 28-31, right 16-19, rear 24-27, left 20-23
    int32_t nQMinMax[4];      // front, right, rear, left: min bits 0-14, max bits 16-30
};
static_assert(sizeof(st3DStateParams) == 24);

// Followed by K camera sets (bits 24-27 of nINPUTID).
struct st3DMixCtlParams
{
    int32_t nINPUTID;
    st3DStateParams *Sets() { return reinterpret_cast<st3DStateParams *>(this + 1); }
};
static_assert(sizeof(st3DMixCtlParams) == 4);

// Followed by M input ids (bits 16-23 of MIXCHID).
struct stSubMixChParams
{
    int32_t MIXCHID;
    int32_t UpperLowerSwing; // upper bits 16-30, lower bits 0-15 less 65536
    int32_t *Inputs() { return &UpperLowerSwing + 1; }
};
static_assert(sizeof(stSubMixChParams) == 8);

// Followed by M input ids, the 3-D ones first.
struct stMasterMixChParams
{
    int32_t MIXCHID;
    int32_t MixData; // signed base level in bits 16-31
    int32_t SFXOBJID;
    int32_t *Inputs() { return &SFXOBJID + 1; }
};
static_assert(sizeof(stMasterMixChParams) == 12);

// Followed by N scale ids.
struct stMixEvtParams
{
    int32_t nEVTCTLID; // envelope kind bits 24-27
    int32_t nUScaleCntSwing;
    int32_t nTriggerID;
    int32_t nParam_00; // attack: frames bits 0-11, shape 12-15
    int32_t nParam_01; // sustain frames (DMENV_ASR)
    int32_t nParam_02; // release: frames bits 0-11, shape 12-15
    int32_t *ScaleIDs() { return &nParam_02 + 1; }
};
static_assert(sizeof(stMixEvtParams) == 24);

// The six sections of a state header, in header order.
enum eMixSection
{
    MIXSEC_MIXCTL = 0,
    MIXSEC_3DMIXCTL = 1,
    MIXSEC_SUBMIX = 2,
    MIXSEC_MASTERMIX = 3,
    MIXSEC_PRESET = 4,
    MIXSEC_EVENT = 5,
    MIXSEC_COUNT = 6,
};

// Record lengths in words, from a record's first words.
namespace MixRecord
{
inline int MixCtlWords(const int32_t *r)
{
    return 2 + ((r[1] >> 16) & 0xF);
}
inline int ThreeDWords(const int32_t *r)
{
    return 1 + 6 * ((r[0] >> 24) & 0xF);
}
inline int SubMixWords(const int32_t *r)
{
    return 2 + ((r[0] >> 16) & 0xFF);
}
inline int MasterMixWords(const int32_t *r)
{
    return 3 + ((r[0] >> 16) & 0xFF);
}
inline int PresetWords(const int32_t *r)
{
    return 1 + (r[0] & 0xF);
}
inline int EventWords(const int32_t *r)
{
    return 6 + ((r[1] >> 16) & 0xF);
}
} // namespace MixRecord

// Where a map failed its check; the first fault is kept.
struct MixMapFault
{
    const char *file = nullptr;
    int state = -1;                // -1: the header or the state table
    const char *section = nullptr; // null: the header, the state table or a state header
    int offset = 0;                // bytes from the start of the file
    const char *reason = nullptr;
    bool Failed() const { return reason != nullptr; }
};

// A host-order copy of the file's bytes in the audio pool ("Dyn MixMap Host Copy"), or null with
// the fault set when the size is not a whole number of words or less than a header.
int32_t *MixMapHostImage(const void *fileBytes, int bytes, MixMapFault &fault);

// Checks the whole copy; false with the fault set (and reported) at the first fault.
bool MixMapCheck(const int32_t *image, int bytes, MixMapFault &fault);

// The state's header, or null when the state is not described. Only on a checked image.
stMixMapStateHdr *MixMapState(int32_t *image, int state);
// The section's first record and count, or null and 0 when the section is absent.
int32_t *MixMapSection(stMixMapStateHdr *hdr, eMixSection section, int *count);
