// The music core: projects, handles, track creation, the lock and the passes.
#include "path_fixture.h"
#include "sound/path_track.h"

#include <string>

namespace
{
using pathtest::PathTest;
using testsupport::SmallMap;

// Add returns the project number, or a negative code when the map is refused. Loading one project
// four times fills all four slots, so even a different project is then turned away.
TEST_F(PathTest, ProjectsAndInstances)
{
    testsupport::MusicMapWriter bad = SmallMap();
    bad.minorRev = 2;
    EXPECT_EQ(Add(bad), -1);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Add(SmallMap()), 0) << i;
    // The top hex digit is one bit per instance (1, 2, 4, 8) and the second is one bit per
    // project, here 1 for project 0.
    const uint32_t ids[] = {0x11000000, 0x21000000, 0x41000000, 0x81000000};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(wlstates[i]->idflags, ids[i]) << i;
    EXPECT_EQ(Add(SmallMap(1)), -1); // no fifth slot
    // A project loaded twice must come from one build.
    ASSERT_EQ(PATH_destroy(0x08000000 | 0x0F000000), 0);
    // The handle names all projects and no instance, so every slot is freed, even though there
    // were no tracks to destroy and the call returned 0.
    EXPECT_EQ(wlstates[0], nullptr);
    ASSERT_EQ(Add(SmallMap(2)), 2);
    testsupport::MusicMapWriter other = SmallMap(2);
    other.generateID = 99;
    EXPECT_EQ(Add(other), -1);
}

// A handle holds instance bits, project bits and, at the bottom, one bit per track slot. Calls on
// existing tracks may leave out the instance bits and then act on each instance, but creating a
// track needs both the instance and the slot.
TEST_F(PathTest, HandlesWithoutInstanceBitsReachEveryInstance)
{
    ASSERT_EQ(Add(SmallMap()), 0);
    ASSERT_EQ(Add(SmallMap()), 0);
    EXPECT_EQ(PATH_createstreamtrack(0x01000001, "a.str", 100), -8);
    EXPECT_EQ(PATH_createstreamtrack(0x11000000, "a.str", 100), -8);
    EXPECT_EQ(PATH_createstreamtrack(0x11000001, "a.str", 100), 0);
    // A slot that already has a track refuses a second one with a code of its own and keeps the
    // first.
    EXPECT_EQ(PATH_createstreamtrack(0x11000001, "a.str", 100), -13);
    EXPECT_EQ(PATH_createstreamtrack(0x21000001, "b.str", 200), 0);
    PATHTRACK *first = wlstates[0]->track[0], *second = wlstates[1]->track[0];
    // The first track created in a slot is the main voice; the same slot in a later instance is
    // not.
    EXPECT_EQ(first->mainvoice, 1u);
    EXPECT_EQ(second->mainvoice, 0u);
    EXPECT_EQ(second->latency, 200u);

    // Control runs from 0 to 127. A value outside is refused before any track is changed, so the
    // first track still reads 0.
    EXPECT_EQ(PATH_control(0x01000001, 128), -8);
    EXPECT_EQ(first->control, 0);
    EXPECT_EQ(PATH_control(0x01000001, 127), 0);
    EXPECT_EQ(first->control, 127);
    EXPECT_EQ(second->control, 127);
    EXPECT_EQ(PATH_control(0x21000001, 5), 0);
    EXPECT_EQ(first->control, 127);
    EXPECT_EQ(PATH_control(0x01000002, 5), -8); // no track in slot 1
    EXPECT_EQ(PATH_pause(0x01000001, 1), 0);
    EXPECT_EQ(first->paused + second->paused, 2u);
    // Both tracks are put on a node first, as a stopped track already stands at -1 and the stop
    // would not show.
    first->node = second->node = 3;
    EXPECT_EQ(PATH_stop(0x01000001), 0);
    EXPECT_EQ(first->node, -1);
    EXPECT_EQ(second->node, -1);
    EXPECT_EQ(PATH_numtracks(0x03000000), 2);
    EXPECT_EQ(PATH_numtracks(0x02000000), 1);
    // Destroying the last track frees the project; its slot can be used again.
    EXPECT_EQ(PATH_destroy(0x01000001), 2);
    EXPECT_EQ(wlstates[0], nullptr);
    EXPECT_EQ(wlstates[1], nullptr);
    EXPECT_EQ(Add(SmallMap(3)), 3);
    // Project 3 has the bit 8, and instance bit 1 is free again, which gives 0x18.
    EXPECT_EQ(wlstates[0]->idflags, 0x18000000u);
}

// A name is the instance digit and ten characters of the file name without its path. Punctuation
// turns into spaces, and the rest is cut or padded: DRIVE_01.MUS becomes "DRIVE 01 M". The full
// path is kept apart in musicfilename.
TEST_F(PathTest, TrackNames)
{
    ASSERT_EQ(Add(SmallMap()), 0);
    ASSERT_EQ(Add(SmallMap()), 0);
    struct
    {
        int handle;
        const char *file, *name;
    } cases[] = {
        {0x11000001, "C:\\MUS\\DRIVE_01.MUS", "1DRIVE 01 M"},
        {0x11000002, "AB", "1AB        "},
        {0x11000004, "dir/x:y-z", "1y z       "},
        {0x21000001, "C:\\MUS\\DRIVE_01.MUS", "2DRIVE 01 M"},
    };
    for (auto &c : cases)
    {
        int slot = PATH_createstreamtrack(c.handle, c.file, 0);
        ASSERT_GE(slot, 0);
        PATHTRACK *t = PATHI_gettrackptr(static_cast<unsigned>(c.handle));
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->trackname, c.name) << c.file;
        EXPECT_STREQ(t->musicfilename, c.file);
    }
}

TEST_F(PathTest, NamedValuesFoldTheirNames)
{
    testsupport::MusicMapWriter m = SmallMap();
    // SmallMap brings two variables of its own, so this one gets index 2, which is read below. A
    // variable added to SmallMap would shift it.
    m.vars.push_back({"abcdefghijklmnop", 0});
    ASSERT_EQ(Add(m), 0);
    char *map = wlstates[0]->pmap;
    EXPECT_EQ(PATH_setnamedvalue(0x01000000, "Speed", 42), 0);
    EXPECT_EQ(PATHNAMEDVAR_value(PATHMAP_namedvar(map, 0)), 42);
    EXPECT_EQ(PATH_setnamedvalue(0x01000000, "ABCDEFGHIJKLMNOPQRS", 7), 0); // first 16 compared
    EXPECT_EQ(PATHNAMEDVAR_value(PATHMAP_namedvar(map, 2)), 7);
    EXPECT_EQ(PATH_setnamedvalue(0x02000000, "speed", 1), -8); // another project
    EXPECT_EQ(PATH_setnamedvalue(0x01000000, "nothing", 1), -8);
    EXPECT_EQ(PATH_setnamedvalue(0x01000000, nullptr, 1), -8);
}

// The lock cannot be taken twice, not even by its holder. While it is held, calls fail at once
// instead of waiting: -18 from those that return a code, a null pointer or PATHTRACK_INVALID from
// the others.
TEST_F(PathTest, LockRefusesCallsAndSkipsPasses)
{
    ASSERT_EQ(Add(SmallMap()), 0);
    ASSERT_EQ(PATH_createstreamtrack(0x11000001, "a", 0), 0);
    // The clock is moved before the lock is taken, so a pass that ran in spite of it would change
    // pathgs.milliseconds from 0 to 500.
    mClock->ms = 500;
    ASSERT_TRUE(PATHI_lock());
    EXPECT_FALSE(PATHI_lock());
    EXPECT_EQ(PATH_control(0x11000001, 1), -18);
    EXPECT_EQ(PATH_pause(0x11000001, 1), -18);
    EXPECT_EQ(PATH_stop(0x11000001), -18);
    EXPECT_EQ(PATH_destroy(0x11000001), -18);
    EXPECT_EQ(PATH_createstreamtrack(0x11000002, "b", 0), -18);
    EXPECT_EQ(PATH_setnamedvalue(0x11000000, "speed", 1), -18);
    EXPECT_EQ(PATH_numtracks(0x0F000000), -18);
    EXPECT_EQ(PATH_gettrackimp(0x11000001), nullptr);
    EXPECT_EQ(PATH_trackstatus(0x11000001), PATHTRACK_INVALID);
    EXPECT_EQ(Add(SmallMap(1)), -18);
    PATHI_servicetask();
    PATHI_servicetimer();
    EXPECT_EQ(pathgs.milliseconds, 0u); // skipped
    PATHI_unlock();
    PATHI_servicetimer();
    EXPECT_EQ(pathgs.milliseconds, 500u);
    EXPECT_EQ(pathgs.bankservice, PATH_TIMERSERVICE);
    EXPECT_EQ(PATH_trackstatus(0x11000001), PATHTRACK_STOPPED);
    // The global pause stops every pass until it is lifted.
    EXPECT_EQ(PATH_pause(-1, 1), 0);
    // The clock moves on during the pause, but the core keeps 500 and only catches up to 600 in
    // the first pass after it.
    mClock->ms = 600;
    PATHI_servicetask();
    EXPECT_EQ(pathgs.milliseconds, 500u);
    EXPECT_EQ(PATH_pause(-1, 0), 0);
    PATHI_servicetask();
    EXPECT_EQ(pathgs.milliseconds, 600u);
    EXPECT_EQ(pathgs.bankservice, PATH_TASKSERVICE);
}

// Queue entries are pointers into a record's own heap. Sorting may therefore reorder the pointers
// in wlstates, but must not move the contents of one record into another.
TEST_F(PathTest, SortingKeepsQueuedEventCopiesInTheirRecords)
{
    ASSERT_EQ(Add(SmallMap(1)), 1); // slot 0, 0x12000000
    ASSERT_EQ(Add(SmallMap(0)), 0); // slot 1, 0x11000000
    ASSERT_EQ(PATH_createstreamtrack(0x12000001, "a", 0), 0);
    ASSERT_EQ(PATH_createstreamtrack(0x12000002, "a", 0), 1);
    ASSERT_EQ(PATH_createstreamtrack(0x11000001, "b", 0), 0);
    WAYLOOMSTATE *one = wlstates[0], *zero = wlstates[1];
    // Each heap gets a text as a marker in place of a real event, so a mix-up shows as the wrong
    // word. No pass may run after this, as it would read the text as an event.
    for (WAYLOOMSTATE *p : {one, zero})
    {
        strcpy(p->eventheap, p == one ? "one" : "zero");
        p->eventqueue[0] = reinterpret_cast<PATHEVENT *>(p->eventheap);
        p->eventindex = 1;
    }
    // Project 1 keeps its other track, so its record survives and only changes places with that of
    // project 0.
    EXPECT_EQ(PATH_destroy(0x12000002), 1);
    ASSERT_EQ(wlstates[0], zero);
    ASSERT_EQ(wlstates[1], one);
    for (WAYLOOMSTATE *p : {wlstates[0], wlstates[1]})
    {
        EXPECT_EQ(reinterpret_cast<char *>(p->eventqueue[0]), p->eventheap);
        EXPECT_STREQ(reinterpret_cast<char *>(p->eventqueue[0]), p == one ? "one" : "zero");
    }
    // Handles still reach their own project.
    EXPECT_EQ(PATHI_gettrackptr(0x12000001), one->track[0]);
}

// The project is added while memory is still to be had, so the first failure comes from creating
// the track and not from a missing project.
TEST_F(PathTest, WithoutMemoryMapsAndTracksAreRefused)
{
    ASSERT_EQ(Add(SmallMap()), 0);
    mAlloc.fail = true;
    EXPECT_EQ(PATH_createstreamtrack(0x11000001, "a", 0), -108);
    EXPECT_EQ(Add(SmallMap(1)), -1);
    // Allocation is turned back on before the fixture takes the core down.
    mAlloc.fail = false;
}

// The reset puts the generator back to its seed, so the same two numbers come again in the same
// order.
TEST_F(PathTest, RandomSequenceRunsFromItsSeed)
{
    uint32_t a = PATHI_random(), b = PATHI_random();
    EXPECT_NE(a, b);
    PATH_hostreset();
    EXPECT_EQ(PATHI_random(), a);
    EXPECT_EQ(PATHI_random(), b);
    // The reset left the core down; this restores the running state in which the fixture began the
    // test.
    StartPath();
}
} // namespace
