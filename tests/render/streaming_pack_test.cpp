/*
 * Drives streaming packs through open, load, unload and close, using files that exist in memory.
 * Requests name entries by hash. Finish then pumps the queued reads and the resource service, and
 * the callbacks append what they see to gLog, which the tests compare with the expected order.
 * Loads and unloads must balance for an entry to leave memory, and the packs have to be closed
 * before tear-down, which checks the loader's totals. The last test goes through the global solid
 * loader instead of the fixture's own.
 */
#include "render/stream_pack.h"

#include "base/chunk.h"
#include "base/string_hash.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "render/solids.h"
#include "render/texture.h"
#include "support/render_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace testsupport;

// What the kind callbacks of the test loader saw, in order.
std::vector<std::string> gLog;

// Turns a hash back into a readable name by hashing the known candidates. A test that uses a new
// solid name has to add it here, or its log lines read "?".
const char *NameOf(const eStreamingEntry *entry)
{
    for (const char *name : {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "HUGE"})
        if (bStringHash(name) == entry->NameHash)
            return name;
    return "?";
}

// A chunk of the wrong kind changes the logged text, so a comparison with a plain "load NAME"
// checks the chunk's type too.
void Loaded(bChunk *chunk, eStreamingEntry *entry, eStreamingPack *)
{
    gLog.push_back(std::string("load ") + NameOf(entry) + (chunk->GetID() == BCHUNK_SOLID ? "" : " (not a solid)"));
}

void Unloaded(bChunk *, eStreamingEntry *entry, eStreamingPack *)
{
    gLog.push_back(std::string("unload ") + NameOf(entry));
}

// Passes on to the solid code and logs nothing, so closing a pack appears in gLog just through the
// entries it unloads.
void HeaderGone(eStreamingPack *pack)
{
    SolidUnloadingStreamingPack(pack);
}

// The parameter is read as a C string when the request completes, possibly long after the call.
// The tests pass literals, which live long enough.
void Done(void *param)
{
    gLog.push_back(std::string("done ") + static_cast<const char *>(param));
}

// Streaming packs over the memory device, with a loader that logs what it delivers and reads
// solid-pack headers. Every pack a test opens it closes; tear-down puts the tables back.
class StreamingPacks : public FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        InitResourceLoader();
        eInitTextures();
        InitStreamingPacks();
        // Cleared last, so the log starts empty whatever ran before.
        gLog.clear();
    }
    void TearDown() override
    {
        // Leftover packs, entries, bytes or headers mean that a load was not matched by an unload.
        // Checking here reports it in the test that caused it.
        EXPECT_TRUE(loader.LoadedStreamingPackList.IsEmpty()) << "a pack was left open";
        EXPECT_EQ(loader.NumLoadedStreamingEntries, 0);
        EXPECT_EQ(loader.NumLoadedBytes, 0);
        EXPECT_TRUE(SolidListHeaderList.IsEmpty());
        for (const eStreamingPackLoadTable &t : QueuedLoadingTables)
            EXPECT_EQ(t.Locked, 0);
        // Pending reads are finished before the base class takes its file layer down.
        BlockWhileQueuedFileBusy();
        // Callbacks still waiting are dropped, so that none of them runs in the middle of the next
        // test with an old parameter.
        NumDelayedResourceCallbacks = 0;
        FileLayerTest::TearDown();
    }

    // Describes a pack with one solid per name, each using the same texture. Callers can still
    // change the description, for example to compress an entry or override its size, before the
    // file is written.
    static SolidPackDesc Pack(std::vector<std::string> names)
    {
        SolidPackDesc pack;
        for (const std::string &name : names)
        {
            SolidDesc s;
            s.name = name;
            s.textures = {"ROAD"};
            pack.list.solids.push_back(s);
        }
        return pack;
    }
    // Writes the file, opens it and pumps until the header has been read. Done is attached just
    // when a parameter is given, so tests that leave it out have no "done" line from opening. The
    // pack can be null, hence the assertions at the calls.
    eStreamingPack *Open(const char *name, const SolidPackDesc &pack, void *param = nullptr)
    {
        mem.Put(name, StreamingSolidPackFile(pack));
        eStreamingPack *p = loader.CreateStreamingPack(name, param ? Done : nullptr, param, 0);
        Finish();
        return p;
    }
    // As WaitForLoadingToFinish, without the disc-error screen (the test disc is a memory device).
    static void Finish(eStreamPackLoader &of)
    {
        // The bound keeps a request that cannot complete from hanging the run. One test relies on
        // this by locking the tables on purpose.
        for (int i = 0; i < 1000 && of.IsLoading(nullptr); ++i)
        {
            BlockWhileQueuedFileBusy();
            ServiceResourceLoading();
        }
        // One more round is needed because a request met from memory has nothing loading, so the
        // loop may not run at all, yet its callback still waits for the service.
        ServiceResourceLoading();
    }
    void Finish() { Finish(loader); }
    static unsigned int H(const char *name) { return bStringHash(name); }

    // The first two callbacks log the entries. The two phase functions are the real solid-pack
    // readers, which is why tear-down also expects SolidListHeaderList to be empty.
    eStreamPackLoader loader{32, Loaded, Unloaded, SolidLoadingStreamingPackPhase1, SolidLoadingStreamingPackPhase2,
                             HeaderGone};
};

TEST_F(StreamingPacks, FilesShorterThan65BytesAreRefused)
{
    // The two sizes stand on either side of the limit: 64 bytes is refused and 65 is accepted.
    mem.Put("P64.BIN", std::vector<uint8_t>(64, 0));
    mem.Put("P65.BIN", std::vector<uint8_t>(65, 0));
    EXPECT_EQ(loader.CreateStreamingPack("P64.BIN", nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(loader.CreateStreamingPack("MISSING.BIN", nullptr, nullptr, 0), nullptr);
    // The callback takes a plain void pointer, so the literal has to be cast. Done just reads it.
    eStreamingPack *pack = loader.CreateStreamingPack("P65.BIN", Done, const_cast<char *>("p65"), 0);
    ASSERT_NE(pack, nullptr);
    Finish();
    // No header in its bytes: the pack stays, empty, and its waiter is told.
    EXPECT_EQ(pack->HeaderLoaded, 1);
    EXPECT_EQ(pack->StreamingEntryNumEntries, 0);
    EXPECT_EQ(gLog, std::vector<std::string>{"done p65"});
    // The result tells whether a pack of that name was open: 1 for the first call, 0 once it is
    // gone.
    EXPECT_EQ(loader.DeleteStreamingPack("P65.BIN"), 1);
    EXPECT_EQ(loader.DeleteStreamingPack("P65.BIN"), 0);
}

TEST_F(StreamingPacks, SecondOpenSharesThePackUntilTheLastDelete)
{
    eStreamingPack *pack = Open("CARS.BIN", Pack({"ALPHA"}), const_cast<char *>("first"));
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(loader.CreateStreamingPack("CARS.BIN", Done, const_cast<char *>("second"), 0), pack);
    EXPECT_EQ(gLog, std::vector<std::string>{"done first"}) << "a shared pack calls nobody back";
    // Two opens need two deletes. After the first the pack can still be found, and the second
    // removes it.
    EXPECT_EQ(loader.DeleteStreamingPack("CARS.BIN"), 1);
    EXPECT_EQ(loader.GetLoadedStreamingPack("CARS.BIN"), pack);
    EXPECT_EQ(loader.DeleteStreamingPack("CARS.BIN"), 1);
    EXPECT_EQ(loader.GetLoadedStreamingPack("CARS.BIN"), nullptr);
}

TEST_F(StreamingPacks, EntriesLoadInFileOrderAndCountReferences)
{
    ASSERT_NE(Open("CARS.BIN", Pack({"ALPHA", "BRAVO", "CHARLIE"})), nullptr);
    // The writer puts the entries in the reverse of hash order.
    std::vector<std::pair<uint32_t, std::string>> byHash;
    // The expected order is worked out from the hashes instead of being written down: sort
    // ascending, then walk backwards.
    for (const char *n : {"ALPHA", "BRAVO", "CHARLIE"})
        byHash.push_back({H(n), n});
    std::sort(byHash.begin(), byHash.end());
    std::vector<std::string> fileOrder;
    for (auto it = byHash.rbegin(); it != byHash.rend(); ++it)
        fileOrder.push_back("load " + it->second);

    // The request order differs from the file order, and one hash is in no pack. The unknown one
    // is skipped without holding up the others or the callback.
    unsigned int hashes[] = {H("ALPHA"), H("NOSUCH"), H("CHARLIE"), H("BRAVO")};
    loader.LoadStreamingEntry(hashes, 4, Done, const_cast<char *>("all"), 0);
    Finish();
    // One callback covers the whole request and comes after its last entry.
    fileOrder.push_back("done all");
    EXPECT_EQ(gLog, fileOrder);
    eStreamingEntry *alpha = loader.GetStreamingEntry(H("ALPHA"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->RefCount, 1);
    EXPECT_EQ(loader.NumLoadedStreamingEntries, 3);

    unsigned int one[] = {H("ALPHA")};
    // The entry is already in memory, so the count rises at once, without pumping.
    loader.LoadStreamingEntry(one, 1, nullptr, nullptr, 0);
    EXPECT_EQ(alpha->RefCount, 2);
    gLog.clear();
    // This takes the count from 2 to 1. The data stays and nothing is logged until the last
    // reference goes.
    loader.UnloadStreamingEntry(one, 1);
    EXPECT_TRUE(gLog.empty());
    EXPECT_NE(alpha->ChunkData, 0u);
    // Now the three real entries drop to zero and are unloaded; the unknown hash adds no line.
    loader.UnloadStreamingEntry(hashes, 4);
    EXPECT_EQ(alpha->ChunkData, 0u);
    EXPECT_EQ(gLog.size(), 3u);
    // One unload too many is ignored.
    loader.UnloadStreamingEntry(one, 1);
    // The count stops at zero. A negative one would swallow the next load's reference.
    EXPECT_EQ(alpha->RefCount, 0);
    EXPECT_EQ(loader.DeleteStreamingPack("CARS.BIN"), 1);
}

TEST_F(StreamingPacks, UnloadDuringTheReadFreesOnArrival)
{
    ASSERT_NE(Open("CARS.BIN", Pack({"ALPHA"})), nullptr);
    unsigned int one[] = {H("ALPHA")};
    // Finish is deliberately not called yet, so the read is still under way below.
    loader.LoadStreamingEntry(one, 1, Done, const_cast<char *>("a"), 0);
    eStreamingEntry *alpha = loader.GetStreamingEntry(H("ALPHA"));
    EXPECT_TRUE(alpha->Flags & kStreamingEntryReading);
    // The buffer cannot be freed while a read is filling it. The unload therefore leaves a mark,
    // and the arrival does the freeing.
    loader.UnloadStreamingEntry(one, 1);
    EXPECT_TRUE(alpha->Flags & kStreamingEntryUnloadOnArrival);
    Finish();
    // Whoever waits for the request is told even though the entry was given up, so no waiter is
    // left hanging.
    EXPECT_EQ(gLog, std::vector<std::string>{"done a"}) << "nothing delivered, nothing unloaded";
    EXPECT_EQ(alpha->ChunkData, 0u);
    EXPECT_EQ(alpha->Flags & (kStreamingEntryReading | kStreamingEntryUnloadOnArrival), 0);
    EXPECT_EQ(loader.DeleteStreamingPack("CARS.BIN"), 1);
}

TEST_F(StreamingPacks, RequestAlreadyInMemoryCallsBackFromTheResourceService)
{
    ASSERT_NE(Open("CARS.BIN", Pack({"ALPHA"})), nullptr);
    unsigned int one[] = {H("ALPHA")};
    // The first load brings the entry in, so that the second finds it in memory.
    loader.LoadStreamingEntry(one, 1, nullptr, nullptr, 0);
    Finish();
    gLog.clear();
    loader.LoadStreamingEntry(one, 1, Done, const_cast<char *>("again"), 0);
    EXPECT_TRUE(gLog.empty()) << "never inside the call";
    ServiceResourceLoading();
    EXPECT_EQ(gLog, std::vector<std::string>{"done again"});
    // Both loads took a reference, including the one that read nothing, so two unloads are due.
    loader.UnloadStreamingEntry(one, 1);
    loader.UnloadStreamingEntry(one, 1);
    EXPECT_EQ(loader.DeleteStreamingPack("CARS.BIN"), 1);
}

// The texture form takes an int for its callback; it still runs from the resource service, once.
TEST_F(StreamingPacks, TextureRequestCallsBackWithItsNumberFromTheResourceService)
{
    // A lambda converts to a plain function pointer only if it captures nothing, so the list it
    // fills has to be static. It is cleared because a repeated run would find the old values.
    static std::vector<int> seen;
    seen.clear();
    unsigned int none[] = {H("NOSUCH")};
    eLoadStreamingTexture(none, 1, +[](int param) { seen.push_back(param); }, 7, 0);
    EXPECT_TRUE(seen.empty()) << "never inside the call";
    ServiceResourceLoading();
    // The second call shows that the callback was removed after it ran.
    ServiceResourceLoading();
    EXPECT_EQ(seen, std::vector<int>{7});
}

TEST_F(StreamingPacks, CompressedEntriesArriveDecompressed)
{
    SolidPackDesc pack = Pack({"ALPHA", "BRAVO"});
    // One entry is stored compressed and its neighbour plain, so a single request takes both
    // paths.
    pack.compressed = {"BRAVO"};
    ASSERT_NE(Open("CARS.BIN", pack), nullptr);
    unsigned int both[] = {H("ALPHA"), H("BRAVO")};
    loader.LoadStreamingEntry(both, 2, nullptr, nullptr, 0);
    Finish();
    // The exact text matters: had the chunk not been recognised as a solid after decompression,
    // the line would carry the extra remark and not match.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "load BRAVO"), 1);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "load ALPHA"), 1);
    // The two references are still held here; closing the pack does not wait for them.
    EXPECT_EQ(loader.DeleteStreamingPack("CARS.BIN"), 1);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "unload BRAVO"), 1) << "closing the pack unloads its entries";
}

TEST_F(StreamingPacks, FitTestReturnsTheShortfall)
{
    SolidPackDesc pack = Pack({"ALPHA", "HUGE"});
    // The entry merely claims 0x10000000 bytes, 256 MB, so it cannot fit in the memory the loader
    // has.
    pack.sizeOverride = {{"HUGE", 0x10000000}};
    ASSERT_NE(Open("CARS.BIN", pack), nullptr);
    unsigned int small[] = {H("ALPHA")};
    // Zero means that the request fits.
    EXPECT_EQ(loader.TestLoadStreamingEntry(small, 1, 0, false), 0);
    unsigned int both[] = {H("ALPHA"), H("HUGE"), H("HUGE")};
    // Counting HUGE twice would bring the demand to at least 0x20000000, so the result tells the
    // two cases apart.
    EXPECT_EQ(loader.TestLoadStreamingEntry(both, 3, 0, true), 0x10000000 + 32) << "a repeated hash counts once";
    EXPECT_EQ(loader.GetStreamingEntry(H("ALPHA"))->ChunkData, 0u) << "the test allocates nothing lasting";
    EXPECT_EQ(loader.DeleteStreamingPack("CARS.BIN"), 1);
}

TEST_F(StreamingPacks, RequestFindingEveryTableLockedCompletesOnceOneFrees)
{
    ASSERT_NE(Open("CARS.BIN", Pack({"ALPHA"})), nullptr);
    // Locking the tables by hand imitates as many requests in progress, without needing any real
    // ones.
    for (eStreamingPackLoadTable &t : QueuedLoadingTables)
        t.Locked = 1;
    unsigned int one[] = {H("ALPHA")};
    loader.LoadStreamingEntry(one, 1, Done, const_cast<char *>("late"), 0);
    Finish();
    EXPECT_TRUE(gLog.empty());
    // The reference is taken when the request gets a table, not when it is made. Unloading at this
    // point would therefore have nothing to release.
    EXPECT_EQ(loader.GetStreamingEntry(H("ALPHA"))->RefCount, 0);
    // Writing the field directly tells the loader nothing, so the waiting request does not start
    // from this alone.
    for (eStreamingPackLoadTable &t : QueuedLoadingTables)
        t.Locked = 0;
    // The next request to finish frees its table, and the waiting one runs.
    loader.LoadStreamingEntry(nullptr, 0, nullptr, nullptr, 0);
    Finish();
    EXPECT_EQ(gLog, (std::vector<std::string>{"load ALPHA", "done late"}));
    loader.UnloadStreamingEntry(one, 1);
    EXPECT_EQ(loader.DeleteStreamingPack("CARS.BIN"), 1);
}

TEST_F(StreamingPacks, FailedReadIsReportedAndLeavesNoBuffer)
{
    SolidPackDesc pack = Pack({"ALPHA", "BRAVO"});
    // An offset of one megabyte lies far past the end of this small file, so reading BRAVO fails
    // while ALPHA is read normally.
    pack.offsetOverride = {{"BRAVO", 0x100000}};
    ASSERT_NE(Open("CARS.BIN", pack), nullptr);
    unsigned int both[] = {H("ALPHA"), H("BRAVO")};
    loader.LoadStreamingEntry(both, 2, Done, const_cast<char *>("both"), 0);
    Finish();
    // The callback means that the request is over, not that it succeeded. The caller has to look
    // at the entry to learn that.
    EXPECT_EQ(gLog, (std::vector<std::string>{"load ALPHA", "done both"}));
    eStreamingEntry *bravo = loader.GetStreamingEntry(H("BRAVO"));
    EXPECT_EQ(bravo->ChunkData, 0u);
    // The failed entry gives its reference back, so a later unload finds zero and leaves it alone.
    EXPECT_EQ(bravo->RefCount, 0);
    EXPECT_TRUE(bravo->Flags & kStreamingEntryFailed);
    gLog.clear();
    loader.UnloadStreamingEntry(both, 2);
    EXPECT_EQ(gLog, std::vector<std::string>{"unload ALPHA"}) << "an entry that never loaded is not unloaded";
    EXPECT_EQ(loader.DeleteStreamingPack("CARS.BIN"), 1);
}

TEST_F(StreamingPacks, StreamedSolidsAreFoundWhileLoaded)
{
    mem.Put("GEOM.BIN", StreamingSolidPackFile(Pack({"ALPHA", "BRAVO"})));
    ASSERT_TRUE(eLoadStreamingSolidPack("GEOM.BIN", nullptr, nullptr, 0));
    // The global loader has to be named, since the plain Finish pumps the fixture's own.
    Finish(StreamingSolidPackLoader);
    unsigned int one[] = {H("BRAVO")};
    eLoadStreamingSolid(one, 1, nullptr, nullptr, 0);
    Finish(StreamingSolidPackLoader);
    eSolid *bravo = eFindSolid(H("BRAVO"));
    ASSERT_NE(bravo, nullptr);
    EXPECT_STREQ(bravo->Name, "BRAVO");
    // ALPHA is listed in the open pack but was not requested, so the search does not find it.
    EXPECT_EQ(eFindSolid(H("ALPHA")), nullptr);
    eUnloadStreamingSolid(one, 1);
    EXPECT_EQ(eFindSolid(H("BRAVO")), nullptr);
    eUnloadStreamingSolidPack("GEOM.BIN");
    // Tear-down looks at the fixture's loader, so the global one is checked here.
    EXPECT_TRUE(SolidList.IsEmpty());
    EXPECT_TRUE(StreamingSolidPackLoader.LoadedStreamingPackList.IsEmpty());
}
} // namespace
