#pragma once
// TernmcIface::MemcardInterfaceImpl, the half every console shares: the message visibility
// masks, showing and clearing guideline messages, the user's answers, the per-frame update that
// hands each worker message to the active step's processing, and the translation of the worker's
// codes into the public ones (at this boundary only). Game thread only.
#include "profile/ternmc_iface.h"
#include "profile/ternmc_interface.h"

namespace TernmcIface
{
class MemcardInterfaceImpl
{
  public:
    // The steps that consume the worker's messages, one per kind of step.
    enum ProcessKind
    {
        PROCESS_CHECKCARD,
        PROCESS_BOOTUPCHECK,
        PROCESS_SAVE, // the save check and the save
        PROCESS_LOAD,
        PROCESS_DELETE,
        PROCESS_FINDENTRIES,
        PROCESS_SETAUTOSAVE,
        kNumProcessKinds,
    };
    typedef void (*ProcessStep)(MemcardInterfaceImpl &impl, const Ternmc::Message &message);
    typedef void (*AutosaveCheck)(MemcardInterfaceImpl &impl);

    MemcardInterfaceImpl(const Ternmc::SystemInterface &system, IGameInterface *game, const GameInfo &gameInfo);
    ~MemcardInterfaceImpl();

    // Each frame: the autosave card's removal check, then the active step's next message.
    MemcardTask Update(uint32_t elapsedMs);
    void MessageDone(MessageChoices choice);
    void SetMessage(MessageState state, MessageIds ids);
    // Shows a guideline message (at most 4 options), withdrawing the one on screen first.
    void _ShowGuidelinesMessage(const char16_t *text, uint32_t numOptions, const char16_t *const *options);
    // Withdraws the message on screen, and tells the worker no answer is pending.
    void _ClearMessage();
    void ClearTask();
    bool IsResettable() const { return mIsResettable; }

    static TaskResult _TranslateTaskResult(Ternmc::TaskResult result);
    static CardStatus _TranslateCardStatus(Ternmc::CardStatus status);
    // The title information Load and FindEntries pass on: only one that asks for the alternate
    // title or the raw format; any other counts as none.
    static const TitleInfo *FilterTitleInfo(const TitleInfo *titleInfo);
    // The processing step a kind of step uses; kNumProcessKinds for none (the monitor).
    static ProcessKind ProcessKindOf(MemcardTask task);

    Ternmc::SystemInterface mISystem;
    IGameInterface *mIGame = nullptr;
    Ternmc::Interface *mIMemcard = nullptr;
    GameInfo mGameInfo;
    Ternmc::CardID mActiveCard;
    Ternmc::CardID mAutosaveCard;
    bool mAutosaveEnabled = false;
    MemcardTask mActiveTask = TASK_NONE;
    int mActiveSubtask = 0;
    MessageChoices mUserChoice = CHOICE_NONE;
    bool mMessageShowing = false;
    uint32_t mHiddenMessages = 0;
    uint32_t mForceMessages = 0;
    bool mIsResettable = true;
    MonitorState mMonitorState = MONITOR_OFF;
    const char16_t *mOptionList[4] = {};

    // TODO: the console half of the implementation (the task manager's step starters and their
    // processing) fills these; a message for a kind with none is taken and dropped.
    ProcessStep mProcessSteps[kNumProcessKinds] = {};
    AutosaveCheck mCheckForCardRemoval = nullptr;
};
} // namespace TernmcIface
