#pragma once
// The memory-card screens: the boot-time card check, the main card screen (front end and in game),
// the file list and the profile-name keyboard. Other screens enter them with MemcardEnter, saying
// what to do (the flow operator of gMemcardSetup) and where to go after; they leave through
// MemcardExit, whose exit animation ends in UIMemcardBase::ExitComplete. They show the card
// library's messages with up to three buttons, ask the game's own questions, drive MemoryCard and
// answer the game messages MemcardCallbacks queues. The card screen owns its file-list items; the
// file list is its child screen while it is pushed. Main thread only.
#include "base/blist.h"
#include "ui/menu_screen.h"
#include "ui/scrollerina.h"

#include <cstdint>

struct FEObject;
struct FEString;
struct MemoryCardMessage;

// How the card screens were entered (gMemcardSetup).
struct MemoryCardSetup
{
    void Clear() { *this = MemoryCardSetup(); }

    uint32_t mOp = 0;
    const char *mFromScreen = nullptr;
    const char *mToScreen = nullptr;
    const char *mMemScreen = nullptr;
    void (*mTermFunc)(void *) = nullptr;
    void *mTermFuncParam = nullptr;
    uint32_t mLastMessage = 0;
    uint32_t mPreviousCommand = 0;
    uint32_t mPreviousPrompt = 0;
    uint32_t mSuccessMsg = 0;
    uint32_t mFailedMsg = 0;
    uint32_t mLastController = 0;
    bool mInBootFlow = false;
};
extern MemoryCardSetup gMemcardSetup;

// The bits of MemoryCardSetup::mOp.
enum MemcardFlowOperator : uint32_t
{
    MCF_Modal = 1,
    MCF_Switch = 2,
    MCF_ModalSwitch = 3,
    MCF_None = 4,
    MCF_MethodMask = 0xF,

    MCO_LoadList = 0x10,
    MCO_BootList = 0x20,
    MCO_DeleteList = 0x30,
    MCO_SaveCreate = 0x40,
    MCO_Save = 0x50,
    MCO_CreateNew = 0x60,
    MCO_CarLotLoad = 0x70,
    MCO_CheckCard = 0x80,
    MCO_AutoSaveError = 0x90,
    MCO_EnableAutoSave = 0xA0,
    MCO_AutoSave = 0xB0,
    MCO_Unused3 = 0xC0,
    MCO_AutoSaveOverwrite = 0xD0,
    MCO_ShowTRCMessage = 0xE0,
    MCO_AutoLoad = 0xF0,
    MCO_CommandMask = 0xF0,

    MCE_SendTermMessage = 0x100,
    MCE_PromptForSave = 0x200,
    MCE_SendCustomizedMessage = 0x400,
    MCE_ProfileOnly = 0x800,
    MCE_PostOnDestroy = 0x1000,
    MCE_SkipAutoSave = 0x2000,
    MCE_SendInitComplete = 0x4000,
    MCE_Online = 0x8000,
    MCE_ChallengeSeries = 0x10000,
    MCE_Player2 = 0x20000,
    MCE_PromptSaveOptions = 0x40000,
    MCE_NewCareer = 0x80000,
    MCE_PromptSaveStable = 0x200000,
    MCE_RivalFlow = 0x400000,
    MCE_Unused2 = 0x800000,

    MCP_Create = 0x1000000,
    MCP_AutoSaveOverwrite = 0x2000000,
    MCP_DismissMe = 0x3000000,
    MCP_ConfirmSave = 0x4000000,
    MCP_ConfirmDestoryCreate = 0x5000000,
    MCP_ConfirmDestoryLoad = 0x6000000,
    MCP_OK = 0x7000000,
    MCP_AutoSaveWarning = 0x8000000,
    MCP_AutoSaveWarning2 = 0x9000000,
    MCP_ConfirmAutoSave = 0xA000000,
    MCP_ConfirmAutoSaveEnableFailed = 0xB000000,
    MCP_EnableAutoSave = 0xC000000,
    MCP_CorruptProfile = 0xD000000,
    MCP_CardRemoved = 0xE000000,
    MCP_ConfirmSignIn = 0xF000000,
    MCP_PromptMask = 0xF000000,
};

enum MCSaveFlow
{
    MCSF_None = 0,
    MCSF_PromptForDestoryCreate = 1,
    MCSF_PromptForCreate = 2,
    MCSF_PromptForKeyboard = 3,
    MCSF_PromptForSave = 4,
    MCSF_PromptForAutoSave = 5,
    MCSF_PromptForConfirm = 6,
    MCSF_DoAutoSave = 7,
    MCSF_DoSave = 8,
    MCSF_PromptForExceedingLimit = 9,
    MCSF_AutoSaveWarning = 10,
    MCSF_AutoSaveWarning2 = 11,
    MCSF_DisableAutoSave = 12,
    MCSF_CheckCard = 13,
};

// Enters the card screens: the set-up filled, "MC_Main_GC.fng" (front end) or
// "InGame_MC_Main_GC.fng" pushed (methods 1 and 3) or switched to (method 2).
void MemcardEnter(const char *fromScreen, const char *toScreen, uint32_t op, void (*termFunc)(void *), void *termParam,
                  uint32_t successMsg, uint32_t failedMsg);
// Leaves them with a result message, through the screen's exit animation when it is visible.
void MemcardExit(uint32_t message);
uint32_t MemcardGetCurrentUIOperation();
// A card file name less the file prefix is a profile's when it is shorter than 8 characters.
bool IsProfile(const char *nameLessPrefix);

// The message text, its shadow and the first two buttons; opens the profile-name keyboard.
class UIMemcardKeyboard : public MenuScreen
{
  public:
    static constexpr int kNameChars = 7;

    explicit UIMemcardKeyboard(ScreenConstructorData *sd);
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    virtual void Abort() {}
    virtual void Setup();
    virtual void ShowKeyboard();

    FEObject *m_pTitleMaster = nullptr;
    FEString *m_pDisplayMsg = nullptr;
    FEString *m_pDisplayMsgShadow = nullptr;
    FEObject *m_pOK = nullptr;
    FEObject *m_pCancel = nullptr;
};

class UIMemcardList;

class UIMemcardBase : public UIMemcardKeyboard
{
  public:
    struct Item : public bTNode<Item>
    {
        virtual ~Item() = default;
        char m_Name[32] = {};
        char m_Data[32] = {};
        int m_Flag = 0; // MemoryCardEntry::Flag
        uint32_t m_Size = 0;
    };

    explicit UIMemcardBase(ScreenConstructorData *sd);
    ~UIMemcardBase() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    eMenuSoundTriggers NotifySoundMessage(uint32_t msg, eMenuSoundTriggers trigger) override;
    void Setup() override;
    void Abort() override;
    virtual void DoSelect(const char *) {}
    void ShowKeyboard() override;

    void SetScreenVisible(bool visible, int buttons);
    void SetStringCheckingCard();
    void HideAllButtons();
    void ShowButton(int i, bool show, const char16_t *text);
    void SetMessageBlurbText(const char16_t *text);
    void SetMessageBlurbText(const char *text);
    void SetMessageBlurbLabel(uint32_t label);
    void ShowOK(uint32_t label, uint32_t prompt);
    void ShowYesNo(uint32_t label, uint32_t prompt);
    void SetupPromptNoProfileFound();
    void SetupPromptCorruptProfile();
    void SetupPromptAutoSaveEnableFailedNoCard();
    void SetupPromptForSave();
    void SetupPromptSaveConfirm();
    void SetupAutoSaveConfirmPrompt();
    // A library message with its options; null text clears it.
    void ShowMessage(const char16_t *text, int count, const char16_t *o1, const char16_t *o2, const char16_t *o3);
    void ShowMessage(MemoryCardMessage *message);
    void HandleButtonPressed(int button);
    void TranslateButton(FEObject *button);
    void InitComplete();
    void InitCompleteDoList();
    void DoSaveFlow(MCSaveFlow step);
    void HandleAutoSaveError();
    void HandleAutoSaveOverwriteMessage();
    void ExitComplete();
    // The file list: shown through card monitoring, popped when done.
    void ActivateChild();
    void PopChild();
    int CountItems() const { return m_Items.CountElements(); }

    char m_FileName[32] = {};
    int mIndex = 0;
    MCSaveFlow m_Flow = MCSF_None;
    bool m_ExpectingInput = false;
    bool m_LoadedNetConfig = false;
    int m_nMsgOptions = 0;
    bool m_bVisible = false;
    bool m_bDelayedFailed = false;
    bool m_bInButtonAnimation = false;
    bool m_bAnyButtonVisible = false;
    UIMemcardList *m_pChild = nullptr;
    bTList<Item> m_Items;
    bool m_SimPausedForMemcard = false;

  protected:
    void ToPackage(uint32_t msg);
    void SendToPackage(uint32_t msg);
    void SetCommand(uint32_t command);
    // The message text formatted from a label's text with the file name twice.
    void SetMessageFormatted(uint32_t label);
};

class UIMemcardMain : public UIMemcardBase
{
  public:
    explicit UIMemcardMain(ScreenConstructorData *sd) : UIMemcardBase(sd) {}
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
    void DoSelect(const char *name) override;
    void ListDone();
};

class UIMemcardBoot : public UIMemcardBase
{
  public:
    explicit UIMemcardBoot(ScreenConstructorData *sd) : UIMemcardBase(sd) {}
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;
};

// The file list: the card screen's items whose names are profiles', in a Scrollerina of 8 rows.
class UIMemcardList : public MenuScreen
{
  public:
    enum ListOp
    {
        MCLO_Load = 0,
        MCLO_Delete = 1,
    };
    static constexpr int kRows = 8;

    explicit UIMemcardList(ScreenConstructorData *sd);
    ~UIMemcardList() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    Scrollerina m_SaveGameList;
    bool m_Initialized = false;
    ListOp m_ListOp = MCLO_Load;
    uint32_t m_LastMsg = 0;
    FEObject *m_pCreateNew = nullptr;
};

// One file of the list: its name and data text, size and flag.
class FEMemWidget : public ScrollerDatum
{
  public:
    FEMemWidget(const char *name, const char *data, uint32_t size, int flag);
    char mName[32] = {};
    uint32_t mSize;
    int mFlag;
};

// The card screen up now, or null.
UIMemcardBase *GetMemcardScreen();
