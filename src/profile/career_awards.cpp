#include "profile/career_awards.h"

#include "attrib/attrib_classes.h"
#include "cars/fe_preset_cars.h"
#include "profile/fe_career_record.h"

FEMarkerManager TheFEMarkerManager;
CareerAwardLog TheCareerAwardLog;

void AwardUnlockUpgrade(const Attrib::Gen::gameplay &collection)
{
    TheCareerAwardLog.mLastUpgradeKey = collection.GetCollection();
    ++TheCareerAwardLog.mNumUpgradesAwarded;
}

void ClearAllNewStatus()
{
    ++TheCareerAwardLog.mNumNewStatusClears;
}

void FEMarkerManager::AwardMarker(const Attrib::Gen::gameplay &collection, bool immediate)
{
    mLastMarkerKey = collection.GetCollection();
    mLastImmediate = immediate;
    ++mNumMarkersAwarded;
}

FECarRecord *FEPlayerCarDB::AwardRivalCar(unsigned int presetKey)
{
    const PresetCar *preset = FindFEPresetCar(presetKey);
    if (preset == nullptr)
        return nullptr;
    for (FECarRecord &car : CarTable)
    {
        if (car.FEKey != 0)
            continue;
        car.FEKey = static_cast<unsigned int>(preset->FEKey);
        car.CareerHandle = FECarRecord::kNoCareerHandle;
        return &car;
    }
    return nullptr;
}
