#include "ui/ui_startup.h"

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
