/*
 * Stores screen arguments in a fixed table keyed by the hash of the package's base name, without
 * needing a package record. The remaining methods give neutral answers: no package data, no
 * reaction to loads, unloads or messages, and true for visibility.
 */
#include "ui/ui_startup.h"

#include "ui/fe_hash.h"

namespace
{
// Only the part after the last backslash names a package.
const char *BaseName(const char *name)
{
    const char *base = name;
    for (const char *c = name; *c; ++c)
        if (*c == '\\')
            base = c + 1;
    return base;
}

struct PackageArg
{
    uint32_t hash;
    intptr_t arg;
};
PackageArg gPackageArgs[FEPackageManager::kMaxPackageArgs] = {};
int gNumPackageArgs = 0;
int gNextPackageArg = 0; // the oldest entry, replaced when the table is full
} // namespace

bool FEPackageManager::SetPackageDataArg(const char *pPackageName, intptr_t arg)
{
    if (!pPackageName || !*pPackageName)
        return false;
    const uint32_t hash = FEHashUpper(BaseName(pPackageName));
    for (int i = 0; i < gNumPackageArgs; ++i)
        if (gPackageArgs[i].hash == hash)
        {
            // An update keeps the entry's slot, so it does not put off its replacement once the
            // table is full.
            gPackageArgs[i].arg = arg;
            return true;
        }
    if (gNumPackageArgs < kMaxPackageArgs)
        gPackageArgs[gNumPackageArgs++] = PackageArg{hash, arg};
    else
    {
        // Once full, slots are reused in turn: slot 0, then slot 1, and after the last one slot 0
        // again.
        gPackageArgs[gNextPackageArg] = PackageArg{hash, arg};
        gNextPackageArg = (gNextPackageArg + 1) % kMaxPackageArgs;
    }
    return true;
}

intptr_t FEPackageManager::GetPackageDataArg(const char *pPackageName)
{
    if (!pPackageName)
        return 0;
    const uint32_t hash = FEHashUpper(BaseName(pPackageName));
    for (int i = 0; i < gNumPackageArgs; ++i)
        if (gPackageArgs[i].hash == hash)
            return gPackageArgs[i].arg;
    // The same 0 stands for a name never set, one already replaced and a stored 0.
    return 0;
}

unsigned char *FEPackageManager::GetPackageData(const char *, unsigned int &size)
{
    size = 0;
    return nullptr;
}

void FEPackageManager::PackageWasLoaded(FEPackage *) {}

void FEPackageManager::PackageWillBeUnloaded(FEPackage *) {}

void FEPackageManager::NotificationMessage(unsigned int, FEObject *, unsigned int, uintptr_t) {}

void FEPackageManager::NotifySoundMessage(unsigned int, FEObject *, unsigned int, uintptr_t) {}

bool FEPackageManager::GetVisibility(FEPackage *)
{
    return true;
}
