#pragma once
// The interactive music library's data: the ".mpf" map (a 72-byte "WLDx" 5.1 header and its node,
// branch, router, event, action, named-variable, track-information, sub-bank and sample tables)
// and the ".mus" sub-bank file (a 256-byte header, then a sample bank).
//
// The map is big-endian and used in place: the library keeps pointers into the caller's buffer
// and writes run-time fields back into it, so every field goes through the accessors below, never
// through a struct overlay. Bit fields are packed into 32-bit words from the most significant bit
// down. A map is outside data: PATHMAP_check tests every table offset, count, router run and
// variable operand against the map's length before the library uses it; once checked, lookups
// only range-check node, event and variable numbers.
#include "sound/snd_be.h"

#include <cstddef>
#include <cstdint>

struct BANKVER5;

const uint32_t PATH_MAPID = 0x574C4478; // "WLDx"
const int PATH_MAPMAJOR = 5;
const int PATH_MAPMINOR = 1;
const int PATH_MAPHEADERSIZE = 72;
const int PATH_NODESIZE = 16;
const int PATH_BRANCHSIZE = 4;
const int PATH_EVENTSIZE = 20;
const int PATH_ACTIONSIZE = 12;
const int PATH_NAMEDVARSIZE = 20;
const int PATH_NAMELEN = 16;
const int PATH_TRACKINFOSIZE = 20;
const int PATH_SUBBANKINFOSIZE = 16;
const int PATH_SAMPLESIZE = 8;
const int PATH_MUSHEADERSIZE = 256;

// Byte offsets of the header fields.
enum WAYLOOMHEADERFIELD
{
    WLH_ID = 0,
    WLH_MAJORREV = 4,
    WLH_MINORREV = 5,
    WLH_RELEASE = 6,
    WLH_PRERELEASE = 7,
    WLH_SAVEINCREMENT = 8,
    WLH_GENERATEID = 10,
    WLH_PROJECTID = 12,
    WLH_NUMTRACKS = 13,
    WLH_NUMSECTIONS = 14,
    WLH_NUMEVENTS = 15,
    WLH_NUMROUTERS = 16,
    WLH_NUMNAMEDVARS = 17,
    WLH_NUMNODES = 18,
    WLH_NODEOFFSETS = 20,
    WLH_NODEDATA = 24,
    WLH_EVENTOFFSETS = 28,
    WLH_EVENTDATA = 32,
    WLH_NAMEDVARS = 36,
    WLH_NODEROUTERS = 40,
    WLH_TRACKOFFSETS = 44,
    WLH_TRACKINFOS = 48,
    WLH_SAMPLEOFFSETS = 52,
    WLH_MAPFILELEN = 56,
};

// The records as they lie in the map: bytes only.
struct WAYLOOMHEADER
{
    uint8_t bytes[PATH_MAPHEADERSIZE];
};
struct WAYLOOMNODE
{
    uint8_t bytes[PATH_NODESIZE];
};
struct WAYLOOMBRANCH
{
    uint8_t bytes[PATH_BRANCHSIZE];
};
struct PATHEVENT
{
    uint8_t bytes[PATH_EVENTSIZE];
};
struct PATHACTION
{
    uint8_t bytes[PATH_ACTIONSIZE];
};
struct PATHNAMEDVAR
{
    char name[PATH_NAMELEN];
    uint8_t value[4];
};
struct PATHTRACKINFO
{
    uint8_t bytes[PATH_TRACKINFOSIZE];
};
struct PATHSUBBANKINFO
{
    uint8_t bytes[PATH_SUBBANKINFOSIZE];
};
struct WAYLOOMSAMPLE
{
    uint8_t bytes[PATH_SAMPLESIZE];
};

enum PATHACTIONTYPE
{
    PATHACTION_CONDITION = 1,
    PATHACTION_WAITTIME = 2,
    PATHACTION_WAITBEAT = 3,
    PATHACTION_BRANCHTO = 4,
    PATHACTION_FADE = 5,
    PATHACTION_DRYLEVELFADE = 6,
    PATHACTION_SFXFADE = 7,
    PATHACTION_SETVALUE = 8,
    PATHACTION_EVENT = 9,
    PATHACTION_FILTER_ON = 10,
    PATHACTION_FILTER_OFF = 11,
    PATHACTION_FILTER_CLEAR = 12,
    PATHACTION_CALLBACK = 13,
    PATHACTION_CALC = 14,
    PATHACTION_PAUSE = 15,
    PATHACTION_LOADBANK = 16,
    PATHACTION_PITCHFADE = 17,
    PATHACTION_STRETCHFADE = 18,
};

enum PATHVALUETYPE
{
    PATH_VALUE_BADTYPE = 0,
    PATH_VALUE_SPECIAL = 1,
    PATH_VALUE_VARIABLE = 2,
    PATH_VALUE_INTEGER = 3,
};

// ---- bit fields of 32-bit big-endian words ----

// Bits hi..lo of word `word` (4-byte units) of a record.
inline uint32_t PATHI_field(const void *rec, int word, int hi, int lo)
{
    uint32_t w = Snd::BeRead32(static_cast<const uint8_t *>(rec) + 4 * word);
    int width = hi - lo + 1;
    uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
    return (w >> lo) & mask;
}
// The same read as a two's-complement number of its own width.
inline int32_t PATHI_sfield(const void *rec, int word, int hi, int lo)
{
    int width = hi - lo + 1;
    uint32_t v = PATHI_field(rec, word, hi, lo);
    if (width < 32 && (v & (1u << (width - 1))))
        v |= ~((1u << width) - 1);
    return static_cast<int32_t>(v);
}
inline void PATHI_setfield(void *rec, int word, int hi, int lo, uint32_t value)
{
    uint8_t *p = static_cast<uint8_t *>(rec) + 4 * word;
    int width = hi - lo + 1;
    uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
    uint32_t w = Snd::BeRead32(p);
    w = (w & ~(mask << lo)) | ((value & mask) << lo);
    Snd::BeWrite32(p, w);
}

// ---- header ----

inline uint32_t PATHMAP_u8(const void *map, int field)
{
    return static_cast<const uint8_t *>(map)[field];
}
inline uint32_t PATHMAP_u16(const void *map, int field)
{
    return Snd::BeRead16(static_cast<const uint8_t *>(map) + field);
}
inline uint32_t PATHMAP_u32(const void *map, int field)
{
    return Snd::BeRead32(static_cast<const uint8_t *>(map) + field);
}
inline int PATHMAP_projectid(const void *map)
{
    return static_cast<int>(PATHMAP_u8(map, WLH_PROJECTID));
}
inline int PATHMAP_generateid(const void *map)
{
    return static_cast<int>(PATHMAP_u16(map, WLH_GENERATEID));
}
inline int PATHMAP_numnodes(const void *map)
{
    return static_cast<int>(PATHMAP_u16(map, WLH_NUMNODES));
}
inline int PATHMAP_numevents(const void *map)
{
    return static_cast<int>(PATHMAP_u8(map, WLH_NUMEVENTS));
}
inline int PATHMAP_numnamedvars(const void *map)
{
    return static_cast<int>(PATHMAP_u8(map, WLH_NUMNAMEDVARS));
}
inline int PATHMAP_numtracks(const void *map)
{
    return static_cast<int>(PATHMAP_u8(map, WLH_NUMTRACKS));
}
inline uint32_t PATHMAP_len(const void *map)
{
    return PATHMAP_u32(map, WLH_MAPFILELEN);
}

// ---- node ----

inline int PATHNODE_index(const WAYLOOMNODE *n) { return PATHI_sfield(n, 0, 31, 16); }
inline int PATHNODE_trackid(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 0, 15, 11)); }
inline int PATHNODE_sectionid(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 0, 10, 5)); }
inline int PATHNODE_repeat(const WAYLOOMNODE *n) { return PATHI_sfield(n, 0, 4, 0); }
inline int PATHNODE_routerid(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 1, 31, 20)); }
inline int PATHNODE_numbranches(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 1, 19, 15)); }
inline int PATHNODE_controller(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 1, 14, 12)); }
inline int PATHNODE_beats(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 1, 11, 8)); }
inline int PATHNODE_bars(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 1, 7, 0)); }
inline int PATHNODE_partid(const WAYLOOMNODE *n) { return PATHI_sfield(n, 2, 31, 16); }
inline int PATHNODE_notes(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 2, 7, 4)); }
inline int PATHNODE_synch(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 2, 3, 2)); }
inline int PATHNODE_forcesynch(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 3, 31, 31)); }
inline int PATHNODE_playbeats(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 3, 30, 30)); }
inline int PATHNODE_eventid(const WAYLOOMNODE *n) { return static_cast<int>(PATHI_field(n, 3, 31, 8)); }
// Branch i of a node (i below numbranches).
inline const WAYLOOMBRANCH *PATHNODE_branch(const WAYLOOMNODE *n, int i)
{
    return reinterpret_cast<const WAYLOOMBRANCH *>(n->bytes + PATH_NODESIZE + PATH_BRANCHSIZE * i);
}
inline int PATHBRANCH_controlmin(const WAYLOOMBRANCH *b) { return static_cast<int8_t>(b->bytes[0]); }
inline int PATHBRANCH_controlmax(const WAYLOOMBRANCH *b) { return static_cast<int8_t>(b->bytes[1]); }
inline int PATHBRANCH_dstnode(const WAYLOOMBRANCH *b) { return Snd::BeRead16(b->bytes + 2); }

// ---- event and action ----

inline uint32_t PATHEVENT_expiry(const PATHEVENT *e) { return PATHI_field(e, 1, 31, 0); }
inline int PATHEVENT_eventid(const PATHEVENT *e) { return static_cast<int>(PATHI_field(e, 3, 31, 8)); }
inline int PATHEVENT_numactions(const PATHEVENT *e) { return static_cast<int>(PATHI_field(e, 3, 7, 0)); }
inline int PATHEVENT_priority(const PATHEVENT *e) { return PATHI_sfield(e, 4, 19, 16); }
inline int PATHEVENT_beingfiltered(const PATHEVENT *e) { return static_cast<int>(PATHI_field(e, 4, 14, 14)); }
inline void PATHEVENT_setbeingfiltered(PATHEVENT *e, int on) { PATHI_setfield(e, 4, 14, 14, on ? 1 : 0); }
// Run-time fields of a queued copy.
inline uint32_t PATHEVENT_queued(const PATHEVENT *e) { return PATHI_field(e, 0, 31, 0); }
inline void PATHEVENT_setqueued(PATHEVENT *e, uint32_t t) { PATHI_setfield(e, 0, 31, 0, t); }
inline void PATHEVENT_setexpiry(PATHEVENT *e, uint32_t t) { PATHI_setfield(e, 1, 31, 0, t); }
inline uint32_t PATHEVENT_lastact(const PATHEVENT *e) { return PATHI_field(e, 2, 31, 0); }
inline void PATHEVENT_setlastact(PATHEVENT *e, uint32_t t) { PATHI_setfield(e, 2, 31, 0, t); }
inline int PATHEVENT_currentaction(const PATHEVENT *e) { return static_cast<int>(PATHI_field(e, 4, 31, 24)); }
inline void PATHEVENT_setcurrentaction(PATHEVENT *e, int a) { PATHI_setfield(e, 4, 31, 24, static_cast<uint32_t>(a)); }
inline void PATHEVENT_setpriority(PATHEVENT *e, int p) { PATHI_setfield(e, 4, 19, 16, static_cast<uint32_t>(p)); }
// Bytes of a record with its actions.
inline int PATHEVENT_size(const PATHEVENT *e) { return PATH_EVENTSIZE + PATH_ACTIONSIZE * PATHEVENT_numactions(e); }
inline PATHACTION *PATHEVENT_action(PATHEVENT *e, int i)
{
    return reinterpret_cast<PATHACTION *>(e->bytes + PATH_EVENTSIZE + PATH_ACTIONSIZE * i);
}
inline const PATHACTION *PATHEVENT_action(const PATHEVENT *e, int i)
{
    return reinterpret_cast<const PATHACTION *>(e->bytes + PATH_EVENTSIZE + PATH_ACTIONSIZE * i);
}
inline uint32_t PATHACTION_track(const PATHACTION *a) { return PATHI_field(a, 0, 31, 0); }
inline int PATHACTION_type(const PATHACTION *a) { return static_cast<int>(PATHI_field(a, 1, 23, 17)); }
inline int PATHACTION_done(const PATHACTION *a) { return static_cast<int>(PATHI_field(a, 1, 16, 16)); }
inline void PATHACTION_setdone(PATHACTION *a, int on) { PATHI_setfield(a, 1, 16, 16, on ? 1 : 0); }
inline int PATHACTION_assess(const PATHACTION *a) { return static_cast<int>(PATHI_field(a, 1, 11, 9)); }
inline int PATHACTION_comparison(const PATHACTION *a) { return static_cast<int>(PATHI_field(a, 1, 8, 6)); }
inline int PATHACTION_indent(const PATHACTION *a) { return static_cast<int>(PATHI_field(a, 1, 5, 3)); }
inline void PATHACTION_setindent(PATHACTION *a, int d) { PATHI_setfield(a, 1, 5, 3, static_cast<uint32_t>(d)); }
// Bits hi..lo of the operand word.
inline uint32_t PATHACTION_act(const PATHACTION *a, int hi, int lo) { return PATHI_field(a, 2, hi, lo); }
inline int32_t PATHACTION_sact(const PATHACTION *a, int hi, int lo) { return PATHI_sfield(a, 2, hi, lo); }
inline void PATHACTION_setact(PATHACTION *a, int hi, int lo, uint32_t v) { PATHI_setfield(a, 2, hi, lo, v); }
inline int PATHACTION_leftvaluetype(const PATHACTION *a) { return static_cast<int>(PATHI_field(a, 1, 15, 14)); }
inline int PATHACTION_rightvaluetype(const PATHACTION *a) { return static_cast<int>(PATHI_field(a, 1, 13, 12)); }

// Where an action type keeps an operand in its `act` word (word 2): bits hi..lo, signed or not.
// false when the type has no such operand.
struct PATHOPERANDFIELD
{
    int hi, lo;
    bool issigned;
};
bool PATHI_operandfield(int type, bool left, PATHOPERANDFIELD *field);
// The raw operand of an action (0 when the type has none).
int PATHI_operand(const PATHACTION *a, bool left);

// ---- named variables, track information, samples ----

inline int32_t PATHNAMEDVAR_value(const PATHNAMEDVAR *v) { return static_cast<int32_t>(Snd::BeRead32(v->value)); }
inline void PATHNAMEDVAR_setvalue(PATHNAMEDVAR *v, int32_t value) { Snd::BeWrite32(v->value, static_cast<uint32_t>(value)); }

inline uint32_t PATHTRACKINFO_startingsample(const PATHTRACKINFO *t) { return Snd::BeRead32(t->bytes); }
inline int PATHTRACKINFO_numsubbanks(const PATHTRACKINFO *t) { return Snd::BeRead16(t->bytes + 4); }
inline int PATHTRACKINFO_purgemode(const PATHTRACKINFO *t) { return Snd::BeRead16(t->bytes + 6); }
inline uint32_t PATHTRACKINFO_maxaram(const PATHTRACKINFO *t) { return Snd::BeRead32(t->bytes + 12); }
inline uint32_t PATHTRACKINFO_maxmram(const PATHTRACKINFO *t) { return Snd::BeRead32(t->bytes + 16); }
inline const PATHSUBBANKINFO *PATHTRACKINFO_subbank(const PATHTRACKINFO *t, int i)
{
    return reinterpret_cast<const PATHSUBBANKINFO *>(t->bytes + PATH_TRACKINFOSIZE + PATH_SUBBANKINFOSIZE * i);
}
inline uint32_t PATHSUBBANKINFO_priority(const PATHSUBBANKINFO *s) { return Snd::BeRead32(s->bytes + 4); }
inline uint32_t PATHSUBBANKINFO_aramsize(const PATHSUBBANKINFO *s) { return Snd::BeRead32(s->bytes + 8); }
inline uint32_t PATHSUBBANKINFO_mramsize(const PATHSUBBANKINFO *s) { return Snd::BeRead32(s->bytes + 12); }
inline void PATHSUBBANKINFO_setpriority(PATHSUBBANKINFO *s, uint32_t p) { Snd::BeWrite32(s->bytes + 4, p); }

inline uint32_t PATHSAMPLE_offset(const WAYLOOMSAMPLE *s) { return Snd::BeRead32(s->bytes); }
inline uint32_t PATHSAMPLE_duration(const WAYLOOMSAMPLE *s) { return Snd::BeRead32(s->bytes + 4); }

// ---- checked map ----

// 0 when the map is a "WLDx" 5.1 map whose tables all lie within its first `size` bytes and
// within its own length, else -1 with the reason printed on the alert channel and kept for
// PATHMAP_lasterror. size 0 trusts the header's `mapfilelen` as the buffer length (the caller
// loaded the map whole).
int PATHMAP_check(const char *map, uint32_t size);
// The reason of the last refusal ("" after a map passed).
const char *PATHMAP_lasterror();

// Lookups in a checked map; null for a number that names nothing.
WAYLOOMNODE *PATHMAP_node(char *map, int n);
PATHEVENT *PATHMAP_event(char *map, int e);
PATHNAMEDVAR *PATHMAP_namedvar(char *map, int i);
PATHTRACKINFO *PATHMAP_trackinfo(char *map, int track);
// Sample-table entry i; null past the end of the map.
WAYLOOMSAMPLE *PATHMAP_sample(char *map, uint32_t i);
uint32_t PATHMAP_numsamples(const char *map);
// The samples of a track: [first, end).
void PATHMAP_tracksamples(char *map, int track, uint32_t *first, uint32_t *end);
// A destination after the node's router (0: none): each word of the router whose `from` equals
// the destination so far replaces it with its `to`, in order.
int PATHMAP_route(const char *map, int routerid, int dst);

// The sub-bank file of a bank track: the music file name less its last 4 characters, the
// sub-bank number and ".mus". The length written (as snprintf).
int PATHMAP_subbankname(char *out, size_t outsize, const char *musicfile, int subbank);

// The sample bank of a ".mus" file of `size` bytes (file 8-byte aligned), checked whole by the
// bank library; null with the reason printed when the file is too short or the bank is bad.
BANKVER5 *PATHMUS_bank(char *file, uint32_t size, const char *name);
