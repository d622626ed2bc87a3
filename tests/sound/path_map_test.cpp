// The music map's checks and lookups, and the ".mus" sub-bank file.
#include "sound/path_map.h"
#include "sound/snd_bank.h"
#include "support/mus_writer.h"
#include "support/music_map_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using testsupport::MapAction;
using testsupport::MusicMapWriter;
using testsupport::SmallMap;

// A map in a buffer of its own, 8-byte aligned as the game loads it.
struct MapBuffer
{
    // Rounds up to whole words, so 17 bytes take 3 words, and the bytes after the map are zero.
    explicit MapBuffer(const std::vector<uint8_t> &bytes) : words(bytes.size() / 8 + 1)
    {
        memcpy(words.data(), bytes.data(), bytes.size());
        // Keeps the exact byte count, not the rounded one, because the length checks compare the
        // map with it.
        size = static_cast<uint32_t>(bytes.size());
    }
    char *Map() { return reinterpret_cast<char *>(words.data()); }
    std::vector<uint64_t> words;
    uint32_t size;
};

// Writes distinct values through the writer and reads them back through the accessors. The
// negative repeat and partID would come back as positive numbers if an accessor lost the sign.
TEST(PathMap, SmallMapPassesAndReadsItsFields)
{
    MusicMapWriter w = SmallMap(2);
    w.release = 9;
    w.prerelease = 3;
    w.saveIncrement = 0xBEEF;
    w.nodes[2].trackID = 23;
    w.nodes[2].sectionID = 63;
    w.nodes[2].repeat = -3;
    w.nodes[2].partID = -2;
    MapBuffer b(w.Bytes());
    ASSERT_EQ(PATHMAP_check(b.Map(), b.size), 0) << PATHMAP_lasterror();
    EXPECT_STREQ(PATHMAP_lasterror(), "");
    EXPECT_EQ(PATHMAP_projectid(b.Map()), 2);
    EXPECT_EQ(PATHMAP_len(b.Map()), b.size);
    const WAYLOOMNODE *n = PATHMAP_node(b.Map(), 2);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(PATHNODE_index(n), 2);
    EXPECT_EQ(PATHNODE_trackid(n), 23);
    EXPECT_EQ(PATHNODE_sectionid(n), 63);
    EXPECT_EQ(PATHNODE_repeat(n), -3);
    EXPECT_EQ(PATHNODE_partid(n), -2);
    EXPECT_EQ(PATHNODE_beats(n), 4);
    EXPECT_EQ(PATHNODE_bars(n), 4);
    EXPECT_EQ(PATHNODE_playbeats(n), 1);
    EXPECT_EQ(PATHNODE_forcesynch(n), 0);
    EXPECT_EQ(PATHNODE_numbranches(PATHMAP_node(b.Map(), 0)), 2);
    // Branch 1 of node 0 begins at control 64 and leads to node 2, so a mix-up of branch order or
    // of the two fields would show.
    EXPECT_EQ(PATHBRANCH_controlmin(PATHNODE_branch(PATHMAP_node(b.Map(), 0), 1)), 64);
    EXPECT_EQ(PATHBRANCH_dstnode(PATHNODE_branch(PATHMAP_node(b.Map(), 0), 1)), 2);
    // Numbers outside 0..numnodes - 1 name nothing.
    EXPECT_EQ(PATHMAP_node(b.Map(), 3), nullptr);
    EXPECT_EQ(PATHMAP_node(b.Map(), -1), nullptr);
    EXPECT_EQ(PATHMAP_namedvar(b.Map(), 2), nullptr);
    ASSERT_NE(PATHMAP_namedvar(b.Map(), 1), nullptr);
    EXPECT_STREQ(PATHMAP_namedvar(b.Map(), 1)->name, "heat");
    EXPECT_EQ(PATHMAP_numsamples(b.Map()), 3u);
    EXPECT_EQ(PATHSAMPLE_offset(PATHMAP_sample(b.Map(), 2)), 128u);
    // Three samples make 2 the last valid number; 3 is refused like the node and variable numbers
    // above.
    EXPECT_EQ(PATHMAP_sample(b.Map(), 3), nullptr);
    const PATHEVENT *e = PATHMAP_event(b.Map(), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(PATHEVENT_eventid(e), 7);
    // The flag selects the operand of the same action: false reads 5 and true reads 1.
    EXPECT_EQ(PATHI_operand(PATHEVENT_action(e, 0), false), 5);
    EXPECT_EQ(PATHI_operand(PATHEVENT_action(e, 0), true), 1);
    // Run-time fields are written in place, big-endian.
    PATHNAMEDVAR *v = PATHMAP_namedvar(b.Map(), 0);
    PATHNAMEDVAR_setvalue(v, -2);
    // -2 is FF FF FF FE with the high byte first. A plain store on a little-endian machine would
    // put FE here.
    EXPECT_EQ(static_cast<uint8_t>(v->value[0]), 0xFF);
    EXPECT_EQ(PATHNAMEDVAR_value(v), -2);
    PATHEVENT_setbeingfiltered(PATHMAP_event(b.Map(), 0), 1);
    // Reads through the pointer fetched before the write, which shows that the setter changed the
    // map itself. The event number next must survive the change.
    EXPECT_EQ(PATHEVENT_beingfiltered(e), 1);
    EXPECT_EQ(PATHEVENT_eventid(e), 7);
}

// Each case starts from a valid map, breaks one thing and expects the check to fail with a message
// that names that thing, so a refusal for some other reason does not pass.
TEST(PathMap, BadMapsAreRefusedWithTheirReason)
{
    struct Case
    {
        const char *name;
        // Changes the map's fields before it is written out; null when the case needs no such
        // change.
        std::function<void(MusicMapWriter &)> build;
        // Patches the finished bytes, for faults that the writer would not produce by itself. It
        // gets the writer too, for the positions of the tables.
        std::function<void(std::vector<uint8_t> &, MusicMapWriter &)> damage;
        // A fragment to find in the error text, not the whole message.
        const char *reason;
    } cases[] = {
        {"magic", [](MusicMapWriter &m) { m.id = 0x574C4479; }, nullptr, "WLDx"},
        {"revision 5.2", [](MusicMapWriter &m) { m.minorRev = 2; }, nullptr, "revision 5.2"},
        {"revision 4.1", [](MusicMapWriter &m) { m.majorRev = 4; }, nullptr, "revision 4.1"},
        {"project 4", [](MusicMapWriter &m) { m.projectID = 4; }, nullptr, "projectID"},
        {"node past mapfilelen", nullptr,
         [](std::vector<uint8_t> &b, MusicMapWriter &m) {
             // Offsets are big-endian 16-bit units, so byte 2 is the high half of entry 1 and the
             // node lands at unit 0xFF00 or beyond.
             b[m.nodeOffsetsAt + 2] = 0xFF; // node 1 at unit 0xFF..
         },
         "node 1"},
        {"node table past mapfilelen", nullptr,
         [](std::vector<uint8_t> &b, MusicMapWriter &) {
             // Bytes 56 to 59 hold the map length, high byte first.
             uint32_t len = (uint32_t(b[56]) << 24) | (uint32_t(b[57]) << 16) | (uint32_t(b[58]) << 8) | b[59];
             // The node offset table is moved to begin 2 bytes before the end of the map, so it
             // starts inside but cannot fit.
             len -= 2;
             b[20] = uint8_t(len >> 24), b[21] = uint8_t(len >> 16), b[22] = uint8_t(len >> 8), b[23] = uint8_t(len);
         },
         "node offset table"},
        {"branches past mapfilelen",
         [](MusicMapWriter &m) {
             // A fourth node is added so that node 3 is the last one. The loop gives every node
             // index 0, so none refers to a sample, and clearing the other tables leaves little
             // after the nodes for the false branches to fall on.
             m.nodes.push_back(m.nodes[0]);
             for (auto &n : m.nodes)
                 n.index = 0;
             m.samples.clear();
             m.tracks.clear();
             m.events.clear();
             m.vars.clear();
         },
         [](std::vector<uint8_t> &b, MusicMapWriter &m) {
             // The last node claims 31 branches.
             b[m.nodeAt[3] + 5] |= 0x0F, b[m.nodeAt[3] + 6] |= 0x80;
         },
         "branches"},
        {"mapfilelen past the buffer", nullptr,
         [](std::vector<uint8_t> &b, MusicMapWriter &) { b[58] += 1; }, "past the"},
        {"variable past numnamedvars",
         [](MusicMapWriter &m) { m.events[0].actions[0].Act(15, 8, 2); }, nullptr, "variable 2 of 2"},
        {"right variable past numnamedvars",
         [](MusicMapWriter &m) {
             // A negative variable number must be refused as well as one that is too large, here
             // in the right operand.
             MapAction wait;
             wait.type = 2;
             wait.rightvaluetype = 2;
             wait.Act(31, 16, -1);
             m.events[0].actions.push_back(wait);
         },
         nullptr, "right operand names variable -1"},
        {"actions past mapfilelen", nullptr,
         [](std::vector<uint8_t> &b, MusicMapWriter &m) { b[m.eventAt[0] + 15] = 200; }, "actions"},
        {"router run past mapfilelen", [](MusicMapWriter &m) { m.nodes[1].routerID = 1; m.routers = {{{1, 2}}}; },
         [](std::vector<uint8_t> &b, MusicMapWriter &m) { b[m.routersAt + 6] = 0x7F; }, "router 1"},
        {"router past the index table", [](MusicMapWriter &m) { m.nodes[1].routerID = 4000; }, nullptr, "router 4000"},
        {"sample past the table", [](MusicMapWriter &m) { m.nodes[2].index = 4; }, nullptr, "sample 3"},
        {"track information past mapfilelen", nullptr,
         [](std::vector<uint8_t> &b, MusicMapWriter &m) { b[m.trackOffsetsAt] = 0x40; }, "track 0"},
        {"sub-banks past mapfilelen", nullptr,
         [](std::vector<uint8_t> &b, MusicMapWriter &m) { b[m.trackAt[0] + 4] = 1; }, "sub-banks"},
    };
    for (const Case &c : cases)
    {
        // A new map for each case keeps one case's damage out of the next.
        MusicMapWriter m = SmallMap();
        if (c.build)
            c.build(m);
        // The bytes must exist before the damage step, which edits them directly.
        std::vector<uint8_t> bytes = m.Bytes();
        if (c.damage)
            c.damage(bytes, m);
        MapBuffer b(bytes);
        // The case name is printed on failure, since all cases share these two checks.
        EXPECT_EQ(PATHMAP_check(b.Map(), b.size), -1) << c.name;
        EXPECT_NE(std::string(PATHMAP_lasterror()).find(c.reason), std::string::npos)
            << c.name << ": " << PATHMAP_lasterror();
    }
}

// A router is a list of from-to pairs applied once, in order, each to the result of the one
// before. Router numbers start at 1, and 0 means no router.
TEST(PathMap, RouterWordsApplyInOrder)
{
    MusicMapWriter m = SmallMap();
    // Three copies of node 1 bring the map to six nodes, so that targets 4 and 5 exist.
    for (int i = 0; i < 3; ++i)
        m.nodes.push_back(m.nodes[1]);
    m.nodes[1].routerID = 2;
    m.routers = {{{0, 1}}, {{3, 4}, {4, 5}, {-1, 2}}};
    MapBuffer b(m.Bytes());
    ASSERT_EQ(PATHMAP_check(b.Map(), b.size), 0) << PATHMAP_lasterror();
    // Pair {3, 4} turns 3 into 4 and the later pair {4, 5} turns that into 5.
    EXPECT_EQ(PATHMAP_route(b.Map(), 2, 3), 5); // a -> b, then b -> c
    EXPECT_EQ(PATHMAP_route(b.Map(), 2, 4), 5);
    EXPECT_EQ(PATHMAP_route(b.Map(), 2, 1), 1);
    // Even the end of the track, -1, can be redirected: pair {-1, 2} sends it to node 2.
    EXPECT_EQ(PATHMAP_route(b.Map(), 2, -1), 2);
    EXPECT_EQ(PATHMAP_route(b.Map(), 1, 0), 1);
    EXPECT_EQ(PATHMAP_route(b.Map(), 0, 3), 3);
    EXPECT_EQ(PATHMAP_route(b.Map(), 9, 3), 3); // past the table: no redirection
}

// Tracks store only their first sample, so the end of a range comes from the next track, or from
// the sample count for the last one. The end is exclusive.
TEST(PathMap, TrackSamplesRunToTheNextTrackOrTheEnd)
{
    MusicMapWriter m = SmallMap();
    m.tracks.push_back(testsupport::MapTrack{});
    m.tracks[1].startingsample = 2;
    MapBuffer b(m.Bytes());
    ASSERT_EQ(PATHMAP_check(b.Map(), b.size), 0) << PATHMAP_lasterror();
    uint32_t first, end;
    PATHMAP_tracksamples(b.Map(), 0, &first, &end);
    EXPECT_EQ(first, 0u);
    // Track 1 starts at sample 2, so track 0 owns samples 0 and 1; track 1 then owns sample 2
    // alone.
    EXPECT_EQ(end, 2u);
    PATHMAP_tracksamples(b.Map(), 1, &first, &end);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(end, 3u);
    PATHMAP_tracksamples(b.Map(), 2, &first, &end);
    // There is no track 2, so the end is 0 and a loop up to it does nothing.
    EXPECT_EQ(end, 0u);
}

// The sub-bank number replaces the extension and a lower-case one is added, with the directory and
// the case of the name kept. A name too short to hold an extension, such as AB, leaves just the
// number.
TEST(PathMap, SubBankFileNames)
{
    char name[64];
    PATHMAP_subbankname(name, sizeof(name), "dir\\SONG.MUS", 3);
    EXPECT_STREQ(name, "dir\\SONG3.mus");
    PATHMAP_subbankname(name, sizeof(name), "AB", 12);
    EXPECT_STREQ(name, "12.mus");
}

TEST(PathMap, MusFileHoldsABankAfterItsHeader)
{
    testsupport::BankWriter bank;
    testsupport::SndSample s;
    s.channels.push_back(std::vector<int16_t>(200, 1000));
    testsupport::SndPatch p;
    p.timbres.push_back(testsupport::SndTimbre().Sample(bank.AddSample(s)));
    bank.AddPatch(p);
    std::vector<uint8_t> file = testsupport::MusFile(bank, 0xCAFE);
    MapBuffer b(file);
    BANKVER5 *bk = PATHMUS_bank(b.Map(), b.size, "SONG0.mus");
    ASSERT_NE(bk, nullptr);
    // The bank begins right after a header of 256 bytes.
    EXPECT_EQ(reinterpret_cast<char *>(bk), b.Map() + 256);
    EXPECT_EQ(SNDBANKI_numpatches(bk), 1);
    // 200 bytes do not even hold the header, while the next call cuts 8 bytes off the end of the
    // bank. Both must give null.
    EXPECT_EQ(PATHMUS_bank(b.Map(), 200, "short.mus"), nullptr);
    EXPECT_EQ(PATHMUS_bank(b.Map(), b.size - 8, "cut.mus"), nullptr);
}
} // namespace
