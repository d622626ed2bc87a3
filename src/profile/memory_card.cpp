#include "profile/memory_card.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/memory_pool.h"
#include "core/debug.h"
#include "core/locale.h"
#include "core/memory_card_imp.h"
#include "data/bfile.h"
#include "data/disc_report.h"
#include "input/joylog.h"
#include "main/game_flow.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card_callbacks.h"
#include "profile/save_buffer.h"
#include "ui/dialog_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/menu_screen.h"

#include <cstring>

MemoryCard *MemoryCard::s_pThis = nullptr;

MemoryCard *GetMemcard()
{
    return MemoryCard::s_pThis;
}

namespace
{
constexpr int kTopOfMainPool = 0x40;
constexpr const char *kCardScreenPackage = "MC_Main_GC.fng";
constexpr const char *kInGameCardScreenPackage = "InGame_MC_Main_GC.fng";
constexpr const char *kAutoSaveOverlay = "Autosave_Overlay.fng";
constexpr unsigned int kGameMessageTarget = 0xFF;
// The card screens' entry codes for the service's own visits: modal, autosave error or overwrite.
constexpr uint32_t kEnterAutoSaveError = 0x91;
constexpr uint32_t kLabelOK = 0x417B2601;
constexpr uint32_t kMsgOldSaveFound = 0x34DC1BEC;
constexpr uint32_t kLabelOldSaveFound = 0xC5E2BEAC;
constexpr uint32_t kEnterAutoSaveOverwrite = 0xD1;
constexpr unsigned int kMsgAutoSaveCardGone = 0x7E998E5E;
constexpr char16_t kFullGameTitle[] = u"Ortavel Kestrune";
} // namespace

MemoryCardMessage::MemoryCardMessage(const char16_t *text, uint32_t numOptions, const char16_t *const *options)
{
    auto copy = [](char16_t *out, int units, const char16_t *in)
    {
        int i = 0;
        for (; in != nullptr && i < units - 1 && in[i] != 0; ++i)
            out[i] = in[i];
        out[i] = 0;
    };
    copy(mText, kTextUnits, text);
    mNumOptions = numOptions > uint32_t(kMaxOptions) ? uint32_t(kMaxOptions) : numOptions;
    for (uint32_t i = 0; i < mNumOptions; ++i)
        copy(mOptions[i], kOptionUnits, options != nullptr ? options[i] : nullptr);
}

// A request to the library may be answered within the call: a capture marks the call's end, and a
// replay plays the answers recorded up to that mark in the call's place, the library given nothing.
template <typename F>
void MemoryCard::CallLibrary(F &&call)
{
    if (Joylog::IsReplaying())
    {
        PlayRecordedAnswers();
        return;
    }
    // From here on the library has what the game asks.
    m_bAnsweredByRecording = false;
    if (m_pIMemcard != nullptr)
        call(*m_pIMemcard);
    EndLibraryCall();
}

void MemoryCard::PlayRecordedAnswers()
{
    m_bAnsweredByRecording = true;
    while (gMemcardCallbacks.ReplayJoyOp() != MJ_None)
    {
    }
}

bool MemoryCard::FailOperationLeftByReplay()
{
    // A replay that ran out or lost step leaves an operation begun under it waiting for answers that
    // will never come, since the library never had it: it fails as a card error does, and the card
    // screens go on live from their failure with the card.
    if (!m_bAnsweredByRecording || Joylog::IsReplaying() || Joylog::IsPaused())
        return false;
    m_bAnsweredByRecording = false;
    if (m_MemOp == MO_NONE)
        return false;
    PRINT_string(PRINT_ALERT, "MemoryCard: the replay ended with a card operation under way; it fails\n");
    FailWithoutLibrary();
    return true;
}

void MemoryCard::EndLibraryCall()
{
    // The busy state changes only within a call, so the state after each call is all a replay needs.
    const bool busy = m_pIMemcard != nullptr && !m_pIMemcard->IsResettable();
    if (busy != m_bLibraryBusy)
        gMemcardCallbacks.LibraryBusyChanged(busy);
    if (Joylog::IsCapturing())
        gMemcardCallbacks.CaptureJoyOp(MJ_None);
}

void MemoryCard::FailWithoutLibrary()
{
    // The service's own failure is recorded as the library's answers are, so that a replay plays
    // it in its place rather than reading its values from the answers that follow.
    if (Joylog::IsReplaying())
    {
        PlayRecordedAnswers();
        return;
    }
    gMemcardCallbacks.Failed(TernmcIface::RESULT_FAILED, TernmcIface::STATUS_CARD_ERROR);
    EndLibraryCall();
}

MemoryCard::MemoryCard() : m_pImp(new MemoryCardImp)
{
    LoadCardImages();
}

MemoryCard::~MemoryCard()
{
    // The program keeps its service for the whole run; tests make and drop their own.
    FreeBuffer();
    ReleasePendingMessage();
    if (m_pImp != nullptr)
        m_pImp->DestructSaveInfo();
    delete m_pImp;
    delete m_pGameInfo;
    bFree(m_pLocaleFileHandler);
    bFree(m_pIconFile);
    bFree(m_pBannerFile);
    if (s_pThis == this)
        s_pThis = nullptr;
}

void MemoryCard::LoadCardImages()
{
    // The driver writes a whole frame from the record's data: a file of another size is left out
    // rather than read past, and said.
    auto load = [](const char *name, int expected) -> unsigned char *
    {
        int size = 0;
        auto *bytes = static_cast<unsigned char *>(bGetFile(name, &size, 0));
        if (bytes == nullptr)
        {
            PRINT_string(PRINT_ALERT, "MemoryCard: %s is missing\n", name);
            return nullptr;
        }
        if (size != expected)
        {
            char why[64];
            if (size == 0)
                bSNPrintf(why, sizeof why, "the file is empty");
            else
                bSNPrintf(why, sizeof why, "%d bytes, not the picture's %d", size, expected);
            DiscReportFileLeftOut(name, why);
            bFree(bytes);
            return nullptr;
        }
        return bytes;
    };
    m_pIconFile = load(kIconFile, kIconBytes);
    if (m_pIconFile != nullptr)
    {
        m_Icon = Ternmc::GCIconDataInfo{};
        m_Icon.numIconFrames = 1;
        m_Icon.imageData = reinterpret_cast<const char *>(m_pIconFile);
        m_Icon.imageFormat = Ternmc::GCIF_RGB5A3;
        m_Icon.animationLoop = Ternmc::GCIL_NONE;
        m_pRMIcon = &m_Icon;
    }
    m_pBannerFile = load(kBannerFile, kBannerBytes);
    if (m_pBannerFile != nullptr)
    {
        m_Banner.imageFormat = Ternmc::GCIF_RGB5A3;
        m_Banner.imageData = reinterpret_cast<const char *>(m_pBannerFile);
        m_pRMBanner = &m_Banner;
    }
}

void MemoryCard::Init(const Ternmc::SystemInterface &system)
{
    // The product's full title, at most 32 characters.
    int n = 0;
    for (; n < TernmcIface::kGameTitleUnits - 1 && kFullGameTitle[n] != 0; ++n)
        m_GameTitle[n] = kFullGameTitle[n];
    m_GameTitle[n] = 0;
    if (m_pGameInfo == nullptr)
        m_pGameInfo = new TernmcIface::GameInfo(m_GameTitle, 0, false, false);
    Ternmc::SystemInterface copy = system;
    m_pIMemcard = TernmcIface::MemcardInterface::CreateInstance(&copy, &gMemcardCallbacks, m_pGameInfo);
    if (m_pIMemcard != nullptr)
        m_pIMemcard->SetMessage(TernmcIface::MESSAGE_SHOW, TernmcIface::ID_CHECKINGFORCARD);
    m_TimeOffsetSec = 0;
}

void MemoryCard::LoadLocale(eLanguages language)
{
    if (s_pThis == nullptr)
        return;
    MemoryCard &card = *s_pThis;
    const char *name =
        language == eLANGUAGE_LARGEST || language == eLANGUAGE_LABELS ? "ENGLISH" : GetLanguageName(language);
    char path[64];
    bSNPrintf(path, sizeof path, "memcard/LOCALE_%s.loc", name);
    card.m_bLocaleLoaded = false;
    if (card.m_pLocaleFileHandler == nullptr)
        card.m_pLocaleFileHandler = bMalloc(kLocaleTableSize, 0);
    int size = 0;
    void *file = bGetFile(path, &size, kTopOfMainPool);
    // The table is read with its real size and checked against it: a file that does not fit the
    // buffer, or that the locale reader refuses, leaves the card without texts. A language without
    // a table is the disc's to choose; one on the disc that cannot be used is said.
    if (file == nullptr)
        PRINT_string(PRINT_ALERT, "MemoryCard: %s is missing; the card has no texts\n", path);
    else if (size == 0)
        DiscReportFileLeftOut(path, "the file is empty: the card has no texts");
    else if (size > kLocaleTableSize)
    {
        char why[96];
        bSNPrintf(why, sizeof why, "%d bytes, more than its %d-byte table: the card has no texts", size,
                  kLocaleTableSize);
        DiscReportFileLeftOut(path, why);
    }
    else if (card.m_pLocaleFileHandler != nullptr)
    {
        memcpy(card.m_pLocaleFileHandler, file, size_t(size));
        if (LOCALE_create(card.m_pLocaleFileHandler, size, 1) != nullptr)
        {
            LOCALE_setstate(card.m_pLocaleFileHandler, LOCALE_LANGUAGEID, 0);
            card.m_bLocaleLoaded = true;
        }
        else
            DiscReportFileLeftOut(path, "its table is refused: the card has no texts");
    }
    bFree(file);
    const char *typeName = GetLocalizedString(kSaveTypeLabel);
    bStrNCpy(reinterpret_cast<uint16_t *>(gSaveType0), typeName != nullptr ? typeName : "", kSaveTypeNameUnits[0] - 1);
    gSaveType0[kSaveTypeNameUnits[0] - 1] = 0;
}

const char16_t *MemoryCard::GetLocaleString(int id)
{
    if (s_pThis == nullptr || !s_pThis->m_bLocaleLoaded)
        return nullptr;
    return reinterpret_cast<const char16_t *>(LOCALE_getstrA(s_pThis->m_pLocaleFileHandler, id));
}

const char *MemoryCard::GetPrefix()
{
    return MemoryCardImp::GetPrefix();
}

int MemoryCard::GetPrefixLength()
{
    return bStrLen(GetPrefix());
}

// --- Names and buffers ---

void MemoryCard::FreeBuffer()
{
    bFree(m_pBuffer);
    m_pBuffer = nullptr;
}

void MemoryCard::SetContentName(const char *name)
{
    int i = 0;
    for (; name != nullptr && i < kContentNameChars && name[i] != 0; ++i)
        gContentName[i] = char16_t(static_cast<unsigned char>(name[i]));
    gContentName[i] = 0;
}

void MemoryCard::SetFilename(const char *name)
{
    bSNPrintf(m_Filename, sizeof m_Filename, "%s%s", GetPrefix(), name != nullptr ? name : "");
}

void MemoryCard::GetProfileName(char (&out)[kNameSize + 1])
{
    out[0] = 0;
    if (FEDatabase == nullptr)
        return;
    const char *name = FEDatabase->GetUserProfile(0)->GetProfileName();
    const size_t length = strnlen(name, kNameSize);
    memcpy(out, name, length);
    out[length] = 0;
}

void MemoryCard::QueueMessage(unsigned int message, const char *package)
{
    if (cFEng::mInstance != nullptr)
        cFEng::mInstance->QueueGameMessage(message, package, kGameMessageTarget);
}

const char *MemoryCard::ScreenPackage() const
{
    return m_pFEScreen != nullptr ? m_pFEScreen->GetPackageName() : nullptr;
}

// --- Requests ---

void MemoryCard::InitCommand(_MemOp op)
{
    m_MemOp = op;
    m_LastError = 0;
    m_ReqOp = MO_NONE;
    m_bWaitingForResponse = false;
}

void MemoryCard::RequestTask(_MemOp op, const char *name)
{
    if (op != MO_Load && op != MO_Delete && op != MO_List)
        return;
    m_ReqOp = op;
    bSafeStrCpy(m_ReqFilename, name != nullptr ? name : "", kNameSize);
}

void MemoryCard::ProcessTask()
{
    const _MemOp op = m_ReqOp;
    char name[kNameSize];
    bSafeStrCpy(name, m_ReqFilename, kNameSize);
    m_ReqOp = MO_NONE;
    m_ReqFilename[0] = 0;
    // A request belongs to the card screen that made it: with the screen gone it is dropped.
    if (m_pFEScreen == nullptr)
        return;
    if (op == MO_Load)
        Load(name);
    else if (op == MO_Delete)
        Delete(name);
    else if (op == MO_List)
        List(nullptr, nullptr);
}

void MemoryCard::BootupCheck(const char *name)
{
    m_BootupFilename[0] = 0;
    m_pImp->ConstructSaveInfo(ST_PROFILE, "", int(cFrontendDatabase::GetUserProfileSaveSize(false)));
    m_BootupParams.Clear();
    m_BootupParams.mEntryNamePattern = m_BootupFilename;
    m_BootupParams.mNumSaveTypes = 1;
    m_pImp->m_SaveReq.mNumSaves = 1;
    // The glue's own request pointer is the one-entry array of save requests.
    m_BootupParams.mSaveReqs = &m_pImp->m_pSaveReq;
    m_BootupParams.mValidCardIds = TernmcIface::PORT1_SLOT1;
    // A load during the boot sequence is this check with the entry to load: the check finds the
    // save and loads it (LoadReady, LoadDone), so the load stays the running operation.
    const bool load = name != nullptr && m_bAutoLoading && m_MemOp == MO_Load;
    InitCommand(load ? MO_Load : MO_BootUp);
    const char *entries[1] = {m_Filename};
    CallLibrary(
        [&](TernmcIface::MemcardInterface &library) {
            library.BootupCheck(m_BootupParams, load ? 1u : 0u, load ? entries : nullptr,
                                load ? gContentName : nullptr);
        });
}

void MemoryCard::CheckCard(int)
{
    InitCommand(MO_CheckCard);
    CallLibrary([&](TernmcIface::MemcardInterface &library) { library.CheckCard(TernmcIface::CARD_UNKNOWN); });
}

void MemoryCard::Save(const char *name)
{
    m_Type = ST_PROFILE;
    FreeBuffer();
    m_DataSize = uint32_t(cFrontendDatabase::GetUserProfileSaveSize(false));
    char bounded[kNameSize];
    bSafeStrCpy(bounded, name != nullptr ? name : "", kNameSize);
    if (m_pImp->m_SaveReq.mSaveInfo == nullptr)
    {
        m_pImp->ConstructSaveInfo(ST_PROFILE, bounded, int(m_DataSize));
        SetFilename(bounded);
    }
    SetContentName(bounded);
    m_pBuffer = static_cast<unsigned char *>(bMalloc(int(m_DataSize), kTopOfMainPool));
    InitCommand(MO_Save);
    if (m_pBuffer == nullptr || FEDatabase == nullptr)
    {
        // No room for the buffer: the save fails as the library would report it.
        FailWithoutLibrary();
        return;
    }
    FEDatabase->SaveUserProfileToBuffer(m_pBuffer, int(m_DataSize));
    // The header is stored in the card's (big-endian) order, as the save buffer is.
    ProfileSave::WriteSaveHeader(reinterpret_cast<unsigned char *>(m_Header), m_DataSize);
    CallLibrary([&](TernmcIface::MemcardInterface &library)
                { library.Save(m_Filename, m_Header, m_pBuffer, *m_pImp->m_SaveReq.mSaveInfo, nullptr); });
}

void MemoryCard::Load(const char *name)
{
    m_Type = ST_PROFILE;
    FreeBuffer();
    m_DataSize = uint32_t(cFrontendDatabase::GetUserProfileSaveSize(false));
    if (FEDatabase != nullptr)
    {
        // A backup left from an earlier operation would restore the wrong profile: this load's
        // backup is always of the profile as it stands now.
        if (FEDatabase->m_pDBBackup != nullptr)
        {
            PRINT_string(PRINT_ALERT, "MemoryCard: a stale profile backup was dropped before a load\n");
            FEDatabase->DeallocBackupDB();
        }
        FEDatabase->AllocBackupDB(true);
    }
    m_pBuffer = static_cast<unsigned char *>(bMalloc(int(m_DataSize), kTopOfMainPool));
    if (name != nullptr)
    {
        char bounded[kNameSize];
        bSafeStrCpy(bounded, name, kNameSize);
        SetContentName(bounded);
        SetFilename(bounded);
    }
    InitCommand(MO_Load);
    if (LoadThroughBootupCheck())
        return;
    if (m_pBuffer == nullptr)
    {
        FailWithoutLibrary();
        return;
    }
    CallLibrary([&](TernmcIface::MemcardInterface &library)
                { library.Load(m_Filename, nullptr, 0, nullptr, 0, gContentName, nullptr, nullptr); });
}

bool MemoryCard::LoadThroughBootupCheck()
{
    if (!m_bInBootSequence)
        return false;
    m_bAutoLoading = true;
    BootupCheck(m_Filename);
    return true;
}

void MemoryCard::Delete(const char *name)
{
    InitCommand(MO_Delete);
    if (name != nullptr)
    {
        char bounded[kNameSize];
        bSafeStrCpy(bounded, name, kNameSize);
        SetContentName(bounded);
        SetFilename(bounded);
    }
    CallLibrary([&](TernmcIface::MemcardInterface &library) { library.Delete(m_Filename, gContentName); });
}

void MemoryCard::List(const char *pattern, const TernmcIface::TitleInfo *titleInfo)
{
    m_Type = ST_PROFILE;
    FreeBuffer();
    m_DataSize = 0;
    m_EntryCount = 0;
    bSNPrintf(m_Filename, sizeof m_Filename, "%s%s", GetPrefix(), TernmcIface::ALL_ENTRIES);
    InitCommand(MO_List);
    CallLibrary([&](TernmcIface::MemcardInterface &library)
                { library.FindEntries(pattern != nullptr ? pattern : m_Filename, titleInfo); });
}

void MemoryCard::StartListingOldSaveFiles()
{
    m_bListingOldSaveFiles = true;
    m_bOldSaveFileExists = false;
    static TernmcIface::TitleInfo sOldTitle;
    sOldTitle.Init(TernmcIface::TITLE_ALTERNATE, 0, TernmcIface::NAME_ENTRY, TernmcIface::FORMAT_LAYER2);
    ShowMessages(false);
    List(kOldTitlePattern, &sOldTitle);
}

void MemoryCard::EndListingOldSaveFiles()
{
    m_bListingOldSaveFiles = false;
    if (m_bOldSaveFileExists)
    {
        QueueMessage(kMsgAutoSaveCardGone, nullptr);
        // The player hears of the earlier title's save (and of the bonus it brings): OK only.
        DialogInterface::ShowOneButton(ScreenPackage(), nullptr, dialog_info, kLabelOK, kMsgOldSaveFound,
                                       kLabelOldSaveFound);
    }
    if (FEDatabase != nullptr)
        FEDatabase->GetUserProfile(0)->TheCareerSettings.AwardOneTimeCashBonus(m_bOldSaveFileExists);
}

void MemoryCard::SetMonitor(bool on)
{
    InitCommand(MO_SetMonitor);
    CallLibrary([&](TernmcIface::MemcardInterface &library)
                { library.SetMonitor(on ? TernmcIface::MONITOR_ON : TernmcIface::MONITOR_OFF); });
}

void MemoryCard::SetAutoSaveEnabled(bool on)
{
    char name[kNameSize + 1];
    GetProfileName(name);
    m_Type = ST_PROFILE;
    FreeBuffer();
    m_DataSize = uint32_t(cFrontendDatabase::GetUserProfileSaveSize(false));
    SetFilename(name);
    SetContentName(name);
    if (UIMemcardBase *screen = GetMemcardScreen())
        screen->SetStringCheckingCard();
    ShowMessages(m_pFEScreen != nullptr && m_FlowCommand == MCO_EnableAutoSave);
    SetMessageMode(TernmcIface::ID_CHECKINGFORCARD, true);
    if (on)
    {
        m_PreviousCommand = m_FlowCommand;
        m_FlowCommand = MCO_EnableAutoSave;
    }
    else
        m_bDisablingAutoSaveForSave = true;
    InitCommand(MO_AutoSave);
    CallLibrary(
        [&](TernmcIface::MemcardInterface &library)
        {
            library.SetAutosave(on ? TernmcIface::AUTOSAVE_ENABLE : TernmcIface::AUTOSAVE_DISABLE, 0, nullptr,
                                m_Filename, TernmcIface::CARD_UNKNOWN);
        });
}

void MemoryCard::MessageDone(TernmcIface::MessageChoices choice)
{
    if (!m_bWaitingForResponse)
        return;
    // The message answered came from the recording; the library has none up.
    if (FailOperationLeftByReplay())
    {
        m_bWaitingForResponse = false;
        return;
    }
    CallLibrary([&](TernmcIface::MemcardInterface &library) { library.MessageDone(choice); });
    m_bWaitingForResponse = false;
}

// --- Message controls ---

void MemoryCard::ShowMessages(bool show)
{
    m_bManualSave = show;
    SetMessageMode(TernmcIface::ID_ALLMESSAGES, show);
}

void MemoryCard::SetMessageMode(TernmcIface::MessageIds ids, bool show)
{
    if (m_pIMemcard != nullptr)
        m_pIMemcard->SetMessage(show ? TernmcIface::MESSAGE_SHOW : TernmcIface::MESSAGE_HIDE, ids);
}

void MemoryCard::ShowOnlyAutoSaveMessages()
{
    using namespace TernmcIface;
    m_bManualSave = false;
    for (MessageIds id : {ID_NOCARD, ID_BADCARD, ID_SAVE_FAILED})
        SetMessageMode(id, true);
    for (MessageIds id :
         {ID_CHECKINGFORCARD, ID_SAVE_READY, ID_SAVE_WARNING, ID_SAVE_COMPLETE, ID_LOAD_READY, ID_LOAD_WARNING,
          ID_LOAD_COMPLETE, ID_LOAD_FAILED, ID_DELETE_READY, ID_DELETE_WARNING, ID_DELETE_COMPLETE, ID_DELETE_FAILED})
        SetMessageMode(id, false);
}

void MemoryCard::StartBootSequence()
{
    m_bInBootSequence = true;
    m_FlowCommand = MCO_BootList;
    SetMessageMode(TernmcIface::ID_LOAD_COMPLETE, false);
}

void MemoryCard::EndBootSequence()
{
    m_bInBootSequence = false;
    SetMessageMode(TernmcIface::ID_LOAD_COMPLETE, true);
}

// --- Queries ---

bool MemoryCard::IsCardAvailable()
{
    return s_pThis != nullptr && (s_pThis->m_LastError == TernmcIface::STATUS_OK ||
                                  s_pThis->m_LastError == TernmcIface::STATUS_INSUFFICIENT_SPACE);
}

bool MemoryCard::IsCardBusy()
{
    const MemoryCard *card = s_pThis;
    if (card == nullptr)
        return false;
    return card->m_bLibraryBusy || card->IsAutoSaveIconVisible() || (card->m_bInAutoSave && !card->m_bWaitingForResponse);
}

// --- Autosave ---

void MemoryCard::StartAutoSave(bool force)
{
    if (!ShouldDoAutoSave(force) || FEDatabase == nullptr || !FEDatabase->bProfileLoaded)
        return;
    if (m_FlowCommand != MCO_AutoSave)
    {
        ShowAutoSaveIcon();
        m_FlowCommand = MCO_None;
    }
    if (m_bCardRemoved)
    {
        HandleAutoSaveError();
        return;
    }
    m_bInAutoSave = true;
    m_bCheckingCardForAutoSave = true;
    if (FEManager *manager = FEManager::Get())
        manager->bSuppressControllerError = true;
    ShowMessages(false);
    CheckCard(0);
}

void MemoryCard::DoAutoSave()
{
    m_bCheckingCardForAutoSave = false;
    if (m_FlowCommand == MCO_AutoSave)
    {
        ShowMessages(true);
        SetMessageMode(TernmcIface::ID_SAVE_READY, false);
    }
    else
        ShowOnlyAutoSaveMessages();
    char name[kNameSize + 1];
    GetProfileName(name);
    Save(name);
}

void MemoryCard::EndAutoSave()
{
    if (!m_bRetryAutoSave)
        m_MemOp = MO_NONE;
    m_bCheckingCardForAutoSave = false;
    m_bCheckingCardForOverwrite = false;
    m_bInAutoSave = false;
    if (FEManager *manager = FEManager::Get())
        manager->bSuppressControllerError = false;
    ShowMessages(true);
    HideAutoSaveIcon();
}

void MemoryCard::HandleAutoSaveError()
{
    if (m_FlowCommand == MCO_AutoSave || m_pFEScreen != nullptr)
    {
        if (UIMemcardBase *screen = GetMemcardScreen())
            screen->HandleAutoSaveError();
        return;
    }
    EnterCardScreens(kEnterAutoSaveError);
}

void MemoryCard::HandleAutoSaveOverwriteMessage()
{
    if (m_FlowCommand == MCO_AutoSave || m_pFEScreen != nullptr)
    {
        if (UIMemcardBase *screen = GetMemcardScreen())
            screen->HandleAutoSaveOverwriteMessage();
        return;
    }
    EnterCardScreens(kEnterAutoSaveOverwrite);
}

void MemoryCard::EnterCardScreens(uint32_t op)
{
    MemcardEnter(nullptr, nullptr, op, nullptr, nullptr, 0, 0);
}

void MemoryCard::ReleasePendingMessage()
{
    delete m_PendingMessage;
    m_PendingMessage = nullptr;
}

void MemoryCard::HideAutoSaveIcon()
{
    if (!m_bAutoSaveIconShowing)
        return;
    m_bAutoSaveIconShowing = false;
    if (cFEng::mInstance == nullptr)
        return;
    cFEng::mInstance->QueuePackageMessage(FEHashUpper("SAVE_DONE"), kAutoSaveOverlay, nullptr);
    cFEng::mInstance->QueuePackageMessage(FEHashUpper("SHOW_INCOMING"), nullptr, nullptr);
}

bool MemoryCard::IsAutoSaveIconVisible() const
{
    if (m_bAutoSaveIconShowing)
        return true;
    if (cFEng::mInstance == nullptr)
        return false;
    FEObject *group = FEngFindObject(kAutoSaveOverlay, FEHashUpper("AUTOSAVE_ICON_GROUP"));
    return group != nullptr &&
           (FEngIsScriptSet(group, FEHashUpper("LEAVE")) || FEngIsScriptSet(group, FEHashUpper("APPEAR")));
}

// --- The frame ---

void MemoryCard::Tick(int elapsedMs)
{
    // The disc-error pass ticks the card while an input recording waits on its own file, which a
    // capture and its replay do at other points: an answer then would not repeat.
    if (Joylog::IsPaused())
        return;
    FailOperationLeftByReplay();
    if (m_MemOp == MO_NONE && m_ReqOp != MO_NONE)
        ProcessTask();
    if (m_bAutoSaveRequested && m_bHUDLoaded && IsClearForAutoSave())
    {
        m_bAutoSaveRequested = false;
        m_bHUDLoaded = false;
        StartAutoSave(false);
    }
    CallLibrary([&](TernmcIface::MemcardInterface &library)
                { library.Update(uint32_t(elapsedMs > 0 ? elapsedMs : 0)); });
    UpdateControllerErrors();
}

void MemoryCard::UpdateControllerErrors()
{
    FEManager *manager = FEManager::Get();
    if (FEDatabase == nullptr || FEDatabase->IsOptionsMode() || manager == nullptr)
        return;
    cFEng *feng = cFEng::mInstance;
    const bool cardScreen = feng != nullptr && (feng->IsPackagePushed(kCardScreenPackage) ||
                                                feng->IsPackagePushed(kInGameCardScreenPackage));
    if ((cardScreen || IsAutoSaveIconVisible()) && (manager->bAllowControllerError || TheGameFlowManager.IsInGame()))
    {
        if (feng != nullptr &&
            (feng->IsPackagePushed("InGamePhotoMaster.fng") || feng->IsPackagePushed("PostRace_Pursuit.fng")))
            m_bNonSilentAutoSave = true;
        m_bNeedToAllowControllerErrors = true;
        manager->bAllowControllerError = false;
        manager->bSuppressControllerError = true;
        return;
    }
    if (cardScreen || IsAutoSaveIconVisible() || !m_bNeedToAllowControllerErrors)
        return;
    m_bNeedToAllowControllerErrors = false;
    if (manager->bAllowControllerError)
        return;
    if (m_bNonSilentAutoSave)
    {
        // Kept on purpose: the photo-finish and post-race pursuit screens give errors back themselves.
        m_bNonSilentAutoSave = false;
        return;
    }
    manager->bAllowControllerError = true;
    manager->bSuppressControllerError = false;
}
