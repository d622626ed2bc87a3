/*
 * Builds the list of front-end packages for the build's region and display, then steps or jumps
 * through it by queueing package changes on the front end. Init creates the single instance, whose
 * constructor fills the list and registers the first screen; after that the boot screens ask for
 * the next one or for a jump. A move updates CurrentScreen first, and reaching the tail node calls
 * Destroy, which deletes the manager from inside its own method. Callers must therefore fetch the
 * manager again through Get after a move.
 */
#include "menus/boot_flow_manager.h"

#include "audio/jvx_sound.h"
#include "base/bstring.h"
#include "main/build_region.h"
#include "menus/in_game_screens_entry.h"
#include "render/video_mode.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"

namespace
{
// All four lists hold the same packages; they stay apart so that a display or region can differ.
constexpr BootFlowList sBootFlowNTSC = {"MC_Bootup_GC.fng", "LS_Logo.fng",       "LS_PSA.fng",  "CITY_LS_AttractFMV.fng",
                                        "CITY_LS_Splash.fng", "MC_Main_GC.fng", "MainMenu.fng"};
constexpr BootFlowList sBootFlowWideScreen = {"MC_Bootup_GC.fng",   "LS_Logo.fng",    "LS_PSA.fng",
                                              "CITY_LS_AttractFMV.fng", "CITY_LS_Splash.fng", "MC_Main_GC.fng",
                                              "MainMenu.fng"};
constexpr BootFlowList sBootFlowPAL = {"MC_Bootup_GC.fng",   "LS_Logo.fng",    "LS_PSA.fng",  "CITY_LS_AttractFMV.fng",
                                       "CITY_LS_Splash.fng", "MC_Main_GC.fng", "MainMenu.fng"};
constexpr BootFlowList sBootFlowPALWidescreen = {"MC_Bootup_GC.fng",   "LS_Logo.fng",    "LS_PSA.fng",
                                                 "CITY_LS_AttractFMV.fng", "CITY_LS_Splash.fng", "MC_Main_GC.fng",
                                                 "MainMenu.fng"};

// Only part of a package name, so the jump finds CITY_LS_AttractFMV.fng without depending on its
// prefix.
constexpr const char *kAttractSubString = "AttractFMV";

cFEng *Feng()
{
    return cFEng::mInstance;
}
} // namespace

const BootFlowList &BootFlowManager::GetBootFlowList(bool pal, bool widescreen)
{
    if (pal)
        return widescreen ? sBootFlowPALWidescreen : sBootFlowPAL;
    return widescreen ? sBootFlowWideScreen : sBootFlowNTSC;
}

void BootFlowManager::Init()
{
    if (!mInstance)
        mInstance = new BootFlowManager;
}

void BootFlowManager::Destroy()
{
    if (mInstance)
    {
        delete mInstance;
        // Cleared so that Get reports no flow and a later Init can build a new one.
        mInstance = nullptr;
        CarViewer::ShowAllCars();
    }
    // Outside the test above, so the music is requested even when no flow was running.
    if (g_pJVXSound)
        g_pJVXSound->PlayFEMusic(-1);
}

BootFlowManager::BootFlowManager()
{
    Build(GetBootFlowList(BuildRegion::IsPal(), eIsWidescreen()), BuildRegion::IsPal());
    CurrentScreen = First();
    if (CurrentScreen)
        FEManager::Get()->SetFirstScreen(CurrentScreen->Name, 0, 0);
}

BootFlowManager::~BootFlowManager()
{
    // Each node is unlinked before it is deleted, so the list never points at freed memory.
    while (!BootFlowScreens.IsEmpty())
        delete BootFlowScreens.RemoveHead();
}

void BootFlowManager::Build(const BootFlowList &list, bool pal)
{
    for (const char *name : list)
    {
        if (!name || !*name)
            continue;
        if (pal && bStrICmp(name, kLanguageSelectPackage) == 0 && !BuildRegion::ShowLanguageSelect())
            continue;
        BootFlowScreens.AddTail(new BootFlowScreen(name));
    }
}

int BootFlowManager::NumScreens() const
{
    int count = 0;
    for (const BootFlowScreen *s = First(); s; s = After(s))
        ++count;
    return count;
}

void BootFlowManager::ChangeToNextBootFlowScreen(int param)
{
    if (!CurrentScreen)
        return;
    // On the last node this is null, and the call ends with nothing queued and CurrentScreen
    // unchanged.
    BootFlowScreen *next = After(CurrentScreen);
    if (!next)
        return;
    CurrentScreen = next;
    if (cFEng *feng = Feng())
        feng->QueuePackageSwitch(CurrentScreen->Name, 0, param, false);
    // The name handed to the queue outlives the node that Destroy deletes, because it points at a
    // string literal in the lists above. No member may be touched after this call.
    if (IsLast(CurrentScreen))
        Destroy(); // deletes this
}

void BootFlowManager::JumpTo(BootFlowScreen *screen)
{
    CurrentScreen = screen;
    if (cFEng *feng = Feng())
    {
        // The pop goes into the queue ahead of the push; the other way round, the new package
        // would be popped with the rest.
        feng->QueuePackagePop(0);
        feng->QueuePackagePush(screen->Name, 0, 0, false);
    }
    if (IsLast(screen))
        Destroy(); // deletes this
}

void BootFlowManager::JumpToHead()
{
    if (BootFlowScreen *head = First())
        JumpTo(head);
}

bool BootFlowManager::JumpToScreen(const char *package)
{
    BootFlowScreen *screen = FindScreen(package);
    if (!screen)
        return false;
    JumpTo(screen);
    return true;
}

bool BootFlowManager::DoAttract()
{
    BootFlowScreen *screen = FindScreenSubStr(kAttractSubString);
    if (!screen)
        return false;
    JumpTo(screen);
    return true;
}

BootFlowScreen *BootFlowManager::FindScreen(const char *name)
{
    if (!name)
        return nullptr;
    for (BootFlowScreen *s = First(); s; s = After(s))
        if (bStrICmp(s->Name, name) == 0)
            return s;
    return nullptr;
}

BootFlowScreen *BootFlowManager::FindScreenSubStr(const char *text)
{
    if (!text)
        return nullptr;
    for (BootFlowScreen *s = First(); s; s = After(s))
        if (bStrStr(s->Name, text))
            return s;
    return nullptr;
}
