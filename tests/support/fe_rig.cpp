/*
 * Drives a UI engine frame by frame and acts as its game interface at the same time. Push and Step
 * call the engine, which calls back into the rig for package data, resources, pads and
 * notifications; the callbacks append to logs, and the table methods turn those logs or the live
 * packages into text rows for comparison. The frame counter ties Step to the pad script. Logs hold
 * raw object pointers, so the tables that name objects must be built while those objects still
 * exist.
 */
#include "support/fe_rig.h"

#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_package_manager.h"
#include "ui/fe_script.h"

#include <cstdio>
#include <cstring>

namespace testsupport
{
FERig::FERig()
{
    engine.SetInterface(this);
    engine.SetNumJoyPads(2);
    engine.DebugMessages(true);
}

FERig::~FERig() = default;

// The push is only queued, so one update with zero ticks follows to let the engine act on it
// without passing time. Returns null if no package of that name is listed afterwards.
FEPackage *FERig::Push(const std::string &name, uint32_t mask)
{
    served->QueuePackagePush(name.c_str(), mask);
    served->Update(0, 0);
    return FindPackage(name);
}

void FERig::Step(uint32_t frames, long ticks, bool render)
{
    for (uint32_t i = 0; i < frames; ++i)
    {
        served->Update(ticks, 0);
        if (render)
        {
            // Cleared before each render, so after several frames these hold the last one only.
            drawn.clear();
            rendering.clear();
            served->Render();
        }
        // Advanced after the update and render, so Step(3) from frame 0 runs with pad frames 0, 1
        // and 2 and leaves the counter at 3.
        ++frame;
    }
}

// The frame counter stays as it is, so a pad script keeps its place across a clear.
void FERig::ClearLogs()
{
    queued.clear();
    delivered.clear();
    notifications.clear();
    sounds.clear();
    loadLog.clear();
}

// The match is exact, including case, and unnamed packages are passed over.
FEPackage *FERig::FindPackage(const std::string &name) const
{
    FEPackageList &list = served->GetPackageList();
    for (FEPackage *package = list.GetFirstPackage(); package; package = package->GetNext())
        if (package->GetName() && name == package->GetName())
            return package;
    return nullptr;
}

// Packages are searched in list order, so the first one holding a matching name hash wins.
FEObject *FERig::FindObject(const std::string &name) const
{
    FEPackageList &list = served->GetPackageList();
    for (FEPackage *package = list.GetFirstPackage(); package; package = package->GetNext())
        if (FEObject *object = package->FindObjectByHash(FEHashUpper(name.c_str())))
            return object;
    return nullptr;
}

std::string FERig::TargetName(intptr_t target)
{
    // Values from -6 to 0 are target codes and are printed as numbers, e.g. "-3". Anything else is
    // taken as an object's address and dereferenced, so it must still be alive; an unnamed object
    // with GUID 12 becomes "#12".
    if (target <= 0 && target >= -6)
        return std::to_string(target);
    const FEObject *object = FEMsgTargetObject(target);
    return object->pName ? object->pName : "#" + std::to_string(object->GUID);
}

// One row per package in list order: name, priority, controller mask in hex, e.g. "MainMenu.fng 1
// 0x3".
std::vector<std::string> FERig::StackTable() const
{
    std::vector<std::string> rows;
    FEPackageList &list = served->GetPackageList();
    for (FEPackage *package = list.GetFirstPackage(); package; package = package->GetNext())
    {
        char row[160];
        snprintf(row, sizeof(row), "%s %d 0x%X", package->GetName() ? package->GetName() : "?", package->Priority,
                 package->Controllers);
        rows.emplace_back(row);
    }
    return rows;
}

// Gives one row per requested name, in the same order: visibility, current script and its time, x,
// y and colour. A row might read "Title visible - 0 40 56 0xFFFFFFFF", where "-" means no named
// script. Visibility is the object's own flag; a hidden parent group doesn't show here.
std::vector<std::string> FERig::ObjectTable(const std::vector<std::string> &names) const
{
    std::vector<std::string> rows;
    for (const std::string &name : names)
    {
        const FEObject *object = FindObject(name);
        if (!object)
        {
            // A missing object still gets a row, which keeps the result in step with the names.
            rows.push_back(name + " absent");
            continue;
        }
        const FEObjData *data = object->GetObjData();
        const FEScript *script = object->pCurrentScript;
        char row[256];
        snprintf(row, sizeof(row), "%s %s %s %ld %g %g 0x%08X", name.c_str(),
                 (object->Flags & FEOBJ_HIDDEN) ? "hidden" : "visible",
                 script && script->pName ? script->pName : "-", script ? static_cast<long>(script->CurTime) : 0L,
                 data ? data->Pos.x : 0.0f, data ? data->Pos.y : 0.0f,
                 data ? static_cast<uint32_t>(data->Col) : 0u);
        rows.emplace_back(row);
    }
    return rows;
}

std::vector<std::string> FERig::EventTable() const
{
    std::vector<std::string> rows;
    char row[160];
    for (const Recorded &r : queued)
    {
        // Leaves out messages with no source object and those aimed at sound.
        if (!r.from || r.target == FE_MSG_TARGET_SOUND)
            continue;
        snprintf(row, sizeof(row), "%s 0x%08X", TargetName(FEMsgTargetValue(r.from)).c_str(), r.msgID);
        rows.emplace_back(row);
    }
    return rows;
}

std::vector<std::string> FERig::MessageTable() const
{
    std::vector<std::string> rows;
    char row[160];
    for (const Recorded &r : delivered)
    {
        snprintf(row, sizeof(row), "0x%08X %s", r.msgID, TargetName(r.target).c_str());
        rows.emplace_back(row);
    }
    return rows;
}

// The mask is printed in decimal: mask 3 delivered to "Title" gives "Title 3".
std::vector<std::string> FERig::Deliveries(uint32_t msgID) const
{
    std::vector<std::string> rows;
    for (const Recorded &r : delivered)
        if (r.msgID == msgID)
            rows.push_back(TargetName(r.target) + " " + std::to_string(r.controlMask));
    return rows;
}

// ---- FEGameInterface ----

unsigned char *FERig::GetPackageData(const char *pPackageName, unsigned char **ppData, bool &deleteAfter)
{
    uint32_t size = 0;
    return GetPackageDataWithSize(pPackageName, ppData, deleteAfter, size);
}

unsigned char *FERig::GetPackageDataWithSize(const char *pPackageName, unsigned char **ppData, bool &deleteAfter,
                                             uint32_t &size)
{
    ++dataRequests;
    *ppData = nullptr;
    deleteAfter = false;
    size = 0;
    auto it = packages.find(pPackageName ? pPackageName : "");
    // Declared at this level because the reference below may bind to it and must stay valid until
    // the copy is made.
    std::vector<uint8_t> made;
    // The maker is asked only for names not in the map. If it gives no bytes, the request fails
    // just as for an unknown package.
    if (it == packages.end() && packageMaker && pPackageName)
        made = packageMaker(pPackageName);
    const std::vector<uint8_t> &bytes = it != packages.end() ? it->second : made;
    if (bytes.empty())
        return nullptr;
    auto *copy = new unsigned char[bytes.size()];
    memcpy(copy, bytes.data(), bytes.size());
    *ppData = copy;
    deleteAfter = true;
    size = static_cast<uint32_t>(bytes.size());
    return copy;
}

bool FERig::LoadResources(FEPackage *, long Count, FEResourceRequest *pList)
{
    for (long i = 0; i < Count; ++i)
    {
        pList[i].Handle = static_cast<uintptr_t>(i + 1);
        if (pList[i].Type == RT_Movie)
        {
            // A movie's handle is the address of a zeroed 256-byte buffer. The rig owns it through
            // a unique_ptr, so the address holds even when the vector grows.
            movieNames.push_back(std::make_unique<char[]>(256));
            pList[i].Handle = reinterpret_cast<uintptr_t>(movieNames.back().get());
        }
        pList[i].UserParam = 0;
    }
    return true;
}

void FERig::PackageWasLoaded(FEPackage *pPackage)
{
    // As the game does: the package starts from its initial scripts, executing, its objects holding
    // their initial values.
    pPackage->InitializePackage();
    // Set after initialisation and before the zero-tick update, so that update already runs with
    // the engine's executing state. Libraries skip the update.
    pPackage->bExecuting = served->IsExecuting();
    if (!pPackage->bIsLibrary)
        pPackage->Update(served, 0);
    loadLog.push_back(std::string("loaded ") + (pPackage->GetName() ? pPackage->GetName() : "?"));
    if (makeScreens)
        FEPackageManager::PackageWasLoaded(pPackage);
}

bool FERig::PackageWillUnload(FEPackage *pPackage)
{
    loadLog.push_back(std::string("unloaded ") + (pPackage->GetName() ? pPackage->GetName() : "?"));
    if (makeScreens)
        FEPackageManager::PackageWillBeUnloaded(pPackage);
    return true;
}

void FERig::NotificationMessage(uint32_t MsgID, FEObject *pObj, uint32_t Param1, uintptr_t Param2)
{
    // Recorded before the callback runs, so the callback can already find this notification in the
    // log. Param1 is stored in the control mask's place.
    notifications.push_back({MsgID, pObj, reinterpret_cast<FEPackage *>(Param2), FE_MSG_TARGET_GAME, Param1});
    if (onNotification)
        onNotification(MsgID, Param1);
}

void FERig::NotifySoundMessage(uint32_t MsgID, FEObject *pObj, uint32_t ControlMask, uintptr_t pPackagePtr)
{
    sounds.push_back({MsgID, pObj, reinterpret_cast<FEPackage *>(pPackagePtr), FE_MSG_TARGET_SOUND, ControlMask});
}

void FERig::GenerateRenderContext(uint16_t Context, FEObject *pObj)
{
    // A context number used again replaces the earlier transform and group.
    contexts[Context] = served->GetCurrentGroupTransform();
    contextGroups[Context] = pObj;
}

bool FERig::GetContextTransform(uint16_t Context, FEMatrix4 &Matrix)
{
    auto it = contexts.find(Context);
    if (it == contexts.end())
        return false;
    Matrix = it->second;
    return true;
}

// The pad holds the bits of its latest step at or before the current frame, and 0 before its
// first. With bits 1 at frame 0 and bits 0 at frame 5, frame 3 reads 1 and frame 7 reads 0. Steps
// may be listed in any order; for equal frames the later entry wins.
uint32_t FERig::GetJoyPadMask(unsigned char PadIndex)
{
    uint32_t bits = 0;
    uint32_t from = 0;
    for (const PadStep &step : padScript)
        if (step.pad == PadIndex && step.frame <= frame && step.frame >= from)
        {
            bits = step.bits;
            from = step.frame;
        }
    return bits;
}

void FERig::DebugMessageQueued(uint32_t MsgID, FEObject *pFrom, FEPackage *pPackage, FEObject *pTo,
                               uint32_t ControlMask)
{
    queued.push_back({MsgID, pFrom, pPackage, FEMsgTargetValue(pTo), ControlMask});
}

void FERig::DebugMessageProcessed(uint32_t MsgID, FEObject *pTo, FEObject *pFrom, FEPackage *pPackage,
                                  uint32_t ControlMask)
{
    // This callback receives the target before the source, the reverse of the queued one; both are
    // stored in the same field order.
    delivered.push_back({MsgID, pFrom, pPackage, FEMsgTargetValue(pTo), ControlMask});
}
} // namespace testsupport
