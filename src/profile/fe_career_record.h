#pragma once
// A profile's car stable and career: the car records (the buyable catalogue and the player's own
// cars, all in one table), their customisation and career records, the sold history, and the
// career settings with their one-time flags and mailbox. Plain records: the stable holds no
// pointers and is saved as one image (save_buffer.cpp). Main thread only.
#include "profile/fe_customization_record.h"

#include <cstdint>

namespace Attrib
{
namespace Gen
{
class pvehicle;
}
} // namespace Attrib
struct RideInfo;

// The infraction bits of the gameplay side (GInfractionManager::InfractionType).
enum FEInfractionType : unsigned int
{
    kFEInfraction_Speeding = 0x1,
    kFEInfraction_Racing = 0x2,
    kFEInfraction_Reckless = 0x4,
    kFEInfraction_Assault = 0x8,
    kFEInfraction_HitAndRun = 0x10,
    kFEInfraction_Damage = 0x20,
    kFEInfraction_Resist = 0x40,
    kFEInfraction_OffRoad = 0x80,
};

// Eight counters, one per infraction type, in bit order.
struct FEInfractionsData
{
    static constexpr int kNumTypes = 8;

    FEInfractionsData() = default;
    // Each set bit counts one.
    explicit FEInfractionsData(unsigned int bits);

    uint16_t NumInfractions() const;
    FEInfractionsData &operator+=(const FEInfractionsData &other);
    // The counter of one type bit; 0 for any other value.
    uint16_t GetValue(unsigned int type) const;
    // The counters times each type's fine ("infractions" collection `amount`); 0 without any.
    unsigned int GetFineValue() const;
    // Counter i in bit order (0..7).
    uint16_t &At(int i);
    uint16_t At(int i) const { return const_cast<FEInfractionsData *>(this)->At(i); }

    uint16_t Speeding = 0;
    uint16_t Racing = 0;
    uint16_t Reckless = 0;
    uint16_t Assault = 0;
    uint16_t HitAndRun = 0;
    uint16_t Damage = 0;
    uint16_t Resist = 0;
    uint16_t OffRoad = 0;
};

// A career car's impound life: busts taken and allowed, the state and the wins still owed.
struct FEImpoundData
{
    enum eImpoundReasons : int8_t
    {
        IMPOUND_REASON_NONE = 0,
        IMPOUND_REASON_BUSTED_BY_CROSS = 1,
        IMPOUND_REASON_STRIKE_LIMIT_REACHED = 2,
        IMPOUND_REASON_INSUFFICIENT_FUNDS = 3,
        IMPOUND_RELEASED = 4,
    };
    static constexpr int kDefaultMaxBusted = 3;
    static constexpr int kMaximumMaximumTimesBusted = 5; // g_MaximumMaximumTimesBusted
    static constexpr int kDaysInImpound = 5;

    void Default();
    void BecomeImpounded(eImpoundReasons reason);
    void NotifyPlayerPaidToRelease();
    void NotifyPlayerUsedMarkerToRelease() { NotifyPlayerPaidToRelease(); }
    // An event won: counts a day down; true once, when the car becomes releasable.
    bool NotifyWin();
    // True when the car has now reached its bust limit (the caller impounds it).
    bool NotifyBusted();
    // A pursuit evaded: every third evade forgives one bust; then as a win.
    bool NotifyEvade();
    bool CanAddMaxBusted() const;
    void AddMaxBusted();

    bool IsImpounded() const { return ImpoundedState != IMPOUND_REASON_NONE; }
    bool IsReleasable() const { return ImpoundedState == IMPOUND_RELEASED; }
    int GetDaysBeforeRelease() const { return DaysBeforeRelease; }

    uint8_t MaxBusted = kDefaultMaxBusted;
    int8_t TimesBusted = 0;
    int8_t ImpoundedState = IMPOUND_REASON_NONE;
    uint8_t DaysBeforeRelease = 0;
    int8_t EvadeCount = 0;
    int8_t Pad1 = 0;
    int16_t Pad2 = 0;
};

// A career car's police record.
class FECareerRecord
{
  public:
    static constexpr uint8_t kFree = 0xFF;

    void Default();
    void SetVehicleHeat(float heat) { VehicleHeat = heat; }
    float GetVehicleHeat() const { return VehicleHeat; }
    void AdjustHeatOnEventWin();
    void AdjustHeatOnEvadePursuit();
    void AdjustHeatOnDecalApplied(float scale);
    void AdjustHeatOnPaintApplied(float scale);
    void AdjustHeatOnVinylApplied(float scale);
    void AdjustHeatOnBodyKitApplied(float scale);
    void AdjustHeatOnHoodApplied(float scale);
    void AdjustHeatOnRimApplied(float scale);
    void AdjustHeatOnRimPaintApplied(float scale);
    void AdjustHeatOnRoofScoopApplied(float scale);
    void AdjustHeatOnSpoilerApplied(float scale);
    void AdjustHeatOnWindowTintApplied(float scale);
    void CommitPursuitCarData(unsigned int infractionBits, unsigned int bounty, bool evaded);
    // Undoes a busted commit: one from each named unserved counter and from the busted count,
    // none going below 0.
    void WaiveIncractions(unsigned int infractionBits);
    void ServeAllIncractions();
    uint16_t GetNumInfraction(unsigned int type, bool unserved) const;

    unsigned int GetBounty() const { return Bounty; }
    uint16_t GetNumEvadedPursuits() const { return NumEvadedPursuits; }
    uint16_t GetNumBustedPursuits() const { return NumBustedPursuits; }
    int GetTimesBusted() const { return TheImpoundData.TimesBusted; }
    const FEInfractionsData &GetInfractions(bool unserved) const
    {
        return unserved ? UnservedInfractions : ServedInfractions;
    }
    void TweakBounty(int amount) { Bounty = static_cast<uint32_t>(static_cast<int>(Bounty) + amount); }

    uint8_t Handle = kFree;
    FEImpoundData TheImpoundData;
    float VehicleHeat = 0.0f;
    uint32_t Bounty = 0;
    uint16_t NumEvadedPursuits = 0;
    uint16_t NumBustedPursuits = 0;
    FEInfractionsData UnservedInfractions;
    FEInfractionsData ServedInfractions;
};

// FilterBits: the high half the region group, the low half the kind of record.
enum FECarFilterBits : unsigned int
{
    FILTER_STOCK = 0x1,
    FILTER_CAREER = 0x2,
    FILTER_CUSTOM = 0x4,
    FILTER_BONUS = 0x8,
    FILTER_PRESET = 0x10,
    FILTER_NOT_OFFERED = 0x20,
    FILTER_AWARDED = 0x40,
    FILTER_REGION_0 = 0x10000,
    FILTER_ANY_REGION = 0xF0000,
};

// A car of the stable.
struct FECarRecord
{
    static constexpr uint32_t kFreeHandle = 0xFFFFFFFFu;
    static constexpr uint8_t kNoCareerHandle = 0xFF;
    static constexpr uint8_t kNoCustomization = 0xFF;

    // No customisation or career record, no filter bits; a valid record takes its region and kind
    // from its "frontend" collection.
    void Default();
    bool IsValid() const { return Handle != kFreeHandle; }
    bool IsCustomized() const { return Customization != kNoCustomization; }
    bool IsCareer() const { return CareerHandle != kNoCareerHandle; }
    // A bit shared in each half.
    bool MatchesFilter(unsigned int filter) const
    {
        return (FilterBits & filter & 0xFFFF0000u) != 0 && (FilterBits & filter & 0xFFFFu) != 0;
    }
    int GetType() const; // CarType of the vehicle's model name
    unsigned int GetCost() const;
    unsigned int GetReleaseFromImpoundCost() const;
    const char *GetManufacturerName() const;
    unsigned int GetNameHash() const;
    unsigned int GetLogoHash() const;
    unsigned int GetManuLogoHash() const;
    const char *GetDebugName() const;
    static unsigned int GetFECarNameHashFromFEKey(unsigned int feKey);

    uint32_t Handle = kFreeHandle;
    uint32_t FEKey = 0;
    uint32_t VehicleKey = 0;
    uint32_t FilterBits = 0;
    uint8_t Customization = kNoCustomization;
    uint8_t CareerHandle = kNoCareerHandle;
    uint16_t Padd = 0;
};

class FEPlayerCarDB
{
  public:
    static constexpr int kNumCars = 200;
    static constexpr int kNumCustomizations = 75;
    static constexpr int kNumCareerRecords = 25;
    static constexpr int kMaxQuickRaceCars = 20;
    static constexpr int kMaxCareerCars = 25;
    static constexpr int kSaveBufferSize = 36040;
    static constexpr uint32_t kScratchHandle = 0x12345678u;

    // Visitor of the summing walk over career cars.
    struct MyCallback
    {
        virtual ~MyCallback() = default;
        virtual int Callback(const FECareerRecord &record) = 0;
    };

    FEPlayerCarDB();
    // The default stable, built the same way every time.
    void Default();

    // Look-ups. A free record is never found (free records carry 0xFFFFFFFF and 0xFF).
    FECarRecord *GetCarRecordByHandle(unsigned int handle);
    FECarRecord *GetCarByIndex(int index) { return index >= 0 && index < kNumCars ? &CarTable[index] : nullptr; }
    FECustomizationRecord *GetCustomizationRecordByHandle(uint8_t handle);
    FECareerRecord *GetCareerRecordByHandle(uint8_t handle);
    unsigned int GetHandle(const FECarRecord *car) const { return car != nullptr ? car->Handle : FECarRecord::kFreeHandle; }

    // Creation: the new record or null, partial work undone.
    FECarRecord *CreateNewCarRecord();
    FECustomizationRecord *CreateNewCustomizationRecord();
    FECareerRecord *CreateNewCareerRecord();
    bool CanCreateNewCarRecord() const;
    bool CanCreateNewCustomizationRecord() const;
    FECarRecord *CreateCar(unsigned int templateHandle, unsigned int filter);
    FECarRecord *CreateNewCustomCar(unsigned int templateHandle);
    FECarRecord *CreateNewCareerCar(unsigned int templateHandle);
    FECarRecord *CreateNewPresetCar(const char *presetName);
    // A beaten rival's car joins the career stable; null (nothing changed) when it cannot.
    FECarRecord *AwardRivalCar(unsigned int presetKey);
    static bool IsBonusCar(const char *presetName);

    // Deletion.
    bool DeleteCar(unsigned int handle, unsigned int kind, bool keepHistory);
    bool DeleteCustomCar(unsigned int handle) { return DeleteCar(handle, FILTER_CUSTOM, false); }
    bool DeleteCareerCar(unsigned int handle, bool keepHistory) { return DeleteCar(handle, FILTER_CAREER, keepHistory); }
    void DeleteAllCars();
    void DeleteAllCustomizations();
    void DeleteAllCareerRecords();
    void BackupSoldCarHistory(uint8_t careerHandle);

    // Counts and sums.
    int GetNumCars(unsigned int filter) const;
    int GetNumQuickRaceCars() const { return GetNumCars(0xF0004u); }
    int GetNumCareerCars() const { return GetNumCars(0xF0002u); }
    int GetNumPurchasedCars() const;
    int GetNumAvailableCareerCars() const;
    int ForAllCareerRecordsSum(MyCallback &callback) const;
    unsigned int GetTotalBounty() const;
    int GetTotalEvadedPursuits() const;
    int GetTotalBustedPursuits() const;
    int GetNumImpoundedCars() const;
    unsigned int GetTotalFines(bool unserved) const;
    int GetNumCareerCarsWithARecord() const;
    int GetTotalNumInfractions(bool unserved) const;
    uint16_t GetNumInfraction(unsigned int type, bool unserved) const;
    int GetNumInfractionsOnCar(unsigned int handle, bool unserved);
    unsigned int GetPreferedCarName() const;

    // Rides and physics.
    void BuildRideForPlayer(unsigned int handle, int player, RideInfo *ride);
    bool WriteRecordIntoPhysics(unsigned int handle, Attrib::Gen::pvehicle &vehicle);
    void SetCarToPreset(unsigned int handle, const PresetCar *preset);

    // Sets profile 0's bonus-car flag.
    void AwardBonusCars();

    // The stable's save image (big-endian, field by field); the position after it, or null when
    // size is short.
    unsigned char *SaveToBuffer(unsigned char *buffer, int size) const;
    // Reads an image back; null, with the stable unchanged, when size is short or a record's
    // customisation or career handle is outside its table.
    const unsigned char *LoadFromBuffer(const unsigned char *buffer, int size);
    static constexpr int GetSaveBufferSize() { return kSaveBufferSize; }

    FECarRecord CarTable[kNumCars];
    FECustomizationRecord Customizations[kNumCustomizations];
    FECareerRecord CareerTable[kNumCareerRecords]; // the career records
    uint32_t SoldHistoryBounty = 0;
    uint16_t SoldHistoryNumEvadedPursuits = 0;
    uint16_t SoldHistoryNumBustedPursuits = 0;
    FEInfractionsData SoldHistoryUnservedInfractions;
    FEInfractionsData SoldHistoryServedInfractions;

    // Frees the record with its customisation and career records.
    void FreeCar(FECarRecord &car);

  private:
    void ClearSoldHistory();
};

// Stable-wide events by local player (0 or 1) are in career_pursuit.h.

// Career flags of CareerSettings::SpecialFlags.
enum CS_SpecialFlags : unsigned int
{
    CS_CAREER_STARTED = 0x1,
    CS_CASH_BONUS_AWARDED = 0x2,
    CS_HAS_RAP_SHEET = 0x10,
    CS_INTRO_DONE = 0x20,
    CS_TUTORIAL_DRAG = 0x40,
    CS_TUTORIAL_SPEEDTRAP = 0x80,
    CS_TUTORIAL_TOLLBOOTH = 0x100,
    CS_TUTORIAL_PURSUIT = 0x200,
    CS_TUTORIAL_BOUNTY = 0x400,
    CS_GAME_OVER = 0x800,
    CS_BEEN_BUSTED_ONCE = 0x1000,
    CS_BEATEN_SPECIAL_EVENT_19_8_31 = 0x2000,
    CS_BEATEN_GAME = 0x4000,
    CS_BEATEN_SPECIAL_CHALLENGE_EVENT = 0x8000, // the pursuit challenge "19.8.69"
    CS_BEATEN_CHALLENGE_SERIES = 0x10000,
    CS_AWARDED_DEMO_MARKER = 0x20000,
    CS_AWARDED_BONUS_CARS = 0x40000,
    CS_MAP_LOADING_TIP_DONE = 0x80000,
    CS_BEEN_AWARDED_EPIC_CAR = 0x100000,
    CS_AWARDED_BK_REWARD = 0x200000, // the promotional reward: the junkman parts outside the career
};

// One message slot of the career's mailbox; saved as its 4-byte form.
struct SMSMessage
{
    enum : unsigned char
    {
        SMS_FLAG_UNREAD = 2, // delivered, not yet read
        SMS_FLAG_READ = 4,
    };
    static constexpr unsigned char kNoMessage = 0xFF;

    // The text-only messages; every other one is read out.
    bool IsVoice() const
    {
        return !(Handle == 110 || Handle == 111 || (Handle >= 120 && Handle <= 130) ||
                 (Handle >= 132 && Handle <= 137));
    }
    void SetHandle(unsigned char handle) { Handle = handle; }
    unsigned char GetHandle() const { return Handle; }
    void SetFlag(unsigned char flag) { Flags |= flag; }
    void ClearFlags() { Flags = 0; }
    unsigned char GetFlags() const { return Flags; }
    void SetSortOrder(uint16_t order) { SortOrder = order; }
    uint16_t GetSortOrder() const { return SortOrder; }
    bool IsUnRead() const { return (Flags & SMS_FLAG_UNREAD) != 0; }
    bool IsRead() const { return (Flags & SMS_FLAG_READ) != 0; }
    bool IsValid() const { return Handle != kNoMessage; }
    // Label hashes of the message number's texts.
    unsigned int GetMsgHash() const;
    unsigned int GetFromHash() const;
    unsigned int GetVoiceHash() const;
    unsigned int GetSubjectHash() const;

    unsigned char Handle = kNoMessage; // the message's number
    unsigned char Flags = 0;           // 0 until delivered, then SMS_FLAG_UNREAD or SMS_FLAG_READ
    uint16_t SortOrder = 0;            // the inbox's order of delivery
};

struct CareerSettings
{
    static constexpr int kNumSMSMessages = 150;
    static constexpr int kCaseFileNameSize = 16;
    static constexpr uint8_t kFirstBin = 16;

    void Default();
    void AwardCash(unsigned int amount) { CurrentCash += amount; }
    unsigned int GetCash() const { return CurrentCash; }
    // Clamps at 0.
    void SpendCash(unsigned int amount) { CurrentCash = amount > CurrentCash ? 0 : CurrentCash - amount; }
    void AwardOneTimeCashBonus(bool withCash);
    const char *GetCaseFileName() const { return CaseFileName; }
    int16_t GetAdaptiveDifficulty() const { return AdaptiveDifficulty; }
    void SetAdaptiveDifficulty(int16_t d) { AdaptiveDifficulty = d; }
    uint8_t GetCurrentBin() const { return CurrentBin; }
    void SetCurrentBin(uint8_t bin) { CurrentBin = bin; }
    unsigned int GetCurrentCar() const { return CurrentCar; }
    void SetCurrentCar(unsigned int handle) { CurrentCar = handle; }

    bool Has(unsigned int flag) const { return (SpecialFlags & flag) != 0; }
    void Set(unsigned int flag) { SpecialFlags |= flag; }
    bool HasCareerStarted() const { return Has(CS_CAREER_STARTED); }
    bool HasCashBonusBeenAwarded() const { return Has(CS_CASH_BONUS_AWARDED); }
    bool HasRapSheet() const { return Has(CS_HAS_RAP_SHEET); }
    void SetHasRapSheet() { Set(CS_HAS_RAP_SHEET); }
    bool HasDoneCareerIntro() const { return Has(CS_INTRO_DONE); }
    void SetHasDoneCareerIntro() { Set(CS_INTRO_DONE); }
    bool HasDoneDragTutorial() const { return Has(CS_TUTORIAL_DRAG); }
    void SetHasDoneDragTutorial() { Set(CS_TUTORIAL_DRAG); }
    bool HasDoneSpeedTrapTutorial() const { return Has(CS_TUTORIAL_SPEEDTRAP); }
    void SetHasDoneSpeedTrapTutorial() { Set(CS_TUTORIAL_SPEEDTRAP); }
    bool HasDoneTollBoothTutorial() const { return Has(CS_TUTORIAL_TOLLBOOTH); }
    void SetHasDoneTollBoothTutorial() { Set(CS_TUTORIAL_TOLLBOOTH); }
    bool HasDonePursuitTutorial() const { return Has(CS_TUTORIAL_PURSUIT); }
    void SetHasDonePursuitTutorial() { Set(CS_TUTORIAL_PURSUIT); }
    bool HasDoneBountyTutorial() const { return Has(CS_TUTORIAL_BOUNTY); }
    void SetHasDoneBountyTutorial() { Set(CS_TUTORIAL_BOUNTY); }
    bool IsGameOver() const { return Has(CS_GAME_OVER); }
    void SetGameOver() { Set(CS_GAME_OVER); }
    bool HasBeenBustedOnce() const { return Has(CS_BEEN_BUSTED_ONCE); }
    void SetBeenBustedOnce() { Set(CS_BEEN_BUSTED_ONCE); }
    bool HasBeatenSpecialChallengeEvent() const { return Has(CS_BEATEN_SPECIAL_EVENT_19_8_31); }
    void SetHasBeatenSpecialChallengeEvent() { Set(CS_BEATEN_SPECIAL_EVENT_19_8_31); }
    bool HasBeatenCareer() const { return Has(CS_BEATEN_GAME); }
    void SetHasBeatenCareer() { Set(CS_BEATEN_GAME); }
    void SetPlayerHasBeatenTheGame() { Set(CS_BEATEN_GAME); }
    bool HasBeatenChallengeSeries() const { return Has(CS_BEATEN_CHALLENGE_SERIES); }
    void SetHasBeatenChallengeSeries() { Set(CS_BEATEN_CHALLENGE_SERIES); }
    bool HasBeenAwardedDemoMarker() const { return Has(CS_AWARDED_DEMO_MARKER); }
    void SetAwardedDemoMarker() { Set(CS_AWARDED_DEMO_MARKER); }
    bool HasDoneMapLoadigTip() const { return Has(CS_MAP_LOADING_TIP_DONE); }
    void SetHasDoneMapLoadigTip() { Set(CS_MAP_LOADING_TIP_DONE); }
    bool HasBeenAwardedEpicCar() const { return Has(CS_BEEN_AWARDED_EPIC_CAR); }
    void SetHasBeenAwardedEpicCar() { Set(CS_BEEN_AWARDED_EPIC_CAR); }

    // The next sort number of a delivered message (wrapping at 16 bits).
    uint16_t GetSMSSortOrder() { return ++SMSSortOrder; }
    // The record of message number, or null beyond the mailbox.
    SMSMessage *GetSMSMessage(int number)
    {
        return number >= 0 && number < kNumSMSMessages ? &SMSMessages[number] : nullptr;
    }
    void GenerateCaseFileName();
    // The starting reward marker, once per career.
    void TryAwardDemoMarker();
    void StartNewCareer(bool start);
    void ResumeCareer();

    // The gameplay part of the profile buffer (GManager::kSaveBlockSize bytes): written by the
    // gameplay manager, or zeros when none exists; read back by it, skipped when none exists or
    // the part is all zeros (a save made without one). False only when the manager refused the
    // part (it then changed nothing).
    bool SaveGameplayData(unsigned char *gameplayPart) const;
    bool LoadGameplayData(const unsigned char *gameplayPart) const;

    unsigned int CurrentCar = 0;   // handle of the career car in the stable
    unsigned int SpecialFlags = 0; // CS_SpecialFlags bits
    uint8_t CurrentBin = kFirstBin;
    unsigned int CurrentCash = 0;
    int16_t AdaptiveDifficulty = 0; // the race status's adaptive bonus times 32767
    SMSMessage SMSMessages[kNumSMSMessages];
    uint16_t SMSSortOrder = 0; // sort numbers handed out so far
    char CaseFileName[kCaseFileNameSize] = {};
};
