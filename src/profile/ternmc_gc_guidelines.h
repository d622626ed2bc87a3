#pragma once
// What the console card interface's guideline flows share: raising a guideline message into the
// worker's outgoing message, the texts the messages take from a file description, and the common
// opening and closing steps (mount, card pulled out, remount, done). Worker thread only, under the
// interface mutex, like the flows themselves.
#include "profile/ternmc_gc_interface.h"
#include "profile/ternmc_locale.h"

#include <cstdint>

namespace Ternmc
{
namespace Guidelines
{
// Option words: one option text id a byte, lowest byte first, in the order of the mask bits.
constexpr uint32_t kRetryContinue = 0x0503;
constexpr uint32_t kRetryFormatContinue = 0x050803;
constexpr uint32_t kRetryContinueDelete = 0x090503;
constexpr uint32_t kContinueDelete = 0x0905;
constexpr uint32_t kNoYes = 0x0B0C;
constexpr uint32_t kAcknowledge = 0x04;

constexpr uint32_t kMaskRetryContinue = IO_RETRY | IO_CONTINUE;
constexpr uint32_t kMaskRetryFormatContinue = IO_RETRY | IO_FORMAT | IO_CONTINUE;
constexpr uint32_t kMaskRetryContinueDelete = IO_RETRY | IO_CONTINUE | IO_DELETE;
constexpr uint32_t kMaskContinueDelete = IO_CONTINUE | IO_DELETE;
constexpr uint32_t kMaskNoYes = IO_NO | IO_YES;

// Guarded mount steps whose probes decide nothing before the mount gives up on the card.
constexpr int kMaxUndecidedProbeSteps = 10;

// Raises guideline message id: the outgoing message is cleared, then holds the text made from
// the arguments and the options' texts.
template <typename... Args>
void Raise(uint32_t id, uint32_t options, const char *types, Args... args)
{
    GCMessage &m = GCInterface::mTaskMsg;
    m.Clear();
    m.mMsg = LMSG_TRC;
    m.info.trc.mMsgId = id;
    m.info.trc.mMsg = Locale::GetString(int(id), types, args...);
    m._SetMsgOptions(options);
    GCInterface::mUserMsg = UMSG_NONE;
}

// The interface's CheckCard: true when the mounted card was pulled out.
inline bool CardGone(const CardID &)
{
    return !GCDriver::IsCardPresent();
}

inline const char16_t *Slot(const CardID &card)
{
    return GCMessage::_LcGetSlotString(card.slot);
}

// A file description's wide texts (never null).
const char16_t *GameTitle(const FileInfo &info);
const char16_t *ContentName(const FileInfo &info);
// The type name, or a backspace when there is none.
const char16_t *TypeName(const FileInfo &info);
// The type name, a space and the content name; the content name alone without a type name.
const char16_t *DisplayName(const FileInfo &info);

// The answer the user gave, as one of the mask's options (IO_NONE for none).
InputOptions Answer(uint32_t mask, TaskID flow);

enum class MountOutcome
{
    Running, // a sub-task runs or a message is shown again
    Mounted, // the card is usable and mounted: the flow goes on
    Ended,   // the flow took the card-status message's result and status
};
// The common mount of a flow in state TS_MOUNT, by its substate.
MountOutcome StepMount(TaskTrc &flow);
// The card pulled out (TS_FAILED_CARD_REMOVED_INFORM_USER): message 14, then the remount.
void StepCardRemoved(TaskTrc &flow);
// TS_CHECK_REMOUNT: a card found again gives STATUS_CARD_CHANGED.
void StepRemount(TaskTrc &flow);
// TS_DONE: unmount if mounted, publish the done message, end the task.
void StepDone(TaskTrc &flow, LibMessage doneMessage);
// Unmounts the card when the flow has it mounted.
void UnmountIfMounted(TaskTrc &flow);
} // namespace Guidelines
} // namespace Ternmc
