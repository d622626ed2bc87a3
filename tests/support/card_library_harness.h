#pragma once
// The card library's worker on the host card, for tests: a card folder of its own (slot A made
// with the given blocks), the game's thread, mutex and allocator as system services, a small text
// table for the library's guideline texts, and bounded polling of the worker's messages.
#include "profile/ternmc_gc_interface.h"
#include "support/card_fixture.h"

#include <string>
#include <vector>

class MyMutex;
class MyThread;

namespace testsupport
{
class CardLibraryHarness
{
  public:
    explicit CardLibraryHarness(int blocks = 32);
    ~CardLibraryHarness();
    CardLibraryHarness(const CardLibraryHarness &) = delete;
    CardLibraryHarness &operator=(const CardLibraryHarness &) = delete;

    Ternmc::SystemInterface System() const;
    // The interface, built (with its worker) on first use.
    Ternmc::GCInterface *Start();
    // Releases every reference until the interface is gone and its worker joined.
    void Stop();

    // The next message, polling every millisecond (each poll one millisecond of the message
    // timer) for up to 30 s; false when none came.
    bool WaitMessage(Ternmc::Message *out);
    // Messages up to and including the first of kind done (at most maxMessages).
    std::vector<Ternmc::Message> CollectUntil(Ternmc::LibMessage done, int maxMessages = 64);

    // The text of guideline id 40 (the slot name); tests may point it elsewhere.
    static const char16_t *sSlotNameText;
    static const char16_t *GetText(int id);

    const std::string &Path() const { return mFolder.Path(); }

  private:
    CardFolder mFolder; // the card folder goes after the worker is joined
    MyThread *mThread = nullptr;
    MyMutex *mMutex = nullptr;
    Ternmc::GCInterface *mInterface = nullptr;
};
} // namespace testsupport
