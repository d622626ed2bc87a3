#pragma once
// The card library's public interface on the host card, for tests: a card folder of its own,
// MemcardInterface created without a worker thread (each pass steps the worker, then the game's
// Update on a stepped clock), and a scripted game that records every callback and answers the
// guideline messages from a queue, then from defaults. Guideline texts are "[id]" followed by
// their arguments, so the message shown is known by its id.
#include "host/host_options.h"
#include "profile/ternmc_iface.h"

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

class MyMutex;
class MyThread;

namespace testsupport
{
struct CardGameEvent
{
    std::string what; // the callback's name
    TernmcIface::TaskResult result = TernmcIface::RESULT_UNKNOWN;
    TernmcIface::CardStatus status = TernmcIface::STATUS_UNKNOWN;
    std::string name;
};

class ScriptedCardGame : public TernmcIface::IGameInterface
{
  public:
    void ShowMessage(const char16_t *text, uint32_t numOptions, const char16_t **options) override;
    void ClearMessage() override { mShowing = 0; }
    void BootupCheckDone(TernmcIface::CardStatus status, TernmcIface::BootupCheckResults results) override;
    void SaveCheckDone(TernmcIface::TaskResult result, TernmcIface::CardStatus status) override;
    void SaveDone(const char *entryName) override;
    TernmcIface::TaskStatus LoadReady(const char *entryName, uint32_t headerSize, uint32_t bodySize, void *&header,
                                      void *&body) override;
    TernmcIface::DataStatus CheckLoadedData(const void *) override { return TernmcIface::DATA_OK; }
    void LoadDone(const char *entryName) override;
    void DeleteDone(const char *entryName) override;
    void ClearEntries() override { Record("ClearEntries"); }
    void FoundEntry(const TernmcIface::EntryInfo *entry) override;
    void FindEntriesDone(TernmcIface::CardStatus status) override;
    void Retry(TernmcIface::CardStatus status) override;
    void Failed(TernmcIface::TaskResult result, TernmcIface::CardStatus status) override;
    void CardChecked(const TernmcIface::CardInfo *info) override;
    void SetAutosaveDone(TernmcIface::TaskResult result, TernmcIface::CardStatus status,
                         TernmcIface::AutosaveState state) override;
    void CardRemoved() override { Record("CardRemoved"); }
    void SetMonitorDone(TernmcIface::CardStatus status, TernmcIface::MonitorState state) override;
    void CardChanged(TernmcIface::TaskResult result, TernmcIface::CardStatus status) override;

    void Record(const std::string &what, TernmcIface::TaskResult result = TernmcIface::RESULT_UNKNOWN,
                TernmcIface::CardStatus status = TernmcIface::STATUS_UNKNOWN, const char *name = nullptr);
    // The answer to give to message id once (queued) or every time (defaults).
    void Answer(int id, TernmcIface::MessageChoices choice) { mQueued[id].push_back(choice); }
    void AnswerAlways(int id, TernmcIface::MessageChoices choice) { mDefaults[id] = choice; }
    // Forgets the messages shown and every answer still queued.
    void ClearShown()
    {
        mShown.clear();
        mTexts.clear();
        mOptionCounts.clear();
        mQueued.clear();
    }
    // The answer due now, if any (taken once).
    TernmcIface::MessageChoices TakePendingAnswer();
    // The message ids shown, in order; the texts and option counts with them.
    std::vector<int> mShown;
    std::vector<std::u16string> mTexts;
    std::vector<uint32_t> mOptionCounts;
    std::vector<CardGameEvent> mEvents;
    TernmcIface::BootupCheckResults mBootupResults;
    TernmcIface::CardInfo mCardInfo;
    std::vector<std::string> mFoundEntries;
    std::vector<TernmcIface::EntryInfo> mFoundInfos;
    // Buffers handed out by LoadReady.
    std::vector<unsigned char> mHeaderBuffer;
    std::vector<unsigned char> mBodyBuffer;
    bool mCancelLoadReady = false;
    int mLoadReadyCalls = 0;
    int mShowing = 0; // the id on screen, 0 for none

  private:
    std::map<int, std::deque<TernmcIface::MessageChoices>> mQueued;
    std::map<int, TernmcIface::MessageChoices> mDefaults;
    TernmcIface::MessageChoices mPending = TernmcIface::CHOICE_NONE;
};

class CardGameFixture
{
  public:
    explicit CardGameFixture(int blocks = 32);
    ~CardGameFixture();
    CardGameFixture(const CardGameFixture &) = delete;
    CardGameFixture &operator=(const CardGameFixture &) = delete;

    // Builds the interface (again, after Destroy); false when it could not be made. With a
    // thread the worker runs on its own and each pass only updates the game.
    bool Create(bool multipleSaveTypes = false, bool withThread = false);
    void Destroy();
    // Passes of worker step, answer, game update (elapsedMs each) until done says so; false when
    // maxPasses ran out. With a thread the worker's steps take the machine's time, not a count
    // of passes: the passes then go on for up to 60 s.
    template <typename Done>
    bool RunUntil(Done done, int maxPasses = 4000, uint32_t elapsedMs = 1000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int i = 0; mThreaded ? std::chrono::steady_clock::now() < until : i < maxPasses; ++i)
        {
            Pass(elapsedMs);
            if (done())
                return true;
        }
        return false;
    }
    // Runs until the game has one more callback than before of any of the given names.
    bool RunUntilEvent(std::initializer_list<const char *> names, int maxPasses = 4000);
    void Pass(uint32_t elapsedMs);
    // The last callback, or an empty one.
    CardGameEvent Last() const;

    TernmcIface::MemcardInterface *mc = nullptr;
    ScriptedCardGame game;
    const std::string &Path() const { return mPath; }
    std::string ImagePath(int slot) const;
    // The image of a slot as bytes, and written back (the card is read again by CARDInit).
    std::vector<unsigned char> ReadImage(int slot) const;
    void WriteImage(int slot, const std::vector<unsigned char> &bytes) const;

    static const char16_t *Text(int id);
    static const char16_t kTitle[];

  private:
    std::string mPath;
    HostOptions mSaved;
    ::MyThread *mThread = nullptr;
    bool mThreaded = false;
    ::MyMutex *mMutex = nullptr;
};
} // namespace testsupport
