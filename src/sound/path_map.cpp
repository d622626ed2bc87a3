// The music map's checks and lookups, and the ".mus" sub-bank file.
#include "sound/path_map.h"

#include "core/debug.h"
#include "sound/snd_bank.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
// Holds one reason at a time: PATHMAP_check empties it on entry, Refuse writes it, and vsnprintf
// cuts a longer text to 191 characters and the closing zero.
char gMapError[192];

// Returns -1 in every case so that a check can record, print and return its refusal in one
// statement. The format attribute lets the compiler test the arguments against the format string.
__attribute__((format(printf, 1, 2))) int Refuse(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(gMapError, sizeof(gMapError), format, args);
    va_end(args);
    PRINT_string(PRINT_ALERT, "PATH: map refused: %s\n", gMapError);
    return -1;
}

// bytes at offset lie within a map of len bytes.
bool Within(uint64_t offset, uint64_t bytes, uint32_t len)
{
    // Subtracts instead of adding offset and bytes, so a huge value can't wrap round and pass; the
    // first test keeps len - offset from going below zero. With len 110, 20 bytes at 100 fail
    // because only 10 remain. Zero bytes at exactly len pass.
    return offset <= len && bytes <= len - offset;
}

// Reads big-endian word i of a table without a range check, so the caller must know that the entry
// lies in the map. The offsets read this way count 4-byte units and are signed; callers multiply
// them by 4 in 64 bits, where the product can't overflow.
int32_t Entry32(const char *map, uint32_t table, int i)
{
    return static_cast<int32_t>(Snd::BeRead32(map + table + 4 * static_cast<uint32_t>(i)));
}

struct Table
{
    // Byte offset within the header of the word that holds the table's own offset.
    int field;
    const char *name;
    uint32_t entrysize;
    // Zero where the header gives no count; then only the table's start is tested here, and its
    // records are tested one by one later.
    int count;
};
} // namespace

// The one description of the operand layout, used both to test variable numbers and to read
// operands. A null field only asks whether the operand exists; when the answer is false, field is
// left unwritten.
bool PATHI_operandfield(int type, bool left, PATHOPERANDFIELD *field)
{
    PATHOPERANDFIELD f{0, 0, false};
    bool has = true;
    switch (type)
    {
    case PATHACTION_CONDITION:
        // The two operands share the word as signed halves: 0x0005FFFE gives 5 on the left and -2
        // on the right.
        f = left ? PATHOPERANDFIELD{31, 16, true} : PATHOPERANDFIELD{15, 0, true};
        break;
    case PATHACTION_WAITTIME:
        has = !left;
        f = {31, 16, true};
        break;
    case PATHACTION_BRANCHTO:
        // The right operand is a signed byte here, so it spans -128 to 127, while the left one has
        // the full 16 bits.
        f = left ? PATHOPERANDFIELD{31, 16, true} : PATHOPERANDFIELD{15, 8, true};
        break;
    case PATHACTION_FADE:
    case PATHACTION_DRYLEVELFADE:
    case PATHACTION_SFXFADE:
        has = !left;
        f = {15, 0, false};
        break;
    case PATHACTION_SETVALUE:
        // The sides are swapped compared with a condition: the left operand is an unsigned byte in
        // the lower half, the right one the signed upper half.
        f = left ? PATHOPERANDFIELD{15, 8, false} : PATHOPERANDFIELD{31, 16, true};
        break;
    case PATHACTION_EVENT:
        has = left;
        f = {31, 8, false};
        break;
    case PATHACTION_CALLBACK:
        f = left ? PATHOPERANDFIELD{31, 16, true} : PATHOPERANDFIELD{15, 0, false};
        break;
    case PATHACTION_CALC:
        f = left ? PATHOPERANDFIELD{31, 24, false} : PATHOPERANDFIELD{15, 0, true};
        break;
    case PATHACTION_PAUSE:
        has = !left;
        f = {31, 16, false};
        break;
    case PATHACTION_LOADBANK:
        has = !left;
        f = {31, 24, false};
        break;
    case PATHACTION_PITCHFADE:
    case PATHACTION_STRETCHFADE:
        has = !left;
        f = {13, 0, false};
        break;
    default:
        // Beat waits and the three filter actions end up here with unknown types, so a variable
        // value type on them is ignored by the map check.
        has = false;
        break;
    }
    if (has && field)
        *field = f;
    return has;
}

// Returns the number as stored: for an operand of variable type that is the variable's index, not
// its value. A result of 0 can also mean that there is no operand, so ask PATHI_operandfield where
// the difference matters.
int PATHI_operand(const PATHACTION *a, bool left)
{
    PATHOPERANDFIELD f;
    if (!PATHI_operandfield(PATHACTION_type(a), left, &f))
        return 0;
    return f.issigned ? PATHI_sfield(a, 2, f.hi, f.lo) : static_cast<int>(PATHI_field(a, 2, f.hi, f.lo));
}

const char *PATHMAP_lasterror()
{
    return gMapError;
}

// Works from the outside in: header, then table starts, then each record, since every step reads
// through offsets that an earlier step has bounded. It stops at the first refusal and writes
// nothing to the map.
int PATHMAP_check(const char *map, uint32_t size)
{
    gMapError[0] = 0;
    if (map == nullptr)
        return Refuse("no map");
    if (size != 0 && size < PATH_MAPHEADERSIZE)
        return Refuse("%u bytes are shorter than the %d-byte header", size, PATH_MAPHEADERSIZE);
    if (PATHMAP_u32(map, WLH_ID) != PATH_MAPID)
        return Refuse("id 0x%08X at offset 0 is not \"WLDx\"", PATHMAP_u32(map, WLH_ID));
    // release, prerelease and saveIncrement are not read.
    if (PATHMAP_u8(map, WLH_MAJORREV) != PATH_MAPMAJOR || PATHMAP_u8(map, WLH_MINORREV) != PATH_MAPMINOR)
        return Refuse("revision %u.%u at offset 4 (5.1 expected)", PATHMAP_u8(map, WLH_MAJORREV),
                      PATHMAP_u8(map, WLH_MINORREV));
    // From here on the map's own length is the limit, even when the buffer is larger.
    const uint32_t len = PATHMAP_len(map);
    if (len < PATH_MAPHEADERSIZE)
        return Refuse("mapfilelen %u at offset 56 is shorter than the header", len);
    if (size != 0 && len > size)
        return Refuse("mapfilelen %u at offset 56 runs past the %u bytes loaded", len, size);
    if (PATHMAP_projectid(map) > 3)
        return Refuse("projectID %d at offset 12 (0..3)", PATHMAP_projectid(map));

    const int numnodes = PATHMAP_numnodes(map);
    const int numevents = PATHMAP_numevents(map);
    const int numvars = PATHMAP_numnamedvars(map);
    const int numtracks = PATHMAP_numtracks(map);
    const Table tables[] = {
        {WLH_NODEOFFSETS, "node offset table", 2, numnodes},
        {WLH_NODEDATA, "node data", 0, 0},
        {WLH_EVENTOFFSETS, "event offset table", 2, numevents},
        {WLH_EVENTDATA, "event data", 0, 0},
        {WLH_NAMEDVARS, "named variable table", PATH_NAMEDVARSIZE, numvars},
        {WLH_NODEROUTERS, "router index table", 0, 0},
        {WLH_TRACKOFFSETS, "track offset table", 4, numtracks},
        {WLH_TRACKINFOS, "track information", 0, 0},
        {WLH_SAMPLEOFFSETS, "sample table", 0, 0},
    };
    for (const Table &t : tables)
    {
        uint32_t at = PATHMAP_u32(map, t.field);
        // No table may start inside the header. The product is taken in 64 bits before it is
        // compared with the space left.
        if (at < PATH_MAPHEADERSIZE || !Within(at, uint64_t(t.entrysize) * t.count, len))
            return Refuse("%s at %u (offset %d in the header, %d entries) runs past mapfilelen %u", t.name, at, t.field,
                          t.count, len);
    }
    const uint32_t nodeoffsets = PATHMAP_u32(map, WLH_NODEOFFSETS);
    const uint32_t routers = PATHMAP_u32(map, WLH_NODEROUTERS);
    // Must follow the table loop, which has shown that the sample table starts within the map.
    const uint32_t numsamples = PATHMAP_numsamples(map);

    for (int n = 0; n < numnodes; ++n)
    {
        // Node offsets are 16-bit counts of 4-byte units: entry 18 means byte 72, the first one
        // past the header, and the highest reachable byte is 262140.
        uint64_t at = 4ull * Snd::BeRead16(map + nodeoffsets + 2 * n);
        if (at < PATH_MAPHEADERSIZE || !Within(at, PATH_NODESIZE, len))
            return Refuse("node %d at %llu runs past mapfilelen %u", n, static_cast<unsigned long long>(at), len);
        const auto *node = reinterpret_cast<const WAYLOOMNODE *>(map + at);
        // The branch count lies inside the fixed 16 bytes, so those are tested before it is read.
        // A node with 3 branches then needs 16 + 12 = 28 bytes.
        int branches = PATHNODE_numbranches(node);
        if (!Within(at, PATH_NODESIZE + uint64_t(PATH_BRANCHSIZE) * branches, len))
            return Refuse("node %d at %llu: %d branches run past mapfilelen %u", n,
                          static_cast<unsigned long long>(at), branches, len);
        // The field has 5 bits and could hold up to 31.
        if (PATHNODE_trackid(node) >= 24)
            return Refuse("node %d at %llu: track %d (0..23)", n, static_cast<unsigned long long>(at),
                          PATHNODE_trackid(node));
        int index = PATHNODE_index(node);
        // A positive index is one-based, so 1 means sample 0. Zero and negative values are not
        // looked up in the sample table.
        if (index > 0 && static_cast<uint32_t>(index - 1) >= numsamples)
            return Refuse("node %d at %llu: sample %d past the %u of the sample table", n,
                          static_cast<unsigned long long>(at), index - 1, numsamples);
        int r = PATHNODE_routerid(node);
        if (r > 0)
        {
            // Router numbers start at 1, and router r runs from entry r - 1 up to entry r. Router
            // 2 therefore needs entries 0 to 2, or 12 bytes of the table.
            if (!Within(routers, 4ull * (static_cast<uint64_t>(r) + 1), len))
                return Refuse("node %d: router %d past the router index table at %u", n, r, routers);
            int64_t from = 4ll * Entry32(map, routers, r - 1), to = 4ll * Entry32(map, routers, r);
            // Equal ends are accepted as an empty router; reversed ones are refused.
            if (from < 0 || to < from || to > len)
                return Refuse("node %d: router %d runs %lld..%lld outside mapfilelen %u", n, r,
                              static_cast<long long>(from), static_cast<long long>(to), len);
        }
    }

    const uint32_t eventoffsets = PATHMAP_u32(map, WLH_EVENTOFFSETS);
    for (int e = 0; e < numevents; ++e)
    {
        uint64_t at = 4ull * Snd::BeRead16(map + eventoffsets + 2 * e);
        if (at < PATH_MAPHEADERSIZE || !Within(at, PATH_EVENTSIZE, len))
            return Refuse("event %d at %llu runs past mapfilelen %u", e, static_cast<unsigned long long>(at), len);
        const auto *ev = reinterpret_cast<const PATHEVENT *>(map + at);
        int actions = PATHEVENT_numactions(ev);
        if (!Within(at, PATH_EVENTSIZE + uint64_t(PATH_ACTIONSIZE) * actions, len))
            return Refuse("event %d at %llu: %d actions run past mapfilelen %u", e,
                          static_cast<unsigned long long>(at), actions, len);
        for (int a = 0; a < actions; ++a)
        {
            const PATHACTION *act = PATHEVENT_action(ev, a);
            for (int side = 0; side < 2; ++side)
            {
                bool left = side == 0;
                int type = left ? PATHACTION_leftvaluetype(act) : PATHACTION_rightvaluetype(act);
                // The value type alone is not enough: bits of an action that has no operand on
                // this side must not be taken for a variable number.
                if (type != PATH_VALUE_VARIABLE || !PATHI_operandfield(PATHACTION_type(act), left, nullptr))
                    continue;
                int v = PATHI_operand(act, left);
                // Signed operand fields can give a negative number, hence the lower bound.
                if (v < 0 || v >= numvars)
                    return Refuse("event %d action %d at %llu: %s operand names variable %d of %d", e, a,
                                  static_cast<unsigned long long>(at + PATH_EVENTSIZE + PATH_ACTIONSIZE * a),
                                  left ? "left" : "right", v, numvars);
            }
        }
    }

    const uint32_t trackoffsets = PATHMAP_u32(map, WLH_TRACKOFFSETS);
    for (int t = 0; t < numtracks; ++t)
    {
        int64_t at = 4ll * Entry32(map, trackoffsets, t);
        // A negative entry is caught by the first comparison, before the cast would turn it into a
        // huge unsigned offset.
        if (at < PATH_MAPHEADERSIZE || !Within(static_cast<uint64_t>(at), PATH_TRACKINFOSIZE, len))
            return Refuse("track %d information at %lld runs past mapfilelen %u", t, static_cast<long long>(at), len);
        const auto *info = reinterpret_cast<const PATHTRACKINFO *>(map + at);
        int subbanks = PATHTRACKINFO_numsubbanks(info);
        if (!Within(static_cast<uint64_t>(at), PATH_TRACKINFOSIZE + uint64_t(PATH_SUBBANKINFOSIZE) * subbanks, len))
            return Refuse("track %d information at %lld: %d sub-banks run past mapfilelen %u", t,
                          static_cast<long long>(at), subbanks, len);
        // A start equal to the sample count is allowed and describes a track with no samples at
        // the end of the table.
        if (PATHTRACKINFO_startingsample(info) > numsamples)
            return Refuse("track %d information at %lld: first sample %u past the %u of the sample table", t,
                          static_cast<long long>(at), PATHTRACKINFO_startingsample(info), numsamples);
    }
    return 0;
}

// The result points into the map itself, so writes through it change the map and it lasts only as
// long as the caller's buffer.
WAYLOOMNODE *PATHMAP_node(char *map, int n)
{
    if (map == nullptr || n < 0 || n >= PATHMAP_numnodes(map))
        return nullptr;
    uint32_t at = 4u * Snd::BeRead16(map + PATHMAP_u32(map, WLH_NODEOFFSETS) + 2 * n);
    if (!Within(at, PATH_NODESIZE, PATHMAP_len(map)))
        return nullptr;
    auto *node = reinterpret_cast<WAYLOOMNODE *>(map + at);
    // Checked again: the map is written at run time and its tables may share bytes.
    if (!Within(at, PATH_NODESIZE + uint64_t(PATH_BRANCHSIZE) * PATHNODE_numbranches(node), PATHMAP_len(map)))
        return nullptr;
    return node;
}

PATHEVENT *PATHMAP_event(char *map, int e)
{
    if (map == nullptr || e < 0 || e >= PATHMAP_numevents(map))
        return nullptr;
    uint32_t at = 4u * Snd::BeRead16(map + PATHMAP_u32(map, WLH_EVENTOFFSETS) + 2 * e);
    if (at < PATH_MAPHEADERSIZE || !Within(at, PATH_EVENTSIZE, PATHMAP_len(map)))
        return nullptr;
    auto *ev = reinterpret_cast<PATHEVENT *>(map + at);
    // The action count is read from the map at each lookup, so the whole record is measured again
    // with its present value.
    if (!Within(at, PATH_EVENTSIZE + uint64_t(PATH_ACTIONSIZE) * PATHEVENT_numactions(ev), PATHMAP_len(map)))
        return nullptr;
    return ev;
}

PATHNAMEDVAR *PATHMAP_namedvar(char *map, int i)
{
    if (map == nullptr || i < 0 || i >= PATHMAP_numnamedvars(map))
        return nullptr;
    // Has no offset test of its own: it relies on PATHMAP_check having bounded the whole table for
    // the header's count.
    return reinterpret_cast<PATHNAMEDVAR *>(map + PATHMAP_u32(map, WLH_NAMEDVARS) + PATH_NAMEDVARSIZE * i);
}

PATHTRACKINFO *PATHMAP_trackinfo(char *map, int track)
{
    if (map == nullptr || track < 0 || track >= PATHMAP_numtracks(map))
        return nullptr;
    int64_t at = 4ll * Entry32(map, PATHMAP_u32(map, WLH_TRACKOFFSETS), track);
    if (at < PATH_MAPHEADERSIZE || !Within(static_cast<uint64_t>(at), PATH_TRACKINFOSIZE, PATHMAP_len(map)))
        return nullptr;
    auto *info = reinterpret_cast<PATHTRACKINFO *>(map + at);
    if (!Within(static_cast<uint64_t>(at), PATH_TRACKINFOSIZE + uint64_t(PATH_SUBBANKINFOSIZE) * PATHTRACKINFO_numsubbanks(info),
                PATHMAP_len(map)))
        return nullptr;
    return info;
}

uint32_t PATHMAP_numsamples(const char *map)
{
    uint32_t at = PATHMAP_u32(map, WLH_SAMPLEOFFSETS), len = PATHMAP_len(map);
    // The table has no stored count; it reaches to the end of the map, and a partial last entry is
    // dropped, so 20 bytes hold 2 samples. A start past the end gives 0 instead of wrapping.
    return at <= len ? (len - at) / PATH_SAMPLESIZE : 0;
}

WAYLOOMSAMPLE *PATHMAP_sample(char *map, uint32_t i)
{
    if (map == nullptr || i >= PATHMAP_numsamples(map))
        return nullptr;
    return reinterpret_cast<WAYLOOMSAMPLE *>(map + PATHMAP_u32(map, WLH_SAMPLEOFFSETS) + PATH_SAMPLESIZE * i);
}

// Both outputs must be non-null. An unknown track yields the empty range 0, 0.
void PATHMAP_tracksamples(char *map, int track, uint32_t *first, uint32_t *end)
{
    *first = *end = 0;
    const PATHTRACKINFO *info = PATHMAP_trackinfo(map, track);
    if (info == nullptr)
        return;
    uint32_t n = PATHMAP_numsamples(map);
    *first = PATHTRACKINFO_startingsample(info);
    // A track ends where the next one starts, and the last track ends with the table. With starts
    // 0 and 40 and 100 samples, track 1 is 40 up to 100.
    const PATHTRACKINFO *next = PATHMAP_trackinfo(map, track + 1);
    *end = next ? PATHTRACKINFO_startingsample(next) : n;
    if (*end > n)
        *end = n;
    // Starts that are out of order, such as 50 followed by 20, give an empty range, so end - first
    // can't wrap.
    if (*end < *first)
        *end = *first;
}

int PATHMAP_route(const char *map, int routerid, int dst)
{
    if (map == nullptr || routerid <= 0)
        return dst;
    const uint32_t len = PATHMAP_len(map), routers = PATHMAP_u32(map, WLH_NODEROUTERS);
    // A router that can't be read leaves the destination as it was, the same as having no router.
    if (!Within(routers, 4ull * (static_cast<uint64_t>(routerid) + 1), len))
        return dst;
    int64_t from = 4ll * Entry32(map, routers, routerid - 1), to = 4ll * Entry32(map, routers, routerid);
    if (from < 0 || to > len)
        return dst;
    for (int64_t at = from; at + 4 <= to; at += 4)
    {
        // Matches against the destination as already changed, so order counts: 3 to 7 followed by
        // 7 to 9 turns 3 into 9, while the reverse order stops at 7.
        if (PATHI_sfield(map + at, 0, 31, 16) == dst)
            dst = static_cast<int>(PATHI_field(map + at, 0, 15, 0));
    }
    return dst;
}

int PATHMAP_subbankname(char *out, size_t outsize, const char *musicfile, int subbank)
{
    // For "music.mpf" and sub-bank 2 this keeps 5 characters and gives "music2.mus". A name of 4
    // characters or fewer leaves just the number and extension.
    int keep = static_cast<int>(strlen(musicfile)) - 4;
    return snprintf(out, outsize, "%.*s%d.mus", keep > 0 ? keep : 0, musicfile, subbank);
}

// The bank is used in place, so the result points into file and the buffer must outlive it.
BANKVER5 *PATHMUS_bank(char *file, uint32_t size, const char *name)
{
    // Tested first so that the subtraction below can't wrap; a file that ends exactly with the
    // bank header is refused too.
    if (file == nullptr || size <= static_cast<uint32_t>(PATH_MUSHEADERSIZE + SNDBANK_HEADERSIZE))
    {
        PRINT_string(PRINT_ALERT, "PATH: %s: %u bytes hold no bank after the %d-byte header\n", name ? name : "?",
                     size, PATH_MUSHEADERSIZE);
        return nullptr;
    }
    auto *bank = reinterpret_cast<BANKVER5 *>(file + PATH_MUSHEADERSIZE);
    // The bank library gets only the bytes after the file header: 744 for a file of 1000.
    if (SNDBANKI_check(bank, size - PATH_MUSHEADERSIZE) != 0)
    {
        PRINT_string(PRINT_ALERT, "PATH: %s: the bank at offset %d is bad\n", name ? name : "?", PATH_MUSHEADERSIZE);
        return nullptr;
    }
    return bank;
}
