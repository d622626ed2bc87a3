// The car stable: look-ups, creation with rollback, deletion with the sold history, the default
// stable, sums over the career cars, rides and presets.
#include "attrib/attrib_classes.h"
#include "attrib/database.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/fe_preset_cars.h"
#include "cars/ride_info.h"
#include "profile/fe_database_entry.h"
#include "render/texture.h"
#include "ui/fe_hash.h"
#include "ui/language.h"
#include "vehicle/upgrades.h"

#include <cstring>

// Development switches, off in every build.
int ShowAllPresetsInFE = 0;
int ShowAllCarsInFE = 0;

namespace
{
// A quarter of the price, with the fraction cut off: a car that costs 35001 is released for 8750.
constexpr float kImpoundPercentageOfOriginalCost = 0.25f; // g_fImpoundPercentageOfOriginalCost
constexpr uint32_t kFEListingFlagKey = 0xF099B6ACu;       // the vehicle is listed in the front end
constexpr unsigned int kMissingCarNameLabel = 0x9BB9CCC3u;

// A fixed-size name field that may fill its bytes without a terminator.
template <size_t N>
void FieldName(char (&out)[N + 1], const char (&field)[N])
{
    // All N bytes are copied, and the extra byte in out holds the terminator a full field lacks. A
    // shorter name still ends at its own terminator.
    memcpy(out, field, N);
    out[N] = '\0';
}

// Null while there is no FEDatabase, so callers test the result before they set a career flag.
CareerSettings *ProfileZeroCareer()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}

const char *FrontendCollectionName(const Attrib::Gen::frontend &fe)
{
    const char *name = fe.CollectionName().Get();
    return name != nullptr ? name : "";
}

// The texture's name hash when the texture is loaded, else 0.
unsigned int LoadedTextureHash(const char *name)
{
    const unsigned int hash = FEHashUpper(name);
    return GetTextureInfo(hash, 0, 0) != nullptr ? hash : 0;
}
} // namespace

// ---- Records ----

void FECarRecord::Default()
{
    // Drops the links without freeing the records they name; FreeCar() is the way to give those
    // back. Handle and the two keys are left as they are. The filter bits below come from FEKey,
    // so a caller that fills in the key later has to call this again, as the stable's Default()
    // does.
    Customization = kNoCustomization;
    CareerHandle = kNoCareerHandle;
    FilterBits = 0;
    if (!IsValid())
        return;
    const Attrib::Gen::frontend fe(FEKey);
    const unsigned int region = fe.region();
    // Region 2 sets FILTER_REGION_0 << 2. A region above 3 sets no region bit.
    if (region <= 3)
        FilterBits |= FILTER_REGION_0 << region;
    // Exactly one of the two bits is added. Region 3 is not offered even when the car is
    // customizable.
    FilterBits |= region != 3 && fe.IsCustomizable() ? FILTER_STOCK : FILTER_NOT_OFFERED;
}

int FECarRecord::GetType() const
{
    const Attrib::Gen::pvehicle vehicle(VehicleKey);
    // The car type is found through the hash of the vehicle's model name; a null name is hashed as
    // an empty one.
    const char *model = vehicle.MODEL().GetString();
    return CarPartDB.GetCarType(bStringHash(model != nullptr ? model : ""));
}

unsigned int FECarRecord::GetCost() const
{
    return static_cast<unsigned int>(Attrib::Gen::frontend(FEKey).Cost());
}

unsigned int FECarRecord::GetReleaseFromImpoundCost() const
{
    return static_cast<unsigned int>(static_cast<float>(GetCost()) * kImpoundPercentageOfOriginalCost);
}

const char *FECarRecord::GetManufacturerName() const
{
    static const char *const kMakers[] = {"MAKER01", "MAKER02", "MAKER03", "MAKER04", "MAKER05",
                                          "MAKER06", "MAKER07", "MAKER08", "MAKER09", "MAKER10",
                                          "MAKER11", "MAKER12", "MAKER13", "MAKER14", "MAKER15",
                                          "MAKER16", "MAKER17", "MAKER18", "MAKER19", "MAKER20",
                                          "MAKER21", "MAKER22", "MAKER23", "MAKER24", "MAKER25"};
    const int code = Attrib::Gen::frontend(FEKey).manufacturer();
    // Codes count from 1, so code 1 reads kMakers[0] and code 25 the last entry. Anything outside
    // gives an empty string, which GetNameHash() and GetLogoHash() take as "no maker".
    return code >= 1 && code <= 25 ? kMakers[code - 1] : "";
}

unsigned int FECarRecord::GetNameHash() const
{
    const char *maker = GetManufacturerName();
    if (maker[0] == '\0')
        return kMissingCarNameLabel;
    char label[128];
    // The label joins maker and front-end collection: MAKER03 with a collection "abc" gives
    // CARNAME_MAKER03_abc before hashing.
    bSNPrintf(label, static_cast<int>(sizeof(label)), "CARNAME_%s_%s", maker,
              FrontendCollectionName(Attrib::Gen::frontend(FEKey)));
    const unsigned int hash = FEHashUpper(label);
    // The hash is handed out only if the language data has such a string; otherwise the caller
    // gets the label for a missing name.
    return DoesStringExist(hash) ? hash : kMissingCarNameLabel;
}

unsigned int FECarRecord::GetLogoHash() const
{
    if (GetManufacturerName()[0] != '\0')
    {
        char name[128];
        bSNPrintf(name, static_cast<int>(sizeof(name)), "SECONDARY_LOGO_%s",
                  FrontendCollectionName(Attrib::Gen::frontend(FEKey)));
        // A logo whose texture is not loaded counts as absent, and the generic one is used, as for
        // a car without a maker.
        if (const unsigned int logo = LoadedTextureHash(name))
            return logo;
    }
    return FEHashUpper("GENERIC_LOGO_256");
}

unsigned int FECarRecord::GetManuLogoHash() const
{
    char name[128];
    // There is no early test for an empty maker here: the bare prefix is looked up like any other
    // name, and the generic logo follows if no such texture is loaded.
    bSNPrintf(name, static_cast<int>(sizeof(name)), "CARSELECT_MANUFACTURER_%s", GetManufacturerName());
    const unsigned int logo = LoadedTextureHash(name);
    return logo != 0 ? logo : FEHashUpper("GENERIC_LOGO_128");
}

const char *FECarRecord::GetDebugName() const
{
    const Attrib::Gen::pvehicle vehicle(VehicleKey);
    const char *name = vehicle.CollectionName().Get();
    return name != nullptr ? name : "";
}

unsigned int FECarRecord::GetFECarNameHashFromFEKey(unsigned int feKey)
{
    if (feKey == 0)
        return 0;
    // GetNameHash() reads nothing but FEKey, so a temporary record outside the stable is enough.
    // Key 0 was answered with 0 above, not with the missing-name label.
    FECarRecord temp;
    temp.FEKey = feKey;
    return temp.GetNameHash();
}

// ---- The stable ----

FEPlayerCarDB::FEPlayerCarDB()
{
    for (FECustomizationRecord &record : Customizations)
    {
        record.Default();
        // 0xFF marks a record as free, and CreateNewCustomizationRecord() looks for that mark.
        record.Handle = 0xFF;
    }
}

// Handles have to be searched for, as they need not be slot numbers: a preset car carries its
// name's hash and the scratch car kScratchHandle. With equal handles the first slot wins.
FECarRecord *FEPlayerCarDB::GetCarRecordByHandle(unsigned int handle)
{
    // Free records carry 0xFFFFFFFF: asking for it finds no car rather than the first free one.
    if (handle == FECarRecord::kFreeHandle)
        return nullptr;
    for (FECarRecord &car : CarTable)
        if (car.Handle == handle)
            return &car;
    return nullptr;
}

// Unlike a car's, a customisation handle is the record's slot number, so it can index the table
// once its range is checked.
FECustomizationRecord *FEPlayerCarDB::GetCustomizationRecordByHandle(uint8_t handle)
{
    // Only records in use: 0xFF and free records are no customisation.
    if (handle >= kNumCustomizations || Customizations[handle].Handle == 0xFF)
        return nullptr;
    return &Customizations[handle];
}

FECareerRecord *FEPlayerCarDB::GetCareerRecordByHandle(uint8_t handle)
{
    // The handle is a slot number here too, and a free slot counts as no record.
    if (handle >= kNumCareerRecords || CareerTable[handle].Handle == FECareerRecord::kFree)
        return nullptr;
    return &CareerTable[handle];
}

// Takes the first slot without a valid car and uses its number as the handle. The caller still has
// to fill in the keys, and gets null when the table is full.
FECarRecord *FEPlayerCarDB::CreateNewCarRecord()
{
    for (int i = 0; i < kNumCars; ++i)
    {
        FECarRecord &car = CarTable[i];
        if (car.IsValid())
            continue;
        // Starting from a fresh record keeps anything of the slot's former content out of the new
        // car.
        car = FECarRecord();
        car.Handle = static_cast<uint32_t>(i);
        car.Default();
        return &car;
    }
    return nullptr;
}

FECustomizationRecord *FEPlayerCarDB::CreateNewCustomizationRecord()
{
    for (int i = 0; i < kNumCustomizations; ++i)
    {
        FECustomizationRecord &record = Customizations[i];
        if (record.Handle != 0xFF)
            continue;
        record.Default();
        // Written after Default(), so that the record ends up marked as used whatever Default()
        // leaves in the field.
        record.Handle = static_cast<uint8_t>(i);
        return &record;
    }
    return nullptr;
}

FECareerRecord *FEPlayerCarDB::CreateNewCareerRecord()
{
    for (int i = 0; i < kNumCareerRecords; ++i)
    {
        FECareerRecord &record = CareerTable[i];
        if (record.Handle != FECareerRecord::kFree)
            continue;
        record.Default();
        record.Handle = static_cast<uint8_t>(i);
        return &record;
    }
    return nullptr;
}

// Changes nothing, so a caller can ask before it takes the first of several records and need not
// undo a half-made car.
bool FEPlayerCarDB::CanCreateNewCarRecord() const
{
    for (const FECarRecord &car : CarTable)
        if (!car.IsValid())
            return true;
    return false;
}

bool FEPlayerCarDB::CanCreateNewCustomizationRecord() const
{
    for (const FECustomizationRecord &record : Customizations)
        if (record.Handle == 0xFF)
            return true;
    return false;
}

// Gives back a car together with its customisation and career records. The linked records go
// first, because resetting the car wipes the handles that lead to them. A handle outside its table
// is skipped.
void FEPlayerCarDB::FreeCar(FECarRecord &car)
{
    if (car.Customization < kNumCustomizations)
    {
        Customizations[car.Customization].Default();
        Customizations[car.Customization].Handle = 0xFF;
    }
    if (car.CareerHandle < kNumCareerRecords)
    {
        CareerTable[car.CareerHandle] = FECareerRecord();
    }
    car = FECarRecord();
}

// Makes a new car from a template: copies its keys, links a customisation record and stores a
// stock ride in it. Null means the template is unknown or a table is full, and then no slot stays
// taken.
FECarRecord *FEPlayerCarDB::CreateCar(unsigned int templateHandle, unsigned int filter)
{
    const FECarRecord *found = GetCarRecordByHandle(templateHandle);
    if (found == nullptr || !CanCreateNewCarRecord())
        return nullptr;
    const FECarRecord source = *found; // the new record may land before the template's slot
    // Cannot be null, since a free slot was confirmed above.
    FECarRecord *car = CreateNewCarRecord();
    car->FEKey = source.FEKey;
    car->VehicleKey = source.VehicleKey;
    car->FilterBits = source.FilterBits;
    FECustomizationRecord *record = CreateNewCustomizationRecord();
    if (record == nullptr)
    {
        // The car has no customisation linked yet, so this gives back just its slot.
        FreeCar(*car);
        return nullptr;
    }
    car->Customization = record->Handle;
    // The kind asked for, in the template's region group.
    car->FilterBits = (filter & 0xFFFFu) | (source.FilterBits & 0xFFFF0000u);
    RideInfo ride;
    // GetType() goes through VehicleKey, which therefore has to be copied before this.
    ride.Init(static_cast<CarType>(car->GetType()), CarRenderUsage_Player, 0, 0);
    ride.SetRandomPaint();
    ride.SetStockParts();
    // Storing the ride keeps the paint drawn at random here; BuildRideForPlayer() later reads it
    // back from the record.
    record->WriteRideIntoRecord(&ride);
    return car;
}

FECarRecord *FEPlayerCarDB::CreateNewCustomCar(unsigned int templateHandle)
{
    // The limit on quick-race cars is separate from the size of the car table, which CreateCar()
    // checks.
    if (GetNumQuickRaceCars() >= kMaxQuickRaceCars)
        return nullptr;
    return CreateCar(templateHandle, 0xF0004u);
}

FECarRecord *FEPlayerCarDB::CreateNewCareerCar(unsigned int templateHandle)
{
    if (GetNumCareerCars() >= kMaxCareerCars)
        return nullptr;
    // Looks for a free career record before the car is made. CreateNewCareerRecord() below then
    // cannot fail, and no finished car has to be rolled back.
    bool careerFree = false;
    for (const FECareerRecord &record : CareerTable)
        careerFree = careerFree || record.Handle == FECareerRecord::kFree;
    if (!careerFree)
        return nullptr;
    FECarRecord *car = CreateCar(templateHandle, 0xF0002u);
    if (car == nullptr)
        return nullptr;
    FECareerRecord *career = CreateNewCareerRecord();
    car->CareerHandle = career->Handle;
    return car;
}

// Adds a car built from a named preset, with its looks and its upgrades. Everything that can fail
// is checked before the first record is taken, so the steps after the checks use their results
// without testing them.
FECarRecord *FEPlayerCarDB::CreateNewPresetCar(const char *presetName)
{
    if (presetName == nullptr)
        return nullptr;
    const unsigned int key = FEHashUpper(presetName);
    const PresetCar *preset = FindFEPresetCar(key);
    if (preset == nullptr ||
        Attrib::FindCollection(Attrib::Gen::pvehicle::ClassKey(), static_cast<uint32_t>(preset->VehicleKey)) ==
            nullptr)
        return nullptr;
    if (!CanCreateNewCarRecord() || !CanCreateNewCustomizationRecord())
        return nullptr;
    FECarRecord *car = CreateNewCarRecord();
    // The name's hash replaces the slot number. It has to be set before SetCarToPreset(), which
    // finds the car by it, and AwardRivalCar() later finds the template the same way.
    car->Handle = key;
    FECustomizationRecord *record = CreateNewCustomizationRecord();
    // The link must exist before SetCarToPreset() too, or the preset would reach the car's keys
    // but not its customisation.
    car->Customization = record->Handle;
    SetCarToPreset(key, preset);

    char name[sizeof(preset->PresetName) + 1];
    FieldName(name, preset->PresetName);
    Attrib::Gen::pvehicle vehicle(static_cast<uint32_t>(preset->VehicleKey));
    const Attrib::Gen::presetride presetRide(Attrib::StringToLowerCaseKey(name));
    // The upgrades are applied to a local vehicle object just to read the resulting package back
    // into the record. Clear() follows whether or not the preset could be applied.
    if (Physics::Upgrades::ApplyPreset(vehicle, presetRide))
        Physics::Upgrades::GetPackage(vehicle, record->InstalledPhysics);
    Physics::Upgrades::Clear(vehicle);
    // Overrides the bits SetCarToPreset() took from the preset.
    car->FilterBits = 0xF0010u;
    return car;
}

bool FEPlayerCarDB::IsBonusCar(const char *presetName)
{
    if (presetName == nullptr)
        return false;
    static const unsigned int kBonusKeys[] = {
        // The rival cars "BL2".."BL15".
        38495u, 38496u, 38497u, 38498u, 38499u, 38500u, 38501u, 38502u, 1270350u, 1270351u, 1270352u, 1270353u,
        1270354u, 1270355u,
        // With bStringHash("E3_DEMO_CAR"), tested below.
        0x2CF370F0u, 0x2CF385B2u, 0x34498EB2u, 0xCB6AAF2Fu, 0x02D642B8u, 0x03D3401Au, 0x03D8A6D1u, 0x363A1FEAu,
        0x54653C71u, 0x54655133u, 0x582F21D9u, 0x634D1BD2u, 0xE1075862u, 0xE115EAD0u};
    // Names are compared by hash alone, so a new bonus car needs its FEHashUpper() key in the
    // table.
    const unsigned int key = FEHashUpper(presetName);
    if (key == bStringHash("E3_DEMO_CAR"))
        return true;
    for (unsigned int bonus : kBonusKeys)
        if (bonus == key)
            return true;
    return false;
}

// Gives the career a car modelled on a preset. It needs a template in the stable and makes one if
// none has the preset's key, then builds a career car from it and replaces the stock ride with the
// preset's looks and upgrades.
FECarRecord *FEPlayerCarDB::AwardRivalCar(unsigned int presetKey)
{
    // A full career stable awards nothing, and then the epic flag stays clear too.
    if (GetNumCareerCars() >= kMaxCareerCars)
        return nullptr;
    // The preset may be missing as long as a car with this handle is in the stable; without
    // either, nothing is awarded.
    const PresetCar *preset = FindFEPresetCar(presetKey);
    char name[sizeof(PresetCar::PresetName) + 1] = {};
    if (preset != nullptr)
        FieldName(name, preset->PresetName);
    const FECarRecord *templateCar = GetCarRecordByHandle(presetKey);
    // Remembers whether the template was made by this call. If the award fails, only such a
    // template is removed, and one that was there before stays. After a success the template
    // remains in the stable.
    FECarRecord *createdTemplate = nullptr;
    if (templateCar == nullptr)
    {
        createdTemplate = preset != nullptr ? CreateNewPresetCar(name) : nullptr;
        templateCar = createdTemplate;
        if (templateCar == nullptr)
            return nullptr;
    }
    FECarRecord *car = CreateNewCareerCar(templateCar->Handle);
    if (car == nullptr)
    {
        if (createdTemplate != nullptr)
            FreeCar(*createdTemplate);
        return nullptr;
    }
    // This bit keeps the car out of GetNumPurchasedCars().
    car->FilterBits |= FILTER_AWARDED;
    // CreateCar() has just linked this record, so it is there.
    FECustomizationRecord *record = GetCustomizationRecordByHandle(car->Customization);
    RideInfo ride;
    ride.FillWithPreset(FEHashUpper(name));
    // Overwrites the stock parts and random paint that CreateCar() stored.
    record->WriteRideIntoRecord(&ride);
    const Attrib::Gen::presetride presetRide(Attrib::StringToLowerCaseKey(name));
    if (presetRide.IsValid())
    {
        Attrib::Gen::pvehicle vehicle(car->VehicleKey);
        if (Physics::Upgrades::ApplyPreset(vehicle, presetRide))
            Physics::Upgrades::GetPackage(vehicle, record->InstalledPhysics);
        Physics::Upgrades::Clear(vehicle);
    }
    // Done last, so the flag is set only once the car exists.
    if (presetKey == bStringHash("E3_DEMO_CAR"))
        if (CareerSettings *career = ProfileZeroCareer())
            career->SetHasBeenAwardedEpicCar();
    return car;
}

// Removes a car if it shares at least one bit with kind. Bits 0x00020004 pass for kind 0x4 and
// fail for kind 0x2; a kind with region bits matches on those as well. An unknown handle or a
// mismatch returns false and changes nothing.
bool FEPlayerCarDB::DeleteCar(unsigned int handle, unsigned int kind, bool keepHistory)
{
    FECarRecord *car = GetCarRecordByHandle(handle);
    if (car == nullptr || !car->IsValid() || (car->FilterBits & kind) == 0)
        return false;
    // Must come before FreeCar(), which clears the career record the history is read from.
    if (keepHistory)
        BackupSoldCarHistory(car->CareerHandle);
    FreeCar(*car);
    return true;
}

// Empties the car table alone. The linked records stay in use until the two methods below run, so
// Default() calls all three together.
void FEPlayerCarDB::DeleteAllCars()
{
    for (FECarRecord &car : CarTable)
        car = FECarRecord();
}

void FEPlayerCarDB::DeleteAllCustomizations()
{
    for (FECustomizationRecord &record : Customizations)
    {
        record.Default();
        record.Handle = 0xFF;
    }
}

void FEPlayerCarDB::DeleteAllCareerRecords()
{
    for (FECareerRecord &record : CareerTable)
        record = FECareerRecord();
}

// Adds the car's figures to the running sold totals, so that sums such as GetTotalBounty() do not
// drop when a car is sold. A car without a career record adds nothing.
void FEPlayerCarDB::BackupSoldCarHistory(uint8_t careerHandle)
{
    const FECareerRecord *record = GetCareerRecordByHandle(careerHandle);
    if (record == nullptr)
        return;
    SoldHistoryBounty += record->Bounty;
    // The sum is made as an int and cut back to 16 bits: 65535 plus 1 is stored as 0.
    SoldHistoryNumEvadedPursuits = static_cast<uint16_t>(SoldHistoryNumEvadedPursuits + record->NumEvadedPursuits);
    SoldHistoryNumBustedPursuits = static_cast<uint16_t>(SoldHistoryNumBustedPursuits + record->NumBustedPursuits);
    SoldHistoryUnservedInfractions += record->UnservedInfractions;
    SoldHistoryServedInfractions += record->ServedInfractions;
}

void FEPlayerCarDB::ClearSoldHistory()
{
    SoldHistoryBounty = 0;
    SoldHistoryNumEvadedPursuits = 0;
    SoldHistoryNumBustedPursuits = 0;
    SoldHistoryUnservedInfractions = FEInfractionsData();
    SoldHistoryServedInfractions = FEInfractionsData();
}

// Rebuilds the stable from nothing: the scratch car, then the presets, then the listed vehicles.
// Slots are handed out in that order, so if the table fills up it is the later cars that are left
// out.
void FEPlayerCarDB::Default()
{
    DeleteAllCars();
    DeleteAllCustomizations();
    DeleteAllCareerRecords();

    // The scratch record the quick-race brief copies a chosen car into.
    if (FECarRecord *scratch = CreateNewPresetCar("HEROCAREERSTART"))
    {
        // The new handle has to be set before the loop below, which makes the same preset again
        // under its name's hash. With two cars on one handle, SetCarToPreset() would find the
        // first and leave the second without keys.
        scratch->Handle = kScratchHandle;
        scratch->FilterBits = 0xF0020u;
    }
    // Bonus presets get the bits 0xF0008 in place of CreateNewPresetCar()'s 0xF0010. Of the others
    // just HEROCAREERSTART is added, unless the development switch asks for them all.
    for (int i = 0; i < GetNumPresetCars(); ++i)
    {
        const PresetCar *preset = GetPresetCarAt(i);
        char name[sizeof(PresetCar::PresetName) + 1];
        FieldName(name, preset->PresetName);
        if (IsBonusCar(name))
        {
            if (FECarRecord *car = CreateNewPresetCar(name))
                car->FilterBits = 0xF0008u;
        }
        else if (bStrICmp(name, "HEROCAREERSTART") == 0 || ShowAllPresetsInFE)
            CreateNewPresetCar(name);
        Physics::Upgrades::Flush();
    }

    if (Attrib::Class *vehicles = Attrib::Gen::pvehicle::GetClass())
    {
        // A key of 0 ends the walk over the vehicle collections.
        for (uint32_t key = vehicles->GetFirstCollection(); key != 0; key = vehicles->GetNextCollection(key))
        {
            const Attrib::Gen::pvehicle vehicle(key);
            if (!vehicle.IsValid() || vehicle.NotInstantiable())
                continue;
            const bool listed = *static_cast<const bool *>(
                                    Attrib::Gen::ReadAttribute(vehicle, kFEListingFlagKey, 0, sizeof(bool))) ||
                                ShowAllCarsInFE;
            const char *model = vehicle.MODEL().GetString();
            if (listed && model != nullptr && model[0] != '\0')
            {
                if (FECarRecord *car = CreateNewCarRecord())
                {
                    // Both keys go in before Default(), which derives the filter bits from them.
                    // These cars get no customisation record, so BuildRideForPlayer() gives them
                    // stock parts and random paint.
                    car->FEKey = vehicle.frontend().GetCollectionKey();
                    car->VehicleKey = key;
                    car->Default();
                }
            }
            Physics::Upgrades::Flush();
        }
    }
    ClearSoldHistory();
}

// Sets the career flag and nothing else: no car is created here.
void FEPlayerCarDB::AwardBonusCars()
{
    if (CareerSettings *career = ProfileZeroCareer())
        career->Set(CS_AWARDED_BONUS_CARS);
}

// ---- Counts and sums ----

int FEPlayerCarDB::GetNumCars(unsigned int filter) const
{
    int count = 0;
    for (const FECarRecord &car : CarTable)
        count += car.IsValid() && car.MatchesFilter(filter) ? 1 : 0;
    return count;
}

int FEPlayerCarDB::GetNumPurchasedCars() const
{
    int count = 0;
    // Career cars that were not awarded as a rival's car.
    for (const FECarRecord &car : CarTable)
        count += car.IsValid() && car.MatchesFilter(0xF0002u) && (car.FilterBits & FILTER_AWARDED) == 0 ? 1 : 0;
    return count;
}

// Goes by the career link, not by the filter bits: a car counts if its career record is in use and
// not impounded.
int FEPlayerCarDB::GetNumAvailableCareerCars() const
{
    int count = 0;
    for (const FECarRecord &car : CarTable)
        if (car.IsValid() && car.CareerHandle < kNumCareerRecords &&
            CareerTable[car.CareerHandle].Handle != FECareerRecord::kFree &&
            !CareerTable[car.CareerHandle].TheImpoundData.IsImpounded())
            ++count;
    return count;
}

// Adds up what the callback returns for the career record of each valid career car. It walks the
// cars, not the career table, so a record no car points to is left out. The totals below are built
// on this.
int FEPlayerCarDB::ForAllCareerRecordsSum(MyCallback &callback) const
{
    int sum = 0;
    for (const FECarRecord &car : CarTable)
        if (car.IsValid() && car.MatchesFilter(0xF0002u) && car.CareerHandle < kNumCareerRecords &&
            CareerTable[car.CareerHandle].Handle != FECareerRecord::kFree)
            sum += callback.Callback(CareerTable[car.CareerHandle]);
    return sum;
}

namespace
{
// Wraps a lambda as a MyCallback, so that each total can state its own figure in a line. The
// object lives just as long as the SumCareer() call.
template <typename F>
struct SumCallback : FEPlayerCarDB::MyCallback
{
    explicit SumCallback(F f) : mF(f) {}
    int Callback(const FECareerRecord &record) override { return mF(record); }
    F mF;
};
template <typename F>
int SumCareer(const FEPlayerCarDB &stable, F f)
{
    SumCallback<F> callback(f);
    return stable.ForAllCareerRecordsSum(callback);
}
} // namespace

unsigned int FEPlayerCarDB::GetTotalBounty() const
{
    // Cars owned and cars sold together: bounties of 50000 and 20000 with 5000 from sold cars give
    // 75000.
    return static_cast<unsigned int>(SumCareer(*this, [](const FECareerRecord &r) { return static_cast<int>(r.Bounty); })) +
           SoldHistoryBounty;
}

int FEPlayerCarDB::GetTotalEvadedPursuits() const
{
    return SumCareer(*this, [](const FECareerRecord &r) { return static_cast<int>(r.NumEvadedPursuits); }) +
           SoldHistoryNumEvadedPursuits;
}

int FEPlayerCarDB::GetTotalBustedPursuits() const
{
    return SumCareer(*this, [](const FECareerRecord &r) { return static_cast<int>(r.NumBustedPursuits); }) +
           SoldHistoryNumBustedPursuits;
}

int FEPlayerCarDB::GetNumImpoundedCars() const
{
    return SumCareer(*this, [](const FECareerRecord &r) { return r.TheImpoundData.IsImpounded() ? 1 : 0; });
}

// Covers the cars still in the stable; the sold history is not added, unlike in
// GetTotalNumInfractions().
unsigned int FEPlayerCarDB::GetTotalFines(bool unserved) const
{
    return static_cast<unsigned int>(SumCareer(*this, [unserved](const FECareerRecord &r) {
        return static_cast<int>(r.GetInfractions(unserved).GetFineValue());
    }));
}

// A car the police have on file: one with an evaded or busted pursuit, or with an infraction,
// served or not (counting infractions alone missed a car whose were waived, its escapes shown on
// the same page). A bounty alone, a speed trap's, is no record.
int FEPlayerCarDB::GetNumCareerCarsWithARecord() const
{
    return SumCareer(*this, [](const FECareerRecord &r) {
        const int pursuits = r.NumEvadedPursuits + r.NumBustedPursuits;
        const int infractions = r.UnservedInfractions.NumInfractions() + r.ServedInfractions.NumInfractions();
        // Each car adds 1 at most: three escapes and two infractions still count as one car.
        return pursuits + infractions > 0 ? 1 : 0;
    });
}

int FEPlayerCarDB::GetTotalNumInfractions(bool unserved) const
{
    // The same flag picks the sold cars' list and the cars' own, so both parts of the sum are of
    // one kind.
    const FEInfractionsData &sold = unserved ? SoldHistoryUnservedInfractions : SoldHistoryServedInfractions;
    return SumCareer(*this, [unserved](const FECareerRecord &r) { return static_cast<int>(r.GetInfractions(unserved).NumInfractions()); }) +
           sold.NumInfractions();
}

uint16_t FEPlayerCarDB::GetNumInfraction(unsigned int type, bool unserved) const
{
    const FEInfractionsData &sold = unserved ? SoldHistoryUnservedInfractions : SoldHistoryServedInfractions;
    // Summed as an int, then cut to 16 bits on return.
    return static_cast<uint16_t>(
        SumCareer(*this, [type, unserved](const FECareerRecord &r) { return static_cast<int>(r.GetNumInfraction(type, unserved)); }) +
        sold.GetValue(type));
}

int FEPlayerCarDB::GetNumInfractionsOnCar(unsigned int handle, bool unserved)
{
    const FECarRecord *car = GetCarRecordByHandle(handle);
    const FECareerRecord *record = car != nullptr ? GetCareerRecordByHandle(car->CareerHandle) : nullptr;
    // An unknown car and one without a career record both give 0.
    return record != nullptr ? record->GetInfractions(unserved).NumInfractions() : 0;
}

unsigned int FEPlayerCarDB::GetPreferedCarName() const
{
    const FECarRecord *best = nullptr;
    // Starting from 0 means a car without pursuits cannot win, and with no pursuits at all the
    // result is 0. With 3, 5 and 5 pursuits the second car is named.
    int bestPursuits = 0;
    for (const FECarRecord &car : CarTable)
    {
        if (!car.IsValid() || !car.MatchesFilter(0xF0002u) || car.CareerHandle >= kNumCareerRecords ||
            CareerTable[car.CareerHandle].Handle == FECareerRecord::kFree)
            continue;
        const FECareerRecord &record = CareerTable[car.CareerHandle];
        const int pursuits = record.NumEvadedPursuits + record.NumBustedPursuits;
        if (pursuits > bestPursuits) // strictly: the first of equal cars wins
        {
            best = &car;
            bestPursuits = pursuits;
        }
    }
    return best != nullptr ? best->GetNameHash() : 0;
}

// ---- Rides and physics ----

void FEPlayerCarDB::BuildRideForPlayer(unsigned int handle, int, RideInfo *ride)
{
    const FECarRecord *car = GetCarRecordByHandle(handle);
    if (car == nullptr || ride == nullptr)
        return;
    ride->Init(static_cast<CarType>(car->GetType()), CarRenderUsage_Player, 0, 0);
    if (const FECustomizationRecord *record = GetCustomizationRecordByHandle(car->Customization))
    {
        // Stock parts go in first as a base, and the record is then written over them.
        ride->SetStockParts();
        record->WriteRecordIntoRide(ride);
        return;
    }
    // This paint is drawn anew on each call and is not stored anywhere.
    ride->SetRandomPaint();
    ride->SetStockParts();
}

bool FEPlayerCarDB::WriteRecordIntoPhysics(unsigned int handle, Attrib::Gen::pvehicle &vehicle)
{
    const FECarRecord *car = GetCarRecordByHandle(handle);
    const FECustomizationRecord *record = car != nullptr ? GetCustomizationRecordByHandle(car->Customization) : nullptr;
    // False for an unknown car or one without a customisation record; otherwise the record's own
    // result is passed on.
    return record != nullptr && record->WriteRecordIntoPhysics(vehicle);
}

// Turns an existing car into the preset but leaves its handle and links alone. Without a linked
// customisation only the keys and filter bits change.
void FEPlayerCarDB::SetCarToPreset(unsigned int handle, const PresetCar *preset)
{
    FECarRecord *car = GetCarRecordByHandle(handle);
    if (car == nullptr || preset == nullptr)
        return;
    car->FEKey = static_cast<uint32_t>(preset->FEKey);
    car->VehicleKey = static_cast<uint32_t>(preset->VehicleKey);
    car->FilterBits = preset->FilterBits;
    if (FECustomizationRecord *record = GetCustomizationRecordByHandle(car->Customization))
    {
        // The handle is the record's slot number and its mark of being in use, so it is put back
        // after BecomePreset(), whatever that writes there.
        const uint8_t keep = record->Handle;
        record->BecomePreset(preset);
        record->Handle = keep;
    }
}
