#include "gameplay/gameplay_startup.h"

#include "attrib/vault.h"
#include "attrib/vault_pack.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "data/bfile.h"
#include "host/os_report.h"

GManager *GManager::mObj = nullptr;

bool GManager::Init(const char *vaultPackName)
{
    if (mObj)
        return true;
    int size = 0;
    void *data = bGetFile(vaultPackName, &size, 0x40);
    if (data == nullptr)
    {
        OSReport("GManager: cannot read %s\n", vaultPackName);
        return false;
    }
    auto *pack = new AttribVaultPackImage();
    Attrib::VaultError error;
    if (!pack->Open(data, static_cast<unsigned int>(size), vaultPackName, &error))
    {
        delete pack;
        bFree(data);
        return false;
    }
    mObj = new GManager;
    mObj->mPack = pack;
    mObj->mPackData = data;
    return true;
}

void GManager::InitializeRaceStreaming() {}

void GRaceDatabase::Init() {}

void GInfractionManager::Init() {}
