#pragma once
// The career side of a profile's car stable as the player's car reads it: each car's record names a
// career record by handle; the career settings name the current car.
// TODO: the profile work completes this (FEPlayerCarDB with the whole car table, the career
// records' pursuit data and bounty, CommitPursuitCarData, loading and saving with the profile);
// until then the stable holds a few cars, each career record only its stored heat and bounty.
#include <cstdint>

// A career car's record.
class FECareerRecord
{
  public:
    void SetVehicleHeat(float heat) { VehicleHeat = heat; }
    float GetVehicleHeat() const { return VehicleHeat; }

    float VehicleHeat = 0.0f; // the car's heat level when it was last driven
    int Bounty = 0;           // the bounty on the car
};

// A car of the stable: its key and the handle of its career record.
struct FECarRecord
{
    static constexpr unsigned char kNoCareerHandle = 0xFF;

    unsigned int FEKey = 0;
    unsigned char CareerHandle = kNoCareerHandle;
};

class FEPlayerCarDB
{
  public:
    static constexpr int kNumCars = 16;
    static constexpr int kNumCareerRecords = 16;

    // Null for an index outside the table.
    FECarRecord *GetCarByIndex(int index) { return index >= 0 && index < kNumCars ? &CarTable[index] : nullptr; }
    // Null for a handle no career record has.
    FECareerRecord *GetCareerRecordByHandle(unsigned char handle)
    {
        return handle < kNumCareerRecords ? &CareerTable[handle] : nullptr;
    }
    // A car's handle is its index: null outside the table.
    FECarRecord *GetCarRecordByHandle(int handle) { return GetCarByIndex(handle); }
    // The bounty of every car of the stable that has a career record.
    int GetTotalBounty()
    {
        int total = 0;
        for (const FECarRecord &car : CarTable)
            if (const FECareerRecord *career = GetCareerRecordByHandle(car.CareerHandle))
                total += career->Bounty;
        return total;
    }

    // A car's handle is its index in the table.
    int GetHandle(const FECarRecord *car) const { return static_cast<int>(car - CarTable); }
    // Adds the preset car of the key (the upper-case hash of its name) to the stable: the new car
    // record, or null without such a preset or a free car slot.
    // TODO: the profile work completes this (the preset's customisation and career record); until
    // then the preset's front-end key takes the first free slot.
    FECarRecord *AwardRivalCar(unsigned int presetKey);

    FECarRecord CarTable[kNumCars];
    FECareerRecord CareerTable[kNumCareerRecords];
};

// Career flags of CareerSettings::SpecialFlags.
enum CS_SpecialFlags : unsigned int
{
    CS_HAS_RAP_SHEET = 0x10,
    CS_INTRO_DONE = 0x20,
    CS_TUTORIAL_DRAG = 0x40,
    CS_TUTORIAL_SPEEDTRAP = 0x80,
    CS_TUTORIAL_TOLLBOOTH = 0x100,
    CS_BEATEN_GAME = 0x4000,
    CS_BEATEN_SPECIAL_CHALLENGE_EVENT = 0x8000,
    CS_BEATEN_CHALLENGE_SERIES = 0x10000,
    CS_BEEN_AWARDED_EPIC_CAR = 0x100000,
};

// One message of the career's mailbox.
// TODO: the profile work completes the record (its sender and text hashes, saved with the profile).
struct SMSMessage
{
    enum : unsigned char
    {
        SMS_FLAG_UNREAD = 2, // delivered, not yet read
        SMS_FLAG_READ = 4,
    };

    // The text-only messages; every other one is read out.
    bool IsVoice() const
    {
        return !(Handle == 110 || Handle == 111 || (Handle >= 120 && Handle <= 130) ||
                 (Handle >= 132 && Handle <= 137));
    }

    unsigned char Handle = 0;   // the message's number
    unsigned char Flags = 0;    // 0 until delivered, then SMS_FLAG_UNREAD or SMS_FLAG_READ
    unsigned int SortOrder = 0; // the inbox's order of delivery
};

struct CareerSettings
{
    static constexpr int kNumSMSMessages = 150;
    CareerSettings()
    {
        for (int i = 0; i < kNumSMSMessages; ++i)
            SMSMessages[i].Handle = static_cast<unsigned char>(i);
    }
    void SetPlayerHasBeatenTheGame() { SpecialFlags |= CS_BEATEN_GAME; }
    // The next sort number of a delivered message.
    unsigned int GetSMSSortOrder() { return ++SMSSortOrder; }
    // The gameplay part of the profile buffer (GManager::kSaveBlockSize bytes): written by the
    // gameplay manager, or zeros when none exists; read back by it, skipped when none exists.
    // TODO: the profile work calls these with its buffer when it saves and loads a profile.
    bool SaveGameplayData(unsigned char *gameplayPart) const;
    void LoadGameplayData(const unsigned char *gameplayPart) const;
    // The record of message number, or null beyond the mailbox.
    SMSMessage *GetSMSMessage(int number)
    {
        return number >= 0 && number < kNumSMSMessages ? &SMSMessages[number] : nullptr;
    }
    SMSMessage SMSMessages[kNumSMSMessages];
    unsigned char CurrentBin = 0;   // the career bin the player is in
    int CurrentCash = 0;            // the player's cash
    unsigned int SpecialFlags = 0;  // CS_SpecialFlags bits
    int CurrentCar = 0;             // index into the car stable
    int16_t AdaptiveDifficulty = 0; // the race status's adaptive bonus times 32767
    unsigned int SMSSortOrder = 0;  // sort numbers handed out so far
};
