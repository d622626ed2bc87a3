/*
 * Drives the thread, mutex and allocator adapters that the game hands to the memory-card library,
 * on real threads and over the game's own allocator. The worker functions report through atomics
 * and a shared text buffer, and a test reads their results after WaitForEnd has seen the worker
 * end. Object lifetimes are followed by the counts that AddRef and Release return, where zero
 * means the object is gone. The allocator test swaps a global pointer and puts it back at its end.
 */
#include "profile/memory_card_helper.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "host/os_time.h"

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace memory_card_helper_test
{
std::atomic<int> gRuns{0};
std::atomic<bool> gRelease{false};
// Plain chars, not atomic: the test reads them after WaitForEnd has returned, when the worker no
// longer writes.
char gFormatted[64];

int FormatOnSmallStack(void *thread)
{
    // Formatted output, as the card worker's debug prints make it.
    bSNPrintf(gFormatted, sizeof gFormatted, "%s %d %.2f", "card", 42, 1.5);
    ++gRuns;
    // The cast from void* is right only if Begin hands over the begun object as an IThread
    // pointer.
    static_cast<Ternmc::IThread *>(thread)->Sleep(1);
    return 0;
}

int HoldUntilReleased(void *)
{
    // A test that begins this worker has to set gRelease, or the loop never ends and neither does
    // an unlimited wait.
    while (!gRelease)
        THREAD_yield(1);
    return 0;
}
} // namespace memory_card_helper_test

using namespace memory_card_helper_test;

TEST(MyThread, RunsAWorkerAskedForASmallStack)
{
    THREAD_init();
    Ternmc::IThread *factory = new MyThread;
    Ternmc::IThread *thread = factory->CreateInstance();
    // Zero here shows that CreateInstance made an object of its own: the factory is gone while
    // thread is still used.
    EXPECT_EQ(factory->Release(), 0);
    MyThread *mine = static_cast<MyThread *>(thread);
    EXPECT_EQ(mine->GetStackSize(), MyThread::kRequestedStackSize);
    thread->SetStackSize(4096);
    thread->SetPriority(Ternmc::IThread::HIGH_PRIORITY);
    EXPECT_EQ(mine->GetPriority(), 0) << "the worker stays at normal priority";
    gRuns = 0;
    ASSERT_TRUE(thread->Begin(FormatOnSmallStack));
    EXPECT_TRUE(mine->IsActive());
    // 4,096 bytes were asked for above, yet at least 65,536 are provided, room enough for the
    // formatted output.
    EXPECT_GE(mine->GetStackBufferSize(), 64 * 1024);
    EXPECT_TRUE(thread->WaitForEnd(-1));
    EXPECT_FALSE(mine->IsActive());
    EXPECT_EQ(gRuns, 1);
    EXPECT_STREQ(gFormatted, "card 42 1.50");
    // The ended worker still has its creator's reference, so the count runs 1, 2, 1, 0.
    EXPECT_EQ(thread->AddRef(), 2);
    EXPECT_EQ(thread->Release(), 1);
    EXPECT_EQ(thread->Release(), 0);
}

TEST(MyThread, WaitForEndReturnsWhenItsTimeoutRunsOut)
{
    THREAD_init();
    MyThread *thread = new MyThread;
    // Cleared before Begin, since a value left true would let the worker return at once.
    gRelease = false;
    ASSERT_TRUE(thread->Begin(HoldUntilReleased));
    const OSTime start = OSGetTime();
    EXPECT_FALSE(thread->WaitForEnd(30));
    const s64 waited = OSTicksToMilliseconds(OSGetTime() - start);
    // The lower bound rules out a wait that gave up early, the upper one a wait that ignored its
    // limit.
    EXPECT_GE(waited, 30);
    EXPECT_LT(waited, 1000);
    EXPECT_TRUE(thread->IsActive());
    gRelease = true;
    EXPECT_TRUE(thread->WaitForEnd(5000));
    EXPECT_EQ(thread->Release(), 0);
    // Never begun: destroyed without a wait.
    EXPECT_EQ((new MyThread)->Release(), 0);
}

TEST(MyMutex, LocksRecursivelyAndCountsReferences)
{
    Ternmc::IMutex *factory = new MyMutex;
    Ternmc::IMutex *mutex = factory->CreateInstance();
    factory->Release();
    // With a mutex that is not recursive the second Lock would block this thread forever.
    mutex->Lock();
    mutex->Lock();
    mutex->Unlock();
    mutex->Unlock();
    EXPECT_EQ(mutex->AddRef(), 2);
    EXPECT_EQ(mutex->Release(), 1);
    EXPECT_EQ(mutex->Release(), 0);
}

TEST(TernmcAllocateMemSize, AsksTheAllocatorWithAlignmentAndName)
{
    // Notes tags and sizes, then forwards to the game's allocator. It lives on the stack, so its
    // reference counts are constant and nothing deletes it.
    struct Recorder : JV::Allocator::IAllocator
    {
        std::vector<std::pair<unsigned, uint32_t>> tags;
        unsigned freed = 0;
        void *Alloc(unsigned int size, const JV::TagValuePair *options) override
        {
            // The options are a linked list ended by null, recorded in list order.
            for (const JV::TagValuePair *t = options; t; t = t->mNext)
                tags.push_back({t->mTag, t->mValue});
            return gMemoryAllocator->Alloc(size, options);
        }
        void Free(void *pointer, unsigned int size) override
        {
            freed = size;
            gMemoryAllocator->Free(pointer, size);
        }
        int AddRef() override { return 1; }
        int Release() override { return 1; }
    } recorder;
    JV::Allocator::IAllocator *saved = Ternmc::gAllocator;
    Ternmc::SetMemAllocator(&recorder);
    void *block = Ternmc::AllocateMemSize(nullptr, 100, 0, 0, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << "the default alignment";
    ASSERT_EQ(recorder.tags.size(), 2u);
    EXPECT_EQ(recorder.tags[0], (std::pair<unsigned, uint32_t>{2u, 0u}));
    EXPECT_EQ(recorder.tags[1].first, 1u);
    Ternmc::FreeMemSize(block, 100);
    EXPECT_EQ(recorder.freed, 100u);
    void *aligned = Ternmc::AllocateMemSize("Memcard", 64, 128, 0, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 128, 0u);
    Ternmc::FreeMemSize(aligned, 64);
    // The recorder dies with this test, so the global must not go on pointing to it.
    Ternmc::SetMemAllocator(saved);
}

TEST(MakeMemcardSystemInterface, WiresTheGamesAllocatorThreadMutexAndText)
{
    auto text = [](int) -> const char16_t * { return u"t"; };
    Ternmc::SystemInterface system = MakeMemcardSystemInterface(text);
    EXPECT_EQ(system.mAllocator, gMemoryAllocator);
    ASSERT_NE(system.mThread, nullptr);
    ASSERT_NE(system.mMutex, nullptr);
    EXPECT_FALSE(static_cast<MyThread *>(system.mThread)->IsActive());
    EXPECT_EQ(system.mGetStrCallback(0), std::u16string(u"t"));
    // Released before Clear, which nulls the pointers they are reached by.
    EXPECT_EQ(system.mThread->Release(), 0);
    EXPECT_EQ(system.mMutex->Release(), 0);
    system.Clear();
    EXPECT_EQ(system.mThread, nullptr);
}
