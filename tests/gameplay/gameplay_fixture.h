#pragma once
// A disc in memory with a gameplay pack on it, the attribute classes loaded, pool 7 lent as the
// track streamer lends it, and the event queue for what gameplay posts. Tear-down ends the race
// database and the gameplay manager, then everything else, so no state reaches the next test.
#include "attrib/asset.h"
#include "attrib/vault.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/message_system.h"
#include "data/file_fixture.h"
#include "gameplay/gameplay_startup.h"
#include "gameplay/gvault.h"
#include "hud/photo_finish_screen.h"
#include "main/event_queue.h"
#include "support/gameplay_pack_writer.h"
#include "support/report_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport
{
class GameplayTest : public FileLayerTest
{
  protected:
    static constexpr int kTrackPool = 7;
    static constexpr int kTrackPoolSize = 4 << 20;

    void SetUp() override
    {
        FileLayerTest::SetUp();
        mAssetRecords = CountAssetRecords();
        Vexil::System::Init();
        EventManager::Init();
        if (MemoryPools[kTrackPool] == nullptr && MemoryPoolInfoTable[kTrackPool].OverrideInfo == nullptr)
        {
            mTrackPoolMemory = bMalloc(kTrackPoolSize, MAIN_MEMORY_POOL);
            bInitMemoryPool(kTrackPool, mTrackPoolMemory, kTrackPoolSize, "TrackStreamer");
        }
    }
    void TearDown() override
    {
        GRaceDatabase::Shutdown();
        GManager::Shutdown();
        EventManager::RunEvents();
        // A race finished by the hooks shows the photo finish; the next test starts without it.
        PhotoFinishScreen::mActive = 0;
        mClasses.reset();
        EXPECT_EQ(CountAssetRecords(), mAssetRecords) << "a file or vault stays registered after shutdown";
        if (mTrackPoolMemory)
        {
            bCloseMemoryPool(kTrackPool);
            bFree(mTrackPoolMemory);
        }
        FileLayerTest::TearDown();
    }

    // Puts the pack and its twin on the disc and loads the classes the pack is written against.
    void PutPack(const GameplayPackWriter &pack)
    {
        PutFiles(pack.Pack(), pack.Lzc());
        LoadClasses(pack);
    }
    void PutFiles(const std::vector<uint8_t> &bin, const std::vector<uint8_t> &lzc)
    {
        bFileFlushCachedFiles();
        mem.Put("GLOBAL/GAMEPLAY.BIN", bin);
        mem.Put("GLOBAL/GAMEPLAY.LZC", lzc);
    }
    void LoadClasses(const GameplayPackWriter &pack)
    {
        mClasses = std::make_unique<PackLoader>(pack.ClassPack());
        ASSERT_NE(mClasses->Load("db"), nullptr);
    }
    // Start-up as the program runs it.
    void StartUp()
    {
        Attrib::VaultError error;
        ASSERT_TRUE(GManager::Init("GLOBAL\\GAMEPLAY.BIN", &error)) << error.mText;
        GRaceDatabase::Init();
        GManager::Get()->InitializeRaceStreaming();
    }
    GVault *Vault(const char *name) { return GManager::Get()->FindVault(name); }
    bool Load(const char *name)
    {
        Attrib::VaultError error;
        const bool loaded = GManager::Get()->LoadVaultSync(Vault(name), &error);
        EXPECT_TRUE(loaded) << name << ": " << error.mText;
        return loaded;
    }

    std::unique_ptr<PackLoader> mClasses;
    void *mTrackPoolMemory = nullptr;
    unsigned int mAssetRecords = 0;
};
} // namespace testsupport
