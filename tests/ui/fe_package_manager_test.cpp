/*
 * Drives the package manager from chunk to screen: package bytes are written in memory, wrapped in
 * plain or compressed chunks, registered by the loader, pushed on a real engine and unloaded
 * again. Screens made by the factory callbacks note what happens to them in gScreenLog, which the
 * tests compare with the exact order they expect. The fixture keeps the chunk bytes alive until
 * they are unloaded and restores the global factory table. Damaged chunks then show which refusals
 * come at the load and which at the push.
 */
#include "ui/fe_package_manager.h"

#include "base/chunk.h"
#include "base/string_hash.h"
#include "data/resource_file.h"
#include "support/event_queue.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"
#include "ui/fe_package.h"
#include "ui/fe_package_data.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_game_interface.h"
#include "ui/fengine.h"
#include "ui/screen_factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fe_package_manager_test
{
using namespace testsupport;

std::vector<std::string> gScreenLog; // "new NAME", "delete NAME", "NAME msg"

class LoggingScreen : public MenuScreen
{
  public:
    explicit LoggingScreen(ScreenConstructorData *sd) : MenuScreen(sd), mArg(sd->Arg)
    {
        gScreenLog.push_back(std::string("new ") + GetPackageName());
    }
    ~LoggingScreen() override { gScreenLog.push_back(std::string("delete ") + GetPackageName()); }
    void NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t) override
    {
        char text[16];
        // The leading space parts the name from the message: 0xABCD0001 is logged as "NAME
        // abcd0001". Nine characters and the terminator fit the 16 bytes.
        snprintf(text, sizeof(text), " %08x", msg);
        gScreenLog.push_back(GetPackageName() + std::string(text));
    }
    intptr_t mArg;
};

MenuScreen *CreateLogging(ScreenConstructorData *sd)
{
    return new LoggingScreen(sd);
}

// A screen that looks another package's record up while it handles a message, as a screen does
// that pushes or switches to that package.
std::string gLookedUp;
class LookingUpScreen : public LoggingScreen
{
  public:
    using LoggingScreen::LoggingScreen;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override
    {
        LoggingScreen::NotificationMessage(msg, object, param1, param2);
        // The lookup moves the found record to the front, so the list changes order while the
        // manager is still delivering this message. gLookedUp is read at that moment and has to be
        // set before the message is sent.
        FEPackageManager::FindFEPackageData(gLookedUp.c_str());
    }
};

MenuScreen *CreateLookingUp(ScreenConstructorData *sd)
{
    return new LookingUpScreen(sd);
}

// The header's file name is the package name unless given.
std::vector<uint8_t> PackageBytes(const std::string &name, uint32_t version = 0x20000, const std::string &fileName = "")
{
    FngPackage p;
    p.version = version;
    p.name = name;
    p.fileName = fileName.empty() ? name : fileName;
    FngObject image;
    image.type = 2;
    image.guid = 1;
    image.nameHash = 0x1234;
    p.objects.push_back(image);
    return p.Write();
}

// A real engine on the game's interface, the package manager's chunks kept here, and the factory
// table put back after the test.
class PackageManager : public ::testing::Test
{
  protected:
    // The factory rows are copied before a test can replace a callback in them. Engine and game
    // are then pointed at each other, and pInstance at this fixture's game.
    void SetUp() override
    {
        FEPackageManager::Init();
        memcpy(savedRows, ScreenFactoryData, sizeof(savedRows));
        engine.SetInterface(&game);
        game.SetEngine(&engine);
        cFEngGameInterface::pInstance = &game;
        gScreenLog.clear();
    }
    // Chunks are unloaded newest first and while pInstance is still set, because unloading one
    // whose package is still pushed also closes its screen. The return value is not checked: a
    // test may have loaded chunks that left no record. The count at the end catches a record that
    // outlived its chunk.
    void TearDown() override
    {
        for (auto it = chunks.rbegin(); it != chunks.rend(); ++it)
            UnloaderFEngPackage(Chunk(*it));
        cFEngGameInterface::pInstance = nullptr;
        memcpy(ScreenFactoryData, savedRows, sizeof(savedRows));
        EXPECT_EQ(FEPackageManager::GetNumRecords(), 0);
    }
    static bChunk *Chunk(std::vector<uint8_t> &bytes) { return reinterpret_cast<bChunk *>(bytes.data()); }
    // Takes the bytes over before registering them, so the chunk handed out outlives the call. The
    // 1 expected from the loader means that the chunk's id was taken, not that a usable package
    // was found: the refused compressed chunks below give 1 as well and leave no record.
    bChunk *Load(std::vector<uint8_t> bytes)
    {
        chunks.push_back(std::move(bytes));
        bChunk *chunk = Chunk(chunks.back());
        EXPECT_EQ(LoaderFEngPackage(chunk), 1);
        return chunk;
    }
    FEPackage *Push(const char *name) { return engine.PushPackage(name, 0, 0xFF); }

    testsupport::EventBuffer events; // the screens' messages to the game go out as events
    ScreenFactoryDatum savedRows[kNumScreenFactoryRows];
    cFEngGameInterface game;
    FEngine engine;
    // When the outer vector grows, the inner ones are moved and keep their buffers, so chunk
    // pointers from earlier loads stay good.
    std::vector<std::vector<uint8_t>> chunks;
};

// Both functions answer 0 for an id that is not theirs, even around a well-formed package. One of
// the ids, 0x00030211, is a single step above the 0x00030210 of the compressed chunks.
TEST_F(PackageManager, OnlyTheTwoPackageChunkIdsAreTaken)
{
    for (uint32_t id : {0x00030201u, 0x00039000u, 0x00030202u, 0x00030211u, 0u})
    {
        std::vector<uint8_t> bytes = FEChunkOf(id, PackageBytes("X.fng"));
        EXPECT_EQ(LoaderFEngPackage(Chunk(bytes)), 0) << std::hex << id;
        EXPECT_EQ(UnloaderFEngPackage(Chunk(bytes)), 0) << std::hex << id;
    }
    EXPECT_EQ(FEPackageManager::GetNumRecords(), 0);
    Load(FEPlainPackageChunk(PackageBytes("MainMenu.fng")));
    Load(FECompressedPackageChunk("Loading.fng", PackageBytes("Loading.fng")));
    EXPECT_EQ(FEPackageManager::GetNumRecords(), 2);
}

TEST_F(PackageManager, StoredAndCompressedPackagesPushRunAndLetGo)
{
    FEngSetCreateCallback("MainMenu.fng", CreateLogging);
    FEngSetCreateCallback("Loading.fng", CreateLogging);
    Load(FEPlainPackageChunk(PackageBytes("MainMenu.fng")));
    Load(FECompressedPackageChunk("Loading.fng", PackageBytes("Loading.fng")));
    for (const char *name : {"MainMenu.fng", "Loading.fng"})
    {
        gScreenLog.clear();
        // The argument is set before the push because the screen's constructor reads it.
        FEPackageManager::SetPackageDataArg(name, 7);
        FEPackage *package = Push(name);
        ASSERT_NE(package, nullptr) << name;
        FEPackageData *data = FEPackageManager::FindFEPackageData(name);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(package->UserParam, reinterpret_cast<uintptr_t>(data)) << "the package points back at its record";
        EXPECT_EQ(data->GetPackage(), package);
        auto *screen = static_cast<LoggingScreen *>(data->GetScreen());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->mArg, 7) << "the stored argument reaches the screen";
        EXPECT_NE(package->FindObjectByHash(0x1234), nullptr) << "the package's objects were read";
        FEPackageManager::Tick();
        engine.UnloadPackage(package);
        // The record is still there to ask: it belongs to the loaded chunk, and unloading the
        // package just takes package and screen off it.
        EXPECT_EQ(data->GetScreen(), nullptr);
        EXPECT_FALSE(data->IsActive());
        const std::vector<std::string> expected = {std::string("new ") + name, std::string(name) + " c98356ba",
                                                   std::string("delete ") + name};
        EXPECT_EQ(gScreenLog, expected);
    }
}

// Follow the front of the list: the lookup with a directory brings Main first, looking up Other
// displaces it, and the upper-case name brings the same Main record back.
TEST_F(PackageManager, NamesWithADirectoryOrInAnyCaseFindOneRecordWhichMovesToTheFront)
{
    Load(FEPlainPackageChunk(PackageBytes("Main.fng")));
    Load(FEPlainPackageChunk(PackageBytes("Other.fng")));
    FEPackageData *main = FEPackageManager::FindFEPackageData("Menus\\Main.fng");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(FEPackageManager::GetFirstRecord(), main);
    FEPackageManager::FindFEPackageData("Other.fng");
    EXPECT_NE(FEPackageManager::GetFirstRecord(), main);
    EXPECT_EQ(FEPackageManager::FindFEPackageData("MAIN.FNG"), main);
    EXPECT_EQ(FEPackageManager::GetFirstRecord(), main);
    EXPECT_EQ(FEPackageManager::FindFEPackageData(Chunk(chunks[0])), main);
    EXPECT_EQ(FEPackageManager::FindFEPackageData("Missing.fng"), nullptr);
    EXPECT_FALSE(FEPackageManager::SetPackageDataArg("Missing.fng", 1));
    EXPECT_STREQ(FEPackageManager::GetBasePkgName("A\\B\\c.fng"), "c.fng");
}

TEST_F(PackageManager, UnloadingABundleClosesThePushedScreenBeforeTheRecordGoes)
{
    FEngSetCreateCallback("MainMenu.fng", CreateLogging);
    bChunk *chunk = Load(FECompressedPackageChunk("MainMenu.fng", PackageBytes("MainMenu.fng")));
    FEPackage *package = Push("MainMenu.fng");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(engine.GetPackageList().GetFirstPackage(), package);
    EXPECT_EQ(UnloaderFEngPackage(chunk), 1);
    // The bytes go too, so the checks below cannot lean on them, and TearDown has nothing left to
    // unload.
    chunks.clear();
    EXPECT_EQ(engine.GetPackageList().GetFirstPackage(), nullptr) << "the engine let the package go";
    EXPECT_EQ(gScreenLog, (std::vector<std::string>{"new MainMenu.fng", "delete MainMenu.fng"}));
    EXPECT_EQ(FEPackageManager::GetNumRecords(), 0);
}

TEST_F(PackageManager, ABroadcastReachesTheFirst32BoundRecords)
{
    // 40 rows of the factory take the logging screen.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back(ScreenFactoryData[i + 20].FEngPackageFilename);
    for (const std::string &name : names)
    {
        FEngSetCreateCallback(name.c_str(), CreateLogging);
        Load(FEPlainPackageChunk(PackageBytes(name)));
    }
    for (const std::string &name : names)
        ASSERT_NE(Push(name.c_str()), nullptr) << name;
    gScreenLog.clear();
    FEPackageManager::BroadcastMessage(0xABCD0001);
    ASSERT_EQ(gScreenLog.size(), 32u);
    // Each push looked its record up, so the last pushed leads.
    EXPECT_EQ(gScreenLog.front(), names.back() + " abcd0001");
    // The list runs from names[39] down, so the 32nd record is names[39 - 31], which is names[8].
    // The screens of names[0] to names[7] hear nothing.
    EXPECT_EQ(gScreenLog.back(), names[8] + " abcd0001");
    gScreenLog.clear();
    FEPackageManager::ErrorTick();
    EXPECT_EQ(gScreenLog.front(), names.back() + " d0678849");
}

// With the walk at screen, the handler turns before, screen, looked-up into looked-up, before,
// screen. A walk that went on from a next record it had noted earlier would pass looked-up and
// before and reach screen a second time; the log must show one entry.
TEST_F(PackageManager, AScreenHearsItsMessageOnceWhenItsHandlerMovesTheNextRecordToTheFront)
{
    const std::string before = ScreenFactoryData[20].FEngPackageFilename;
    const std::string screen = ScreenFactoryData[21].FEngPackageFilename;
    gLookedUp = ScreenFactoryData[22].FEngPackageFilename;
    FEngSetCreateCallback(screen.c_str(), CreateLookingUp);
    for (const std::string &name : {before, screen, gLookedUp})
        Load(FEPlainPackageChunk(PackageBytes(name)));
    FEPackage *package = Push(screen.c_str());
    ASSERT_NE(package, nullptr);
    // The records run before, screen, looked-up: the handler brings the last to the front.
    FEPackageManager::FindFEPackageData(before.c_str());
    gScreenLog.clear();
    FEPackageManager::NotificationMessage(0xABCD0002, nullptr, 0, reinterpret_cast<uintptr_t>(package));
    EXPECT_EQ(gScreenLog, std::vector<std::string>{screen + " abcd0002"});
}

// A package counts while it is bound, not while it is merely loaded: with both loaded the sum is
// 0. Pushing Mel_vix.fng leaves it at 0, pushing MainMenu.fng makes it that one hash, and
// unloading Mel_vix.fng takes nothing off.
TEST_F(PackageManager, TheChecksumSumsTheBoundPackagesButTheMusicScreen)
{
    Load(FEPlainPackageChunk(PackageBytes("MainMenu.fng")));
    Load(FEPlainPackageChunk(PackageBytes("Mel_vix.fng")));
    EXPECT_EQ(FEngGetActiveScreensChecksum(), 0u);
    ASSERT_NE(Push("Mel_vix.fng"), nullptr);
    EXPECT_EQ(FEngGetActiveScreensChecksum(), 0u);
    ASSERT_NE(Push("MainMenu.fng"), nullptr);
    EXPECT_EQ(FEngGetActiveScreensChecksum(), bStringHash("MainMenu.fng"));
    engine.UnloadPackage(FEPackageManager::FindPackage("Mel_vix.fng"));
    EXPECT_EQ(FEngGetActiveScreensChecksum(), bStringHash("MainMenu.fng"));
}

TEST_F(PackageManager, TheChecksumHashesTheFileNamesFromThePackageHeaders)
{
    Load(FEPlainPackageChunk(PackageBytes("MainMenu.fng", 0x20000, "C:\\FRONTEND\\MAINMENU.FNG")));
    Load(FEPlainPackageChunk(PackageBytes("Mel_vix.fng", 0x20000, "C:\\FRONTEND\\MEL_VIX.FNG")));
    ASSERT_NE(Push("MainMenu.fng"), nullptr);
    ASSERT_NE(Push("Mel_vix.fng"), nullptr);
    EXPECT_EQ(FEngGetActiveScreensChecksum(), bStringHash("C:\\FRONTEND\\MAINMENU.FNG"))
        << "the music screen is skipped by its package name";
}

// The one "new" entry at the end shows that the refused push built no second screen, and the two
// lookups that it left the first package and screen in place.
TEST_F(PackageManager, ASecondPushOfAPushedPackageIsRefusedAndLeaksNothing)
{
    FEngSetCreateCallback("MainMenu.fng", CreateLogging);
    Load(FECompressedPackageChunk("MainMenu.fng", PackageBytes("MainMenu.fng")));
    FEPackage *first = Push("MainMenu.fng");
    ASSERT_NE(first, nullptr);
    MenuScreen *screen = FEPackageManager::FindScreen("MainMenu.fng");
    EXPECT_EQ(Push("MainMenu.fng"), nullptr);
    EXPECT_EQ(FEPackageManager::FindScreen("MainMenu.fng"), screen);
    EXPECT_EQ(FEPackageManager::FindPackage("MainMenu.fng"), first);
    // A package bound by other means is refused by the record too.
    FEPackage other;
    // The record refuses before it touches the package it was given, hence the 0 still in
    // UserParam.
    EXPECT_FALSE(FEPackageManager::FindFEPackageData("MainMenu.fng")->Activate(&other, 0));
    EXPECT_EQ(other.UserParam, 0u);
    EXPECT_EQ(gScreenLog, (std::vector<std::string>{"new MainMenu.fng"}));
}

TEST_F(PackageManager, CloseAllPackagesKeepsPermanentOnesUnlessAsked)
{
    Load(FEPlainPackageChunk(PackageBytes("MainMenu.fng")));
    Load(FEPlainPackageChunk(PackageBytes("Loading.fng")));
    ASSERT_NE(Push("MainMenu.fng"), nullptr);
    ASSERT_NE(Push("Loading.fng"), nullptr);
    // Being permanent is a property of the record and may be set after the push.
    // CloseAllPackages(0) passes such a record over; CloseAllPackages(1) does not.
    FEPackageManager::FindFEPackageData("Loading.fng")->SetPermanent(true);
    FEPackageManager::CloseAllPackages(0);
    EXPECT_EQ(FEPackageManager::FindPackage("MainMenu.fng"), nullptr);
    EXPECT_NE(FEPackageManager::FindPackage("Loading.fng"), nullptr);
    FEPackageManager::CloseAllPackages(1);
    EXPECT_EQ(FEPackageManager::FindPackage("Loading.fng"), nullptr);
}

// The game's wrapper over its own engine on this fixture's interface, put back after the test with
// the front-end manager's count of pause requests.
class WrapperOnTheGame
{
  public:
    // What was there before is read in the initializer list, ahead of the body that overwrites it.
    // Pauses then start from 0, so a test can compare the count with the number of its own pushes.
    explicit WrapperOnTheGame(cFEngGameInterface &game)
        : feng(&game), mGame(game), mSavedEngine(game.GetEngine()), mSavedFEng(cFEng::mInstance),
          mSavedPauses(FEManager::Get()->mPauseRequests)
    {
        game.SetEngine(feng.mFEng);
        cFEng::mInstance = &feng;
        FEManager::Get()->mPauseRequests = 0;
    }
    // The globals are put back before feng, a member, is destroyed, so they are not left pointing
    // at a dead wrapper. The object must also die before the fixture's TearDown, which a local in
    // the test body does.
    ~WrapperOnTheGame()
    {
        mGame.SetEngine(mSavedEngine);
        cFEng::mInstance = mSavedFEng;
        FEManager::Get()->mPauseRequests = mSavedPauses;
    }
    WrapperOnTheGame(const WrapperOnTheGame &) = delete;
    WrapperOnTheGame &operator=(const WrapperOnTheGame &) = delete;

    cFEng feng;

  private:
    cFEngGameInterface &mGame;
    FEngine *mSavedEngine;
    cFEng *mSavedFEng;
    int mSavedPauses;
};

// Each error push adds one pause and closing the screen takes one off, by either way of closing.
// The count is 2 after the pushes, 1 after the unload, 0 after CloseAllPackages, and stays 0 when
// the two pops find nothing to close, instead of falling below.
TEST_F(PackageManager, ErrorScreensClosedWithTheirBundleOrWithEveryPackageLeaveTheWrapper)
{
    Load(FEPlainPackageChunk(PackageBytes("DiscError.fng")));
    bChunk *bundle = Load(FEPlainPackageChunk(PackageBytes("Unplugged.fng")));
    WrapperOnTheGame wrapper(game);
    cFEng &feng = wrapper.feng;
    feng.PushErrorPackage("DiscError.fng", 0, 0xFF);
    feng.PushErrorPackage("Unplugged.fng", 0, 0xFF);
    ASSERT_EQ(feng.GetNumErrorPackages(), 2);
    ASSERT_EQ(FEManager::Get()->mPauseRequests, 2);

    UnloaderFEngPackage(bundle);
    EXPECT_TRUE(feng.mFEng->IsErrorScreenMode()) << "another error screen is up";
    EXPECT_EQ(FEManager::Get()->mPauseRequests, 1) << "the pause its push added went with it";
    FEPackageManager::CloseAllPackages(0);
    EXPECT_EQ(feng.mFEng->GetPackageList().GetFirstPackage(), nullptr);
    EXPECT_FALSE(feng.mFEng->IsErrorScreenMode()) << "no error mode without an error screen";
    EXPECT_EQ(FEManager::Get()->mPauseRequests, 0);
    // Nothing freed is looked at: the wrapper lists no error package any more.
    feng.PopErrorPackageNamed("DiscError.fng");
    feng.PopErrorPackage();
    EXPECT_EQ(FEManager::Get()->mPauseRequests, 0);
    feng.PushErrorPackage("DiscError.fng", 0, 0xFF);
    EXPECT_EQ(feng.GetNumErrorPackages(), 1) << "the screen can come back";
    feng.PopErrorPackageNamed("DiscError.fng");
    EXPECT_EQ(feng.GetNumErrorPackages(), 0);
    EXPECT_FALSE(feng.mFEng->IsErrorScreenMode());
}

// ---- hostile chunks ----
struct HostileCase
{
    const char *name;
    std::vector<uint8_t> (*make)();
};

// Layout the patches below count on: 8 bytes of chunk header with the size at 4, then 4 bytes of
// name hash, then the container at 12. In the container the id is at 0, the decompressed size at 8
// and the compressed size at 12.
std::vector<uint8_t> Compressed()
{
    return FECompressedPackageChunk("MainMenu.fng", PackageBytes("MainMenu.fng"));
}
// Writes little-endian whatever the host: 14 becomes 0E 00 00 00. The four bytes from at on must
// exist; nothing is grown.
void Patch32(std::vector<uint8_t> &bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

const HostileCase kHostile[] = {
    {"AContainerClaimingMoreThanTheChunk",
     [] {
         std::vector<uint8_t> b = Compressed();
         Patch32(b, 8 + 4 + 12, 0x7FFFFFF0); // the container's compressed size
         return b;
     }},
    {"ADecompressedSizePastTheLimit",
     [] {
         std::vector<uint8_t> b = Compressed();
         // One byte over the limit, the smallest size that has to be refused.
         Patch32(b, 8 + 4 + 8, FEPackageData::kMaxPackageSize + 1);
         return b;
     }},
    {"ATruncatedHeader",
     [] {
         std::vector<uint8_t> b = Compressed();
         // Keeps 22 bytes: the chunk header, the hash and 10 bytes of container header. The
         // chunk's own size is lowered to 14 to match, which leaves the short container as the
         // sole damage.
         b.resize(8 + 4 + 10);
         Patch32(b, 4, 4 + 10);
         return b;
     }},
    {"NoContainerAtAll",
     [] {
         std::vector<uint8_t> b = Compressed();
         Patch32(b, 8 + 4, 0x4B4E554A);
         return b;
     }},
};

class HostileChunk : public PackageManager, public ::testing::WithParamInterface<HostileCase>
{
};

// The damage sits in the container's header, which is looked at as the chunk is loaded, so no
// record is made and the push finds no package of that name.
TEST_P(HostileChunk, IsRefusedWithNothingRegistered)
{
    Load(GetParam().make());
    EXPECT_EQ(FEPackageManager::GetNumRecords(), 0);
    EXPECT_EQ(Push("MainMenu.fng"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileChunk, ::testing::ValuesIn(kHostile),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PackageManager, AContainerWritingPastItsSizeIsRefusedAtThePush)
{
    // A stored container whose header names fewer bytes than it carries.
    const std::vector<uint8_t> fng = PackageBytes("MainMenu.fng");
    std::vector<uint8_t> body;
    FEChunkPut32(body, FEHashUpper("MainMenu.fng"));
    std::vector<uint8_t> container(LZ_HEADER_SIZE + fng.size());
    // The decompressed size is given as half of what is stored: 400 bytes of package would be
    // announced as 200. The chunk still gets its record, and the mismatch comes out when the push
    // unpacks it.
    LZWriteHeader(container.data(), LZHeader{LZ_ID_RAWW, LZ_VERSION_RAWW, LZ_HEADER_SIZE, 0,
                                             static_cast<uint32_t>(fng.size() / 2), static_cast<uint32_t>(fng.size())});
    memcpy(container.data() + LZ_HEADER_SIZE, fng.data(), fng.size());
    body.insert(body.end(), container.begin(), container.end());
    Load(FEChunkOf(0x00030210, body));
    ASSERT_EQ(FEPackageManager::GetNumRecords(), 1);
    EXPECT_EQ(Push("MainMenu.fng"), nullptr);
    EXPECT_FALSE(FEPackageManager::FindFEPackageData("MainMenu.fng")->IsActive());
}

// The record is filed under the chunk's name, and the name inside comes to light once the push has
// unpacked it. Loading.fng never became a record, so pushing that fails as well.
TEST_F(PackageManager, ACompressedChunkHoldingAnotherPackageIsRefusedAtThePush)
{
    // The chunk says "MainMenu.fng"; its container holds "Loading.fng".
    std::vector<uint8_t> chunk = FECompressedPackageChunk("MainMenu.fng", PackageBytes("Loading.fng"));
    Load(chunk);
    ASSERT_EQ(FEPackageManager::GetNumRecords(), 1);
    EXPECT_EQ(Push("MainMenu.fng"), nullptr);
    EXPECT_FALSE(FEPackageManager::FindFEPackageData("MainMenu.fng")->IsActive());
    EXPECT_EQ(Push("Loading.fng"), nullptr);
}

// Both are counted unusable: the front end's loader stops on one in its bundles.
TEST_F(PackageManager, APlainChunkThatIsNoPackageGetsNoNameAndNoScreen)
{
    // The count is not reset for a test, so it is compared with its value at the start.
    const unsigned int unusable = FEPackageManager::GetUnusableChunkCount();
    Load(FEPlainPackageChunk(PackageBytes("MainMenu.fng", 0x10000)));
    std::vector<uint8_t> tiny = {'F', 'E', 'n', 0xE7};
    Load(FEPlainPackageChunk(tiny));
    Load(FEPlainPackageChunk(PackageBytes("Loading.fng")));
    EXPECT_EQ(FEPackageManager::GetUnusableChunkCount(), unusable + 2);
    // Unlike the refused compressed chunks, an unusable plain one still gets a record, with name
    // hash 0 and no create data. The first one loaded is at the front.
    ASSERT_EQ(FEPackageManager::GetNumRecords(), 3);
    EXPECT_EQ(FEPackageManager::GetFirstRecord()->GetNameHash(), 0u);
    EXPECT_EQ(FEPackageManager::GetFirstRecord()->GetCreateData(), nullptr);
}
// Start-up names the bundle that held an unusable package: the chunk's own file.
TEST_F(PackageManager, AnUnusableChunkIsNamedByTheFileItCameFrom)
{
    // Load is bypassed because the file name has to go in through LoadChunks; the bytes are still
    // kept in chunks so that TearDown unloads them.
    chunks.push_back(FEPlainPackageChunk(PackageBytes("MainMenu.fng", 0x10000)));
    std::vector<uint8_t> &bytes = chunks.back();
    const unsigned int unusable = FEPackageManager::GetUnusableChunkCount();
    LoadChunks(Chunk(bytes), static_cast<int>(bytes.size()), "FRONTEND\\FRONTB.BUN");
    EXPECT_EQ(FEPackageManager::GetUnusableChunkCount(), unusable + 1);
    EXPECT_STREQ(FEPackageManager::GetLastUnusableFile(), "FRONTEND\\FRONTB.BUN");
}
} // namespace fe_package_manager_test
