// The UI engine's package stack, idle list, message queue, package commands and frame update.
#include "base/bprintf.h"
#include "ui/fe_game_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_memory.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fengine.h"

namespace
{
// The part of a name after its last '/' or '\', or null when it has neither.
const char *FEAfterLastSeparator(const char *name)
{
    // Null means no separator at all; a name that ends in one gives a pointer to its empty tail
    // instead. "menus/Main" gives "Main".
    const char *after = nullptr;
    for (const char *c = name; *c; ++c)
        if (*c == '/' || *c == '\\')
            after = c + 1;
    return after;
}

// Whether a command's name, in full or after its path, is that of the package.
bool FENamesPackage(const char *name, const FEPackage *package)
{
    if (!name || !package->GetName())
        return false;
    const char *baseName = FEAfterLastSeparator(name);
    // Only the command's name loses its path: "ui/Main" names a package called "Main", but "Main"
    // does not name one called "ui/Main". This follows the two idle-list lookups in FetchPackage.
    return FEStricmp(name, package->GetName()) == 0 || (baseName && FEStricmp(baseName, package->GetName()) == 0);
}
} // namespace

FEngine::FEngine()
{
    TypeLib.Startup();
}

FEngine::~FEngine()
{
    // The lists are purged directly, not through UnloadPackage, so neither its PackageWillUnload
    // question nor its move to the idle list happens here.
    MsgQ.Purge();
    PackageCommands.Purge();
    PackList.Packages.Purge();
    IdleList.Purge();
    LibraryList.Purge();
    delete[] pJoyPad;
}

// ---- settings ----

void FEngine::SetNumJoyPads(unsigned char Count)
{
    // Pointers handed out earlier by GetJoyPad dangle after this. A count of 0 leaves pJoyPad
    // null, which the loops bounded by NumJoyPads never touch. Pending hold decrements belonged to
    // the old pads, so they are cleared as well.
    delete[] pJoyPad;
    NumJoyPads = Count;
    pJoyPad = Count ? new FEJoyPad[Count] : nullptr;
    for (uint32_t &decrement : HoldDecrement)
        decrement = 0;
}

void FEngine::SetExecution(bool bExecute)
{
    // The flag is copied into active packages only. An idle package gets the current value from
    // ActivatePackage when it is pushed again.
    bExecuting = bExecute;
    for (FEPackage *package = PackList.GetFirstPackage(); package; package = package->GetNext())
        package->bExecuting = bExecute;
}

void FEngine::SetInitialState()
{
    for (FEPackage *package = PackList.GetFirstPackage(); package; package = package->GetNext())
        package->InitializePackage();
    for (uint32_t i = 0; i < NumJoyPads; ++i)
        pJoyPad[i].Reset();
    if (bMouseActive)
        Mouse.Reset();
}

// ---- packages ----

FEPackage *FEngine::PushPackage(const char *pPackageName, unsigned char Level, uint32_t ControlMask)
{
    // Acts at once, unlike QueuePackagePush. Fetching comes first, so a package that cannot be
    // loaded leaves the stack unchanged and the caller gets null.
    FEPackage *package = FetchPackage(pPackageName);
    if (package)
        ActivatePackage(package, Level, ControlMask);
    return package;
}

FEPackage *FEngine::FetchPackage(const char *pPackageName)
{
    if (!pPackageName)
        return nullptr;
    // The idle list is searched by the full name and then by the part after the path, so a kept
    // package is revived without asking the game for its data again.
    FEPackage *package = FindIdlePackage(pPackageName);
    if (!package)
        if (const char *baseName = FEAfterLastSeparator(pPackageName))
            package = FindIdlePackage(baseName);
    // The revived package is put back to its initial state and taken off the idle list, so it is
    // on neither list until ActivatePackage runs. bUseIdleList stays true, which sends it back to
    // the idle list at its next unload.
    if (package)
    {
        package->bUseIdleList = true;
        package->InitializePackage();
        IdleList.RemNode(package);
        return package;
    }
    if (!pInterface)
        return nullptr;
    unsigned char *bytes = nullptr;
    bool deleteAfter = false;
    uint32_t size = 0;
    // The game says through deleteAfter who owns the buffer. When true, the bytes must come from
    // new[], because they are released with delete[] below, whether or not LoadPackage succeeded.
    pInterface->GetPackageDataWithSize(pPackageName, &bytes, deleteAfter, size);
    if (!bytes)
        return nullptr;
    package = LoadPackage(bytes, size, false);
    if (deleteAfter)
        delete[] bytes;
    return package;
}

void FEngine::ActivatePackage(FEPackage *pPackage, unsigned char Level, uint32_t ControlMask)
{
    // Controllers, Priority and bExecuting are set before the game hears of the package and before
    // it joins PackList, which is kept by priority. During PackageWasLoaded the package is
    // therefore not yet active. Revived idle packages are announced in the same way as freshly
    // loaded ones.
    pPackage->Controllers = ControlMask;
    pPackage->Priority = Level;
    pPackage->bExecuting = bExecuting;
    if (pInterface)
        pInterface->PackageWasLoaded(pPackage);
    PackList.AddPackage(pPackage);
}

bool FEngine::IsActive(const FEPackage *pPack) const
{
    // Compares addresses only and never reads through pPack, so the question can be asked of a
    // pointer whose package may already be deleted.
    for (FEPackage *package = PackList.GetFirstPackage(); package; package = package->GetNext())
        if (package == pPack)
            return true;
    return false;
}

bool FEngine::UnloadPackage(FEPackage *pPackage)
{
    if (!pPackage || !IsActive(pPackage))
        return false;
    // The game is asked while the package is still listed. Its answer only decides whether the
    // object is deleted at the end; a package bound for the idle list is kept either way.
    const bool mayDelete = !pInterface || pInterface->PackageWillUnload(pPackage);
    PackList.RemovePackage(pPackage);
    // Commands recorded for this package would be left with a pointer to it, so they go too. The
    // command that RunCommand is executing has already left the queue and is not deleted here. The
    // next node is read before the current one can be freed.
    for (auto *command = static_cast<FEPackageCommand *>(PackageCommands.GetHead()); command;)
    {
        FEPackageCommand *next = command->GetNext();
        if (command->pPackage == pPackage)
            delete PackageCommands.RemNode(command);
        command = next;
    }
    // An idle package stays loaded: it is not shut down, and its libraries keep counting it as a
    // user.
    if (pPackage->bUseIdleList)
    {
        AddToIdleList(pPackage);
        return true;
    }
    // Libraries are released before Shutdown, while LibrariesUsed can still be walked. If the game
    // answered false, the package is shut down and off the list, but the object itself is left
    // alive.
    ReleaseLibraries(pPackage);
    pPackage->Shutdown(pInterface);
    if (mayDelete)
    {
        // Messages from the package would reach it after it is gone.
        DropMessagesOf(pPackage);
        delete pPackage;
    }
    return true;
}

void FEngine::ReleaseLibraries(FEPackage *pPackage)
{
    // For a library, Priority holds the number of users instead of a stack level. With two users,
    // the first release takes it from 2 to 1 and nothing else happens; the second reaches 0 and
    // asks for the unload.
    for (FENode *used = pPackage->LibrariesUsed.GetHead(); used; used = used->GetNext())
    {
        FEPackage *library = FindLibraryPackage(used->GetNameHash());
        if (!library)
            continue;
        // The count drops even when the game keeps the library, so that it counts the users
        // it has; the next user brings it back to 1.
        if (--library->Priority <= 0)
            UnloadLibraryPackage(library);
    }
}

void FEngine::UnloadLibraryPackage(FEPackage *pLibPack)
{
    // The game has two separate says. False from UnloadUnreferencedLibrary keeps the library
    // loaded and listed; false from PackageWillUnload further down only prevents the delete.
    // Without an interface the library stays.
    if (!pLibPack || !pInterface || !pInterface->UnloadUnreferencedLibrary(pLibPack))
        return;
    RemoveFromLibraryList(pLibPack);
    const bool mayDelete = pInterface->PackageWillUnload(pLibPack);
    pLibPack->Shutdown(pInterface);
    if (mayDelete)
    {
        DropMessagesOf(pLibPack);
        delete pLibPack;
    }
}

void FEngine::RemoveFromLibraryList(FEPackage *pLibrary)
{
    // Membership is checked first, so a package that is not on the library list is left alone.
    for (FENode *node = LibraryList.GetHead(); node; node = node->GetNext())
        if (node == pLibrary)
        {
            LibraryList.RemNode(pLibrary);
            return;
        }
}

void FEngine::AddToIdleList(FEPackage *pPack)
{
    IdleList.AddTail(pPack);
}

FEPackage *FEngine::FindIdlePackage(const char *pName) const
{
    return pName ? static_cast<FEPackage *>(IdleList.FindNode(pName)) : nullptr;
}

FEPackage *FEngine::FindPackageWithControl() const
{
    for (FEPackage *package = PackList.GetLastPackage(); package; package = package->GetPrev())
        if (package->Controllers != 0)
            return package;
    return nullptr;
}

FEPackage *FEngine::FindScreenWithControl() const
{
    for (FEPackage *package = PackList.GetLastPackage(); package; package = package->GetPrev())
        if (package->Controllers != 0 && !package->bErrorScreen)
            return package;
    return nullptr;
}

bool FEngine::ForAllObjects(FEObjectCallback &callback)
{
    // The first package that reports false ends the whole walk, and that false is passed on. With
    // no active packages the result is true.
    for (FEPackage *package = PackList.GetFirstPackage(); package; package = package->GetNext())
        if (!package->ForAllObjects(callback))
            return false;
    return true;
}

// ---- messages ----

void FEngine::QueueMessage(uint32_t MsgID, FEObject *pFrom, FEPackage *pFromPackage, FEObject *pTo,
                           uint32_t ControlMask)
{
    // Nothing is delivered here; the node waits at the tail, so messages go out in the order they
    // were queued. pTo may carry one of the special target values instead of an object, so it is
    // stored as a number and must not be dereferenced.
    auto *node = new FEMessageNode;
    node->pMsgFrom = pFrom;
    node->pMsgTarget = FEMsgTargetValue(pTo);
    node->pFromPackage = pFromPackage;
    node->MsgID = MsgID;
    node->ControlMask = ControlMask;
    MsgQ.AddTail(node);
    if (bDebugMessages && pInterface)
        pInterface->DebugMessageQueued(MsgID, pFrom, pFromPackage, pTo, ControlMask);
}

void FEngine::SendMessageToGame(uint32_t MsgID, FEObject *pFrom, FEPackage *pFromPackage, uint32_t ControlMask)
{
    // Calls the game directly, ahead of anything waiting in the queue. A message queued for
    // FE_MSG_TARGET_GAME reaches the same callback, but in its turn.
    if (pInterface)
        pInterface->NotificationMessage(MsgID, pFrom, ControlMask, reinterpret_cast<uintptr_t>(pFromPackage));
}

void FEngine::DropMessagesOf(const FEPackage *pPackage)
{
    // Messages are matched by the package recorded as their sender. The successor is read before a
    // match is deleted.
    for (auto *node = static_cast<FEMessageNode *>(MsgQ.GetHead()); node;)
    {
        auto *next = static_cast<FEMessageNode *>(node->GetNext());
        if (node->pFromPackage == pPackage)
            delete MsgQ.RemNode(node);
        node = next;
    }
}

void FEngine::ProcessMessageQueue()
{
    // Each node is off the queue before it is delivered, so DropMessagesOf cannot free it if a
    // package goes away meanwhile. Messages queued by a response join the tail and are handled by
    // this same loop, so responses that keep queuing each other would keep it running.
    while (auto *node = static_cast<FEMessageNode *>(MsgQ.RemHead()))
    {
        if (bDebugMessages && pInterface)
            pInterface->DebugMessageProcessed(node->MsgID, FEMsgTargetObject(node->pMsgTarget), node->pMsgFrom,
                                              node->pFromPackage, node->ControlMask);
        DeliverMessage(node);
        delete node;
    }
}

void FEngine::DeliverToPackage(FEPackage *pPack, uint32_t MsgID, uint32_t ControlMask)
{
    // The package's global responses run first, then the objects registered for this message, in
    // list order.
    ProcessGlobalMessage(pPack, MsgID, ControlMask);
    if (FEMsgTargetList *targets = pPack->GetMessageTargets(MsgID))
        for (uint32_t i = 0; i < targets->Count; ++i)
            ProcessObjectMessage(targets->pTargets[i], pPack, MsgID, ControlMask);
}

void FEngine::DeliverMessage(FEMessageNode *node)
{
    FEPackage *from = node->pFromPackage;
    const uint32_t msg = node->MsgID;
    const uint32_t mask = node->ControlMask;
    switch (node->pMsgTarget)
    {
        case FE_MSG_TARGET_ALL_PACKAGES:
            for (FEPackage *package = PackList.GetFirstPackage(); package;)
            {
                // A response may unload nothing here (commands wait), but take the next first.
                FEPackage *next = package->GetNext();
                DeliverToPackage(package, msg, mask);
                package = next;
            }
            break;
        case FE_MSG_TARGET_GAME:
            if (pInterface)
                pInterface->NotificationMessage(msg, node->pMsgFrom, mask, reinterpret_cast<uintptr_t>(from));
            break;
        case FE_MSG_TARGET_ALL_GLOBALS:
            for (FEPackage *package = PackList.GetFirstPackage(); package; package = package->GetNext())
                ProcessGlobalMessage(package, msg, mask);
            break;
        case FE_MSG_TARGET_PACKAGE_GLOBALS:
            ProcessGlobalMessage(from, msg, mask);
            break;
        case FE_MSG_TARGET_PACKAGE:
            // The sender may have been unloaded or made idle since it queued the message. Its
            // address is looked up among the active packages before it is used, and the message is
            // dropped if it is not there.
            if (from && IsActive(from))
                DeliverToPackage(from, msg, mask);
            break;
        case FE_MSG_TARGET_SOUND:
            if (pInterface)
                pInterface->NotifySoundMessage(msg, node->pMsgFrom, mask, reinterpret_cast<uintptr_t>(from));
            break;
        // Only the two input messages have an effect on this target; other IDs are ignored. The
        // flag decides whether ProcessInput handles the package's input.
        case FE_MSG_TARGET_INPUT_SWITCH:
            if (from && msg == FE_MSG_INPUT_ON)
                from->bInputEnabled = true;
            else if (from && msg == FE_MSG_INPUT_OFF)
                from->bInputEnabled = false;
            break;
        default:
            if (node->pMsgTarget > 0)
                ProcessObjectMessage(FEMsgTargetObject(node->pMsgTarget), from, msg, mask);
            break; // other negative values name no target
    }
}

// ---- package commands ----

void FEngine::QueuePackagePush(const char *pPackageName, uint32_t ControlMask)
{
    QueuePackageCommand(FE_CMD_PUSH, ControlMask, pPackageName);
}

void FEngine::QueuePackageSwitch(const char *pPackageName, uint32_t ControlMask)
{
    QueuePackageCommand(FE_CMD_SWITCH, ControlMask, pPackageName);
}

void FEngine::QueuePackagePop()
{
    // RunCommand reads neither a mask nor a name for a plain pop, hence 0 and null.
    QueuePackageCommand(FE_CMD_POP, 0, nullptr);
}

void FEngine::QueuePackageUserTransfer(FEPackage *pFrom, bool bToChild, uint32_t ControlMask)
{
    if (!pFrom)
        return;
    // The package keeps its pads until the command runs: they are what it passes on.
    auto *command = new FEPackageCommand;
    command->iCommand = bToChild ? FE_CMD_TO_CHILD : FE_CMD_TO_PARENT;
    // A package can only pass on pads it holds: with 0x3 held and 0x6 asked for, the command
    // carries 0x2. PassControl intersects again, because the pads may change before the command
    // runs.
    command->uControlMask = ControlMask & pFrom->Controllers;
    command->pPackage = pFrom;
    PackageCommands.AddTail(command);
}

void FEngine::QueuePackageCommand(int command, uint32_t ControlMask, const char *pPackageName)
{
    uint32_t mask = ControlMask;
    // An error screen keeps its pads, and its pop would delete a command that recorded it.
    FEPackage *controlling = FindScreenWithControl();
    // The screen's pads are parked in OldControllers and it stops being the screen with control at
    // once. A second command queued before this one runs therefore acts from another screen, or
    // records null and is resolved in RunCommand. RefuseSwitch and a failed push restore the
    // parked pads.
    if (controlling)
    {
        if (mask == 0)
            mask = controlling->Controllers;
        controlling->OldControllers = controlling->Controllers;
        controlling->Controllers = 0;
    }
    else if (mask == 0)
    {
        // With no screen in control, a zero mask takes over the one of the newest queued push or
        // switch. If a push with 0x1 is waiting, the new command gets 0x1; with none waiting it
        // gets 0xFF.
        const FEPackageCommand *queuedPush = FindQueuedNodeWithControl();
        mask = queuedPush ? queuedPush->uControlMask : 0xFF;
    }
    auto *node = new FEPackageCommand;
    node->iCommand = command;
    node->uControlMask = mask;
    node->pPackage = controlling;
    node->SetName(pPackageName);
    PackageCommands.AddTail(node);
}

FEPackageCommand *FEngine::FindQueuedNodeWithControl() const
{
    // Searches from the tail so that the newest command wins. A switch matches too, since its
    // value 3 contains the push bit.
    for (auto *command = static_cast<FEPackageCommand *>(PackageCommands.GetTail()); command;
         command = static_cast<FEPackageCommand *>(command->GetPrev()))
        if (command->iCommand & FE_CMD_PUSH)
            return command;
    return nullptr;
}

int FEngine::GetNumPackagesBelowPriority(unsigned char Priority) const
{
    int count = 0;
    for (FEPackage *package = PackList.GetFirstPackage(); package; package = package->GetNext())
        if (package->Priority < Priority)
            ++count;
    for (auto *command = static_cast<FEPackageCommand *>(PackageCommands.GetHead()); command;
         command = command->GetNext())
    {
        if (count == 0 && (command->iCommand & (FE_CMD_POP | FE_CMD_PUSH)))
            count = 1;
        else if (command->iCommand & FE_CMD_PUSH)
            ++count;
        else if (command->iCommand & FE_CMD_POP)
            --count;
    }
    return count;
}

void FEngine::ProcessPackageCommands()
{
    // The command is off the queue before it runs, so an unload that purges the package's other
    // commands cannot free it. Commands queued while one runs are executed in this same loop.
    while (auto *command = static_cast<FEPackageCommand *>(PackageCommands.RemHead()))
    {
        RunCommand(command);
        delete command;
    }
}

void FEngine::PassControl(FEPackage *from, FEPackage *to, uint32_t mask)
{
    // Only pads that are both held and asked for move: from 0x3 with mask 0x2 leaves 0x1 behind
    // and adds 0x2 to the receiver. Pads the receiver already had are kept.
    const uint32_t moved = from->Controllers & mask;
    from->Controllers &= ~moved;
    to->Controllers |= moved;
    // The receiver is recorded as the sending package because FE_MSG_TARGET_PACKAGE delivers to
    // that package. The message carries the requested mask, not just the pads that moved.
    QueueMessage(FE_MSG_CONTROL_PASSED, nullptr, to, FEMsgTargetObject(FE_MSG_TARGET_PACKAGE), mask);
}

void FEngine::RunCommand(FEPackageCommand *command)
{
    FEPackage *q = command->pPackage;
    if (!q)
    {
        // No screen held pads when the command was queued, but an earlier command may have given
        // one control since. That screen is now adopted and its pads parked, as
        // QueuePackageCommand would have done.
        q = FindScreenWithControl();
        command->pPackage = q;
        if (q)
        {
            q->OldControllers = q->Controllers;
            q->Controllers = 0;
        }
    }
    // Without a screen n is -1, which skips the pop branch and puts a pushed package at level 0.
    // From a screen at level 2, a push lands on 3, while a switch lowers n to 1 and lands on 2
    // again.
    int n = q ? q->Priority : -1;
    FEPackage *replaced = nullptr;
    FEPackage *replacedParent = nullptr;
    FEPackage *incoming = nullptr;
    if ((command->iCommand & FE_CMD_POP) && n >= 0)
    {
        if (command->iCommand & FE_CMD_PUSH)
        {
            // The new screen is read before the old one goes: a switch to a package that cannot
            // be loaded would otherwise leave no screen holding the pads. A package switching to
            // itself is unloaded first, as before, so that its data and its idle copy are its own.
            if (!FENamesPackage(command->GetName(), q))
            {
                incoming = FetchPackage(command->GetName());
                if (!incoming)
                {
                    // Nothing has been unloaded or relinked yet, so leaving here keeps the old
                    // screen with its place, its parent and its children.
                    RefuseSwitch(q, command->GetName());
                    return;
                }
            }
            // The parent is read now because UnloadPackage may delete q. Links from child packages
            // still name the old screen until the replacement is known, and are moved further
            // down.
            replaced = q;
            replacedParent = q->pParentPackage;
        }
        else
            PackList.ReplaceParentLinks(q, q->pParentPackage);
        // The parent takes back the pads that were parked in OldControllers. This has to precede
        // UnloadPackage, after which q may no longer be read.
        if (q->pParentPackage)
            q->pParentPackage->Controllers = q->pParentPackage->OldControllers;
        UnloadPackage(q);
        n = n - 1;
        if (!replaced)
            q = nullptr; // gone, or idle: nothing below acts from it
    }
    if (command->iCommand & FE_CMD_PUSH)
    {
        const auto level = static_cast<unsigned char>(n + 1);
        FEPackage *pushed = incoming;
        if (incoming)
            ActivatePackage(incoming, level, command->uControlMask);
        else
            pushed = PushPackage(command->GetName(), level, command->uControlMask);
        // A switched-in screen takes over both the parent and the children of the one it replaces.
        // A plain push becomes a child of the acting screen. If a screen switching to itself
        // cannot be loaded again, its children end up with no parent.
        if (pushed && replaced)
        {
            pushed->pParentPackage = replacedParent;
            PackList.ReplaceParentLinks(replaced, pushed);
        }
        else if (pushed && n >= 0 && q)
            pushed->pParentPackage = q;
        else if (!pushed && replaced)
            PackList.ReplaceParentLinks(replaced, nullptr);
        else if (!pushed && q)
            q->Controllers = q->OldControllers; // a failed push leaves the pads where they were
        return;
    }
    // A plain pop has set q to null, so neither transfer runs after it. A package without a parent
    // keeps its pads.
    if ((command->iCommand & FE_CMD_TO_PARENT) && q && q->pParentPackage)
        PassControl(q, q->pParentPackage, command->uControlMask);
    // Control goes to one child only, the first in list order whose parent is q.
    if ((command->iCommand & FE_CMD_TO_CHILD) && q)
        for (FEPackage *child = PackList.GetFirstPackage(); child; child = child->GetNext())
            if (child->pParentPackage == q)
            {
                PassControl(q, child, command->uControlMask);
                break;
            }
}

void FEngine::RefuseSwitch(FEPackage *pScreen, const char *pPackageName)
{
    // The pads were parked when the command was queued or picked up, so they must be restored even
    // without an interface to receive the warning.
    pScreen->Controllers = pScreen->OldControllers;
    if (!pInterface)
        return;
    char text[320];
    bSNPrintf(text, sizeof(text), "refuses the switch to \"%s\": the package cannot be loaded; \"%s\" keeps the pads",
              pPackageName ? pPackageName : "", pScreen->GetName() ? pScreen->GetName() : "");
    pInterface->OutputWarning(text, FEng_HardWarning);
}

// ---- the frame ----

void FEngine::UpdatePackages(long tDeltaTicks)
{
    for (FEPackage *package = PackList.GetFirstPackage(); package;)
    {
        // The successor is read before Update runs, so the walk does not depend on the current
        // package still being linked afterwards.
        FEPackage *next = package->GetNext();
        // While the error screen mode is on, ordinary packages stand still and only error screens
        // advance.
        if (!bErrorScreenMode || package->bErrorScreen)
            package->Update(this, tDeltaTicks);
        package = next;
    }
}

void FEngine::ProcessInput()
{
    for (FEPackage *package = PackList.GetFirstPackage(); package;)
    {
        FEPackage *next = package->GetNext();
        if (package->bInputEnabled && (!bErrorScreenMode || package->bErrorScreen))
        {
            ProcessPadsForPackage(package);
            // Handling the pads may have unloaded this package, so it is looked up again by
            // address before the mouse code uses it.
            if (bMouseActive && IsPackageListed(package))
                ProcessMouseForPackage(package);
            // What the input did may have unloaded the next package too: this frame's input ends.
            if (next && !IsPackageListed(next))
                return;
        }
        package = next;
    }
}

void FEngine::Update(long tDeltaTicks, unsigned int)
{
    if (bDebugMessages && pInterface)
        pInterface->DebugMessageBeginUpdate();
    // While execution is off, packages still get their Update, but pads and mouse are not read,
    // and queued messages and commands stay where they are.
    if (!bExecuting)
        UpdatePackages(tDeltaTicks);
    else
    {
        PadHoldRegistered = 0;
        // A negative delta would become a huge unsigned tick count for the pads and mouse, so it
        // counts as 0 there. UpdatePackages still receives the signed value.
        const uint32_t tick = tDeltaTicks > 0 ? static_cast<uint32_t>(tDeltaTicks) : 0;
        if (bMouseActive && pInterface)
        {
            // Filled with the present state first, so any field the game does not write leaves the
            // mouse as it was.
            FEMouseInfo info;
            info.XPos = Mouse.XPos;
            info.YPos = Mouse.YPos;
            info.ButtonMask = Mouse.CurMask;
            pInterface->GetMouseInfo(info);
            Mouse.Update(info, tick);
        }
        // Without an interface each pad reads as 0, meaning no buttons are down.
        for (uint32_t j = 0; j < NumJoyPads; ++j)
            pJoyPad[j].Update(pInterface ? pInterface->GetJoyPadMask(static_cast<unsigned char>(j)) : 0, tick);
        ProcessInput();
        // Hold times are cut only after all packages have had their input, and for every pad, not
        // just the one that fired. The decrements are then cleared so that they apply once.
        for (uint32_t bit = 0; bit < FEPAD_NUM_BITS; ++bit)
            if (PadHoldRegistered & (1u << bit))
                for (uint32_t j = 0; j < NumJoyPads; ++j)
                    pJoyPad[j].DecrementHold(1u << bit, HoldDecrement[bit]);
        for (uint32_t &decrement : HoldDecrement)
            decrement = 0;
        FastRep = FastRepCache;
        // The static is shared by all packages, so it must be set before UpdatePackages. It is all
        // ones unless bRenderedRecently was set after the previous executing update cleared it.
        FEPackage::uHoldDirtyFlags = bRenderedRecently ? 0 : 0xFFFFFFFF;
        UpdatePackages(tDeltaTicks);
        // Messages go before commands, so a push or pop requested by a response still runs this
        // frame, yet never in the middle of a delivery.
        ProcessMessageQueue();
        // In error screen mode commands stay queued, and run in the first update after the mode
        // ends.
        if (!bErrorScreenMode)
            ProcessPackageCommands();
        // Commands can queue messages themselves, as PassControl does; delivering them now lets
        // the receiver learn of its new pads in the same frame.
        if (!MsgQ.IsListEmpty())
            ProcessMessageQueue();
        bRenderedRecently = false;
    }
    if (bDebugMessages && pInterface)
        pInterface->DebugMessageEndUpdate();
}
