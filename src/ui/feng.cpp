/*
 * Runs the UI engine for the game: advances and draws it, and hands it screens and messages.
 * Unless told not to, a screen queued over an unpaused race requests the pause and puts a
 * background beneath itself; popping the last screen lifts the pause and disables the pads. Error
 * screens are pushed at once instead of queued, and mErrorPackages records whether each one added
 * a pause request, so its removal knows whether to lift one. The service calls also notice when an
 * awaited screen failed to come up, and then let the race go on.
 */
#include "ui/feng.h"

#include "audio/sound_control.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "gameplay/inis.h"
#include "host/os_report.h"
#include "hud/hide_hud_entry.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_manager.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/feng_game_interface.h"
#include "ui/feng_object_visitors.h"
#include "ui/feng_render.h"
#include "ui/fengine.h"
#include "ui/fe_package_data.h"
#include "ui/fe_package_manager.h"
#include "ui/feng_joy_input.h"

#include <cstring>

cFEng *cFEng::mInstance = nullptr;

namespace
{
bool Racing()
{
    return TheGameFlowManager.IsInGame();
}

// Turns a target code into the object pointer that the engine's QueueMessage takes, so codes and
// real objects travel through one parameter.
FEObject *Target(intptr_t target)
{
    return FEMsgTargetObject(target);
}
} // namespace

void cFEng::Init()
{
    // A second call does nothing, so the game interface has to exist before the first one: one
    // created later is not connected here.
    if (mInstance)
        return;
    mInstance = new cFEng(cFEngGameInterface::pInstance);
    if (cFEngGameInterface::pInstance)
        cFEngGameInterface::pInstance->SetEngine(mInstance->mFEng);
}

cFEng::cFEng(FEGameInterface *gameInterface) : mFEng(new FEngine)
{
    mFEng->SetInterface(gameInterface);
    mFEng->SetNumJoyPads(2);
    mFEng->SetInitialState();
    mFEng->SetExecution(true);
}

cFEng::~cFEng()
{
    delete mFEng;
}

void cFEng::Service()
{
    // Time is passed as 1200 ticks a second, fractions cut: half a second gives 600. It is real
    // time, so screens keep animating while the world stands still.
    const long ticks = static_cast<long>(RealTimeElapsed * 1200.0f);
    const bool running = Racing() && WorldTimeElapsed > 0.0f;
    mFEng->Update(ticks, running ? 1u : 0u);
    // The check follows the update, so it sees the queue and the package list as the update left
    // them.
    LeaveABackgroundLeftAlone();
}

void cFEng::ServiceFengOnly()
{
    // No ticks pass: the engine gets an update without its animations being advanced.
    mFEng->Update(0, 0);
    LeaveABackgroundLeftAlone();
}

void cFEng::LeaveABackgroundLeftAlone()
{
    // Nothing is judged while commands wait or an error screen is up, because the awaited screen
    // may still arrive; the name is kept for a later call.
    if (mAwaitedScreen[0] == '\0' || mFEng->IsErrorScreenMode() || mFEng->GetNumQueuedCommands() != 0)
        return;
    const bool arrived = IsPackagePushed(mAwaitedScreen);
    char awaited[sizeof(mAwaitedScreen)];
    bSafeStrCpy(awaited, mAwaitedScreen, sizeof(awaited));
    // Each watch is decided once. The name is cleared whatever the outcome, and the local copy
    // serves the message below.
    mAwaitedScreen[0] = '\0';
    // The screen the pause was taken for could not be loaded (its push failed or its switch was
    // refused): the background alone (or nothing, where the background could not be loaded either)
    // would be left over a paused race with nothing to answer the pads, so it goes and the pause
    // with it.
    const int screens = mFEng->GetNumPackagesBelowPriority(kPersistentPriority);
    if (arrived || !Racing() || screens > 1 || (screens == 1 && !IsPackagePushed(kInGameBackground)))
        return;
    bReleasePrintf("citydrive front end: \"%s\" did not come up: the race goes on\n", awaited);
    // With no screens at all this queues no pop but still reaches the part that lifts the pause.
    QueuePackagePop(0);
}

void cFEng::DrawForeground()
{
    mFEng->Render();
}

// ---- the package stack ----

void cFEng::QueuePush(const char *pPackageName, intptr_t pArg, unsigned long ControlMask, bool pSuppressSimPause,
                      bool switching)
{
    FEManager *manager = FEManager::Get();
    // A pause that is already held is not requested again, and then no background is pushed and no
    // screen is watched.
    if (Racing() && !pSuppressSimPause && manager->mPauseRequests <= 0)
    {
        manager->RequestPauseSimulation(pPackageName);
        HideEverySingleHud();
        // A switch replaces what holds control when it runs, so a first switch takes the place
        // of this background: kept as the system has it (the pause and its lifting are the same).
        // One whose pop is queued already (every screen is going) is not kept: a new one comes.
        if (!IsPackagePushed(kInGameBackground) || mFEng->GetNumPackagesBelowPriority(kPersistentPriority) == 0)
            mFEng->QueuePackagePush(kInGameBackground, 0);
        // A name too long to keep is not watched (a cut name would never be found pushed).
        const char *name = pPackageName ? pPackageName : "";
        if (strlen(name) < sizeof(mAwaitedScreen))
            bSafeStrCpy(mAwaitedScreen, name, sizeof(mAwaitedScreen));
        else
            mAwaitedScreen[0] = '\0';
    }
    // The argument is stored before the push is queued, so it is in place when the engine gets to
    // the package.
    FEPackageManager::SetPackageDataArg(pPackageName, pArg);
    if (bReportPackages)
        OSReport("citydrive front end: %s \"%s\"\n", switching ? "switches to" : "pushes",
                 pPackageName ? pPackageName : "");
    const uint32_t mask = static_cast<uint32_t>(ControlMask);
    if (switching)
        mFEng->QueuePackageSwitch(pPackageName, mask);
    else
        mFEng->QueuePackagePush(pPackageName, mask);
    // QueuePackagePop disables the pads when the last screen goes, so a new screen has to bring
    // them back.
    if (cFEngJoyInput::mInstance && !cFEngJoyInput::IsJoyEnabled(cFEngJoyInput::kPortAll))
        cFEngJoyInput::JoyEnable(cFEngJoyInput::kPortAll, true);
}

void cFEng::QueuePackagePush(const char *pPackageName, intptr_t pArg, unsigned long ControlMask, bool pSuppressSimPause)
{
    QueuePush(pPackageName, pArg, ControlMask, pSuppressSimPause, false);
}

void cFEng::QueuePackageSwitch(const char *pPackageName, intptr_t pArg, unsigned long ControlMask,
                               bool pSuppressSimPause)
{
    QueuePush(pPackageName, pArg, ControlMask, pSuppressSimPause, true);
}

void cFEng::QueuePackagePop(int numPackagesToPop)
{
    const int screens = mFEng->GetNumPackagesBelowPriority(kPersistentPriority);
    // Zero, a negative number or more than there are means every screen: with 3 screens, 0 and 5
    // both give 3. Persistent packages are not counted and so not popped.
    int count = numPackagesToPop <= 0 || numPackagesToPop > screens ? screens : numPackagesToPop;
    // The backdrop goes with the last screen over it: left alone it would hold the race paused
    // with nothing to answer the pads.
    if (screens - count == 1 && OnlyTheBackgroundBelow(count))
        ++count;
    for (int i = 0; i < count; ++i)
        mFEng->QueuePackagePop();
    // The count already takes the pops queued above into account, so zero here means that no
    // screen will be left once they have run.
    if (mFEng->GetNumPackagesBelowPriority(kPersistentPriority) > 0)
        return;
    // The last screen goes ("InGameBackground.fng" is a screen too): the pause and the pads with it.
    if (Racing() && FEManager::Get()->mPauseRequests > 0)
        FEManager::Get()->RequestUnPauseSimulation("QueuePackagePop");
    if (cFEngJoyInput::mInstance && cFEngJoyInput::IsJoyEnabled(cFEngJoyInput::kPortAll))
        cFEngJoyInput::JoyDisable(cFEngJoyInput::kPortAll, true);
}

bool cFEng::OnlyTheBackgroundBelow(int popped) const
{
    // With commands waiting the stack that stays is not known yet.
    if (popped <= 0 || mFEng->GetNumQueuedCommands() != 0)
        return false;
    // The list runs from the bottom up, so the first package below the persistent priority is the
    // one that stays when the caller leaves just one.
    for (FEPackage *package = mFEng->GetPackageList().GetFirstPackage(); package; package = package->GetNext())
        if (package->Priority < kPersistentPriority)
            return package->GetName() && strcmp(package->GetName(), kInGameBackground) == 0;
    return false;
}

void cFEng::PushNoControlPackage(const char *pPackageName, int pPriority)
{
    // Pushed at once with an empty control mask, with neither pause nor pads touched. The priority
    // is cut to 8 bits, so 256 would become 0.
    mFEng->PushPackage(pPackageName, static_cast<unsigned char>(pPriority), 0);
}

void cFEng::PopNoControlPackage(const char *pPackageName)
{
    mFEng->UnloadPackage(FindPackageActive(pPackageName));
}

void cFEng::PushErrorPackage(const char *pPackageName, intptr_t pArg, unsigned long ControlMask)
{
    // Without a database a package already up is not pushed again; with one, the same name can be
    // stacked, each push having its own entry.
    if (FEDatabase == nullptr && IsPackagePushed(pPackageName))
        return;
    // The room is checked before anything is pushed, so a full table leaves the mode, the pause
    // and the packages as they were.
    if (mNumErrorPackages == kMaxErrorPackages)
    {
        bReleasePrintf("cFEng: no room for the error package %s\n", pPackageName ? pPackageName : "(null)");
        return;
    }
    FEPackageManager::SetPackageDataArg(pPackageName, pArg);
    FEPackage *package =
        mFEng->PushPackage(pPackageName, FE_PACKAGE_PRIORITY_ERROR, static_cast<uint32_t>(ControlMask));
    // Without its screen the error mode would hold every other package with nothing to show.
    if (!package)
    {
        bReleasePrintf("cFEng: the error package %s is not available\n", pPackageName ? pPackageName : "(null)");
        return;
    }
    package->bErrorScreen = true;
    // The engine offers a toggle, not a setter: without this test a second error screen would
    // switch the mode off.
    if (!mFEng->IsErrorScreenMode())
        mFEng->ToggleErrorScreenMode();
    FEManager *manager = FEManager::Get();
    // When something else has already paused the game, the first error screen adds no request.
    const bool addPause = !(manager->mPauseRequests > 0 && !bWasPaused);
    if (addPause)
    {
        bWasPaused = true;
        manager->RequestPauseSimulation(pPackageName);
        PauseAllSystems();
    }
    mErrorPackages[mNumErrorPackages++] = ErrorPackage{package, addPause};
}

bool cFEng::UnloadNewestErrorPackage(bool &addedPause)
{
    // With no error screens the index is -1, which the range check turns into a plain false.
    return UnloadErrorPackageAt(mNumErrorPackages - 1, addedPause);
}

bool cFEng::UnloadErrorPackageAt(int index, bool &addedPause)
{
    addedPause = false;
    if (index < 0 || index >= mNumErrorPackages)
        return false;
    // The pointer is taken first, because dropping the entry shifts the later ones into its slot.
    FEPackage *package = mErrorPackages[index].package;
    // The entry goes before the package does: an ErrorPackageUnloading for this package then finds
    // no match, and lifting the pause is left to the caller through addedPause.
    addedPause = DropErrorEntry(index);
    // What the screen queued before it goes is still delivered (a queued pop would come after it).
    mFEng->ProcessMessageQueue();
    mFEng->UnloadPackage(package);
    LeaveErrorModeAfterTheLast();
    return true;
}

bool cFEng::DropErrorEntry(int index)
{
    // Read before the shift overwrites it. Order is kept, so the last entry remains the newest:
    // dropping index 1 of A, B, C leaves A, C.
    const bool addedPause = mErrorPackages[index].addedPause;
    for (int i = index + 1; i < mNumErrorPackages; ++i)
        mErrorPackages[i - 1] = mErrorPackages[i];
    --mNumErrorPackages;
    return addedPause;
}

void cFEng::LeaveErrorModeAfterTheLast()
{
    // The mode stays while another error screen is up, so nothing runs over it.
    if (mNumErrorPackages == 0 && mFEng->IsErrorScreenMode())
        mFEng->ToggleErrorScreenMode();
}

// For an error package that goes by another way than the pop calls: it does their bookkeeping and
// lifts the pause, but does not unload the package itself. A package without an entry is ignored.
void cFEng::ErrorPackageUnloading(FEPackage *package)
{
    for (int i = mNumErrorPackages - 1; i >= 0; --i)
        if (mErrorPackages[i].package == package)
        {
            const bool addedPause = DropErrorEntry(i);
            LeaveErrorModeAfterTheLast();
            if (addedPause)
                LiftErrorPause();
            // The entries have just been shifted, so the loop must not go on.
            return;
        }
}

void cFEng::LiftErrorPause()
{
    const bool database = FEDatabase != nullptr;
    ResumeAllSystems(database);
    // With a database the request is lifted only if one is outstanding; without one it is lifted
    // unconditionally, and the pad actions are not flushed.
    if (!database || FEManager::Get()->mPauseRequests > 0)
        FEManager::Get()->RequestUnPauseSimulation("PopErrorPackage");
}

void cFEng::PopErrorPackage()
{
    PopErrorPackageAt(mNumErrorPackages - 1);
}

void cFEng::PopErrorPackageNamed(const char *pPackageName)
{
    // Searched from the newest, so of two entries with one name the later goes first. A null or
    // unknown name removes nothing.
    for (int i = mNumErrorPackages - 1; i >= 0; --i)
    {
        const char *name = mErrorPackages[i].package->GetName();
        if (pPackageName && name && strcmp(name, pPackageName) == 0)
        {
            PopErrorPackageAt(i);
            return;
        }
    }
}

void cFEng::PopErrorPackageAt(int index)
{
    bool addedPause = false;
    if (!UnloadErrorPackageAt(index, addedPause))
        return;
    // The engine gets one update without the package before sound, scenes and simulation resume.
    ServiceFengOnly();
    if (addedPause)
        LiftErrorPause();
}

void cFEng::PopErrorPackage(int port)
{
    FEManager *manager = FEManager::Get();
    // Port 4 clears the flag of every port, any other value just its own. The flags are cleared
    // even when no error screen is up.
    for (int i = 0; i < FE_NUM_CONTROLLER_PORTS; ++i)
        if (port == 4 || port == i)
            manager->bWantControllerError[i] = false;
    bool addedPause = false;
    // The newest error screen is removed whatever it was shown for; if it added no pause, there is
    // nothing to lift.
    if (!UnloadNewestErrorPackage(addedPause) || !addedPause)
        return;
    bool pending = false;
    for (bool wanted : manager->bWantControllerError)
        pending = pending || wanted;
    // If port 1 is answered while port 0 is still wanted, sound and scenes stay paused, but this
    // screen's own request is lifted all the same, which keeps requests and releases in step.
    if (!pending)
        ResumeAllSystems(true);
    manager->RequestUnPauseSimulation("PopErrorPackage");
}

void cFEng::PauseAllSystems()
{
    if (INIS *nis = INIS::Get())
        nis->Pause();
    SoundPause(true, ePAUSE_ERROR);
    SetSoundControlState(true, SNDSTATE_ERROR, "PauseAllSystems");
}

void cFEng::ResumeAllSystems(bool flushActions)
{
    // Undoes PauseAllSystems with the same pause reason and sound state, so both must change
    // together.
    SoundPause(false, ePAUSE_ERROR);
    SetSoundControlState(false, SNDSTATE_ERROR, "PauseAllSystems");
    if (INIS *nis = INIS::Get())
        nis->UnPause();
    if (flushActions && cFEngJoyInput::mInstance)
        cFEngJoyInput::mInstance->FlushActions();
}

int cFEng::GetNumErrorPackages() const
{
    int count = 0;
    // Counted from the engine's list, not from mErrorPackages: while UnloadErrorPackageAt delivers
    // the last messages, the departing screen has no entry any more but still counts here.
    for (FEPackage *package = mFEng->GetPackageList().GetFirstPackage(); package; package = package->GetNext())
        count += package->bErrorScreen ? 1 : 0;
    return count;
}

// ---- look-ups ----

FEPackage *cFEng::FindPackageActive(const char *pPackageName) const
{
    if (!pPackageName || !*pPackageName)
        return nullptr;
    return static_cast<FEPackage *>(mFEng->GetPackageList().Packages.FindNode(pPackageName));
}

FEPackage *cFEng::FindPackageIdle(const char *pPackageName) const
{
    if (!pPackageName || !*pPackageName)
        return nullptr;
    return mFEng->FindIdlePackage(pPackageName);
}

// While a screen constructor runs, the package being built is on no engine list yet: the package
// manager answers.
FEPackage *cFEng::FindPackage(const char *pPackageName) const
{
    // The manager alone is asked in this case, so a name it does not know gives null without a
    // look at the engine's lists.
    if (FEPackageData::IsInScreenConstructor())
        return pPackageName && *pPackageName ? FEPackageManager::FindPackage(pPackageName) : nullptr;
    // An active package wins over an idle one of the same name.
    FEPackage *package = FindPackageActive(pPackageName);
    return package ? package : FindPackageIdle(pPackageName);
}

bool cFEng::IsPackagePushed(const char *pPackageName) const
{
    // Idle packages do not count as pushed; outside a constructor only the active list is
    // searched.
    if (FEPackageData::IsInScreenConstructor())
        return pPackageName && FEPackageManager::FindPackage(pPackageName) != nullptr;
    return FindPackageActive(pPackageName) != nullptr;
}

bool cFEng::IsPackageInControl(const char *pPackageName) const
{
    const FEPackage *package = mFEng->FindPackageWithControl();
    return package && pPackageName && package->GetName() && strcmp(package->GetName(), pPackageName) == 0;
}

int cFEng::NumScreensAbove(const char *pPackageName) const
{
    const FEPackage *package = FindPackageActive(pPackageName);
    int above = 0;
    // A package that is not active gives 0, the same as the topmost screen, so callers cannot tell
    // the two apart. Persistent and error packages above it are skipped if their priority is not
    // below kPersistentPriority.
    if (package)
        for (const FEPackage *p = package->GetNext(); p; p = p->GetNext())
            above += p->Priority < kPersistentPriority ? 1 : 0;
    return above;
}

// ---- messages ----

void cFEng::QueueMessage(unsigned int pMessage, const char *pPackageName, FEObject *to, unsigned int controlMask)
{
    // A name that is not found drops the message; only a null name broadcasts.
    if (pPackageName)
    {
        if (FEPackage *package = FindPackage(pPackageName))
            mFEng->QueueMessage(pMessage, nullptr, package, to, controlMask);
        return;
    }
    // A broadcast runs from the top package down and ignores controlMask, passing 0 instead.
    for (FEPackage *package = mFEng->GetPackageList().GetLastPackage(); package; package = package->GetPrev())
        mFEng->QueueMessage(pMessage, nullptr, package, to, 0);
}

void cFEng::QueueGameMessage(unsigned int pMessage, const char *pPackageName, unsigned int controlMask)
{
    QueueMessage(pMessage, pPackageName, Target(FE_MSG_TARGET_GAME), controlMask);
}

void cFEng::QueueGameMessagePkg(unsigned int pMessage, FEPackage *topkg)
{
    mFEng->QueueMessage(pMessage, nullptr, topkg, Target(FE_MSG_TARGET_GAME), 0);
}

void cFEng::QueuePackageMessage(unsigned int pMessage, const char *pPackageName, FEObject *obj)
{
    // Without an object the message goes to the package itself. The 0xFF mask reaches the engine
    // only with a package name, as a broadcast replaces it with 0.
    QueueMessage(pMessage, pPackageName, obj ? obj : Target(FE_MSG_TARGET_PACKAGE), 0xFF);
}

void cFEng::QueueSoundMessage(unsigned int pMessage, const char *pPackageName)
{
    // A null name finds no package, so unlike the calls above this one does not broadcast.
    if (FEPackage *package = FindPackage(pPackageName))
        mFEng->QueueMessage(pMessage, nullptr, package, Target(FE_MSG_TARGET_SOUND), 0);
}

void cFEng::MakeLoadedPackagesDirty()
{
    ObjectDirtySetter dirty;
    // Only active packages are walked; idle ones keep their objects' state.
    for (FEPackage *package = mFEng->GetPackageList().GetFirstPackage(); package; package = package->GetNext())
        package->ForAllObjects(dirty);
}

namespace
{
char gLoadingScreenPackage[64] = {};
} // namespace

void SetLoadingScreenPackageName(const char *package)
{
    // The name is copied, so the caller's string need not outlive the call; null stores an empty
    // name, and at most 63 characters fit.
    bSafeStrCpy(gLoadingScreenPackage, package ? package : "", sizeof(gLoadingScreenPackage));
}

const char *GetLoadingScreenPackageName()
{
    // Never null, and empty until a name is set. The pointer is to the shared buffer, so the next
    // set changes the text under whoever kept it.
    return gLoadingScreenPackage;
}
