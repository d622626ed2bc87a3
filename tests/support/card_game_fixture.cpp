/*
 * Runs the memory card interface against a card in a temporary folder, with ScriptedCardGame in
 * the game's place to record callbacks as events and answer messages by number. The number travels
 * inside the text: Text builds it in, ShowMessage reads it back and picks the answer, and the next
 * Pass delivers it. Create has to succeed before Pass or RunUntilEvent is used, and recorded
 * events stay in game across a later Create.
 */
#include "support/card_game_fixture.h"

#include "base/memory_pool.h"
#include "core/threads.h"
#include "host/card.h"
#include "profile/memory_card_helper.h"
#include "profile/ternmc_gc_interface.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace testsupport
{
const char16_t CardGameFixture::kTitle[] = u"Kestrune";

// Each text is built once and kept in a static string, so the returned pointer stays good between
// calls. An id without a text returns null.
const char16_t *CardGameFixture::Text(int id)
{
    static std::u16string sTexts[64];
    if (id < 0 || id >= 64)
        return nullptr;
    std::u16string &t = sTexts[id];
    if (t.empty())
    {
        switch (id)
        {
            case 1:
            case 2:
                t = u" 3.04.01";
                break;
            case 3:
                t = u"Retry";
                break;
            case 4:
                t = u"OK";
                break;
            case 5:
                t = u"Continue";
                break;
            case 8:
                t = u"Format";
                break;
            case 9:
                t = u"Delete";
                break;
            case 11:
                t = u"Yes";
                break;
            case 12:
                t = u"No";
                break;
            case 20:
                t = u"%1 x%2: %3";
                break;
            case 40:
                t = u"Slot %1";
                break;
            default:
                if (id < 14 || id > 39)
                    return nullptr;
                // Ids that get here have two digits, which the fixed positions read by ShowMessage
                // rely on: 27 becomes "[27] %1|%2|%3|%4".
                t = u"[" + std::u16string(1, char16_t(u'0' + id / 10)) + char16_t(u'0' + id % 10) + u"] %1|%2|%3|%4";
                break;
        }
    }
    return t.c_str();
}

void ScriptedCardGame::Record(const std::string &what, TernmcIface::TaskResult result,
                              TernmcIface::CardStatus status, const char *name)
{
    CardGameEvent e;
    e.what = what;
    e.result = result;
    e.status = status;
    if (name != nullptr)
        e.name = name;
    mEvents.push_back(e);
}

void ScriptedCardGame::ShowMessage(const char16_t *text, uint32_t numOptions, const char16_t **)
{
    int id = 0;
    // Reverses the marker from Text: "[27]" gives 2 * 10 + 7 = 27. Null, or a text without the
    // bracket such as "OK", counts as id 0.
    if (text != nullptr && text[0] == u'[')
        id = (text[1] - u'0') * 10 + (text[2] - u'0');
    mShown.push_back(id);
    mTexts.push_back(text != nullptr ? text : u"");
    mOptionCounts.push_back(numOptions);
    mShowing = id;
    // Drops an answer left from an earlier message so that it can't go to this one. Queued answers
    // are used up before the default: with two queued for id 27, its third showing gets the
    // default. With neither, the choice stays CHOICE_NONE and Pass sends nothing.
    mPending = TernmcIface::CHOICE_NONE;
    auto queued = mQueued.find(id);
    if (queued != mQueued.end() && !queued->second.empty())
    {
        mPending = queued->second.front();
        queued->second.pop_front();
    }
    else if (auto d = mDefaults.find(id); d != mDefaults.end())
        mPending = d->second;
}

TernmcIface::MessageChoices ScriptedCardGame::TakePendingAnswer()
{
    TernmcIface::MessageChoices c = mPending;
    mPending = TernmcIface::CHOICE_NONE;
    return c;
}

void ScriptedCardGame::BootupCheckDone(TernmcIface::CardStatus status, TernmcIface::BootupCheckResults results)
{
    mBootupResults = results;
    Record("BootupCheckDone", TernmcIface::RESULT_SUCCESS, status);
}

void ScriptedCardGame::SaveCheckDone(TernmcIface::TaskResult result, TernmcIface::CardStatus status)
{
    Record("SaveCheckDone", result, status);
}

// The callback brings only a name, so the success and OK values in the event are set here, not
// reported. LoadDone and DeleteDone work the same way.
void ScriptedCardGame::SaveDone(const char *entryName)
{
    Record("SaveDone", TernmcIface::RESULT_SUCCESS, TernmcIface::STATUS_OK, entryName);
}

TernmcIface::TaskStatus ScriptedCardGame::LoadReady(const char *entryName, uint32_t headerSize, uint32_t bodySize,
                                                    void *&header, void *&body)
{
    // A cancelled load is still counted and recorded, but header, body and the buffers keep their
    // earlier values.
    ++mLoadReadyCalls;
    Record("LoadReady", TernmcIface::RESULT_UNKNOWN, TernmcIface::STATUS_UNKNOWN, entryName);
    if (mCancelLoadReady)
        return TernmcIface::TASK_CANCEL;
    // The buffers belong to this object, and the next accepted LoadReady overwrites them and may
    // move them.
    mHeaderBuffer.assign(headerSize, 0);
    mBodyBuffer.assign(bodySize, 0);
    header = mHeaderBuffer.data();
    body = mBodyBuffer.data();
    return TernmcIface::TASK_CONTINUE;
}

void ScriptedCardGame::LoadDone(const char *entryName)
{
    Record("LoadDone", TernmcIface::RESULT_SUCCESS, TernmcIface::STATUS_OK, entryName);
}

void ScriptedCardGame::DeleteDone(const char *entryName)
{
    Record("DeleteDone", TernmcIface::RESULT_SUCCESS, TernmcIface::STATUS_OK, entryName);
}

// Adds no event. Names and infos at the same index describe the same entry, and a null name
// becomes empty text to keep the lists in step.
void ScriptedCardGame::FoundEntry(const TernmcIface::EntryInfo *entry)
{
    mFoundEntries.push_back(entry->mName != nullptr ? entry->mName : "");
    mFoundInfos.push_back(*entry);
}

void ScriptedCardGame::FindEntriesDone(TernmcIface::CardStatus status)
{
    Record("FindEntriesDone", TernmcIface::RESULT_SUCCESS, status);
}

void ScriptedCardGame::Retry(TernmcIface::CardStatus status)
{
    Record("Retry", TernmcIface::RESULT_RETRY, status);
}

void ScriptedCardGame::Failed(TernmcIface::TaskResult result, TernmcIface::CardStatus status)
{
    Record("Failed", result, status);
}

void ScriptedCardGame::CardChecked(const TernmcIface::CardInfo *info)
{
    mCardInfo = *info;
    Record("CardChecked", TernmcIface::RESULT_SUCCESS, info->mStatus);
}

// The state goes into the event name, so RunUntilEvent can wait for "SetAutosaveDone on" alone.
// Any state but AUTOSAVE_ENABLE counts as off, whereas SetMonitorDone treats any state but
// MONITOR_OFF as on.
void ScriptedCardGame::SetAutosaveDone(TernmcIface::TaskResult result, TernmcIface::CardStatus status,
                                       TernmcIface::AutosaveState state)
{
    Record(state == TernmcIface::AUTOSAVE_ENABLE ? "SetAutosaveDone on" : "SetAutosaveDone off", result, status);
}

void ScriptedCardGame::SetMonitorDone(TernmcIface::CardStatus status, TernmcIface::MonitorState state)
{
    Record(state == TernmcIface::MONITOR_OFF ? "SetMonitorDone off" : "SetMonitorDone on", TernmcIface::RESULT_SUCCESS,
           status);
}

void ScriptedCardGame::CardChanged(TernmcIface::TaskResult result, TernmcIface::CardStatus status)
{
    Record("CardChanged", result, status);
}

CardGameFixture::CardGameFixture(int blocks) : mSaved(HostGetOptions())
{
    char pattern[] = "/tmp/citydrive-cardgame-XXXXXX";
    const char *made = mkdtemp(pattern);
    mPath = made ? made : "";
    HostOptions options = mSaved;
    options.cardDir = mPath;
    options.cardBlocks = blocks;
    HostSetOptions(options);
    CARDInit();
    mThread = new MyThread;
    mMutex = new MyMutex;
}

CardGameFixture::~CardGameFixture()
{
    // The interface was given the thread and mutex, so it goes before they are released.
    Destroy();
    mThread->Release();
    mMutex->Release();
    HostSetOptions(mSaved);
    CARDInit();
    for (const char *name : kCardImageName)
        unlink((mPath + "/" + name).c_str());
    rmdir(mPath.c_str());
}

bool CardGameFixture::Create(bool multipleSaveTypes, bool withThread)
{
    Destroy();
    Ternmc::SystemInterface system;
    system.Clear();
    system.mAllocator = gMemoryAllocator;
    mThreaded = withThread;
    system.mThread = withThread ? mThread : nullptr; // without one the fixture steps the worker
    system.mMutex = mMutex;
    system.mGetStrCallback = Text;
    TernmcIface::GameInfo info(kTitle, 1, multipleSaveTypes, false);
    mc = TernmcIface::MemcardInterface::CreateInstance(&system, &game, &info);
    return mc != nullptr;
}

void CardGameFixture::Destroy()
{
    if (mc == nullptr)
        return;
    TernmcIface::MemcardInterface::DestroyInstance();
    mc = nullptr;
    // One Release need not drop the last reference, so the loop runs until the global pointer is
    // null and no old interface is left for the next Create.
    while (Ternmc::gInterface != nullptr)
        Ternmc::gInterface->Release();
}

// The answer is taken before the worker and Update run, so a message shown during this pass is
// answered in the next one at the earliest.
void CardGameFixture::Pass(uint32_t elapsedMs)
{
    const TernmcIface::MessageChoices answer = game.TakePendingAnswer();
    if (answer != TernmcIface::CHOICE_NONE)
        mc->MessageDone(answer);
    if (mThreaded)
        THREAD_yield(1);
    else
        Ternmc::GCInterface::WorkerStep();
    mc->Update(elapsedMs);
}

bool CardGameFixture::RunUntilEvent(std::initializer_list<const char *> names, int maxPasses)
{
    // Only events after this point count: with 3 already recorded the scan starts at index 3, so
    // an old "SaveDone" can't end the wait.
    const size_t before = game.mEvents.size();
    return RunUntil(
        [&]
        {
            for (size_t i = before; i < game.mEvents.size(); ++i)
                for (const char *n : names)
                    if (game.mEvents[i].what == n)
                        return true;
            return false;
        },
        maxPasses);
}

// With nothing recorded this gives a default event, since back() needs an element.
CardGameEvent CardGameFixture::Last() const
{
    return game.mEvents.empty() ? CardGameEvent{} : game.mEvents.back();
}

std::string CardGameFixture::ImagePath(int slot) const
{
    return mPath + "/" + kCardImageName[slot];
}

std::vector<unsigned char> CardGameFixture::ReadImage(int slot) const
{
    std::vector<unsigned char> bytes;
    FILE *f = fopen(ImagePath(slot).c_str(), "rb");
    if (f == nullptr)
        return bytes;
    unsigned char buffer[8192];
    size_t n;
    // Appends just the n bytes read: an image of 20000 bytes arrives as 8192, 8192 and 3616.
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

void CardGameFixture::WriteImage(int slot, const std::vector<unsigned char> &bytes) const
{
    FILE *f = fopen(ImagePath(slot).c_str(), "wb");
    if (f == nullptr)
        return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}
} // namespace testsupport
