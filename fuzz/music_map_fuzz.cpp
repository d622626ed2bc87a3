// Music maps and ".mus" sub-bank files as the game loads them: the bytes in a block of exactly
// their size, 8-byte aligned. A map that passes the check is walked through every lookup the
// library makes (nodes and branches, routers, events and their operands, variables, tracks and
// their samples); every record reached must lie inside the map.
#include "sound/path_map.h"
#include "sound/snd_bank.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const char *gLo;
const char *gHi;

void Inside(const void *p, size_t bytes, const char *what)
{
    const char *b = static_cast<const char *>(p);
    if (b < gLo || b > gHi || static_cast<size_t>(gHi - b) < bytes)
    {
        fprintf(stderr, "music_map: %s outside the map\n", what);
        abort();
    }
}

void Walk(char *map)
{
    gLo = map;
    gHi = map + PATHMAP_len(map);
    for (int n = 0; n < PATHMAP_numnodes(map); ++n)
    {
        const WAYLOOMNODE *node = PATHMAP_node(map, n);
        if (node == nullptr)
            continue; // the run-time writes below may have changed it
        Inside(node, PATH_NODESIZE + PATH_BRANCHSIZE * PATHNODE_numbranches(node), "node");
        for (int i = 0; i < PATHNODE_numbranches(node); ++i)
            (void)PATHMAP_route(map, PATHNODE_routerid(node), PATHBRANCH_dstnode(PATHNODE_branch(node, i)));
    }
    for (int e = 0; e < PATHMAP_numevents(map); ++e)
    {
        PATHEVENT *ev = PATHMAP_event(map, e);
        if (ev == nullptr)
            continue;
        Inside(ev, PATH_EVENTSIZE + PATH_ACTIONSIZE * PATHEVENT_numactions(ev), "event");
        for (int a = 0; a < PATHEVENT_numactions(ev); ++a)
        {
            const PATHACTION *act = PATHEVENT_action(ev, a);
            if (PATHACTION_leftvaluetype(act) == PATH_VALUE_VARIABLE && PATHI_operandfield(PATHACTION_type(act), true, nullptr) &&
                PATHMAP_namedvar(map, PATHI_operand(act, true)) == nullptr)
                abort();
            if (PATHACTION_rightvaluetype(act) == PATH_VALUE_VARIABLE && PATHI_operandfield(PATHACTION_type(act), false, nullptr) &&
                PATHMAP_namedvar(map, PATHI_operand(act, false)) == nullptr)
                abort();
        }
        PATHEVENT_setbeingfiltered(ev, 1);
    }
    for (int v = 0; v < PATHMAP_numnamedvars(map); ++v)
    {
        PATHNAMEDVAR *var = PATHMAP_namedvar(map, v);
        Inside(var, PATH_NAMEDVARSIZE, "variable");
        PATHNAMEDVAR_setvalue(var, v);
    }
    for (int t = 0; t < PATHMAP_numtracks(map); ++t)
    {
        const PATHTRACKINFO *info = PATHMAP_trackinfo(map, t);
        if (info == nullptr)
            continue;
        Inside(info, PATH_TRACKINFOSIZE + PATH_SUBBANKINFOSIZE * PATHTRACKINFO_numsubbanks(info), "track");
        uint32_t first, end;
        PATHMAP_tracksamples(map, t, &first, &end);
        for (uint32_t s = first; s < end; ++s)
            Inside(PATHMAP_sample(map, s), PATH_SAMPLESIZE, "sample");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto *bytes = static_cast<char *>(aligned_alloc(8, (size + 8) & ~size_t(7)));
    if (size)
        memcpy(bytes, data, size);
    if (size > 0 && PATHMAP_check(bytes, static_cast<uint32_t>(size)) == 0)
        Walk(bytes);
    (void)PATHMUS_bank(bytes, static_cast<uint32_t>(size), "fuzz.mus");
    free(bytes);
    return 0;
}
