/*
 * Builds sample banks and event databases in memory, registers them with the speech library,
 * queues events and checks which samples it asks for. An event enters the queue through
 * SPCH_AddEventV or a Plexo call; SPCH_Choose or SPCH_Play then picks an event, a sentence and its
 * samples, and each sample wanted arrives at the Request callback, which copies it into gRequests.
 * Time is gTick, which moves only when a test moves it. The library reads and writes the bank and
 * database bytes in place, so the fixture owns them until teardown and tests can inspect or patch
 * them through the kept pointer.
 */
#include "sound/plexo.h"
#include "sound/spch.h"
#include "sound/spch_internal.h"
#include "support/plexo_writer.h"
#include "support/speech_heap.h"
#include "support/speech_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using namespace testsupport;

// Requests are stored as copies, because the tests examine them after the call that made them has
// returned.
std::vector<SPCHType_SampleRequestData> gRequests;
// Runs inside a request, letting a test call back into the library at that moment; its result
// becomes the callback's. It is a plain function pointer, so lambdas given to it cannot capture
// and share data through statics.
int (*gOnRequest)() = nullptr;
int Request(SPCHType_SampleRequestData *r)
{
    gRequests.push_back(*r);
    return gOnRequest ? gOnRequest() : 0;
}
uint32_t gTick = 0;
uint32_t Tick()
{
    return gTick;
}

// Each test starts with an initialised library, an empty registry for 8 banks and a running Plexo
// system. Teardown goes the other way, and the buffers are deleted last because the library has
// been working inside them.
class SpeechTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        gRequests.clear();
        gOnRequest = nullptr;
        gTick = 0;
        // The memory callbacks go in first: SPCH_Init returns 0 without them.
        SPCH_SetMemCallbacks(SpeechHeapAlloc, SpeechHeapFree);
        ASSERT_EQ(SPCH_Init(Request, 0, 4410), 1);
        SPCH_GetExtVecs()->spchGetTick = Tick;
        Registry(8);
        Plexo::System::SetAllocator(&gPlexoHeap);
        Plexo::System::Init();
    }
    void TearDown() override
    {
        // Blocks are unsubscribed while Plexo is still running and their bytes still exist.
        for (void *b : mBlocks)
            Plexo::System::Unsubscribe(b);
        Plexo::System::Shutdown();
        // This Init needs the memory callbacks too, so it comes before they are cleared.
        SPCH_Init(Request, 0, 4410);
        SPCH_GetExtVecs()->spchGetTick = nullptr;
        SPCH_SetMemCallbacks(nullptr, nullptr);
        // Published events' links belong to the library until the game frees its heap.
        FreeSpeechHeap();
        for (unsigned char *p : mKept)
            delete[] p;
    }

    void Registry(int n)
    {
        // The 0xCC filling means SPCH_InitBankMem cannot lean on zeroed memory. A second call to
        // Registry switches to a new buffer, while the old one stays in mKept until teardown.
        mRegistry = Keep(std::vector<uint8_t>(SPCH_GetBankPtrMemSize(n), 0xCC));
        SPCH_InitBankMem(n, reinterpret_cast<char *>(mRegistry));
    }
    // The copy is exactly as long as the input, with no slack behind it, and belongs to mKept. An
    // empty input still gets one byte and so a pointer of its own.
    unsigned char *Keep(const std::vector<uint8_t> &bytes)
    {
        auto *p = new unsigned char[bytes.size() ? bytes.size() : 1];
        memcpy(p, bytes.data(), bytes.size());
        mKept.push_back(p);
        return p;
    }
    // Returns the bank's handle, or -1 if it is refused. The optional pointer receives the address
    // of the bytes the library uses.
    int AddBank(const SpeechBankWriter &w, unsigned char **at = nullptr)
    {
        std::vector<uint8_t> bytes = w.Write();
        unsigned char *p = Keep(bytes);
        if (at)
            *at = p;
        return SPCH_AddBank(reinterpret_cast<char *>(p), static_cast<unsigned>(bytes.size()));
    }
    // Returns 1 when the database is bound and 0 when it is refused.
    int AddDb(const SpeechDbWriter &w, unsigned channel = 0, unsigned char **at = nullptr, SPCHError *error = nullptr)
    {
        std::vector<uint8_t> bytes = w.Write();
        unsigned char *p = Keep(bytes);
        if (at)
            *at = p;
        return SPCH_AddEventDB(reinterpret_cast<char *>(p), channel, static_cast<unsigned>(bytes.size()), error);
    }
    void PublishBlock(const PlexoBlockWriter &w)
    {
        unsigned char *p = Keep(w.Write());
        // A block goes on the list only after it has been accepted, so teardown does not
        // unsubscribe one that never got in.
        ASSERT_EQ(Plexo::System::Subscribe(p, static_cast<unsigned>(w.Write().size())), Plexo::RESULT_OK);
        mBlocks.push_back(p);
    }

    // A bank of type 1 with n samples of one parameter each, value parm(i).
    static SpeechBankWriter Bank(int n, int repeat = 0, uint16_t type = 1)
    {
        SpeechBankWriter b;
        b.type = type;
        b.numParms = 1;
        b.repeat = static_cast<uint8_t>(repeat);
        // The index doubles as the parameter value, so a filter with bit i set picks sample i: 1
        // << 2 picks sample 2.
        b.Samples(n, [](int i, int) { return i; });
        return b;
    }
    // An event of one sentence with one phrase of bank 1.
    static SpeechEvent OnePhrase(uint16_t id, uint16_t priority = 0)
    {
        SpeechEvent ev;
        ev.id = id;
        ev.priority = priority;
        SpeechSentence s;
        s.phrases.push_back(SpeechPhrase{});
        ev.sentences.push_back(s);
        return ev;
    }
    static uint32_t Spec(uint16_t id) { return SPCH_MakeEventSpec(1, 1, id); }
    // Turns offsets back into sample indices. This holds for banks with 256-byte blocks and one
    // block per sample, not for the bank with 512-byte blocks below.
    std::vector<int> Samples() const
    {
        std::vector<int> out;
        for (auto &r : gRequests)
            out.push_back(r.sampleOffset / 256);
        return out;
    }

    unsigned char *mRegistry = nullptr;
    std::vector<unsigned char *> mKept;
    std::vector<void *> mBlocks;
};

// ---------------------------------------------------------------- set-up and banks

TEST_F(SpeechTest, RegistrySortsBanksAndNeverReusesHandles)
{
    auto bank = [](uint16_t type, uint16_t sub) {
        SpeechBankWriter b = Bank(1, 0, type);
        b.subID = sub;
        return b;
    };
    EXPECT_EQ(AddBank(bank(5, 2)), 0);
    EXPECT_EQ(AddBank(bank(5, 0)), 1);
    EXPECT_EQ(AddBank(bank(3, 9)), 2);
    EXPECT_EQ(AddBank(bank(5, 0)), -1);
    using spch::gVoxBanks;
    // Rows are type, sub-ID and handle. The registry is ordered by type and then sub-ID, while
    // handles follow the order of adding, so the first bank added, (5, 2), ends up last with
    // handle 0.
    int order[3][3] = {{3, 9, 2}, {5, 0, 1}, {5, 2, 0}};
    for (int i = 0; i < 3; ++i)
    {
        spch::Bank b{gVoxBanks[i].voxHdr.Get()};
        EXPECT_EQ(b.Type(), order[i][0]);
        EXPECT_EQ(b.SubID(), order[i][1]);
        EXPECT_EQ(gVoxBanks[i].bankHandle, order[i][2]);
    }
    EXPECT_EQ(AddBank(bank(4, 0)), 3) << "the refused duplicate spent no handle";
    int handle;
    // The new type 4 bank moved (5, 2) from position 2 to 3, but its handle is still 0. Positions
    // shift as banks arrive; handles do not.
    EXPECT_EQ(iSPCH_FindSubBank(5, 2, &handle), 3);
    EXPECT_EQ(handle, 0);
    // A search by type alone may land on either type 5 bank, at position 2 or 3.
    EXPECT_GE(iSPCH_FindBank(5, &handle), 2);
}

TEST_F(SpeechTest, FullOrMissingRegistryRefusesBanks)
{
    Registry(2);
    EXPECT_EQ(AddBank(Bank(1, 0, 4)), 0);
    EXPECT_EQ(AddBank(Bank(1, 0, 6)), 1);
    // Types 1, 5 and 9 would sort before, between and after the two banks present, so a full
    // registry is tried at each insertion point.
    for (uint16_t type : {1, 5, 9})
        EXPECT_EQ(AddBank(Bank(1, 0, type)), -1) << type;
    SPCH_InitBankMem(0, nullptr);
    EXPECT_EQ(AddBank(Bank(1)), -1);
}

TEST_F(SpeechTest, CycleBankEnablesItsRunForTheGameNumber)
{
    // Ten samples in three runs make 4 + 3 + 3, the first run taking the remainder. The run is the
    // game number modulo 3, so game 3 gets samples 0 to 3 again.
    struct Row
    {
        unsigned game;
        int first, last;
    } rows[] = {{0, 0, 3}, {1, 4, 6}, {2, 7, 9}, {3, 0, 3}};
    for (const Row &row : rows)
    {
        // The game number has to be set before the bank is added, since adding it fills in the
        // cycle bits. Starting over also brings the first handle back to 0.
        SPCH_Init(Request, row.game, 4410);
        Registry(4);
        SpeechBankWriter b = Bank(10);
        b.cycle = true;
        b.cycleCount = 3;
        unsigned char *p;
        ASSERT_EQ(AddBank(b, &p), 0);
        spch::Bank bank{p};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(spch::Bit(bank.CycleBits(), i), i >= row.first && i <= row.last) << row.game << " " << i;
    }
}

TEST_F(SpeechTest, RecentPlayQueueAges)
{
    unsigned char *p;
    ASSERT_EQ(AddBank(Bank(10, 3), &p), 0);
    spch::Bank bank{p};
    for (int i : {4, 7, 4})
        iSPCH_AddRecent(bank, i);
    // Age 1 is the latest play. Sample 4 was played twice and counts by its later play, 7 is one
    // play older, and 0 means the sample is not in the queue.
    EXPECT_EQ(iSPCH_RecentAge(bank, 4), 1);
    EXPECT_EQ(iSPCH_RecentAge(bank, 7), 2);
    EXPECT_EQ(iSPCH_RecentAge(bank, 9), 0);
}

TEST_F(SpeechTest, SampleDataRates)
{
    // Results are bytes per second. Uncompressed it is 22050 * 16 / 8 = 44100; XA gives 2/7 of
    // that, 12600, and Parlix a tenth, 4410.
    EXPECT_EQ(SPCH_GetSampleDataRate(22050, 16, kSPCH_Compression_XA), 12600);
    EXPECT_EQ(SPCH_GetSampleDataRate(22050, 16, kSPCH_Compression_Parlix), 4410);
    EXPECT_EQ(SPCH_GetSampleDataRate(22050, 16, kSPCH_Compression_None), 44100);
}

TEST_F(SpeechTest, CallbackSettersNeedInit)
{
    SPCH_Init(Request, 0, 4410);
    // Clearing the flag by hand makes the library look uninitialised, and the setter must then
    // leave the callback null.
    gSPCH_Initialized = 0;
    auto reparm = [](int, unsigned *) { return 0; };
    SPCH_InitReparmCallback(reparm);
    EXPECT_EQ(spch::gCallbacks.reparm, nullptr);
    SPCH_SetMemCallbacks(nullptr, nullptr);
    EXPECT_EQ(SPCH_Init(Request, 0, 4410), 0);
    SPCH_SetMemCallbacks(SpeechHeapAlloc, SpeechHeapFree);
    ASSERT_EQ(SPCH_Init(Request, 0, 4410), 1);
    SPCH_InitReparmCallback(reparm);
    EXPECT_NE(spch::gCallbacks.reparm, nullptr);
}

TEST_F(SpeechTest, DamagedBanksAreRefused)
{
    SpeechBankWriter good = Bank(4, 2);
    std::vector<uint8_t> bytes = good.Write();
    // A row either overwrites one byte or, when cut is not zero, shortens the file and leaves its
    // contents alone.
    struct Row
    {
        const char *what;
        size_t at;
        uint8_t value;
        size_t cut;
    } rows[] = {{"sample count past the end", 5, 200, 0},
                {"parameter count past the end", 4, 0x7F, 0},
                {"table cut short", 0, 0, 1},
                {"samples out of order", 12 + 3 * 2, 0x7F, 0}};
    for (const Row &row : rows)
    {
        std::vector<uint8_t> b = bytes;
        if (row.cut)
            b.resize(b.size() - row.cut);
        else
            b[row.at] = row.value;
        unsigned char *p = Keep(b);
        SPCHError error;
        EXPECT_EQ(SPCH_AddBank(reinterpret_cast<char *>(p), static_cast<unsigned>(b.size()), &error), -1) << row.what;
        EXPECT_NE(error.mText[0], 0) << row.what;
    }
    // The refusals used up no handle and left the registry usable, so the undamaged bank still
    // gets handle 0.
    EXPECT_EQ(AddBank(good), 0);
}

// ---------------------------------------------------------------- databases and publishing

struct DbFixture
{
    SpeechDbWriter w;
    DbFixture()
    {
        w.publish = true;
        SpeechEvent ev;
        ev.id = 7;
        ev.numParms = 2;
        ev.name = "SPEAK_SIREN";
        ev.systemCrc = 0x10;
        // Both checksums and the name must agree with the published block and with the InterfaceId
        // a caller uses.
        ev.interfaceCrc = 0x20;
        SpeechSentence s;
        SpeechPhrase ph;
        // Event parameters count from 1 here, so this filter reads the first one. The full mask
        // lets each of its bits through; the second parameter has no say in the choice.
        ph.filters.push_back({0xFFFFFFFF, 1, 255, 255});
        s.phrases.push_back(ph);
        ev.sentences.push_back(s);
        w.events.push_back(ev);
    }
};

TEST_F(SpeechTest, PublishedEventQueuesItsParameters)
{
    PlexoBlockWriter block;
    block.systemCrc = 0x10;
    block.functions = {{"SPEAK_SIREN", 0x20}};
    PublishBlock(block);
    DbFixture f;
    unsigned char *db;
    ASSERT_EQ(AddDb(f.w, 0, &db), 1);
    // Binding marks the caller's own bytes: byte 11 becomes 1, and it stays 0 when a database is
    // refused.
    EXPECT_EQ(db[11], 1);
    ASSERT_EQ(AddBank(Bank(4)), 0);

    Plexo::InterfaceId id = {"SPEAK_SIREN", 0x10, 0x20};
    Plexo::FunctionHandle h;
    ASSERT_EQ(h.Set(&id), Plexo::RESULT_OK);
    Plexo::Parameter parms[2] = {{1 << 2}, {99}};
    // The call just queues the event with its parameters; the request comes with SPCH_Play. Bit 2
    // of the first parameter leads to sample 2 at offset 512.
    Plexo::Function::Call(&h, parms);
    EXPECT_EQ(SPCH_Play(0), 1);
    ASSERT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(gRequests[0].sampleOffset, 2 * 256) << "the filter on parameter 1 chose sample 2";
    EXPECT_EQ(gRequests[0].eventSpec.eventID, 7);
    EXPECT_EQ(SPCH_Play(0), 0);

    // The same event through SPCH_AddEventV.
    EXPECT_EQ(SPCH_AddEventV(static_cast<int>(Spec(7)), 2, 1u << 3, 99u), 1);
    EXPECT_EQ(SPCH_Play(0), 1);
    EXPECT_EQ(gRequests.back().sampleOffset, 3 * 256);
}

TEST_F(SpeechTest, DatabaseBindsOnceAndRefusedOnesAreNotPublished)
{
    PlexoBlockWriter block;
    block.systemCrc = 0x10;
    block.functions = {{"SPEAK_SIREN", 0x20}};
    PublishBlock(block);
    ASSERT_EQ(AddBank(Bank(4)), 0);
    Plexo::InterfaceId id = {"SPEAK_SIREN", 0x10, 0x20};
    Plexo::FunctionHandle h;
    // The handle is resolved from the block alone, before a database exists, so the same handle
    // serves for the refused database and for the one bound later.
    ASSERT_EQ(h.Set(&id), Plexo::RESULT_OK);
    Plexo::Parameter parms[2] = {{1 << 2}, {0}};

    DbFixture old;
    old.w.minorRev = 17;
    EXPECT_EQ(AddDb(old.w), 0);
    Plexo::Function::Call(&h, parms);
    EXPECT_EQ(SPCH_Play(0), 0) << "a refused database answered a call";

    DbFixture f;
    std::vector<uint8_t> bytes = f.w.Write();
    unsigned char *db = Keep(bytes);
    EXPECT_EQ(SPCH_AddEventDB(reinterpret_cast<char *>(db), 0, static_cast<unsigned>(bytes.size())), 1);
    EXPECT_EQ(SPCH_AddEventDB(reinterpret_cast<char *>(db), 0, static_cast<unsigned>(bytes.size())), 0);
    // Another buffer and another channel do not help: the identifiers inside decide whether it is
    // a duplicate.
    DbFixture copy;
    EXPECT_EQ(AddDb(copy.w, 1), 0) << "same project and database";
    Plexo::Function::Call(&h, parms);
    EXPECT_EQ(SPCH_Play(0), 1);
    // One call gave one request and the queue is then empty, so neither repeated add left a second
    // listener behind.
    EXPECT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(SPCH_Play(0), 0) << "the event was published more than once";
    EXPECT_EQ(SPCH_AddEventDB(reinterpret_cast<char *>(db), 9, static_cast<unsigned>(bytes.size())), 0);
}

TEST_F(SpeechTest, DamagedDatabasesAreRefused)
{
    DbFixture f;
    std::vector<uint8_t> bytes = f.w.Write();
    // The writer reports where it put each record, so a single changed byte lands in the intended
    // field.
    size_t ev = f.w.eventAt[0], sentence = f.w.sentenceAt[0][0];
    size_t phrase = sentence + 8 + 4; // one phrase offset, padded
    struct Row
    {
        const char *what;
        size_t at;
        uint8_t value;
    } rows[] = {
        {"event offset past the end", 24, 0xFF},
        {"sentence offset past the end", ev + 12, 0xFF},
        {"negative parameter count", ev + 11, 0x80},
        {"more than 100 sentences", ev + 6, 101},
        {"phrase offset past the end", sentence + 8, 0xFF},
        {"filter reads a parameter the event lacks", phrase + 8 + 4, 3},
        {"filter names a missing rule", phrase + 8 + 5, 0},
        {"filter posts to a missing match word", phrase + 8 + 4, 254},
        {"published name outside", f.w.plexoAt + 3, 0xF0},
        {"event count past the end", 16, 0x40},
    };
    for (const Row &row : rows)
    {
        std::vector<uint8_t> b = bytes;
        // Offsets are big-endian and the event offset counts 4-byte units. 0xFF in its high byte
        // means at least 0xFF00 * 4 = 261120 bytes, far past the end of this small file.
        b[row.at] = row.value;
        // This row needs two changes: the source that posts a match word, and the index of the
        // word, 0x80, in a sentence that declares none.
        if (strstr(row.what, "match word"))
            b[phrase + 8 + 6] = 0x80;
        unsigned char *p = Keep(b);
        SPCHError error;
        EXPECT_EQ(SPCH_AddEventDB(reinterpret_cast<char *>(p), 0, static_cast<unsigned>(b.size()), &error), 0)
            << row.what;
        EXPECT_NE(error.mText[0], 0) << row.what;
        EXPECT_EQ(p[11], 0) << row.what;
    }
    // Reached with the same identifiers as the refused copies, so this also shows that none of
    // them stayed registered.
    EXPECT_EQ(AddDb(f.w), 1);
}

TEST_F(SpeechTest, GlobalMatchBytesNeverReachThePublishedTable)
{
    // The event moved past the names: only unused bytes lie between the header and the table,
    // so the global match bytes can grow up to the table without touching a record.
    DbFixture f;
    std::vector<uint8_t> bytes = f.w.Write();
    size_t ev = f.w.eventAt[0], table = f.w.plexoAt, moved = bytes.size();
    ASSERT_EQ(moved % 4, 0u);
    bytes.insert(bytes.end(), bytes.begin() + static_cast<long>(ev), bytes.begin() + static_cast<long>(table));
    // The event's place is stored as a 16-bit big-endian count of 4-byte units, which is why the
    // new position must divide by 4. A position of 256 would be stored as 0, 64.
    bytes[24] = static_cast<uint8_t>(moved / 4 >> 8);
    bytes[25] = static_cast<uint8_t>(moved / 4);
    size_t gap = table - spch::Db{bytes.data()}.GlobalMatchAt();
    // The count of match bytes is itself one byte, and gap + 1 has to fit in it as well.
    ASSERT_LT(gap, 255u);
    // The oversized count goes first. Once the fitting one is bound, another database with the
    // same identifiers would be refused for that reason instead.
    for (size_t g : {gap + 1, gap})
    {
        std::vector<uint8_t> b = bytes;
        b[18] = static_cast<uint8_t>(g);
        unsigned char *p = Keep(b);
        SPCHError error;
        int bound = SPCH_AddEventDB(reinterpret_cast<char *>(p), 0, static_cast<unsigned>(b.size()), &error);
        EXPECT_EQ(bound, g == gap ? 1 : 0) << g << " global match bytes";
        if (bound)
        {
            // Binding sets the match bytes to 255, and the last of them lies directly before the
            // table.
            EXPECT_EQ(p[table - 1], 255) << "the last match byte was cleared";
            EXPECT_EQ(memcmp(p + table + 4, b.data() + table + 4, 28), 0) << "the table was overwritten";
        }
    }
}

// ---------------------------------------------------------------- choice

TEST_F(SpeechTest, WeightsDecodeAndOrderSentences)
{
    // The low 5 bits are a value and the high 3 bits a power of 4. 0x21 is 1 * 4 = 4, 0x02 is 2 *
    // 1 = 2, and 0xFF is 31 * 4^7 = 31 * 16384.
    EXPECT_EQ(iSPCH_DecodeWeight(0x21), 4);
    EXPECT_EQ(iSPCH_DecodeWeight(0x02), 2);
    EXPECT_EQ(iSPCH_DecodeWeight(0x00), 0);
    EXPECT_EQ(iSPCH_DecodeWeight(0xFF), 31 * 16384);
    SpeechDbWriter w;
    SpeechEvent ev = OnePhrase(1);
    ev.sentences.resize(3, ev.sentences[0]);
    ev.sentences[0].expWeight = 0x21;
    ev.sentences[1].expWeight = 0x02;
    ev.sentences[2].expWeight = 0x00;
    w.events.push_back(ev);
    unsigned char *db;
    ASSERT_EQ(AddDb(w, 0, &db), 1);
    spch::Event event{spch::Db{db}.Event(0)};
    int first = 0, draws = 3000;
    for (int d = 0; d < draws; ++d)
    {
        // 100 entries match the limit on sentences that the database check enforces.
        uint8_t order[100];
        ASSERT_EQ(iSPCH_OrderSentences(event, order), 3);
        // Weight 0 never wins a draw against the others but stays in the order, so sentence 2
        // comes last.
        EXPECT_EQ(order[2], 2);
        first += order[0] == 0;
    }
    // Weights 4 and 2 put sentence 0 first in 4 of 6 draws. Over 3000 draws the standard deviation
    // is about 0.009, so 0.03 leaves room for chance.
    EXPECT_NEAR(first / double(draws), 4.0 / 6, 0.03);
}

TEST_F(SpeechTest, SentenceFrequencyAndRules)
{
    SpeechDbWriter w;
    SpeechEvent ev = OnePhrase(1);
    ev.rules.push_back({40, 0, kParmType_Constant});
    ev.sentences.resize(2, ev.sentences[0]);
    // Sentence 0 must never be used. Its phrase points to the second bank, so a wrong choice would
    // show up as bankNum 1.
    ev.sentences[0].frequency = 0;
    ev.sentences[0].phrases[0].bankID = 2; // would choose from bank 2
    ev.sentences[1].required = {0x80};     // rule 0 must hold
    // The highest bit stands for rule 0. The care mask says the rule matters and the required mask
    // says it must be true.
    ev.sentences[1].care = {0x80};
    w.events.push_back(ev);
    ASSERT_EQ(AddDb(w), 1);
    ASSERT_EQ(AddBank(Bank(4, 0, 1)), 0);
    ASSERT_EQ(AddBank(Bank(4, 0, 2)), 1);
    // No rule callback: every rule is indifferent; frequency 0 never, 100 always.
    for (int i = 0; i < 50; ++i)
    {
        ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
        ASSERT_EQ(SPCH_Play(0), 1) << i;
        EXPECT_EQ(gRequests.back().bankNum, 0);
    }
    static int truth;
    // The callback answers 1 for true, 0 for false and -1 for indifferent. It cannot capture, so
    // truth is static.
    SPCH_InitRuleCallbacks([](EventSpec *, int rule, int, int) { return rule == 40 ? truth : -1; }, nullptr);
    truth = 0;
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    EXPECT_EQ(SPCH_Play(0), 0) << "rule false, sentence passed over";
    truth = 1;
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    EXPECT_EQ(SPCH_Play(0), 1);
}

TEST_F(SpeechTest, RecentlyPlayedSamplesAreAvoided)
{
    SpeechDbWriter w;
    w.events.push_back(OnePhrase(1));
    ASSERT_EQ(AddDb(w), 1);
    unsigned char *p;
    ASSERT_EQ(AddBank(Bank(3, 3), &p), 0);
    spch::Bank bank{p};
    iSPCH_AddRecent(bank, 0);
    iSPCH_AddRecent(bank, 2);
    for (int i = 0; i < 10; ++i)
    {
        // Each play records sample 1 in the last slot and moves the write position on. Both are
        // put back so that every pass sees 1 as unplayed.
        p[bank.RecentAt()] = 2;  // entries {0, 2, 2}: 0 and 2 played, 1 not
        p[bank.RecentAt() + 3] = 2;
        ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
        ASSERT_EQ(SPCH_Play(0), 1);
        EXPECT_EQ(Samples().back(), 1);
    }
    // All three recent: 1 is the latest (entry 2), then 2, then 0, so 0 plays.
    p[bank.RecentAt()] = 0;
    // The first byte is the slot written next, and the newest entry lies just before it, wrapping
    // round. With position 0 and entries {0, 2, 1}, the newest is 1 and the oldest is 0.
    p[bank.RecentAt() + 1] = 0, p[bank.RecentAt() + 2] = 2, p[bank.RecentAt() + 3] = 1;
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    ASSERT_EQ(SPCH_Play(0), 1);
    EXPECT_EQ(Samples().back(), 0);
}

TEST_F(SpeechTest, MatchWordsArePostedBeforeTheyAreRead)
{
    // Phrase 0 reads match word 0 that phrase 1 posts; both from banks whose parameter 0 is i.
    SpeechDbWriter w;
    SpeechEvent ev = OnePhrase(1);
    SpeechSentence &s = ev.sentences[0];
    s.numMatch = 2;
    SpeechPhrase reader;
    reader.bankID = 1;
    // Index 0x80 is match word 0 and 0x81 is word 1. This filter takes its mask from the word
    // instead of an event parameter.
    reader.filters.push_back({0xFFFFFFFF, 255, 255, 0x80});
    SpeechPhrase poster;
    poster.bankID = 2;
    // Source 254 posts: the phrase is limited to parameter value 3 and passes the result on in
    // match word 0.
    poster.filters.push_back({1u << 3, 254, 255, 0x80});
    s.phrases = {reader, poster};
    w.events.push_back(ev);
    // The same with each phrase reading what the other posts.
    SpeechEvent mutual = ev;
    mutual.id = 2;
    SpeechPhrase a = reader, b = reader;
    // Phrase a waits for word 0 and posts word 1, while b waits for word 1 and posts word 0.
    // Neither can be settled first.
    a.filters.push_back({0xFFFFFFFF, 254, 255, 0x81});
    b.bankID = 2;
    b.filters[0].matchParmIndex = 0x81;
    b.filters.push_back({0xFFFFFFFF, 254, 255, 0x80});
    mutual.sentences[0].phrases = {a, b};
    w.events.push_back(mutual);
    ASSERT_EQ(AddDb(w), 1);
    SpeechBankWriter b1 = Bank(6, 0, 1), b2 = Bank(6, 0, 2);
    // Two parameters per sample match the two filters that each of the mutual phrases carries, and
    // the samples are then written anew for that count.
    b1.numParms = b2.numParms = 2;
    b1.Samples(6, [](int i, int) { return i; });
    b2.Samples(6, [](int i, int) { return i; });
    ASSERT_EQ(AddBank(b1), 0);
    ASSERT_EQ(AddBank(b2), 1);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    ASSERT_EQ(SPCH_Play(0), 2);
    // The poster is settled first, though it stands second in the sentence: its sample 3 limits
    // the reader to 3. A reader settled before the post could have taken another of the six.
    EXPECT_EQ(Samples(), (std::vector<int>{3, 3}));
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(2)), 0), 1);
    EXPECT_EQ(SPCH_Play(0), 0) << "mutual readers must fail";
}

TEST_F(SpeechTest, TemplateSubBankBound)
{
    SpeechDbWriter w;
    SpeechEvent ev = OnePhrase(1);
    ev.numParms = 1;
    ev.sentences[0].phrases[0].bankType = 2;
    // The sub-bank comes from the event's first parameter, so the 2u passed below selects sub-bank
    // 2.
    ev.sentences[0].phrases[0].bankIDIndex = 1;
    w.events.push_back(ev);
    ASSERT_EQ(AddDb(w), 1);
    SpeechBankWriter b = Bank(2);
    b.numSubBanks = 3;
    b.blockSize = 1; // 512-byte blocks
    // Three sub-banks of two samples need 3 * 2 = 6 template bits.
    b.templateBits.assign(6, true);
    ASSERT_EQ(AddBank(b), 0);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 1, 2u), 1);
    ASSERT_EQ(SPCH_Play(0), 1);
    ASSERT_EQ(gRequests.size(), 1u);
    EXPECT_EQ(gRequests[0].sampleOffset % 512, 0);
    // Sub-bank 2 starts at block 4, so the offset is 2048 or 2560 depending on the sample;
    // dividing by 512 and then by 2 gives 2 for both.
    EXPECT_EQ(gRequests[0].sampleOffset / 512 / 2, 2) << "sub-bank 2 lies 2 x bankBlocks further on";
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 1, 3u), 1);
    EXPECT_EQ(SPCH_Play(0), 0) << "sub-bank 3 of 3 finds no bank";
}

TEST_F(SpeechTest, KeyedRandomAvoidsRecentDraws)
{
    // With a single possible value there is nothing to avoid, so 0 must keep coming back.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(iSPCH_Rand(1, 5), 0);
    int prev2 = iSPCH_Rand(4, 7), prev1 = iSPCH_Rand(4, 7);
    EXPECT_NE(prev1, prev2);
    for (int i = 0; i < 200; ++i)
    {
        iSPCH_Rand(4, 8); // other keys do not disturb key 7's memory
        // Four values less the two drawn last leave two to choose from, so a draw can always be
        // made.
        int v = iSPCH_Rand(4, 7);
        EXPECT_NE(v, prev1);
        EXPECT_NE(v, prev2);
        prev2 = prev1, prev1 = v;
    }
    for (int i = 0; i < 100; ++i)
    {
        int v = iSPCH_Rand(10, -1);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 10);
    }
}

// ---------------------------------------------------------------- queue and playback

TEST_F(SpeechTest, FullQueueReplacesFirstEntryNotAboveItsPriority)
{
    SpeechDbWriter w;
    for (uint16_t id = 1; id <= 3; ++id)
        w.events.push_back(OnePhrase(id, static_cast<uint16_t>(id * 10)));
    ASSERT_EQ(AddDb(w), 1);
    ASSERT_EQ(AddBank(Bank(4)), 0);
    // 16 entries fill the queue: eight of priority 30 followed by eight of priority 20.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(i < 8 ? 3 : 2)), 0), 1);
    EXPECT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 0) << "nothing at or below priority 10";
    EXPECT_EQ(SPCH_AddEventV(static_cast<int>(Spec(2)), 0), 1) << "replaces the first priority-20 entry";
    EXPECT_EQ(SPCH_AddEventV(static_cast<int>(Spec(3)), 0), 1);
    int counts[4] = {};
    // SPCH_Choose leaves its pick in gEventChoice, so the ID is read there before SPCH_Play voices
    // it.
    while (SPCH_Choose(0))
        counts[spch::Event{spch::gEventChoice[0].event}.ID()]++, SPCH_Play(0);
    EXPECT_EQ(counts[3], 1) << "choosing the newest priority-30 event cleared the older ones";
}

TEST_F(SpeechTest, EqualPriorityInOneTickVoicesTheLatestAndClearsOlder)
{
    SpeechDbWriter w;
    w.events.push_back(OnePhrase(1));
    w.events.push_back(OnePhrase(2));
    w.events.push_back(OnePhrase(3));
    // This flag exempts an event from the clearing that follows when another one is chosen.
    w.events[2].flags = 0x04;
    ASSERT_EQ(AddDb(w), 1);
    ASSERT_EQ(AddBank(Bank(4)), 0);
    gTick = 5;
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(3)), 0), 1);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(2)), 0), 1);
    ASSERT_EQ(SPCH_Play(0), 1);
    EXPECT_EQ(gRequests.back().eventSpec.eventID, 2);
    ASSERT_EQ(SPCH_Play(0), 1);
    EXPECT_EQ(gRequests.back().eventSpec.eventID, 3) << "flag 0x04 survived; event 1 was cleared";
    EXPECT_EQ(SPCH_Play(0), 0);
}

// An event older than its expiry is dropped when the next is chosen; one without expiry waits.
TEST_F(SpeechTest, AnEventPastItsExpiryIsDroppedUnchosen)
{
    SpeechDbWriter w;
    w.events.push_back(OnePhrase(1, 30));
    w.events[0].expiry = 10;
    w.events.push_back(OnePhrase(2, 20));
    ASSERT_EQ(AddDb(w), 1);
    ASSERT_EQ(AddBank(Bank(4)), 0);
    for (uint32_t played : {5u, 10u, 11u})
    {
        SCOPED_TRACE(played);
        gTick = 100;
        ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
        ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(2)), 0), 1);
        // The ages tried are 5, 10 and 11 against an expiry of 10. At exactly 10 the more
        // important event 1 still plays; at 11 it is dropped and event 2 gets its turn.
        gTick = 100 + played;
        ASSERT_EQ(SPCH_Play(0), 1);
        EXPECT_EQ(gRequests.back().eventSpec.eventID, played <= 10 ? 1 : 2);
        // Drains what is left, so the next pass starts from an empty queue.
        while (SPCH_Play(0))
        {
        }
    }
}

// A full queue takes a new event of lower priority only into an entry past its expiry.
TEST_F(SpeechTest, AFullQueueReusesOnlyAnEntryPastItsExpiry)
{
    SpeechDbWriter w;
    w.events.push_back(OnePhrase(1, 10));
    w.events.push_back(OnePhrase(2, 30));
    w.events[1].expiry = 10;
    ASSERT_EQ(AddDb(w), 1);
    ASSERT_EQ(AddBank(Bank(4)), 0);
    gTick = 100;
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(2)), 0), 1);
    gTick = 110;
    EXPECT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 0) << "exactly its age: not yet expired";
    gTick = 111;
    EXPECT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
}

// After an event with a follow group, an event of the group goes before a more important one.
TEST_F(SpeechTest, AFollowGroupGoesBeforeHigherPriorities)
{
    SpeechDbWriter w;
    w.events.push_back(OnePhrase(1));
    w.events[0].flags = 0x10;
    // Event 3, with priority 10, is named as the follower; event 2 would otherwise win with 20.
    w.events[0].follow = {3};
    w.events.push_back(OnePhrase(2, 20));
    w.events.push_back(OnePhrase(3, 10));
    ASSERT_EQ(AddDb(w), 1);
    ASSERT_EQ(AddBank(Bank(4)), 0);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    ASSERT_EQ(SPCH_Play(0), 1);
    ASSERT_EQ(gRequests.back().eventSpec.eventID, 1);
    ++gTick;
    // Queued first, so that choosing it clears nothing (choosing clears the older entries).
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(3)), 0), 1);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(2)), 0), 1);
    ASSERT_EQ(SPCH_Play(0), 1);
    EXPECT_EQ(gRequests.back().eventSpec.eventID, 3) << "the follow group first";
    ASSERT_EQ(SPCH_Play(0), 1);
    EXPECT_EQ(gRequests.back().eventSpec.eventID, 2);
}

TEST_F(SpeechTest, InterruptEventPlaysWhileQueued)
{
    SpeechDbWriter w;
    w.events.push_back(OnePhrase(1));
    // With this flag SPCH_AddEventV voices the event itself, without waiting for SPCH_Play. The
    // second phrase is there to show that only the first request carries the interrupt mark.
    w.events[0].flags = 0x20;
    w.events[0].sentences[0].phrases.push_back(SpeechPhrase{});
    ASSERT_EQ(AddDb(w), 1);
    ASSERT_EQ(AddBank(Bank(4)), 0);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    ASSERT_EQ(gRequests.size(), 2u);
    EXPECT_EQ(gRequests[0].interruptFlag, 1);
    EXPECT_EQ(gRequests[1].interruptFlag, 0);
    EXPECT_EQ(SPCH_Play(0), 0) << "it left the queue";
}

TEST_F(SpeechTest, RepeatLimitDropsTheSecondPlay)
{
    SpeechDbWriter w;
    w.events.push_back(OnePhrase(1));
    // The limit counts plays in a row: a second one straight after the first is dropped, and
    // playing event 2 in between starts the count again.
    w.events[0].rowLimit = 1;
    w.events.push_back(OnePhrase(2));
    ASSERT_EQ(AddDb(w), 1);
    ASSERT_EQ(AddBank(Bank(4)), 0);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    EXPECT_EQ(SPCH_Play(0), 1);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    EXPECT_EQ(SPCH_Play(0), 0);
    EXPECT_EQ(SPCH_Play(0), 0) << "dropped from the queue";
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(2)), 0), 1);
    EXPECT_EQ(SPCH_Play(0), 1);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    EXPECT_EQ(SPCH_Play(0), 1) << "another event came between";
}

TEST_F(SpeechTest, ChannelsAboveSevenAreRefused)
{
    SpeechDbWriter w;
    w.events.push_back(OnePhrase(1));
    EXPECT_EQ(AddDb(w, 9), 0);
    EXPECT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 0) << "nothing was bound";
    EXPECT_EQ(SPCH_Play(9), 0);
    EXPECT_EQ(SPCH_Choose(9), 0);
    // There is no result to check here; the call just has to return for a channel outside 0 to 7.
    SPCH_PlayLastEvent(9);
}

TEST_F(SpeechTest, VanishedBankSuppressesTheSentenceButCountsThePlay)
{
    SpeechDbWriter w;
    w.events.push_back(OnePhrase(1));
    w.events[0].rowLimit = 1;
    ASSERT_EQ(AddDb(w), 1);
    ASSERT_EQ(AddBank(Bank(4)), 0);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    // The choice is made now and keeps the handle of the bank it picked, handle 0.
    ASSERT_EQ(SPCH_Choose(0), 1);
    Registry(4);
    // A new registry does not restart the handles, so the identical bank gets 1 and the stored
    // choice finds nothing under 0.
    ASSERT_EQ(AddBank(Bank(4)), 1);
    // Play still reports 1 although no request goes out, because the event itself was used up.
    EXPECT_EQ(SPCH_Play(0), 1);
    EXPECT_TRUE(gRequests.empty());
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    EXPECT_EQ(SPCH_Play(0), 0) << "the suppressed play counted for the repeat record";
}

TEST_F(SpeechTest, ReentryGuardsHold)
{
    SpeechDbWriter w;
    w.events.push_back(OnePhrase(1));
    w.events[0].flags = 0x20;
    w.events.push_back(OnePhrase(2));
    ASSERT_EQ(AddDb(w), 1);
    ASSERT_EQ(AddBank(Bank(4)), 0);
    static int inner;
    // Inside a request: queueing (from within the queueing call of event 1) and playing fail.
    gOnRequest = [] {
        // Packs both results into one number: 0 says that queueing and playing were both refused,
        // while 10 or 1 would show which of them got through.
        inner = SPCH_AddEventV(static_cast<int>(SPCH_MakeEventSpec(1, 1, 2)), 0) * 10 + SPCH_Play(0);
        return 0;
    };
    // Starts at -1 so that a later 0 proves the callback really ran.
    inner = -1;
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(1)), 0), 1);
    EXPECT_EQ(inner, 0);
    // The same check from within an ordinary SPCH_Play, since the first case was entered through
    // the queueing call.
    gOnRequest = [] {
        inner = SPCH_Play(0);
        return 0;
    };
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(2)), 0), 1);
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(2)), 0), 1);
    inner = -1;
    EXPECT_EQ(SPCH_Play(0), 1);
    EXPECT_EQ(inner, 0);
    gOnRequest = nullptr;
    EXPECT_EQ(SPCH_Play(0), 0) << "the guard was released: the older event 2 was cleared";
    ASSERT_EQ(SPCH_AddEventV(static_cast<int>(Spec(2)), 0), 1);
    EXPECT_EQ(SPCH_Play(0), 1);
}
} // namespace
