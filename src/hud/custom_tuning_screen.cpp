#include "hud/custom_tuning_screen.h"

#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "cars/ride_info.h"
#include "profile/fe_career_record.h"
#include "profile/fe_customization_record.h"
#include "profile/fe_database_entry.h"

namespace
{
// Any quick-race type past the last one names the current race mode's settings.
constexpr int kRaceType_NumTypes = 11;
static_assert(CARSLOTID_SPOILER == 44 && CARSLOTID_BODY == 23, "the aerodynamic parts' slots");

// A part other than the car's stock one sits in the slot.
bool NonStockPart(const FECarRecord *car, const FECustomizationRecord *record, CAR_SLOT_ID slot)
{
    const int installed = record->InstalledPartIndices[slot];
    if (installed < 0)
        return false;
    RideInfo stock;
    stock.Init(static_cast<CarType>(car->GetType()), CarRenderUsage_Player, 0, 0);
    stock.SetStockParts();
    const CarPart *part = stock.GetPart(slot);
    return part == nullptr || CarPartDB.GetPartIndex(part) != installed;
}
} // namespace

FECarRecord *CustomTuningScreen::CarInUse(FEPlayerCarDB *&stable)
{
    stable = nullptr;
    if (FEDatabase == nullptr)
        return nullptr;
    UserProfile *profile = FEDatabase->GetUserProfile(0);
    stable = &profile->PlayersCarStable;
    const unsigned int handle = FEDatabase->IsCareerMode()
                                    ? profile->TheCareerSettings.GetCurrentCar()
                                    : FEDatabase->GetQuickRaceSettings(kRaceType_NumTypes)->SelectedCar[0];
    return stable->GetCarRecordByHandle(handle);
}

bool CustomTuningScreen::IsTuningAvailable(FEPlayerCarDB *stable, const FECarRecord *car, Physics::Tunings::Path path)
{
    const FECustomizationRecord *record =
        stable != nullptr && car != nullptr ? stable->GetCustomizationRecordByHandle(car->Customization) : nullptr;
    if (record == nullptr)
        return false;
    const int32_t *level = record->InstalledPhysics.Part;
    using Physics::Tunings;
    using namespace Physics::Upgrades;
    switch (path)
    {
        case Tunings::STEERING:
        case Tunings::HANDLING:
        case Tunings::RIDEHEIGHT:
            return level[PUT_CHASSIS] > 0;
        case Tunings::BRAKES:
            return level[PUT_BRAKES] > 0;
        case Tunings::NOS:
            return level[PUT_NOS] > 0;
        case Tunings::INDUCTION:
            return level[PUT_INDUCTION] > 0;
        case Tunings::AERODYNAMICS:
            return NonStockPart(car, record, CARSLOTID_SPOILER) || NonStockPart(car, record, CARSLOTID_BODY);
        default:
            return false;
    }
}
