/*
 * Drives the loading chains over a disc tree held on a memory device and checks what they read, in
 * which order, and what they leave behind. The loaders report their calls to a trace sink, and the
 * tests filter that log or search it for an order. The shared fixture builds the state start-up
 * would leave, runs frames as resource service, game flow and events, and in tear-down unloads
 * content before it closes pools and rebuilds the global loaders. Further cases cover the car
 * pool's size, file names with a time-of-day suffix, the front-end attribute vault, the boot
 * screen and the streamer's loading bar.
 */
#include "main/fe_load.h"
#include "main/global_load.h"
#include "main/region_load.h"

#include "attrib/asset.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/database.h"
#include "base/memory_pool.h"
#include "cars/car_loader_entry.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "data/vm_file.h"
#include "gameplay/race_database_entry.h"
#include "host/dvd.h"
#include "host/host_options.h"
#include "main/code_overlay.h"
#include "main/config_item.h"
#include "main/event_queue.h"
#include "main/game_flow.h"
#include "main/loading_trace.h"
#include "menus/boot_flow_manager.h"
#include "menus/loading_tips_entry.h"
#include "profile/fe_database_entry.h"
#include "render/solids.h"
#include "render/stream_pack.h"
#include "sim/sim.h"
#include "sim/sim_system.h"
#include "support/disc_tree_writer.h"
#include "support/eventually.h"
#include "support/sim_fixture.h"
#include "support/track_writer.h"
#include "support/vault_writer.h"
#include "track/loading_track_entry.h"
#include "track/track_streamer.h"
#include "track/visible_section.h"
#include "ui/loading_fe_entry.h"
#include "world/wworld.h"

#include "support/feng_queue_rig.h"
#include "support/language_pool.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace loading_test
{

namespace
{
// The kernels the world load asks for by name.
Sim::IActivity *ConstructKernel(Sim::Param)
{
    // The parameter is ignored, so both kernel names registered by the fixture give the same kind
    // of test kernel.
    return new testsupport::SimTestKernel();
}

// The call log in fixed storage: while the overlay is pool 0's overflow, every growing container
// would take its memory from the overlay.
struct CallLog
{
    // Room for 2048 lines of 95 characters and a terminator, 196,608 bytes in all. Longer lines
    // are cut and calls beyond the capacity are dropped, so a test that traces more would miss its
    // last lines.
    static constexpr size_t kCapacity = 2048;
    std::array<std::array<char, 96>, kCapacity> lines{};
    size_t count = 0;

    // Context is the CallLog given when the sink was installed. Call and detail are joined by one
    // space; a null detail leaves the bare call name.
    static void Sink(void *context, const char *call, const char *detail)
    {
        CallLog *log = static_cast<CallLog *>(context);
        if (log->count < kCapacity)
            snprintf(log->lines[log->count++].data(), 96, "%s%s%s", call, detail ? " " : "", detail ? detail : "");
    }
    // The lines whose call (the text before the first space or '(') is one of calls, in order.
    std::vector<std::string> Only(const std::set<std::string> &calls) const
    {
        // Unlike the sink this allocates, so it belongs after the time in which pool 0 overflows
        // into the overlay.
        std::vector<std::string> out;
        for (size_t i = 0; i < count; ++i)
        {
            std::string line = lines[i].data();
            // "LoadResourceFile FRONTEND\FRONTA.BUN" gives "LoadResourceFile" and "WWorld::Init()"
            // gives "WWorld::Init". With neither character in the line find_first_of returns npos,
            // and substr keeps the whole line.
            std::string call = line.substr(0, line.find_first_of(" ("));
            if (calls.count(call))
                out.push_back(line);
        }
        return out;
    }
    // Compares the whole line, details included, and gives SIZE_MAX when nothing from the start
    // index on matches. A caller that goes on from the found index plus one checks an order.
    size_t IndexOf(const std::string &line, size_t from) const
    {
        for (size_t i = from; i < count; ++i)
            if (line == lines[i].data())
                return i;
        return SIZE_MAX;
    }
};

// Calls that carry a file name. An entry has to equal the traced call name exactly; a name missing
// here drops its lines from the comparison without any failure.
const std::set<std::string> kFileCalls = {"LoadMemoryFile",          "bGetFile",
                                          "LoadResourceFile",        "LoadFileIntoVirtualMemory",
                                          "UnloadResourceFile",      "UnloadFileFromVirtualMemory",
                                          "UnloadMemoryFile",        "eLoadStreamingTexturePack",
                                          "eLoadStreamingSolidPack", "TrackStreamer::InitRegion"};

// The steps of the chains. Joined with the file calls they show between which steps a file was
// requested.
const std::set<std::string> kSteps = {"BeginGameFlowLoadingFrontEnd",
                                      "GameFlowLoadingFrontEndPart1",
                                      "GameFlowLoadingFrontEndPart2",
                                      "GameFlowLoadingFrontEndPart3",
                                      "DelayWaitForLoadingScreen",
                                      "EndGameFlowLoadingFrontEnd",
                                      "BeginGameFlowUnloadingFrontEnd",
                                      "BeginGameFlowLoadRegion",
                                      "RegionLoader::BeginLoading",
                                      "RegionLoader::LoadHandler",
                                      "RegionLoader::FinishedLoading",
                                      "BeginGameFlowLoadTrack",
                                      "TrackLoader::BeginLoading",
                                      "TrackLoader::LoadHandler",
                                      "TrackLoader::FinishedLoading",
                                      "BeginWorldLoad",
                                      "WaitForSimulation",
                                      "FinishedGameLoading",
                                      "BeginGameFlowUnloadTrack",
                                      "TrackLoader::Unload",
                                      "RegionLoader::Unload"};

// Serves twice: as the overlay's mirror file on the disc, and as the reference the overlay is
// compared with after it has been read back.
std::vector<uint8_t> ResidentOverlay()
{
    std::vector<uint8_t> image(CODE_OVERLAY_SIZE);
    GetCodeOverlayResidentImage(image.data());
    return image;
}

// The front-end engine the chains push their packages on, made for each test.
std::unique_ptr<testsupport::FEngQueueRig> TheFE;

// The loaders over a disc tree on the memory device, with the call log installed. Tear-down
// unloads what a test left loaded and puts every global the chains touch back.
class LoadingTest : public testsupport::FileLayerTest
{
  protected:
    // The test kernels answer the world load's kernel names in place of the game modes while the
    // test runs: registered last, they are found first.
    Sim::IActivity::Prototype mQuickGame{UCrc32("QuickGame"), &ConstructKernel};
    Sim::IActivity::Prototype mCareerGame{UCrc32("CareerGame"), &ConstructKernel};

    void SetUp() override
    {
        FileLayerTest::SetUp();
        // Start-up's streaming packs, and a disc in the drive: the global load waits for its packs'
        // headers, and the disc-error check of that wait finds the drive ready.
        InitStreamingPacks();
        // Kept for tear-down, which puts these options back and then calls DVDInit again, in the
        // same order as here.
        savedOptions = HostGetOptions();
        HostOptions options = savedOptions;
        options.discDir = discFolder.Path();
        HostSetOptions(options);
        DVDInit();
        TheFE = std::make_unique<testsupport::FEngQueueRig>();
        // A front-end manager as start-up leaves it: first boot, the main front end's garage.
        savedManager = *FEManager::Get();
        *FEManager::Get() = FEManager();
        // Has to follow the assignment of a fresh manager, which would overwrite the garage type.
        FEManager::Get()->SetGarageType(GARAGETYPE_MAIN_FE);
        // Start-up makes the world once, before any region load can place it in the overlay.
        WWorld::Init();
        InitQueuedFiles();
        InitResourceLoader();
        EventManager::Init();
        disc = testsupport::BuildDiscTree("L2RA");
        // The track table the global data brings: the default track lies in region "L2RA".
        trackInfo = testsupport::WriteTrackInfo({{RaceParameters::kDefaultTrackNumber, "L2RA"}});
        // Tear-down unloads the chunks by this same address and size, so the buffer is a member
        // and must not be resized while a test runs.
        LoadChunks(reinterpret_cast<bChunk *>(trackInfo.data()), static_cast<int>(trackInfo.size()), "track info");
        // Goes into the tree before Install hands the tree to the device. The contents equal the
        // resident overlay, which is what leaves EnableCodeOverlay at 1 after a front-end load.
        disc.Put("Frontend\\CodeOverlayRelease.bin", ResidentOverlay());
        disc.Install(mem);
        // The device starts on its first operation, as the disc's does at start-up: not inside the
        // overlay's time as the overflow.
        int size = 0;
        bFree(bGetFile("Global\\InGameMemoryFile.bin", &size, 0));
        TheGameFlowManager = GameFlowManager{};
        // The sink is installed after the set-up's own bGetFile, so a test's log begins with the
        // load under test.
        log.count = 0;
        SetLoadingTraceSink(CallLog::Sink, &log);
        savedSkipFE = SkipFE;
        SkipFE = 0;
        savedUserMode = Sim::Internal::mUserMode;
        EmergencySaveMemory = 0;
        CodeOverlayFirstTime = 1;
        EnableCodeOverlay = 1;
    }
    // The sink goes first, so nothing below is traced. Content is unloaded while the pools it came
    // from still exist, outstanding reads are then waited for, and after that the overlay and the
    // pools of the car loader and the track streamer are closed.
    void TearDown() override
    {
        SetLoadingTraceSink(nullptr, nullptr);
        EventManager::RunEvents();
        UnloadFrontEndVault();
        UnloadDatabaseVault();
        // Unloading takes the file off the list, so the head is fetched anew in each round; the
        // loop ends when the list is empty.
        while (ResourceFile *file = ResourceFileList.IsEmpty() ? nullptr : ResourceFileList.GetHead())
            UnloadResourceFile(file);
        // Slots whose mInit is not set hold no loaded file and are skipped.
        for (VMFile &file : queued_vm_files)
            if (file.mInit)
                UnloadFileFromVirtualMemory(&file);
        // Either pointer may be null, which the call accepts. Both are cleared afterwards so that
        // the next case does not see a freed block.
        UnloadMemoryFile(InGameMemoryFile);
        UnloadMemoryFile(GlobalMemoryFile);
        InGameMemoryFile = GlobalMemoryFile = nullptr;
        // The packs the load opened go with the case.
        for (eStreamPackLoader *loader : {&StreamingTexturePackLoader, &StreamingSolidPackLoader})
        {
            // Finishes the loads still under way, so that the list walked below no longer changes
            // by itself.
            loader->WaitForLoadingToFinish(nullptr);
            // The names are copied first: unloading a pack while walking the list would take away
            // the node, and the file name in it, that the walk still needs.
            std::vector<std::string> packs;
            for (eStreamingPack *pack = loader->LoadedStreamingPackList.GetHead();
                 pack != loader->LoadedStreamingPackList.EndOfList(); pack = pack->GetNext())
                packs.push_back(pack->Filename);
            // One loop serves both loaders; the conditional picks the unload call that belongs to
            // the loader at hand.
            for (const std::string &pack : packs)
                loader == &StreamingTexturePackLoader ? eUnloadStreamingTexturePack(pack.c_str())
                                                      : eUnloadStreamingSolidPack(pack.c_str());
            EXPECT_TRUE(loader->LoadedStreamingPackList.IsEmpty());
        }
        BlockWhileQueuedFileBusy();
        // A test that stopped between the region load and the race start leaves the overlay as
        // pool 0's overflow. It has to be detached before the overlay's pool is closed.
        bMemorySetOverflowPoolNumber(MAIN_MEMORY_POOL, -1);
        CodeOverlayUnloadingGame();
        // A number that is still set means the pool did not close, so up to eight of its live
        // blocks are reported as failures. Once it is closed, the resident image is written back
        // over the overlay for the next case.
        if (CodeOverlayMemoryPoolNumber)
        {
            void *live[8];
            int n = bMemoryGetAllocations(CodeOverlayMemoryPoolNumber, live, 8);
            for (int i = 0; i < n; ++i)
                ADD_FAILURE() << "the overlay pool still holds " << bGetMallocSize(live[i]) << " bytes at " << live[i];
        }
        else
            GetCodeOverlayResidentImage(CodeOverlayStart);
        CodeOverlayFirstTime = 1;
        EnableCodeOverlay = 1;
        TheGameFlowManager = GameFlowManager{};
        TheRegionLoader = RegionLoader{};
        TheTrackLoader = TrackLoader{};
        TheCarLoader.UnloadEverything();
        TheCarLoader.SetMemoryPoolSize(0);
        // Destroying and rebuilding in place gives the global its constructor's state at an
        // unchanged address. The cars are unloaded and the pool size set to zero beforehand, while
        // the object still knows about them.
        std::destroy_at(&TheCarLoader);
        std::construct_at(&TheCarLoader);
        TheTrackStreamer.UnloadEverything();
        TheTrackStreamer.CloseMemoryPool();
        // The same sequence as for the car loader: contents, then pool, then a new object at the
        // same address.
        std::destroy_at(&TheTrackStreamer);
        std::construct_at(&TheTrackStreamer);
        TheFE.reset();
        // The first front-end load starts the boot flow, which only the front end's unload ends.
        BootFlowManager::Destroy();
        *FEManager::Get() = FEManager{};
        LoadingTips::mDoneLoading = false;
        LoadingTips::mDoneShowingLoadingTips = true;
        // A test may have pointed these two at databases on its own stack, which no longer exist.
        FEDatabase = nullptr;
        GRaceDatabase::mObj = nullptr;
        UnloadChunks(reinterpret_cast<bChunk *>(trackInfo.data()), static_cast<int>(trackInfo.size()), "track info");
        // The table came from this fixture's buffer, so the pointer must not outlive it.
        TrackInfo::LoadedTrackInfo = nullptr;
        SkipFE = savedSkipFE;
        // A two-player load starts a split-screen simulation, whose mode outlives its shutdown.
        Sim::Internal::mUserMode = savedUserMode;
        *FEManager::Get() = savedManager;
        EmergencySaveMemory = 0;
        FinishedLoadingGlobalSuccesful = false;
        TrackStreamerLoadingBarUp = false;
        testsupport::CloseLanguagePool();
        HostSetOptions(savedOptions);
        DVDInit();
        FileLayerTest::TearDown();
    }

    // The game keeps its "db" vault for the life of the program; a test that made it takes it
    // out again, so that a later test's own "db" vault is the one collections resolve against.
    static void UnloadDatabaseVault()
    {
        // Tests that made no database vault through the global load end here.
        if (!gDatabaseVault)
            return;
        // Deinitialises, collects garbage, releases the reference and then drops the names of the
        // vault and of its dependency file. Both removals are expected to find an entry, so a name
        // that is already gone fails the test.
        gDatabaseVault->Deinitialize();
        if (Attrib::Database::sThis)
            Attrib::Database::sThis->CollectGarbage();
        gDatabaseVault->Release();
        gDatabaseVault = nullptr;
        EXPECT_TRUE(RemoveVault("db.vlt"));
        EXPECT_TRUE(RemoveDepFile("db.bin"));
    }

    // Runs frames (resource service, then the game flow) until done() holds; false after 10 s.
    template <class Done>
    bool RunFramesUntil(Done done)
    {
        // The condition is checked after the services, so a frame runs even when it already holds.
        // A test uses this to advance by exactly one frame, passing a condition that is true from
        // the start.
        return testsupport::Eventually(
            [&]
            {
                ServiceResourceLoading();
                TheGameFlowManager.Service();
                EventManager::RunEvents();
                return done();
            });
    }
    bool RunUntilState(GameFlowState state)
    {
        // The state alone is not enough, as a step may still be queued when it changes. An empty
        // queue shows that the chain has ended.
        return RunFramesUntil(
            [&] { return TheGameFlowManager.GetState() == state && !TheGameFlowManager.pSingleFunction; });
    }
    // The memory device's records of the reads made while the overlay was the overflow live in the
    // overlay: copied out once the race runs, as the game's own owners free theirs.
    void MoveDeviceRecordsOutOfTheOverlay() { mem.MoveRecordsToFreshStorage(); }
    // The name is turned into the device's form before it is looked up among the recorded reads. A
    // file served from a memory file is requested in the log but gives false here.
    bool Read(const char *name) const
    {
        return std::find(mem.reads.begin(), mem.reads.end(), testsupport::DiscPath(name)) != mem.reads.end();
    }

    testsupport::DiscTree disc;
    std::vector<uint8_t> trackInfo;
    CallLog log;
    int savedSkipFE = 0;
    Sim::eUserMode savedUserMode = Sim::USER_SINGLE;
    FEManager savedManager;
    testsupport::ScratchFolder discFolder{"loading_test_disc"};
    HostOptions savedOptions;
};

TEST_F(LoadingTest, GlobalLoadReadsItsFilesInOrder)
{
    LoadGlobalChunks();

    // The list is exact: an extra, missing or swapped request fails. It names requests, not device
    // reads, so files that come out of the memory file are listed too.
    EXPECT_EQ(log.Only(kFileCalls), (std::vector<std::string>{
                                        "LoadMemoryFile Global\\GlobalMemoryFile.bin",
                                        "bGetFile GLOBAL\\ATTRIBUTES.BIN",
                                        "LoadResourceFile GLOBAL\\GLOBALB.LZC",
                                        "LoadFileIntoVirtualMemory GLOBAL\\GLOBALB_VM_NGC.LZC",
                                        "LoadResourceFile CARS\\BRAKES\\GEOMETRY.BIN",
                                        "LoadResourceFile CARS\\BRAKES\\TEXTURES.BIN",
                                        "eLoadStreamingTexturePack GLOBAL\\DYNTEX.BIN",
                                        "LoadResourceFile GLOBAL\\THINSCREEN_GLOBAL.BUN",
                                        "eLoadStreamingTexturePack CARS\\TEXTURES.BIN",
                                        "eLoadStreamingTexturePack CARS\\WHEELS\\TEXTURES.BIN",
                                        "eLoadStreamingSolidPack CARS\\WHEELS\\GEOMETRY.BIN",
                                        "eLoadStreamingSolidPack CARS\\SPOILER\\GEOMETRY.BIN",
                                        "eLoadStreamingSolidPack CARS\\SPOILER_WIDE\\GEOMETRY.BIN",
                                        "eLoadStreamingSolidPack CARS\\SPOILER_HATCH\\GEOMETRY.BIN",
                                        "eLoadStreamingSolidPack CARS\\SPOILER_REARENGINE\\GEOMETRY.BIN",
                                        "eLoadStreamingSolidPack CARS\\ROOF\\GEOMETRY.BIN",
                                        "bGetFile GLOBAL\\FE_ATTRIB.BIN",
                                    }));
    // The bundles were read and loaded; the thin-screen bundle came out of the memory file.
    EXPECT_TRUE(Read("GLOBAL\\GLOBALB.LZC"));
    EXPECT_TRUE(Read("CARS\\BRAKES\\TEXTURES.BIN"));
    EXPECT_FALSE(Read("GLOBAL\\THINSCREEN_GLOBAL.BUN"));
    // The request above names GLOBALB.LZC, but the resource list has to hold the .BUN name, so the
    // list is searched for it.
    bool renamed = false;
    for (ResourceFile *file = ResourceFileList.GetHead(); file != ResourceFileList.EndOfList(); file = file->GetNext())
        renamed |= strcmp(file->Filename, "GLOBAL\\GLOBALB.BUN") == 0;
    EXPECT_TRUE(renamed) << "the container loads as GLOBAL\\GLOBALB.BUN";
    EXPECT_TRUE(IsResourceLoadingComplete());
    ASSERT_NE(TheRegionLoader.pResourceGlobalB_VM, nullptr);
    EXPECT_NE(TheRegionLoader.pResourceGlobalB_VM->mVirtMemAddr, nullptr);
    EXPECT_EQ(GlobalMemoryFile, nullptr) << "unloaded once the sound load is queued";
    EXPECT_EQ(FindMemoryFileEntry("GLOBAL\\THINSCREEN_GLOBAL.BUN"), nullptr);
    EXPECT_TRUE(FinishedLoadingGlobalSuccesful);
    // The streamer's pool is 3500 KB, the same figure as the car loader's pool, plus 0x4CF400
    // bytes, which is 4925 KB. Together that is 8425 KB or 8,627,200 bytes.
    EXPECT_EQ(TheTrackStreamer.MemoryPoolSize, 3500 * 1024 + 0x4CF400);
    EXPECT_TRUE(TheTrackStreamer.HasMemoryPool());
    EXPECT_EQ(TheCarLoader.MemoryPoolSize, 3500 * 1024);
    // The database vault is made from "GLOBAL\ATTRIBUTES.BIN"; the disc has no front-end pack:
    // reported, nothing made.
    EXPECT_NE(gDatabaseVault, nullptr);
    EXPECT_EQ(sFrontEndVault, nullptr);
}

// The chains from the front end through a race and back, as the frame loop drives them.
TEST_F(LoadingTest, FrontEndRegionTrackAndUnloadChainsRunInOrder)
{
    // The harness leaves stepping the simulation to the test, which lets it hold the chain at
    // WaitForSimulation.
    testsupport::SimHarness sim;
    // Made before the overlay lends out pool-0 memory.
    std::vector<uint8_t> resident = ResidentOverlay();

    TheGameFlowManager.LoadFrontend();
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_IN_FRONTEND));
    // The first start ran the boot flow.
    EXPECT_FALSE(FEManager::Get()->IsFirstBoot());
    EXPECT_TRUE(LoadingTips::mDoneLoading);
    EXPECT_EQ(EnableCodeOverlay, 1) << "the mirror file matches";

    TheGameFlowManager.UnloadFrontend();
    // Stops in the middle of the chain on purpose, because the overflow link checked below is gone
    // again once the race runs.
    ASSERT_TRUE(RunFramesUntil([] { return TheGameFlowManager.pSingleFunction == WaitForSimulation; }));
    // From the region load to the race start pool 0 overflows into the overlay.
    ASSERT_NE(CodeOverlayMemoryPoolNumber, 0);
    EXPECT_EQ(MemoryPoolInfoTable[MAIN_MEMORY_POOL].OverflowPoolNumber, CodeOverlayMemoryPoolNumber);
    EXPECT_EQ(TheGameFlowManager.GetState(), GAMEFLOW_STATE_LOADING_TRACK);
    // The simulation has not been stepped since, so this service has to run WaitForSimulation and
    // find it queued again.
    TheGameFlowManager.Service();
    EXPECT_EQ(TheGameFlowManager.pSingleFunction, WaitForSimulation) << "waits while the simulation initialises";
    // Takes the simulation out of its initial state, which is what the queued step waits for.
    // Without it the racing state would not be reached.
    sim.Step(1);
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_RACING));
    EXPECT_EQ(MemoryPoolInfoTable[MAIN_MEMORY_POOL].OverflowPoolNumber, -1);
    EXPECT_NE(CodeOverlayMemoryPoolNumber, 0) << "still a pool while the race runs";
    EXPECT_EQ(InGameMemoryFile, nullptr);
    EXPECT_STREQ(TheTrackStreamer.StreamFilenames[TRACK_STREAMING_FILE_REGION], "TRACKS\\STREAML2RA.BUN");

    // Remembered before the unload, which sets the global back to 0 when the pool closes.
    int overlayPool = CodeOverlayMemoryPoolNumber;
    // Has to come before the unload: records left in the overlay would be live blocks in a pool
    // that is about to be closed.
    MoveDeviceRecordsOutOfTheOverlay();
    TheGameFlowManager.UnloadTrack();
    // Runs when the pool failed to close. It names up to 16 blocks still alive, so that a failure
    // shows whose memory held it open.
    if (CodeOverlayMemoryPoolNumber)
    {
        void *live[16];
        int n = bMemoryGetAllocations(overlayPool, live, 16);
        for (int i = 0; i < n; ++i)
            ADD_FAILURE() << "live in the overlay: " << (bGetMallocName(live[i]) ? bGetMallocName(live[i]) : "?") << " "
                          << bGetMallocSize(live[i]);
    }
    EXPECT_EQ(CodeOverlayMemoryPoolNumber, 0) << "closed at the region unload";
    EXPECT_FALSE(Sim::Exists());
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_IN_FRONTEND));
    // Waits for reads still queued, so that the comparison does not look at an overlay that is
    // partly filled.
    BlockWhileQueuedFileBusy();
    EXPECT_TRUE(std::equal(resident.begin(), resident.end(), CodeOverlayStart)) << "read back from the mirror";

    // Expected twice, at the first start and again after the race, so both front-end loads have to
    // match line for line. The attribute pack is requested before the begin step is logged.
    const std::vector<std::string> frontEnd = {
        "bGetFile GLOBAL\\FE_ATTRIB.BIN",
        "BeginGameFlowLoadingFrontEnd",
        "LoadFileIntoVirtualMemory FRONTEND\\FRONTB_VM_NGC.LZC",
        "LoadResourceFile FRONTEND\\FRONTA.BUN",
        "LoadResourceFile FRONTEND\\FRONTB.LZC",
        "GameFlowLoadingFrontEndPart1",
        "LoadResourceFile FRONTEND\\PLATFORMS\\PLATFORMCRIB.BIN",
        "GameFlowLoadingFrontEndPart2",
        "GameFlowLoadingFrontEndPart3",
        "DelayWaitForLoadingScreen",
        "EndGameFlowLoadingFrontEnd",
    };
    std::vector<std::string> expected = frontEnd;
    // Both unloads give up resource files in the reverse of their load order, and the
    // virtual-memory files after them. Handler lines with no file between them are runs that
    // requested none. The three WaitForSimulation lines come from the service that first reached
    // it, the extra service in this test, and the one after the simulation was stepped.
    for (const char *line : {
             "BeginGameFlowUnloadingFrontEnd",
             "UnloadResourceFile FRONTEND\\PLATFORMS\\PLATFORMCRIB.BIN",
             "UnloadResourceFile FRONTEND\\FRONTB.BUN",
             "UnloadResourceFile FRONTEND\\FRONTA.BUN",
             "UnloadFileFromVirtualMemory FRONTEND\\FRONTB_VM_NGC.LZC",
             "BeginGameFlowLoadRegion",
             "RegionLoader::BeginLoading",
             "LoadMemoryFile Global\\InGameMemoryFile.bin",
             "RegionLoader::LoadHandler",
             "LoadResourceFile Global\\InGameA.bun",
             "LoadFileIntoVirtualMemory GLOBAL\\INGAMEB_VM_NGC.BUN",
             "LoadResourceFile GLOBAL\\INGAMEB.LZC",
             "RegionLoader::LoadHandler",
             "LoadResourceFile TRACKS\\L2RA.BUN",
             "LoadFileIntoVirtualMemory TRACKS\\L2RA_VM_NGC.BUN",
             "RegionLoader::LoadHandler",
             "RegionLoader::LoadHandler",
             "RegionLoader::LoadHandler",
             "RegionLoader::FinishedLoading",
             "TrackStreamer::InitRegion TRACKS\\STREAML2RA.BUN",
             "BeginGameFlowLoadTrack",
             "TrackLoader::BeginLoading",
             "TrackLoader::LoadHandler",
             "TrackLoader::LoadHandler",
             "TrackLoader::LoadHandler",
             "TrackLoader::FinishedLoading",
             "BeginWorldLoad",
             "WaitForSimulation", // until the simulation leaves its initial state
             "WaitForSimulation",
             "WaitForSimulation",
             "FinishedGameLoading",
             "UnloadMemoryFile Global\\InGameMemoryFile.bin",
             "BeginGameFlowUnloadTrack",
             "TrackLoader::Unload",
             "RegionLoader::Unload",
             "UnloadResourceFile TRACKS\\L2RA.BUN",
             "UnloadResourceFile GLOBAL\\INGAMEB.BUN",
             "UnloadResourceFile Global\\InGameA.bun",
             "UnloadFileFromVirtualMemory TRACKS\\L2RA_VM_NGC.BUN",
             "UnloadFileFromVirtualMemory GLOBAL\\INGAMEB_VM_NGC.BUN",
         })
        expected.push_back(line);
    expected.insert(expected.end(), frontEnd.begin(), frontEnd.end());
    // One filter for both sets keeps steps and file requests in a single sequence, so a request
    // made in the wrong step shows up as a difference.
    std::set<std::string> calls = kFileCalls;
    calls.insert(kSteps.begin(), kSteps.end());
    EXPECT_EQ(log.Only(calls), expected);

    // The calls that must come in a set order inside the steps, from the region load on.
    const std::vector<std::string> ordered = {
        "BeginGameFlowLoadRegion",
        "LoadMemoryFile Global\\InGameMemoryFile.bin",
        "CodeOverlayLoadingGame()",
        "WWorld::Init()",
        "new ELoadingScreenOn(1)",
        "eFixUpTables()",
        "TheTrackLoader.InitTopologyAndSceneryGroups()",
        "SunTrackLoader()",
        "WorldConn::InitServices()",
        "RenderConn::InitServices()",
        "SoundConn::InitServices()",
        "StartWorldAnimations()",
        "pCurrentWorld = new World()",
        "Sim::Init QuickGame",
        "bMemorySetOverflowPoolNumber(MAIN_MEMORY_POOL, -1)",
        "TrackLoader::Unload",
        "CloseVisualTreatment()",
        "Sim::Shutdown()",
        "CloseTopologyAndSceneryGroups()",
        "RegionLoader::Unload",
        "WWorld::Get()->Close()",
        "UnloadSorqInGame()",
        "UnloadResourceFile TRACKS\\L2RA.BUN",
        "CodeOverlayUnloadingGame()",
    };
    // Each search starts one past the last hit, so this checks order as well as presence. Other
    // lines may lie in between, but a line that came before its predecessor is not found, and the
    // message then names the line and the index reached.
    size_t previous = 0;
    for (const std::string &line : ordered)
    {
        size_t at = log.IndexOf(line, previous);
        ASSERT_NE(at, SIZE_MAX) << line << " after line " << previous;
        previous = at + 1;
    }
}

TEST_F(LoadingTest, LoadingTipsHoldTheFrontEndUntilShown)
{
    LoadingTips::mDoneShowingLoadingTips = false;
    TheGameFlowManager.LoadFrontend();
    ASSERT_TRUE(RunFramesUntil([] { return LoadingTips::mDoneLoading; }));
    // The condition is already true, so each call runs one frame. Three frames with the loading
    // finished must not carry the flow past the waiting step.
    for (int frame = 0; frame < 3; ++frame)
        RunFramesUntil([] { return true; });
    EXPECT_EQ(TheGameFlowManager.GetState(), GAMEFLOW_STATE_LOADING_FRONTEND);
    EXPECT_EQ(TheGameFlowManager.pSingleFunction, DelayWaitForLoadingScreen);
    // The flag is the one thing changed here, so it is what lets the waiting step go on.
    LoadingTips::mDoneShowingLoadingTips = true;
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_IN_FRONTEND));
}

// A case that loads the front end and stops there leaves neither the boot flow nor the language's
// pool to the next case.
TEST(LoadingTestOrder, AFrontEndLoadLeavesNoBootFlowAndNoLanguagePoolBehind)
{
    // A fixture run by hand, so that its whole set-up and tear-down lie inside one test and the
    // globals can be looked at after TearDown has returned.
    struct Case : LoadingTest
    {
        void Run()
        {
            SetUp();
            LoadingTips::mDoneShowingLoadingTips = true;
            TheGameFlowManager.LoadFrontend();
            EXPECT_TRUE(RunUntilState(GAMEFLOW_STATE_IN_FRONTEND));
            // Shows that the boot flow existed before tear-down; without this the null check after
            // the run would prove nothing.
            EXPECT_NE(BootFlowManager::Get(), nullptr);
            TearDown();
        }
        // TestBody is pure virtual in the test base class, so a body is needed before an object
        // can be made.
        void TestBody() override {}
    };
    Case().Run();
    EXPECT_EQ(BootFlowManager::Get(), nullptr);
    EXPECT_EQ(LanguageMemoryPoolNumber, -1);
}

// One row of inputs and the car pool they should give. The pool is in kilobytes and is multiplied
// by 1024 before the comparison.
struct CarPoolCase
{
    const char *name;
    bool twoPlayers;
    bool dragStartup;
    int emergency;
    int expectedKB;
};

class RegionCarPoolTest : public LoadingTest, public ::testing::WithParamInterface<CarPoolCase>
{
};

// A custom drag race of no collection: its index record gives the type.
class DragRace : public GRaceCustom
{
  public:
    // The index pointer refers to a record inside this object. A copy would go on pointing into
    // the original, and the race must outlive its use by the race database.
    explicit DragRace(const GRaceParameters &base) : GRaceCustom(base)
    {
        mDragIndex.mRaceType = GRace::kRaceType_Drag;
        mIndex = &mDragIndex;
    }

  private:
    GRaceIndexData mDragIndex = {};
};

TEST_P(RegionCarPoolTest, SizesTheCarPoolAndLoadsTheSplitScreenBundle)
{
    const CarPoolCase &c = GetParam();
    cFrontendDatabase database;
    database.FEGameMode = eFE_GAME_MODE_QUICK_RACE;
    database.iNumPlayers = c.twoPlayers ? 2 : 1;
    // A local of this test; the fixture's tear-down sets the pointer back to null, as it does for
    // the race database below.
    FEDatabase = &database;
    GRaceParameters base;
    DragRace drag(base);
    GRaceDatabase races;
    // A null start-up race is the case without a drag race.
    races.SetStartupRace(c.dragStartup ? &drag : nullptr, GRace::kRaceContext_QuickRace);
    GRaceDatabase::mObj = &races;
    EmergencySaveMemory = c.emergency;

    testsupport::SimHarness sim;
    // Starts at the region load, without going through the front end first.
    TheGameFlowManager.LoadTrack();
    // The region and track loaders are done by the time this step is queued, so the car pool has
    // its final size.
    ASSERT_TRUE(RunFramesUntil([] { return TheGameFlowManager.pSingleFunction == WaitForSimulation; }));
    // For two players in an emergency 1494 KB are expected, which is 1,529,856 bytes.
    EXPECT_EQ(TheCarLoader.MemoryPoolSize, c.expectedKB * 1024);
    EXPECT_EQ(TheCarLoader.LoadingMode, CarLoader::MODE_IN_GAME);
    EXPECT_EQ(TheCarLoader.TwoPlayerFlag, c.twoPlayers ? 1 : 0);
    EXPECT_EQ(TheRegionLoader.pResourceInGameSplitScreen != nullptr, c.twoPlayers);
    EXPECT_EQ(TheTrackStreamer.SplitScreen, c.twoPlayers);

    sim.Step(1);
    ASSERT_TRUE(RunUntilState(GAMEFLOW_STATE_RACING));
    // The region unload closes the overlay's pool, so the device's records have to be out of it
    // before the next call.
    MoveDeviceRecordsOutOfTheOverlay();
    // Called directly, so the track and the region are unloaded by the time it returns and the
    // checks need no further frame.
    BeginGameFlowUnloadTrack(2);
    EXPECT_EQ(TheGameFlowManager.pSingleFunction, nullptr) << "mode 2 queues nothing";
    EXPECT_EQ(TheRegionLoader.pResourceInGameSplitScreen, nullptr);
    EXPECT_EQ(TheRegionLoader.pResourceRegion, nullptr);
}

// One player gets 3500 KB, two get 1750 KB, and two in a drag race get 1850 KB. The emergency
// setting takes off 256 KB, as in 1750 - 256 = 1494, except in the two-player drag race, which
// keeps its 1850 KB. A drag race with one player is sized like any other one-player race: 3500 -
// 256 = 3244.
INSTANTIATE_TEST_SUITE_P(Pools, RegionCarPoolTest,
                         ::testing::Values(CarPoolCase{"OnePlayer", false, false, 0, 3500},
                                           CarPoolCase{"OnePlayerEmergency", false, false, 1, 3500 - 256},
                                           CarPoolCase{"TwoPlayers", true, false, 0, 1750},
                                           CarPoolCase{"TwoPlayersEmergency", true, false, 1, 1750 - 256},
                                           CarPoolCase{"TwoPlayerDrag", true, true, 0, 1850},
                                           CarPoolCase{"TwoPlayerDragEmergency", true, true, 1, 1850},
                                           CarPoolCase{"OnePlayerDragEmergency", false, true, 1, 3500 - 256}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GetTODFilename, InsertsTheSuffixBeforeTheFirstDotOnlyWhenNeeded)
{
    struct Row
    {
        bool separate;
        const char *name;
        int outSize;
        const char *expected;
    };
    // The suffix goes before the first dot, so a second extension stays behind it, and a name
    // without a dot is left as it is. With an output size of 20 the result is cut to 19 characters
    // and a terminator, which ends it at "_S".
    for (const Row &r :
         {Row{false, "TRACKS\\STREAML2RA.BUN", 64, "TRACKS\\STREAML2RA.BUN"},
          Row{true, "TRACKS\\STREAML2RA.BUN", 64, "TRACKS\\STREAML2RA_Sunset.BUN"},
          Row{true, "TRACKS\\L2RA_VM_NGC.BUN.BAK", 64, "TRACKS\\L2RA_VM_NGC_Sunset.BUN.BAK"},
          Row{true, "NODOT", 64, "NODOT"}, Row{true, "TRACKS\\STREAML2RA.BUN", 20, "TRACKS\\STREAML2RA_S"}})
    {
        char out[64];
        // Filled with a character other than zero, so that a result written without its own
        // terminator could not pass the string comparison.
        memset(out, 'x', sizeof(out));
        // The platform name decides: the streaming platform gets separate files for the time of
        // day, while "OTHER" keeps the name unchanged.
        GetTODFilename(eTOD_SUNSET, r.name, out, r.outSize, r.separate ? kTODStreamingPlatformA : "OTHER");
        EXPECT_STREQ(out, r.expected) << r.name << " " << r.outSize;
    }
    char own[64];
    GetTODFilename(eTOD_SUNSET, "TRACKS\\STREAML2RA.BUN", own, sizeof(own));
    EXPECT_STREQ(own, "TRACKS\\STREAML2RA.BUN") << "this build's own platform keeps one file";
}
} // namespace

namespace
{
class FrontEndVaultTest : public LoadingTest, public ::testing::WithParamInterface<bool>
{
  protected:
    void SetUp() override
    {
        LoadingTest::SetUp();
        // The schema and the "db" vault come first. That vault exports the pvehicle class and
        // holds the "default" collection that the front-end pack's "fe_car" refers to.
        schema.AddCommonTypes();
        schema.Class("pvehicle").Laid("MASS", "float", 0);
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("pvehicle");
        db.Collection("pvehicle", "default").Set("MASS", 1000.0f);
        dbLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        dbLoader->Load("db");
        testsupport::VaultDesc fe("frontend");
        fe.Collection("pvehicle", "fe_car", "default").Set("MASS", 1200.0f);
        fePack = testsupport::BuildVaultPack(schema, {fe});
        // The disc tree has no front-end pack of its own, so this is what gives LoadFrontEndVault
        // something to load.
        mem.Put("GLOBAL/FE_ATTRIB.BIN", fePack);
    }
    void TearDown() override
    {
        // The front-end vault goes before the "db" vault it builds on, and both go before the base
        // fixture takes down its device.
        UnloadFrontEndVault();
        dbLoader.reset();
        LoadingTest::TearDown();
    }

    testsupport::VaultSchema schema;
    std::unique_ptr<testsupport::PackLoader> dbLoader;
    std::vector<uint8_t> fePack;
};

TEST_P(FrontEndVaultTest, LoadsOnceAndUnloadsCompletely)
{
    const bool high = GetParam();
    // Runs once for each value of the flag. The flag shows in sFrontEndVaultHigh, while the checks
    // on the names, the pool and the collection are the same for both.
    LoadFrontEndVault(high);
    ASSERT_NE(sFrontEndVault, nullptr);
    EXPECT_EQ(sFrontEndVaultHigh, high);
    EXPECT_EQ(FindVault("frontend.vlt"), sFrontEndVault);
    // One reference while the vault is loaded. After the unload the expected answer is -1, not 0:
    // the entry itself has to be gone.
    EXPECT_EQ(GetDepFileRefCount("frontend.bin"), 1);
    ASSERT_NE(sFrontEndVaultData, nullptr);
    EXPECT_EQ(bGetMallocPool(sFrontEndVaultData), VIRTUAL_MEMORY_POOL);
    EXPECT_NE(Attrib::FindCollection(Attrib::StringToKey("pvehicle"), Attrib::StringToKey("fe_car")), nullptr);

    LoadFrontEndVault(high); // already loaded: nothing read
    EXPECT_EQ(log.Only({"bGetFile"}), std::vector<std::string>{"bGetFile GLOBAL\\FE_ATTRIB.BIN"});

    UnloadFrontEndVault();
    EXPECT_EQ(sFrontEndVault, nullptr);
    EXPECT_EQ(sFrontEndVaultData, nullptr);
    EXPECT_FALSE(sFrontEndVaultHigh);
    EXPECT_EQ(FindVault("frontend.vlt"), nullptr);
    EXPECT_EQ(GetDepFileRefCount("frontend.bin"), -1);
    // The collection has to disappear with its vault, otherwise a lookup could still reach data
    // that has been given up.
    EXPECT_EQ(Attrib::FindCollection(Attrib::StringToKey("pvehicle"), Attrib::StringToKey("fe_car")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Allocation, FrontEndVaultTest, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "High" : "Normal"); });

TEST_F(FrontEndVaultTest, MissingNameOrBadPackLoadsNothing)
{
    // The call gets a writable buffer, so each attempt starts from a fresh copy and the first
    // cannot influence the second. The pack holds a vault named "frontend" and none named "other".
    std::vector<uint8_t> pack = fePack;
    EXPECT_EQ(InitializeSingleAttributeVault(pack.data(), int(pack.size()), "GLOBAL\\FE_ATTRIB.BIN", "other", nullptr,
                                             MAIN_MEMORY_POOL),
              nullptr);
    pack = fePack;
    void *bin = nullptr;
    // Gives 20 as the size although the buffer holds the whole pack. The output pointer starts as
    // null and has to stay null, and neither the vault name nor the dependency file may remain
    // registered.
    EXPECT_EQ(
        InitializeSingleAttributeVault(pack.data(), 20, "GLOBAL\\FE_ATTRIB.BIN", "frontend", &bin, MAIN_MEMORY_POOL),
        nullptr)
        << "a pack cut short is refused";
    EXPECT_EQ(bin, nullptr);
    EXPECT_EQ(FindVault("frontend.vlt"), nullptr);
    EXPECT_EQ(GetDepFileRefCount("frontend.bin"), -1);
}
} // namespace

namespace
{
// A square section boundary from lo to hi on both axes.
std::vector<uint8_t> BoxBoundary(int number, float lo, float hi)
{
    // The bytes are the boundary's storage: whoever stores a pointer to it has to keep the
    // returned vector alive and unresized. Zero filling covers the fields not set below.
    std::vector<uint8_t> bytes(sizeof(VisibleSectionBoundary), 0);
    VisibleSectionBoundary *b = reinterpret_cast<VisibleSectionBoundary *>(bytes.data());
    b->SectionNumber = static_cast<short>(number);
    b->NumPoints = 4;
    b->BBoxMin = bVector2(lo, lo);
    b->BBoxMax = bVector2(hi, hi);
    // The corners go round the box, so that neighbouring points share an edge. From -10 to 10 they
    // are (-10,-10), (10,-10), (10,10) and (-10,10).
    b->Points[0] = bVector2(lo, lo);
    b->Points[1] = bVector2(hi, lo);
    b->Points[2] = bVector2(hi, hi);
    b->Points[3] = bVector2(lo, hi);
    return bytes;
}

TEST_F(LoadingTest, BootScreenIsPushedOnce)
{
    BootLoadingScreen();
    BootLoadingScreen();
    // The front-end update beside it summons the music caption once.
    EXPECT_EQ(TheFE->Count("loading_boot.fng"), 1);
    EXPECT_TRUE(TheFE->feng.IsPackageInControl("loading_boot.fng"));
    // Outside the American build the boot screen's American object is hidden.
    EXPECT_EQ(log.Only({"FEngSetInvisible"}).size(), 2u);
}

TEST_F(LoadingTest, StreamerLoadingBarPausesTheActiveSimulation)
{
    testsupport::SimHarness sim;
    // Initialising and one step bring the simulation to the active state, which the pause below
    // depends on.
    sim.Init();
    sim.Step(1);
    ASSERT_EQ(Sim::GetState(), Sim::STATE_ACTIVE);

    HandleTrackStreamerLoadingBar();
    EXPECT_FALSE(TrackStreamerLoadingBarUp);
    // A followed car inside a needed section that is still loading.
    std::vector<uint8_t> boundary = BoxBoundary(101, -10, 10);
    // The boundary reaches from -10 to 10 on both axes and the car is placed at the origin, so it
    // lies inside this section, whose status says that its data is not there yet.
    TrackStreamingSection section{};
    section.SectionNumber = 101;
    section.Status = LOADING;
    section.pBoundary = reinterpret_cast<VisibleSectionBoundary *>(boundary.data());
    // The streamer's table is filled by hand with a pointer to the local section; no file is read
    // for it.
    TheTrackStreamer.CurrentStreamingSections[0] = &section;
    TheTrackStreamer.NumCurrentStreamingSections = 1;
    TheTrackStreamer.LoadingPhase = TrackStreamer::LOADING_REGULAR_SECTIONS;
    // A near load: a far one (what the streamer's last clear leaves) shows no bar.
    TheTrackStreamer.CurrentZoneFarLoad = false;
    const bVector3 position(0, 0, 0), velocity(10, 0, 0);
    TheTrackStreamer.PredictStreamingPosition(0, &position, &velocity, &velocity, true);
    HandleTrackStreamerLoadingBar();
    EXPECT_TRUE(TrackStreamerLoadingBarUp);
    EXPECT_EQ(FEManager::Get()->mPauseRequests, 1);
    HandleTrackStreamerLoadingBar(); // still up: nothing more
    // A second request would leave the count at 1 once the bar is down, and the game would stay
    // paused.
    EXPECT_EQ(FEManager::Get()->mPauseRequests, 1);
    // Phase, section status and activated count are changed together, so that the streamer looks
    // finished in each of them.
    TheTrackStreamer.LoadingPhase = TrackStreamer::LOADING_IDLE;
    section.Status = ACTIVATED;
    TheTrackStreamer.NumSectionsActivated = 1;
    HandleTrackStreamerLoadingBar();
    EXPECT_FALSE(TrackStreamerLoadingBarUp);
    EXPECT_EQ(FEManager::Get()->mPauseRequests, 0);
    // Four calls of the handler give one screen on and one screen off: messages are sent when the
    // bar changes, not on every call.
    EXPECT_EQ(log.Only({"new"}),
              (std::vector<std::string>{"new EFadeScreenOn(true)", "new EFadeScreenOff(kLoadingBarFadeArg)"}));
    TheTrackStreamer.NumCurrentStreamingSections = 0; // the section lives on this stack
    // Reset along with the list, because the streamer is global and tear-down unloads everything
    // it still holds.
    TheTrackStreamer.NumSectionsActivated = 0;
}
} // namespace

} // namespace loading_test
