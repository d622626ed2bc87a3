// A career car's police record: infractions and their fines, heat, impound life, pursuit results.
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "profile/fe_career_record.h"

#include <algorithm>

// ---- Infractions ----

FEInfractionsData::FEInfractionsData(unsigned int bits)
{
    // Bit i of the mask sets the counter At(i) to 1 or 0, so bits 0b101 give one Speeding and one
    // Reckless. A type counts at most once per mask.
    for (int i = 0; i < kNumTypes; ++i)
        At(i) = (bits >> i) & 1u;
}

// This order ties together the mask bits, the loops here and the name table in GetFineValue;
// changing it in one place shifts counts to the wrong type. Any index outside 0 to 6 lands on
// OffRoad, so callers keep i below kNumTypes.
uint16_t &FEInfractionsData::At(int i)
{
    switch (i)
    {
        case 0:
            return Speeding;
        case 1:
            return Racing;
        case 2:
            return Reckless;
        case 3:
            return Assault;
        case 4:
            return HitAndRun;
        case 5:
            return Damage;
        case 6:
            return Resist;
        default:
            return OffRoad;
    }
}

uint16_t FEInfractionsData::NumInfractions() const
{
    unsigned int sum = 0;
    for (int i = 0; i < kNumTypes; ++i)
        sum += At(i);
    return static_cast<uint16_t>(sum);
}

FEInfractionsData &FEInfractionsData::operator+=(const FEInfractionsData &other)
{
    for (int i = 0; i < kNumTypes; ++i)
        At(i) = static_cast<uint16_t>(At(i) + other.At(i));
    return *this;
}

// The type is a mask with exactly one bit set, not an index: 4 returns Reckless. Zero or a
// combination such as 3 matches no type and gives 0.
uint16_t FEInfractionsData::GetValue(unsigned int type) const
{
    for (int i = 0; i < kNumTypes; ++i)
        if (type == (1u << i))
            return At(i);
    return 0;
}

unsigned int FEInfractionsData::GetFineValue() const
{
    if (NumInfractions() == 0)
        return 0;
    // Entry i names the attribute record that prices counter At(i), so the names follow the order
    // of the switch in At.
    static const char *const kTypes[kNumTypes] = {"speeding", "racing",    "reckless_driving", "assault",
                                                  "hit_and_run", "damage", "resisting_arrest", "off_road"};
    unsigned int fine = 0;
    for (int i = 0; i < kNumTypes; ++i)
    {
        const Attrib::Gen::infractions type(Attrib::StringToKey(kTypes[i]));
        // A type whose attribute record is not found adds nothing to the fine. With amounts of 100
        // for speeding and 250 for racing, two speedings and one racing cost 450.
        if (type.IsValid())
            fine += At(i) * static_cast<unsigned int>(type.amount());
    }
    return fine;
}

// ---- Impound ----

void FEImpoundData::Default()
{
    *this = FEImpoundData();
}

void FEImpoundData::BecomeImpounded(eImpoundReasons reason)
{
    DaysBeforeRelease = kDaysInImpound;
    ImpoundedState = reason;
    // The strikes go up to the limit whatever the reason, so a car impounded for something other
    // than busts also counts as fully busted.
    TimesBusted = static_cast<int8_t>(MaxBusted);
}

void FEImpoundData::NotifyPlayerPaidToRelease()
{
    DaysBeforeRelease = 0;
    TimesBusted = 0;
    // Paying clears the state to IMPOUND_REASON_NONE and wipes the strikes, while serving the term
    // through NotifyWin ends in IMPOUND_RELEASED and leaves TimesBusted as it was.
    ImpoundedState = IMPOUND_REASON_NONE;
}

bool FEImpoundData::NotifyWin()
{
    if (!IsImpounded())
        return false;
    if (DaysBeforeRelease > 0)
        --DaysBeforeRelease;
    // The state test makes the release report itself once. With two days left, the first win
    // returns false, the second sets IMPOUND_RELEASED and returns true, and a later call finds the
    // state already changed.
    if (DaysBeforeRelease == 0 && ImpoundedState != IMPOUND_RELEASED)
    {
        ImpoundedState = IMPOUND_RELEASED;
        return true;
    }
    return false;
}

bool FEImpoundData::NotifyBusted()
{
    EvadeCount = 0;
    // The count never wraps past what the byte holds.
    if (TimesBusted < 127)
        ++TimesBusted;
    // True means the strikes have reached the limit. The impound state is not touched here;
    // BecomeImpounded sets it.
    return TimesBusted >= MaxBusted;
}

// Every third evade without a bust in between takes one strike off, never below zero, because
// NotifyBusted resets the count. For an impounded car an evade counts as a win and shortens the
// term instead.
bool FEImpoundData::NotifyEvade()
{
    if (!IsImpounded())
    {
        ++EvadeCount;
        if (EvadeCount > 2)
        {
            EvadeCount = 0;
            TimesBusted = static_cast<int8_t>(std::max(TimesBusted - 1, 0));
        }
    }
    return NotifyWin();
}

bool FEImpoundData::CanAddMaxBusted() const
{
    return MaxBusted < kMaximumMaximumTimesBusted && !IsImpounded();
}

void FEImpoundData::AddMaxBusted()
{
    // The sum is formed as an int and capped before it is narrowed to a byte. The impound
    // condition is tested only in CanAddMaxBusted, so ask that first.
    MaxBusted = static_cast<uint8_t>(std::min(MaxBusted + 1, kMaximumMaximumTimesBusted));
}

// ---- Career record ----

void FECareerRecord::Default()
{
    // The assignment below replaces the whole record, so the handle is set aside and put back
    // afterwards.
    const uint8_t handle = Handle;
    *this = FECareerRecord();
    Handle = handle;
}

namespace
{
const uint32_t kDefaultKey = Attrib::StringToKey("default");
}

void FECareerRecord::AdjustHeatOnEventWin()
{
    // Heat is scaled, not reduced by a fixed step: a factor of 0.5 takes heat 4 to 2, and heat 0
    // stays 0.
    VehicleHeat *= Attrib::Gen::pursuitlevels(kDefaultKey).EventWinHeatAdjust();
}

void FECareerRecord::AdjustHeatOnEvadePursuit()
{
    VehicleHeat *= Attrib::Gen::pursuitlevels(kDefaultKey).EvadeSuccessHeatAdjust();
}

// Each use pastes NAME into the method name and reads ATTRIBUTE from the default cooling record,
// so Decal with NewDecal defines AdjustHeatOnDecalApplied. The caller's scale multiplies the
// factor, so a smaller scale leaves less heat.
#define FE_COOLING_ADJUST(NAME, ATTRIBUTE) \
    void FECareerRecord::AdjustHeatOn##NAME##Applied(float scale) \
    { \
        VehicleHeat *= Attrib::Gen::fecooling(kDefaultKey).ATTRIBUTE() * scale; \
    }
FE_COOLING_ADJUST(Decal, NewDecal)
FE_COOLING_ADJUST(Paint, NewPaint)
FE_COOLING_ADJUST(Vinyl, NewVinyl)
FE_COOLING_ADJUST(BodyKit, NewBodyKit)
FE_COOLING_ADJUST(Hood, NewHood)
FE_COOLING_ADJUST(Rim, NewRim)
FE_COOLING_ADJUST(RimPaint, NewRimPaint)
FE_COOLING_ADJUST(RoofScoop, NewRoofScoop)
FE_COOLING_ADJUST(Spoiler, NewSpoiler)
FE_COOLING_ADJUST(WindowTint, NewWindowTint)
#undef FE_COOLING_ADJUST

void FECareerRecord::CommitPursuitCarData(unsigned int infractionBits, unsigned int bounty, bool evaded)
{
    // Infractions are added whether or not the car got away; bounty is credited only on an evade.
    UnservedInfractions += FEInfractionsData(infractionBits);
    if (evaded)
    {
        Bounty += bounty;
        ++NumEvadedPursuits;
    }
    else
        ++NumBustedPursuits;
}

void FECareerRecord::WaiveIncractions(unsigned int infractionBits)
{
    // Counters at 0 stay 0 rather than wrapping to 65535.
    for (int i = 0; i < FEInfractionsData::kNumTypes; ++i)
        if ((infractionBits >> i) & 1u)
            if (UnservedInfractions.At(i) > 0)
                --UnservedInfractions.At(i);
    // A marker waives the bust itself too: it leaves the rap sheet as an unpaid bust never happened.
    if (NumBustedPursuits > 0)
        --NumBustedPursuits;
}

void FECareerRecord::ServeAllIncractions()
{
    // Add before clearing, or the unserved counts would be lost instead of moving to the served
    // ones.
    ServedInfractions += UnservedInfractions;
    UnservedInfractions = FEInfractionsData();
}

uint16_t FECareerRecord::GetNumInfraction(unsigned int type, bool unserved) const
{
    return GetInfractions(unserved).GetValue(type);
}
