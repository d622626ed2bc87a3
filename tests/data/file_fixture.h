#pragma once
// A core file system with a memory device "mem:" as its only search location, and the game file
// layer over it. Tear-down closes what the test left, flushes the handle cache and waits until the
// device has every handle back, so no state reaches the next test.
#include "core/filesys.h"
#include "core/threads.h"
#include "data/bfile.h"
#include "data/big_file.h"

#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "support/eventually.h"
#include "support/memory_device.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace testsupport
{
class FileLayerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        THREAD_init();
        if (!gSharedStringPool.StringTable)
        {
            bInitSharedStringPool(0x8000);
            ownStringPool = true;
        }
        saved = gFileSysOpts;
        FILESYSOPTS opts = gFileSysOpts;
        opts.allocator = gMemoryAllocator;
        opts.MaxDevices = 8;
        opts.MaxOpenFiles = 48;
        FILE_setopts(&opts);
        ASSERT_EQ(FILE_init(nullptr, 0), 1);
        ASSERT_GT(TernFile::AddDevice(&mem), 2);
        TernFile::SetSearchPath("mem:");
        bInitFileSystem();
    }
    void TearDown() override
    {
        mem.Ungate();
        for (std::vector<uint8_t> &image : images)
            RemoveMemoryFile(image.data());
        while (!bFileList.IsEmpty())
        {
            bFile *f = bFileList.GetHead();
            bWaitUntilAsyncDone(f);
            bClose(f);
        }
        bWaitUntilAsyncDone(nullptr);
        bFileFlushCachedFiles();
        EXPECT_EQ(CachedTernFileHandle::NumInstances, 0);
        EXPECT_TRUE(Eventually([&] { return mem.OpenCount() == archiveHandles; }));
        FILE_restore();
        delete sPlatterixDriver;
        gFileSysOpts = saved;
        if (ownStringPool && gSharedStringPool.NumStringsAllocated == 0)
            gSharedStringPool.Close();
    }

    // Registers a copy of an image, kept by the fixture until tear-down (images.back()).
    bool AddImage(const std::vector<uint8_t> &image)
    {
        images.push_back(image);
        return AddMemoryFile(images.back().data(), static_cast<int>(images.back().size()));
    }

    MemoryDevice mem;
    FILESYSOPTS saved{};
    std::deque<std::vector<uint8_t>> images;
    int archiveHandles = 0; // data files the archive driver keeps open
    bool ownStringPool = false;
};
} // namespace testsupport
