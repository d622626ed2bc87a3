#pragma once
// MemcardCallbacks: the game's answers to the card library (gMemcardCallbacks, handed to it by
// MemoryCard::Init). Each answer ends or continues the service's running operation, frees its
// buffers, updates the profile and tells the card screens how it went with a game message. Every
// answer is recorded on the input recording's memory-card channel and, in a replay, the recorded
// answers are fed back through the same callbacks (EmulateMemoryCardLibrary) in place of the
// library. No state of its own; main thread only.
#include "profile/ternmc_iface.h"

#include <cstdint>

// The recorded answers, one 8-bit event number each.
enum MemoryCardJoyLoggableEvents
{
    MJ_None = 0, // the end of a frame's answers
    MJ_ShowMesssage = 1,
    MJ_ClearMessage = 2,
    MJ_BootupCheckDone = 3,
    MJ_SaveCheckDone = 4,
    MJ_SaveDone = 5,
    MJ_CheckLoadedData = 6,
    MJ_LoadDone = 7,
    MJ_DeleteDone = 8,
    MJ_ClearEntries = 9,
    MJ_FoundEntry = 10,
    MJ_FindEntriesDone = 11,
    MJ_Retry = 12,
    MJ_Failed = 13,
    MJ_CardChecked = 14,
    MJ_CardRemoved = 15,
    MJ_SetAutosaveDone = 16,
    MJ_LoadReady = 17,
    MJ_SetMonitorDone = 18,
    // Not an answer: the library's busy state after a call, recorded when it changes, since the
    // service polls it between calls (a reset or the disc-error pass waits on it).
    MJ_LibraryBusy = 19,
    MJ_NumEvents = 20,
};

// The game messages the answers queue for the card screens.
namespace MemcardMessage
{
constexpr unsigned int kSucceeded = 0x461A18EEu;
constexpr unsigned int kFailed = 0x8867412Du;
constexpr unsigned int kLoadRefused = 0xF35D144Eu;
constexpr unsigned int kSaveFailed = 0xDC12AF2Eu;
constexpr unsigned int kListDone = 0x5A051729u;
constexpr unsigned int kBootListDone = 0xA4BB7AE1u;
constexpr unsigned int kAutoSaveNoCard = 0xB57FDB17u;
constexpr unsigned int kAutoSaveOffForSave = 0xC6C6B68Fu;
constexpr unsigned int kAutoSaveRetryEnded = 0xFE202E3Bu;
constexpr unsigned int kCardChangeAccepted = 0x3A2BE557u;
constexpr unsigned int kMonitorOn = 0x54B3AC6Cu;
constexpr unsigned int kMonitorOffInList = 0xEB29392Au;
constexpr unsigned int kAutoSaveCardGone = 0x7E998E5Eu;
} // namespace MemcardMessage

class MemcardCallbacks : public TernmcIface::IGameInterface
{
  public:
    void ShowMessage(const char16_t *text, uint32_t numOptions, const char16_t **options) override;
    void ClearMessage() override;
    void BootupCheckDone(TernmcIface::CardStatus status, TernmcIface::BootupCheckResults results) override;
    void SaveCheckDone(TernmcIface::TaskResult result, TernmcIface::CardStatus status) override;
    void SaveDone(const char *entryName) override;
    TernmcIface::TaskStatus LoadReady(const char *entryName, uint32_t headerSize, uint32_t bodySize, void *&header,
                                      void *&body) override;
    TernmcIface::DataStatus CheckLoadedData(const void *body) override;
    void LoadDone(const char *entryName) override;
    void DeleteDone(const char *entryName) override;
    void ClearEntries() override;
    void FoundEntry(const TernmcIface::EntryInfo *entry) override;
    void FindEntriesDone(TernmcIface::CardStatus status) override;
    void Retry(TernmcIface::CardStatus status) override;
    void Failed(TernmcIface::TaskResult result, TernmcIface::CardStatus status) override;
    void CardChecked(const TernmcIface::CardInfo *info) override;
    void SetAutosaveDone(TernmcIface::TaskResult result, TernmcIface::CardStatus status,
                         TernmcIface::AutosaveState state) override;
    void CardRemoved() override;
    void SetMonitorDone(TernmcIface::CardStatus status, TernmcIface::MonitorState state) override;
    // Not recorded: a replay cannot repeat a card change.
    void CardChanged(TernmcIface::TaskResult result, TernmcIface::CardStatus status) override;

    // The library's busy state after a call, on the service: recorded while capturing, read from
    // the recording in a replay (the library then gets no calls and never becomes busy).
    void LibraryBusyChanged(bool busy);

    // Recording: the event number (8 bits) while capturing.
    void CaptureJoyOp(MemoryCardJoyLoggableEvents event);
    // Replay: the next recorded event, run through its callback with neutral arguments that the
    // callback's recording reads replace; MJ_None at a frame's end or when the replay has ended.
    int ReplayJoyOp();
    void EmulateMemoryCardLibrary(int event);

    // Debug hooks of the library: they do nothing.
    void DisplayStatus(const char *) {}
    void DisplayMessage(const char *) {}
    void DisplayUnicode(const char16_t *) {}
};

extern MemcardCallbacks gMemcardCallbacks;
