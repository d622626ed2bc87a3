/*
 * Runs the card library's interface for a test and gathers what its worker reports. Start hands
 * the library the services that System fills in, and Stop ends that interface so a later Start
 * builds a new one. WaitMessage and CollectUntil use the interface Start stored, so Start must
 * come first.
 */
#include "support/card_library_harness.h"

#include "base/memory_pool.h"
#include "core/threads.h"
#include "host/card.h"
#include "profile/memory_card_helper.h"

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace testsupport
{
const char16_t *CardLibraryHarness::sSlotNameText = u"Memory Card in Slot %1";

const char16_t *CardLibraryHarness::GetText(int id)
{
    // Ids outside this table give null, not an empty string.
    switch (id)
    {
        case 1:
        case 2:
            return u" 3.04.01";
        case 3:
            return u"Yes";
        case 5:
            return u"No";
        case 40:
            return sSlotNameText;
        default:
            return nullptr;
    }
}

CardLibraryHarness::CardLibraryHarness(int blocks) : mFolder(blocks)
{
    mThread = new MyThread;
    mMutex = new MyMutex;
}

CardLibraryHarness::~CardLibraryHarness()
{
    // The interface was given both the thread and the mutex, so it has to go before they are
    // released.
    Stop();
    mThread->Release();
    mMutex->Release();
}

Ternmc::SystemInterface CardLibraryHarness::System() const
{
    Ternmc::SystemInterface system;
    // Clearing comes first, since afterwards it would wipe the services set below.
    system.Clear();
    system.mAllocator = gMemoryAllocator;
    system.mThread = mThread;
    system.mMutex = mMutex;
    system.mGetStrCallback = GetText;
    return system;
}

Ternmc::GCInterface *CardLibraryHarness::Start()
{
    if (mInterface == nullptr)
        mInterface = static_cast<Ternmc::GCInterface *>(Ternmc::Interface::CreateInstance(System()));
    return mInterface;
}

void CardLibraryHarness::Stop()
{
    // The loop ends only once the library's own global pointer reads null, however many references
    // were held.
    while (Ternmc::gInterface != nullptr)
        Ternmc::gInterface->Release();
    mInterface = nullptr;
}

bool CardLibraryHarness::WaitMessage(Ternmc::Message *out)
{
    // Bounded by the wall clock, not by a count of polls: on a loaded machine the worker may take
    // many more polls than usual to get its step in.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until)
    {
        if (const Ternmc::Message *message = mInterface->GetMessage(1))
        {
            *out = *message;
            return true;
        }
        THREAD_yield(1);
    }
    return false;
}

std::vector<Ternmc::Message> CardLibraryHarness::CollectUntil(Ternmc::LibMessage done, int maxMessages)
{
    std::vector<Ternmc::Message> messages;
    Ternmc::Message message;
    // The limit is tested first, so a full list takes no further message. Each message gets its
    // own 30 s wait, and a timeout returns what came so far, without done as its last entry.
    while (int(messages.size()) < maxMessages && WaitMessage(&message))
    {
        messages.push_back(message);
        if (message.mMsg == done)
            break;
    }
    return messages;
}
} // namespace testsupport
