#include "audio/mix_map.h"

#include "mixer_fixture.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace mix_map_format_test
{

using namespace testsupport;
using audiotest::gMixObjects;
using audiotest::gMixStateCounts;

namespace
{
constexpr int kPlayer = 2;
constexpr int kAI = 3;

// A map with every kind of record in the player car state and a mix control in the AI car state.
MixMapWriter FullMap()
{
    MixMapWriter w;
    MixStateDesc &p = w.State(kPlayer);
    p.mixCtls.push_back({SfxCtlID(kPlayer, 1, 0, SHAPE_UP_LINEAR), -600, {}});
    p.threeD.push_back({SfxCtlID(kPlayer, 2, 0) & 0xFFFFFF, {CameraSetDesc{}}});
    p.subMix.push_back({kPlayer, 0, -10000, {MixCtlID(kPlayer, 0)}});
    p.masterMix.push_back(
        {kPlayer, 0, SfxID(kPlayer, 0, 0), {ThreeDID(kPlayer, 0), SubMixID(kPlayer, 0)}, 0, {{0, 0, 0}}});
    p.events.push_back({DMENV_AR, -600, SfxCtlID(kPlayer, 1, 1)});
    w.State(kAI).mixCtls.push_back({SfxCtlID(kAI, 1, 0), -600, {}});
    return w;
}

void PutWord(std::vector<uint8_t> &bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// One state whose mix-control section starts 4 bytes into its header (at 20): the section's count
// is its own offset (4), and record 0 is the header's preset and event words, the event offset
// 0xF0000 read as 15 scale ids.
std::vector<uint8_t> MixControlsOnTheirHeader()
{
    const uint32_t hdr = 20, events = 0xF0000;
    std::vector<uint8_t> b(hdr + events + 40, 0);
    PutWord(b, 4, 1);
    PutWord(b, 8, 16);
    PutWord(b, 16, hdr);
    PutWord(b, hdr + 4, 4);
    for (uint32_t s : {8u, 12u, 16u})
        PutWord(b, hdr + s, 0xFFFFFFFFu);
    PutWord(b, hdr + 24, events);
    PutWord(b, hdr + events, 1);
    return b;
}

class MixMapFormatTest : public audiotest::MixerTest
{
  protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        gMixStateCounts.fill(2);
    }
};
} // namespace

TEST_F(MixMapFormatTest, AStateCountBelowThirteenLeavesTheHigherStatesEmpty)
{
    MixMapWriter w;
    w.numStates = 3;
    w.State(kPlayer).mixCtls.push_back({SfxCtlID(kPlayer, 1, 0), -600, {MixCtlID(5, 0)}});
    ASSERT_TRUE(Build(w));
    EXPECT_EQ(mMap->GetMapStateCopies(kPlayer), 2);
    for (int s : {0, 1, 3, 5, 12})
    {
        EXPECT_EQ(mMap->GetMapStateCopies(s), 0) << s;
        EXPECT_EQ(mMap->GetInstance(s, 0), nullptr) << s;
    }
    // A scale of a state the map leaves out expands to nothing.
    EXPECT_EQ(mMap->GetInstance(kPlayer, 0)->m_MixStateParams.pMixCtlProc[0].pudata->nScaleCount, 0);
}

TEST_F(MixMapFormatTest, AbsentSectionsEverywhereBuildAndProcessNothing)
{
    MixMapWriter w;
    for (int s = 0; s < 13; ++s)
        w.State(s);
    audiotest::FakeMixObject &sink = Object(SfxID(kPlayer, 0, 0));
    int pattern[16];
    for (int i = 0; i < 16; ++i)
        pattern[i] = sink.own[i] = 0x1111 * (i + 1);
    ASSERT_TRUE(Build(w));
    EXPECT_EQ(mMap->m_nStateMapCount, 26) << "the instances exist";
    EXPECT_EQ(mMap->m_nAssignedMixCtls + mMap->m_nAssigned3D + mMap->m_nAssignedEvt + mMap->m_nAssignedSub +
                  mMap->m_nAssignedMaster + mMap->m_nInputBlocks,
              0);
    Frame();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sink.own[i], pattern[i]);
    EXPECT_EQ(sink.in, nullptr);
}

// Records are walked by their own lengths: the second record of a section starts where the first
// one's length says, and its marker word reads as written.
TEST_F(MixMapFormatTest, EachRecordIsAsLongAsItsCountsSay)
{
    using Record = const int32_t *(*)(KRZMixMapState &, int);
    struct Case
    {
        const char *what;
        std::function<void(MixStateDesc &)> fill; // two records, the first sized by the case
        int stride;                               // bytes
        Record record;
        int markerWord; // of the second record
        int marker;
    };
    const int m = SfxCtlID(kPlayer, 7, 0);
    const Record ctl = [](KRZMixMapState &s, int i)
    { return reinterpret_cast<const int32_t *>(s.m_MixStateParams.pMixCtlProc[i].psdata->pstMixCtlParms); };
    const Record threeD = [](KRZMixMapState &s, int i)
    { return reinterpret_cast<const int32_t *>(s.m_MixStateParams.p3DProc[i].psdata->pMapParams); };
    const Record evt = [](KRZMixMapState &s, int i)
    { return reinterpret_cast<const int32_t *>(s.m_MixStateParams.pEvtProc[i].psdata->pMapParms); };
    const Record sub = [](KRZMixMapState &s, int i)
    { return reinterpret_cast<const int32_t *>(s.m_MixStateParams.pSubMixProc[i].psdata->pMapParams); };
    const Record master = [](KRZMixMapState &s, int i)
    { return reinterpret_cast<const int32_t *>(s.m_MixStateParams.pMasterMixProc[i].psdata->pMapParams); };
    const Record preset = [](KRZMixMapState &s, int i)
    { return static_cast<const int32_t *>(s.m_MixStateParams.pMasterMixProc[i].psdata->pPRESETS); };
    const Case cases[] = {
        {"mix control, N = 0",
         [&](MixStateDesc &s) {
             s.mixCtls = {{0, -600, {}}, {m, -600, {}}};
         },
         8, ctl, 0, m},
        {"mix control, N = 3",
         [&](MixStateDesc &s) {
             s.mixCtls = {{0, -600, {1, 2, 3}}, {m, -600, {}}};
         },
         20, ctl, 0, m},
        {"event, N = 0",
         [&](MixStateDesc &s) {
             s.events = {{}, {DMENV_AR, 0, m}};
         },
         24, evt, 2, m},
        {"event, N = 2",
         [&](MixStateDesc &s)
         {
             s.events = {{}, {DMENV_AR, 0, m}};
             s.events[0].scales = {1, 2};
         },
         32, evt, 2, m},
        {"3-D, K = 1",
         [&](MixStateDesc &s) {
             s.threeD = {{0, {{}}}, {0x70, {{}}}};
         },
         28, threeD, 0, 0x01000070},
        {"3-D, K = 3",
         [&](MixStateDesc &s) {
             s.threeD = {{0, {{}, {}, {}}}, {0x70, {{}}}};
         },
         76, threeD, 0, 0x01000070},
        {"sub-mix, M = 2",
         [&](MixStateDesc &s) {
             s.subMix = {{kPlayer, 0, -10000, {1, 2}}, {kPlayer, 0, -10000, {m}}};
         },
         16, sub, 2, m},
        {"master-mix, M = 1",
         [&](MixStateDesc &s) {
             s.masterMix = {{kPlayer, 0, 1, {2}}, {kPlayer, 0, 1, {m}}};
         },
         16, master, 3, m},
        {"preset list, P = 0",
         [&](MixStateDesc &s) {
             s.masterMix = {{kPlayer, 0, 1, {}}, {kPlayer, 0, 1, {}, 1, {{3}}}};
         },
         4, preset, 0, 0x01000001},
        {"preset list, P = 2",
         [&](MixStateDesc &s) {
             s.masterMix = {{kPlayer, 0, 1, {}, 0, {{1}, {2}}}, {kPlayer, 0, 1, {}, 1, {{3}}}};
         },
         12, preset, 0, 0x01000001},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        MixMapWriter w;
        c.fill(w.State(kPlayer));
        ASSERT_TRUE(Build(w));
        KRZMixMapState &s = *mMap->GetInstance(kPlayer, 0);
        const int32_t *first = c.record(s, 0);
        const int32_t *second = c.record(s, 1);
        EXPECT_EQ(reinterpret_cast<const uint8_t *>(second) - reinterpret_cast<const uint8_t *>(first), c.stride);
        EXPECT_EQ(second[c.markerWord], c.marker);
    }
}

// Building reads the image and writes nothing into it (scale counts are kept per instance, zero
// durations read as one frame): built, run and built again, it is the file's words.
TEST_F(MixMapFormatTest, BuildingTwiceLeavesTheImageAsTheFileHasIt)
{
    MixMapWriter w = FullMap();
    MixStateDesc &p = w.State(kPlayer);
    p.mixCtls[0].scales = {MixCtlID(kAI, 0)};
    p.events = {{DMENV_AR, -600, SfxCtlID(kPlayer, 1, 1), 0, 8, 0, 0, 8, {MixCtlID(kAI, 0)}},
                {DMENV_ASR, -600, SfxCtlID(kPlayer, 1, 1), 0, 8, 0, 0, 8, {}},
                {DMENV_ATR, -600, SfxCtlID(kPlayer, 1, 1), 0, 8, 0, 0, 8, {}}};
    const std::vector<uint8_t> file = w.Bytes();
    for (int build = 0; build < 2; ++build)
    {
        SCOPED_TRACE(build);
        ASSERT_TRUE(Build(file));
        Frame();
        Frame();
        ASSERT_EQ(mMap->m_nMixMapBytes, static_cast<int>(file.size()));
        for (size_t i = 0; i + 4 <= file.size(); i += 4)
        {
            const uint32_t word = (uint32_t{file[i]} << 24) | (uint32_t{file[i + 1]} << 16) |
                                  (uint32_t{file[i + 2]} << 8) | uint32_t{file[i + 3]};
            ASSERT_EQ(static_cast<uint32_t>(mMap->m_pMixMap[i / 4]), word) << "byte " << i;
        }
    }
}

// Every damaged image is refused before anything is built: the map stays unbound, the fault names
// the state, section and byte, and the file bytes are as read.
TEST_F(MixMapFormatTest, DamagedImagesAreRefusedWithTheirPlace)
{
    struct Case
    {
        const char *what;
        std::function<std::vector<uint8_t>()> bytes;
        int state;
        const char *section; // null: header, state table or state header
        int offset;          // -1: not checked
    };
    const MixMapWriter full = FullMap();
    const int playerHdr = 16 + 4 * 13;
    const Case cases[] = {
        {"short file", [&] { return full.Bytes(MixMapDamage::ShortFile); }, kAI, "mix controls", -1},
        {"offset past the end", [&] { return full.Bytes(MixMapDamage::OffsetPastEnd); }, kPlayer, "mix controls",
         playerHdr + 4},
        {"count past its section", [&] { return full.Bytes(MixMapDamage::CountPastSection); }, kPlayer, "mix controls",
         -1},
        {"empty file", [] { return std::vector<uint8_t>{}; }, -1, nullptr, 0},
        {"not whole words",
         [&]
         {
             auto b = full.Bytes();
             b.push_back(0);
             return b;
         },
         -1, nullptr, -1},
        {"fourteen states",
         [&]
         {
             auto b = full.Bytes();
             PutWord(b, 4, 14);
             return b;
         },
         -1, nullptr, 4},
        {"state table past the end",
         [&]
         {
             auto b = full.Bytes();
             PutWord(b, 8, static_cast<uint32_t>(b.size()) - 8);
             return b;
         },
         -1, nullptr, 8},
        {"state header not on a word",
         [&]
         {
             auto b = full.Bytes();
             PutWord(b, 16 + 4 * kPlayer, playerHdr + 2);
             return b;
         },
         kPlayer, nullptr, playerHdr + 2},
        {"scale count past 15",
         [&]
         {
             auto b = full.Bytes();
             MixMapWriter one;
             one.State(kPlayer).mixCtls.push_back({0, -600, {}});
             b = one.Bytes();
             b[b.size() - 4 + 1] |= 0x10; // bit 20 of the record's second word
             return b;
         },
         kPlayer, "mix controls", -1},
        {"preset halfword 30",
         [&]
         {
             MixMapWriter w = FullMap();
             w.State(kPlayer).masterMix[0].presets[0].halfword = 30;
             return w.Bytes();
         },
         kPlayer, "presets", -1},
        {"3-D input after another input",
         [&]
         {
             MixMapWriter w = FullMap();
             std::swap(w.State(kPlayer).masterMix[0].inputs[0], w.State(kPlayer).masterMix[0].inputs[1]);
             return w.Bytes();
         },
         kPlayer, "master-mix channels", -1},
        {"3-D control without camera sets",
         [&]
         {
             MixMapWriter w = FullMap();
             w.State(kPlayer).threeD[0].sets.clear();
             return w.Bytes();
         },
         kPlayer, "3-D mix controls", -1},
        // Found by fuzzing: the mix controls start on the state header's own words, so record 0's
        // scale word is the event offset, and writing its expanded count back moved the events.
        {"mix controls on their state header's offsets", [] { return MixControlsOnTheirHeader(); }, 0,
         "mix controls", 20 + 4},
        {"a section inside its state header",
         [&]
         {
             auto b = full.Bytes();
             PutWord(b, playerHdr + 4 + 4 * MIXSEC_EVENT, 8);
             return b;
         },
         kPlayer, "event controls", playerHdr + 4 + 4 * MIXSEC_EVENT},
        {"a state header on the state table",
         [&]
         {
             auto b = full.Bytes();
             PutWord(b, 16 + 4 * kAI, 16 + 4 * 4);
             return b;
         },
         kAI, nullptr, 16 + 4 * 4},
        {"the state table on the file header",
         [&]
         {
             auto b = full.Bytes();
             PutWord(b, 8, 4);
             return b;
         },
         -1, nullptr, 4},
        {"master-mix channels without presets",
         [&]
         {
             auto b = full.Bytes();
             PutWord(b, playerHdr + 20, 0xFFFFFFFFu);
             return b;
         },
         kPlayer, "presets", playerHdr + 20},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = c.bytes();
        if (mMap == nullptr)
            mMap = new ("test: KRZMixMap") KRZMixMap;
        EXPECT_FALSE(mMap->InitMixMap(bytes.data(), static_cast<int>(bytes.size()), "MAPOUTPUT.mxb", mMap));
        EXPECT_FALSE(mMap->IsBound());
        const MixMapFault &f = mMap->m_Fault;
        ASSERT_TRUE(f.Failed());
        EXPECT_STREQ(f.file, "MAPOUTPUT.mxb");
        EXPECT_EQ(f.state, c.state);
        if (c.section == nullptr)
        {
            EXPECT_EQ(f.section, nullptr);
        }
        else
        {
            EXPECT_STREQ(f.section, c.section);
        }
        if (c.offset >= 0)
        {
            EXPECT_EQ(f.offset, c.offset);
        }
        EXPECT_EQ(bytes, c.bytes()) << "the file bytes are not written";
    }
    // The undamaged map passes.
    EXPECT_TRUE(Build(full));
}

// A file larger than any pool can take is refused with its fault; it does not stop the program.
TEST_F(MixMapFormatTest, AFileNoPoolCanHoldIsRefused)
{
    const std::vector<uint8_t> map = FullMap().Bytes();
    // From the C library: the program's own operator new takes from the main pool.
    const size_t size = size_t(bLargestMalloc(MAIN_MEMORY_POOL)) + 4096;
    std::unique_ptr<uint8_t, decltype(&free)> file(static_cast<uint8_t *>(calloc(size, 1)), &free);
    ASSERT_NE(file, nullptr);
    memcpy(file.get(), map.data(), map.size());
    MixMapFault fault;
    EXPECT_EQ(MixMapHostImage(file.get(), static_cast<int>(size), fault), nullptr);
    ASSERT_TRUE(fault.Failed());
    EXPECT_STREQ(fault.reason, "no memory for the file's host copy");
}

} // namespace mix_map_format_test
