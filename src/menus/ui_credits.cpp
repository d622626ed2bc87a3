/*
 * Rolls the credits by cloning a model string once for each line of a text file. Start loads and
 * wraps the file when the package is ready; each kNextLineCue then adds one clone to the package
 * and runs its rolling script. When a line reports kLineFinished it is only noted, and the next
 * tick removes and deletes it. Accept or back queues a leave message, and the actual change of
 * screen waits for FE_MSG_EXIT_COMPLETE.
 */
#include "menus/ui_credits.h"

#include "data/bfile.h"
#include "data/disc_report.h"
#include "hud/game_won_screen.h"
#include "main/build_region.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_screen_hashes.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_render.h"
#include "ui/language.h"

#include <cstring>

namespace
{
constexpr uint32_t kBeatGameHidden = 0x0BF41045;
constexpr uint32_t kBeatGameCue = 0x3111B806;
constexpr uint32_t kMenuHidden = 0xEB4CF244;
constexpr uint32_t kMenuCue = 0x8CB81F09;
constexpr uint32_t kMsgLeaveScreen = 0x587C018B; // "LEAVE_SCREEN"

bool BeatGame()
{
    return FEDatabase != nullptr && FEDatabase->IsBeatGameMode();
}

void Hide(const char *package, uint32_t hash)
{
    if (FEObject *object = FEngFindObject(package, hash))
        FEngSetInvisible(object);
}

// Compares addresses and never reads through object, so a pointer whose object has already left
// the package just gives false.
bool IsTopLevelObject(const FEPackage *package, const FEObject *object)
{
    for (const FEObject *o = package ? package->GetFirstObject() : nullptr; o != nullptr; o = o->GetNext())
        if (o == object)
            return true;
    return false;
}
} // namespace

// The mode is read once here, so the cue, the rolling script and the way out agree even if the
// database changes later.
uiCredits::uiCredits(ScreenConstructorData *sd) : MenuScreen(sd), mBeatGame(BeatGame())
{
    Hide(GetPackageName(), mBeatGame ? kBeatGameHidden : kMenuHidden);
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageMessage(mBeatGame ? kBeatGameCue : kMenuCue, GetPackageName(), nullptr);
}

uiCredits::~uiCredits()
{
    // Covers a screen destroyed without FE_MSG_EXIT_COMPLETE, which otherwise unloads the file
    // first.
    uf_.Unload();
}

// Only English takes a prefix, and America is tested first: english with america set gives
// CREDITS\NA_ plus the language name and .TXT, while any other language ignores both flags.
void uiCredits::BuildFileName(char *buffer, int size, int language, bool america, bool europe)
{
    const char *prefix = "";
    if (language == eLANGUAGE_ENGLISH)
        prefix = america ? "NA_" : europe ? "UK_" : "";
    // English outside the two regions reads the English credits without a prefix; the German
    // credits there would be the wrong language.
    FEngSNPrintf(buffer, size, "CREDITS\\%s%s.TXT", prefix, GetLanguageName(static_cast<eLanguages>(language)));
}

void uiCredits::BuildFileName(char *buffer, int size)
{
    BuildFileName(buffer, size, GetCurrentLanguage(), BuildRegion::IsAmerica(), BuildRegion::IsEurope());
}

void uiCredits::Start()
{
    char name[64];
    BuildFileName(name, sizeof(name));
    // A file that leaves nothing to roll is said once; the screen still shows and leaves as usual.
    if (!uf_.Load(name))
        DiscReportFileLeftOut(name, bFileExists(name) ? "the file cannot be read: the credits roll nothing"
                                                      : "the file is not on the disc: the credits roll nothing");
    else if (!uf_.HasLine())
        DiscReportFileLeftOut(name, bFileSize(name) == 0 ? "the file is empty: the credits roll nothing"
                                                         : "the file holds no line: the credits roll nothing");
    // Wrapping comes before the first cue, because RollNextLine takes its pieces already cut to
    // the column limit.
    uf_.LineWrap(kWrapColumns);
    prototypeStr_ = FEngFindString(GetPackageName(), FEHashUpper("CreditsArea"));
    initComplete_ = true;
}

void uiCredits::RollNextLine()
{
    if (!initComplete_ || prototypeStr_ == nullptr || GetPackage() == nullptr)
        return;
    // After the last piece the roll begins again at the first, so the credits repeat until the
    // player leaves. With no piece at all, nothing is added.
    uint16_t *line = uf_.Next();
    if (line == nullptr)
        line = uf_.First();
    // The first piece may be empty (a file of a mark alone, or an empty first line).
    if (line != nullptr && *line == 0)
        line = uf_.Next();
    if (line == nullptr)
        return;
    auto *copy = static_cast<FEString *>(prototypeStr_->Clone(false));
    if (copy == nullptr)
        return;
    // The copy takes over the model's data block, but only if both exist and have equal sizes, so
    // the copy never writes past its own block.
    if (copy->pData != nullptr && prototypeStr_->pData != nullptr && copy->DataSize == prototypeStr_->DataSize)
        std::memcpy(copy->pData, prototypeStr_->pData, copy->DataSize);
    FESetString(copy, line);
    copy->Flags |= FF_DirtyCode;
    FEngSetScript(copy, FEHashUpper(mBeatGame ? "RollCredit_ENDGAME" : "RollCredit"), true);
    // From here the line lives in the package's object list until DeletePending takes it out.
    GetPackage()->Objects.AddTail(copy);
}

void uiCredits::DeletePending()
{
    FEObject *object = pendingDelete_;
    // Cleared before the checks, so that a rejected object is not tried again on the next tick.
    pendingDelete_ = nullptr;
    // Only a rolled line is ours to delete, never the model string or another package object.
    if (object == nullptr || object == prototypeStr_ || !IsTopLevelObject(GetPackage(), object))
        return;
    // Unlinked and dropped from the render cache before the delete, or both would keep a pointer
    // to freed memory.
    GetPackage()->Objects.RemNode(object);
    cFEngRender::Get()->RemoveCachedRender(object);
    delete object;
}

void uiCredits::NotificationMessage(uint32_t msg, FEObject *object, uint32_t, uintptr_t)
{
    switch (msg)
    {
        case FE_MSG_INIT_COMPLETE:
            // A repeated init message must not load the file again and restart the roll.
            if (!mStarted)
                Start();
            mStarted = true;
            return;
        case kNextLineCue:
            RollNextLine();
            return;
        case kLineFinished:
            // Deletion waits for the tick, so that the object is not destroyed while its own
            // message is still being handled.
            pendingDelete_ = object;
            return;
        case FE_MSG_TICK:
            if (pendingDelete_ != nullptr)
                DeletePending();
            return;
        case FE_MSG_PAD_ACCEPT:
            // Accept leaves only after the beaten game; from the menu the back button is the way
            // out.
            if (mBeatGame)
                if (cFEng *feng = cFEng::Get())
                    feng->QueuePackageMessage(kMsgLeaveScreen, GetPackageName(), nullptr);
            return;
        case FE_MSG_PAD_BACK:
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageMessage(kMsgLeaveScreen, GetPackageName(), nullptr);
            return;
        case FE_MSG_EXIT_COMPLETE:
            uf_.Unload();
            // A line cue that still arrives after the unload now returns at once in RollNextLine.
            initComplete_ = false;
            // After the beaten game the end-of-game sequence goes on from here.
            if (mBeatGame)
            {
                FEGameWonScreen::QueuePackageSwitchForNextScreen();
                return;
            }
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageSwitch("MainMenu_Sub.fng", 0, GetPackage() ? GetPackage()->Controllers : 0xFF,
                                         false);
            return;
        default:
            return;
    }
}
