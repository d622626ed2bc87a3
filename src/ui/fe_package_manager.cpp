/*
 * Keeps a list of package records, one per chunk accepted by Loader, and routes the engine's
 * requests and messages to them. Data is handed out by name; PackageWasLoaded then binds the
 * package to its record, and from there messages find the record by the package's address.
 * PackageWillBeUnloaded undoes the binding, while the record stays until UnLoader removes it.
 * Look-ups by name reorder the shared list, so walks that forward messages either stop after the
 * call or collect their targets first.
 */
#include "ui/fe_package_manager.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "data/resource_file.h"
#include "ui/fe_hash.h"
#include "ui/fe_package.h"
#include "ui/fe_package_data.h"
#include "ui/feng.h"
#include "ui/feng_game_interface.h"

namespace
{
// The records hold a virtual table, so the list's sentinel is never cast to one: walks go by node.
FEPackageData *First(bTList<FEPackageData> &list)
{
    bNode *node = static_cast<bList &>(list).GetHead();
    return static_cast<bList &>(list).EndOfList(node) ? nullptr : static_cast<FEPackageData *>(node);
}

FEPackageData *After(bTList<FEPackageData> &list, FEPackageData *data)
{
    bNode *node = static_cast<bNode *>(data)->Next;
    return static_cast<bList &>(list).EndOfList(node) ? nullptr : static_cast<FEPackageData *>(node);
}

// The music screen opens and closes by itself; replays must not depend on it.
constexpr const char *kChecksumSkippedPackage = "MEL_VIX.fng";
} // namespace

void FEPackageManager::Init()
{
    if (!mInstance)
        mInstance = new FEPackageManager;
}

FEPackageManager::~FEPackageManager()
{
    while (FEPackageData *data = First(ScreenList))
    {
        ScreenList.Remove(data);
        delete data;
    }
}

// Returns a pointer into the argument, which must not be null: "UI\Main.fng" gives "Main.fng", a
// name without a backslash comes back whole, and one ending in a backslash gives an empty string.
const char *FEPackageManager::GetBasePkgName(const char *name)
{
    const char *base = name;
    for (const char *c = name; *c; ++c)
        if (*c == '\\')
            base = c + 1;
    return base;
}

void FEPackageManager::NoteUnusableChunk()
{
    ++sUnusableChunks;
    // An unknown file clears the name, so an older one is not taken for the latest. The copy is
    // bounded by the 64-byte buffer.
    bSafeStrCpy(sUnusableFile, ChunkDispatchFileName() ? ChunkDispatchFileName() : "", sizeof(sUnusableFile));
}

bool FEPackageManager::Loader(bChunk *chunk, bool)
{
    FEPackageChunkInfo info;
    const char *reason = nullptr;
    if (!FEPackageData::ReadChunk(chunk, &info, &reason))
    {
        bReleasePrintf("UI package chunk %08x of %d bytes refused: %s\n", chunk->GetID(), chunk->GetSize(), reason);
        NoteUnusableChunk();
        return false;
    }
    // A plain chunk that is no package is kept with no name, which no push ever finds.
    if (info.NameHash == 0)
        NoteUnusableChunk();
    if (!mInstance)
        return false;
    mInstance->ScreenList.AddTail(new FEPackageData(chunk, info));
    return true;
}

void FEPackageManager::UnLoader(bChunk *chunk, bool)
{
    // Nothing queued may still refer to the package once its chunk is gone.
    if (cFEng::mInstance)
        cFEng::mInstance->ServiceFengOnly();
    // Found by chunk, not by name, since two chunks may carry the same package name; this also
    // leaves the list order alone.
    FEPackageData *data = FindFEPackageData(chunk);
    if (!data)
        return;
    data->ClearHotchunk();
    // Close comes before the removal and deletion because the engine's unload calls back and
    // reaches this record through the package's UserParam.
    data->Close();
    mInstance->ScreenList.Remove(data);
    delete data;
}

FEPackageData *FEPackageManager::FindFEPackageData(const char *name)
{
    if (!mInstance || !name)
        return nullptr;
    // Only hashes are compared, so names with equal hashes count as one package and the first in
    // list order wins.
    const uint32_t hash = FEHashUpper(GetBasePkgName(name));
    bTList<FEPackageData> &list = mInstance->ScreenList;
    for (FEPackageData *data = First(list); data; data = After(list, data))
        if (data->GetNameHash() == hash)
        {
            // With records A, B, C, finding C leaves C, A, B. A loop that calls this must not
            // simply step on from a record that was moved.
            list.Remove(data);
            list.AddHead(data);
            return data;
        }
    return nullptr;
}

FEPackageData *FEPackageManager::FindFEPackageData(bChunk *chunk)
{
    if (!mInstance)
        return nullptr;
    bTList<FEPackageData> &list = mInstance->ScreenList;
    for (FEPackageData *data = First(list); data; data = After(list, data))
        if (data->GetChunk() == chunk)
            return data;
    return nullptr;
}

FEPackage *FEPackageManager::FindPackage(const char *name)
{
    FEPackageData *data = FindFEPackageData(name);
    return data ? data->GetPackage() : nullptr;
}

unsigned char *FEPackageManager::GetPackageData(const char *name, unsigned int &size)
{
    size = 0;
    FEPackageData *data = FindFEPackageData(name);
    if (!data)
        return nullptr;
    if (data->IsActive())
    {
        // A second copy of a loaded package would overwrite its record's screen and buffer.
        bReleasePrintf("UI package %s is loaded already: a second push is refused\n", name);
        return nullptr;
    }
    return data->GetDataChunk(size);
}

MenuScreen *FEPackageManager::FindScreen(const char *name)
{
    FEPackageData *data = FindFEPackageData(name);
    return data ? data->GetScreen() : nullptr;
}

bool FEPackageManager::GetVisibility(const char *name)
{
    FEPackageData *data = FindFEPackageData(name);
    return data && data->GetVisibility();
}

// UserParam is set by Activate and zeroed by UnActivate, so the direct path serves bound packages.
// The name path moves the record it finds to the front, and that record may be bound to another
// package.
FEPackageData *FEPackageManager::FindRecord(FEPackage *package)
{
    // The record a package is bound to; else the one of its name.
    if (package->UserParam)
        return reinterpret_cast<FEPackageData *>(package->UserParam);
    return package->GetName() ? FindFEPackageData(package->GetName()) : nullptr;
}

bool FEPackageManager::GetVisibility(FEPackage *package)
{
    FEPackageData *data = mInstance && package ? mInstance->FindRecord(package) : nullptr;
    // No record means visible here, whereas the look-up by name answers false in the same case.
    return !data || data->GetVisibility();
}

bool FEPackageManager::SetPackageDataArg(const char *name, intptr_t arg)
{
    FEPackageData *data = FindFEPackageData(name);
    if (!data)
        return false;
    // Has to be set before the push to reach the screen, as PackageWasLoaded passes it to
    // Activate. It stays in the record for later pushes until replaced.
    data->SetArgument(arg);
    return true;
}

intptr_t FEPackageManager::GetPackageDataArg(const char *name)
{
    FEPackageData *data = FindFEPackageData(name);
    return data ? data->GetArgument() : 0;
}

void FEPackageManager::PackageWasLoaded(FEPackage *package)
{
    FEPackageData *data = mInstance && package && package->GetName() ? FindFEPackageData(package->GetName()) : nullptr;
    if (data)
        data->Activate(package, data->GetArgument());
}

void FEPackageManager::PackageWillBeUnloaded(FEPackage *package)
{
    // An error screen can go with its bundle or with every package: the wrapper must not keep it.
    if (package && package->bErrorScreen && cFEng::mInstance)
        cFEng::mInstance->ErrorPackageUnloading(package);
    FEPackageData *data = mInstance && package ? mInstance->FindRecord(package) : nullptr;
    // The name path may return the record of another copy: if package P is bound and a second
    // package Q of the same name, with UserParam 0, is unloaded, the comparison fails and P keeps
    // its screen.
    if (data && data->GetPackage() == package)
        data->UnActivate();
}

// param2 carries the package's address and is the key. A value of 0 reaches no record: the null
// pointer of an unbound one would compare equal, but the second test rules it out.
void FEPackageManager::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    if (!mInstance)
        return;
    bTList<FEPackageData> &list = mInstance->ScreenList;
    for (FEPackageData *data = First(list); data;)
    {
        FEPackageData *next = After(list, data);
        // A package has one record. The handler may move records to the front (a push or a
        // switch looks its package up), so the walk ends here rather than meet this one again.
        if (reinterpret_cast<uintptr_t>(data->GetPackage()) == param2 && data->GetPackage())
        {
            data->NotificationMessage(msg, object, param1, param2);
            return;
        }
        data = next;
    }
}

// The package address is both the key and the last argument passed on. The walk ends at the match
// for the same reason as in NotificationMessage.
void FEPackageManager::NotifySoundMessage(uint32_t msg, FEObject *object, uint32_t controlMask, uintptr_t package)
{
    if (!mInstance)
        return;
    bTList<FEPackageData> &list = mInstance->ScreenList;
    for (FEPackageData *data = First(list); data;)
    {
        FEPackageData *next = After(list, data);
        if (reinterpret_cast<uintptr_t>(data->GetPackage()) == package && data->GetPackage())
        {
            data->NotifySoundMessage(msg, object, controlMask, package);
            return;
        }
        data = next;
    }
}

void FEPackageManager::BroadcastMessage(uint32_t msg)
{
    if (!mInstance)
        return;
    // Collected first: a screen may pop packages (and so unbind records) while it handles it.
    FEPackageData *targets[kMaxBroadcast];
    int count = 0;
    bTList<FEPackageData> &list = mInstance->ScreenList;
    // Unbound records take no slot. With 40 bound packages, the 32 nearest the head are reached
    // and the other 8 are not.
    for (FEPackageData *data = First(list); data && count < kMaxBroadcast; data = After(list, data))
        if (data->GetPackage())
            targets[count++] = data;
    // The binding is tested again because an earlier handler may have closed the package. The
    // array holds plain pointers, so a handler must not delete a record.
    for (int i = 0; i < count; ++i)
        if (targets[i]->GetPackage())
            targets[i]->NotificationMessage(msg, nullptr, 0, 0);
}

void FEPackageManager::CloseAllPackages(int close_permanent)
{
    if (!mInstance)
        return;
    bTList<FEPackageData> &list = mInstance->ScreenList;
    // Close unbinds a record but leaves it on the list, so stepping on from it stays valid and its
    // package can be pushed again later.
    for (FEPackageData *data = First(list); data; data = After(list, data))
    {
        if (!data->GetPermanent() || close_permanent)
            data->Close();
        else if (data->GetPackage())
            cFEngGameInterface::HackClearCache(data->GetPackage());
    }
}

unsigned int FEPackageManager::GetActiveScreensChecksum()
{
    if (!mInstance)
        return 0;
    // A plain sum, so the reordering done by look-ups does not alter it: hashes 5 and 7 give 12
    // either way.
    unsigned int sum = 0;
    bTList<FEPackageData> &list = mInstance->ScreenList;
    for (FEPackageData *data = First(list); data; data = After(list, data))
    {
        const FEPackage *package = data->GetPackage();
        if (!package || !package->pFilename)
            continue;
        if (package->GetName() && bStrICmp(package->GetName(), kChecksumSkippedPackage) == 0)
            continue;
        sum += bStringHash(package->pFilename);
    }
    return sum;
}

int FEPackageManager::GetNumRecords()
{
    return mInstance ? mInstance->ScreenList.CountElements() : 0;
}

// A look-up by name can change the head, so this need not be the earliest record.
FEPackageData *FEPackageManager::GetFirstRecord()
{
    return mInstance ? First(mInstance->ScreenList) : nullptr;
}

MenuScreen *FEngFindScreen(const char *name)
{
    return FEPackageManager::FindScreen(name);
}

unsigned int FEngGetActiveScreensChecksum()
{
    return FEPackageManager::GetActiveScreensChecksum();
}
