#include "attrib/attrib_classes.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "base/bptr32.h"
#include "gameplay/gmanager.h"
#include "gameplay/gvault.h"
#include "gameplay/race_database_entry.h"

namespace
{
const uint32_t kRaceKey = Attrib::StringToKey("race");
const uint32_t kRaceBinKey = Attrib::StringToKey("race_bin");
const uint32_t kGameplayVaultKey = Attrib::StringToKey("gameplayvault");
const uint32_t kTemplateAttribKey = Attrib::StringToKey("Template");

// The vault named by the collection's "gameplayvault" text, or null.
GVault *NamedVault(const Attrib::Instance &record)
{
    if (!GManager::Exists())
        return nullptr;
    return GManager::Get()->FindVault(GManager::Get()->ReadVaultText(record, kGameplayVaultKey));
}

bool IsRace(const Attrib::Collection *collection)
{
    const Attrib::Instance record(collection, 0, nullptr);
    if (*static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(record, kTemplateAttribKey, 0, 4)) != 0)
        return false;
    for (const Attrib::Collection *c = collection->GetParent(); c; c = c->GetParent())
    {
        if (c->GetKey() == kRaceKey)
            return true;
    }
    return false;
}

bool IsRaceBin(const Attrib::Collection *collection)
{
    return collection->GetParent() && collection->GetParent()->GetKey() == kRaceBinKey;
}
} // namespace

GRaceBin::GRaceBin(uint32_t collectionKey) : mCollectionKey(collectionKey)
{
    const Attrib::Gen::gameplay record(collectionKey);
    mChildVault = NamedVault(record);
    if (mChildVault)
        mChildVault->SetRaceBin();
}

GRaceDatabase::~GRaceDatabase()
{
    for (GRaceBin *bin : mBins)
        delete bin;
    for (GRaceParameters *race : mRaces)
        delete race;
}

void GRaceDatabase::Init()
{
    if (mObj)
        return;
    mObj = new GRaceDatabase;
    const Attrib::Class *cls = Attrib::Gen::gameplay::GetClass();
    if (cls == nullptr)
        return;
    for (uint32_t key = cls->GetFirstCollection(); key; key = cls->GetNextCollection(key))
    {
        if (const Attrib::Collection *c = cls->GetCollection(key); c && IsRaceBin(c))
            mObj->mBins.push_back(new GRaceBin(key));
    }
    for (uint32_t key = cls->GetFirstCollection(); key; key = cls->GetNextCollection(key))
    {
        if (const Attrib::Collection *c = cls->GetCollection(key); c && IsRace(c))
            mObj->mRaces.push_back(new GRaceParameters(key, nullptr));
    }
}

void GRaceDatabase::Shutdown()
{
    delete mObj;
    mObj = nullptr;
}

GRaceParameters *GRaceDatabase::GetRaceFromKey(uint32_t collectionKey) const
{
    for (GRaceParameters *race : mRaces)
    {
        if (race->GetCollectionKey() == collectionKey)
            return race;
    }
    return nullptr;
}

void GRaceDatabase::NotifyVaultLoaded(GVault *vault)
{
    for (GRaceParameters *race : mRaces)
    {
        if (race->GetParentVault() == vault)
            race->NotifyParentVaultLoaded();
    }
}

void GRaceDatabase::NotifyVaultUnloading(GVault *vault)
{
    for (GRaceParameters *race : mRaces)
    {
        if (race->GetParentVault() == vault)
            race->NotifyParentVaultUnloading();
    }
    if (mStartupRace && mStartupRace->GetParentVault() == vault)
        ClearStartupRace();
}
