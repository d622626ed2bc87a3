/*
 * Computes the catch-up values of a racer from its PID error and race completion, and adapts a
 * career bonus to how races end. MakeCatchUpData fills the race's own curves, which
 * ComputeCatchUpSkill uses only when a career race asks for them; otherwise it blends the built-in
 * Low and High tables. SyncronizeAdaptiveBonus loads the bonus from the profile, and in career
 * races that bonus sets the blend. UpdateAdaptiveDifficulty surveys the racers, changes the bonus
 * and saves it, then ignores further calls while mCaluclatedAdaptiveGain stays set. The bonus is
 * kept within -1 to 1 throughout.
 */
#include "gameplay/g_race_glue.h"

#include "base/umath.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "main/average.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "sim/sim.h"

#include <algorithm>

namespace GRaceGlue
{
// Low applies at blend 0 and High at blend 1. Spread ends up as a divisor of the error, so the
// smaller High values make the same gap count for more.
const float Tweak_GlueSpreadData_Low[kTableEntries] = {1000.0f, 900.0f, 750.0f, 600.0f, 800.0f};
const float Tweak_GlueSpreadData_High[kTableEntries] = {300.0f, 275.0f, 250.0f, 150.0f, 250.0f};
const float Tweak_GlueStrengthData_Low[kTableEntries] = {0.75f, 0.75f, 0.75f, 0.5f, 0.25f};
const float Tweak_GlueStrengthData_High[kTableEntries] = {0.75f, 0.75f, 0.75f, 0.75f, 0.25f};
// The argument range 0 to 100 is race completion in percent, the p that ComputeCatchUpSkill passes
// in.
const Table Tweak_GlueSpreadTable_Low(Tweak_GlueSpreadData_Low, kTableEntries, 0.0f, 100.0f);
const Table Tweak_GlueSpreadTable_High(Tweak_GlueSpreadData_High, kTableEntries, 0.0f, 100.0f);
const Table Tweak_GlueStrengthTable_Low(Tweak_GlueStrengthData_Low, kTableEntries, 0.0f, 100.0f);
const Table Tweak_GlueStrengthTable_High(Tweak_GlueStrengthData_High, kTableEntries, 0.0f, 100.0f);

// The result is the blend between the Low and High tables; a difficulty outside the three cases
// gets 0, like Easy.
float Tweak_QuickRaceGlue(GRace::Difficulty difficulty)
{
    switch (difficulty)
    {
    case GRace::kRaceDifficulty_Easy:
        return 0.0f;
    case GRace::kRaceDifficulty_Medium:
        return 0.5f;
    case GRace::kRaceDifficulty_Hard:
        return 1.0f;
    }
    return 0.0f;
}

// The token is bounded by length, not by a terminator, since it points into a longer list. For
// "-12.5" the value grows 1, 12, 12.5 and is negated at the end.
float ParseFloat(const char *token, int length)
{
    int at = 0;
    bool negative = false;
    if (length > 0 && token[0] == '-')
    {
        negative = true;
        at = 1;
    }
    float value = 0.0f;
    float place = 0.0f; // 0 while in the integer part
    for (; at < length; ++at)
    {
        const unsigned char c = static_cast<unsigned char>(token[at]);
        if (c == '.')
        {
            // Only the first point starts the fraction; a later one is skipped and leaves the
            // place value as it is.
            if (place == 0.0f)
                place = 0.1f;
            continue;
        }
        const float digit = (c >= '0' && c <= '9') ? static_cast<float>(c - '0') : 0.0f;
        if (place == 0.0f)
            value = value * 10.0f + digit;
        else
        {
            value += digit * place;
            place *= 0.1f;
        }
    }
    return negative ? -value : value;
}

int16_t SaveAdaptiveBonus(float bonus)
{
    // Clamping before scaling keeps the stored number within kSavedBonusScale either way; the cast
    // then drops the fraction toward zero.
    return static_cast<int16_t>(std::clamp(bonus, -1.0f, 1.0f) * kSavedBonusScale);
}

float LoadAdaptiveBonus(int16_t saved)
{
    // Clamped again because a stored number could lie beyond the scale, and the rest of the code
    // relies on -1 to 1.
    return std::clamp(static_cast<float>(saved) * (1.0f / kSavedBonusScale), -1.0f, 1.0f);
}
} // namespace GRaceGlue

namespace
{
using namespace GRaceGlue;

// Everything else separates numbers, so an exponent is not understood: "1e3" reads as the two
// numbers 1 and 3.
bool IsNumeric(unsigned char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Table value at p percent over count evenly spaced entries; 0 for an empty table.
float RaceTableValue(const float *data, int count, float p)
{
    if (count < 1)
        return 0.0f;
    return Table(data, count, 0.0f, 100.0f).GetValue(p);
}

float Clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

// Points into the first user profile, so writes through it change the profile itself. Null without
// a database, which callers must test.
CareerSettings *Career()
{
    return FEDatabase != nullptr ? &FEDatabase->CurrentUserProfiles[0].TheCareerSettings : nullptr;
}

// A busted racer is not counted as out here; code that cares tests GetIsBusted itself.
bool IsOut(const GRacerInfo &r)
{
    return r.GetIsKnockedOut() || r.GetIsTotalled() || r.GetIsEngineBlown();
}

// What the racers' states say about the race's end.
struct Survey
{
    bool busted = false;
    // The pointers refer to racers owned by the race status and are valid only while
    // UpdateAdaptiveDifficulty runs. Null means no such racer was found.
    const GRacerInfo *humanWinner = nullptr;
    const GRacerInfo *knockedOutHuman = nullptr;
    const GRacerInfo *aiWinner = nullptr;
};
} // namespace

// ---- The race's tables ----

void GRaceStatus::MakeDefaultCatchUpData()
{
    fCatchUpIntegral = kDefaultIntegralGain;
    fCatchUpDerivative = kDefaultDerivativeGain;
    nCatchUpSkillEntries = 2;
    // Equal values at both ends make the curve flat: 0.2 at every completion percentage, and
    // likewise 1000 for the spread.
    aCatchUpSkillData[0] = aCatchUpSkillData[1] = 0.2f;
    nCatchUpSpreadEntries = 2;
    aCatchUpSpreadData[0] = aCatchUpSpreadData[1] = 1000.0f;
}

void GRaceStatus::MakeCatchUpData()
{
    const GRaceParameters *race = GetRaceParameters();
    if (race == nullptr)
    {
        MakeDefaultCatchUpData();
        return;
    }
    fCatchUpIntegral = race->GetCatchUpIntegral();
    fCatchUpDerivative = race->GetCatchUpDerivative();
    ParseCatchUpData(race->GetCatchUpSkill(), race->GetCatchUpSpread());
}

void GRaceStatus::ParseCatchUpData(const char *skill, const char *spread)
{
    // The two lists are counted separately and need not have the same length, as each is stretched
    // over the whole race on its own.
    nCatchUpSkillEntries = ParseArray(skill, aCatchUpSkillData, kMaxCatchUpEntries);
    nCatchUpSpreadEntries = ParseArray(spread, aCatchUpSpreadData, kMaxCatchUpEntries);
}

// Returns the number of entries written, at most capacity. Null or number-free text gives 0
// entries, which RaceTableValue later reads as the value 0.
int GRaceStatus::ParseArray(const char *text, float *out, int capacity)
{
    if (text == nullptr || out == nullptr || capacity < 1)
        return 0;
    float values[256];
    int n = 0;
    for (const char *p = text; *p != '\0';)
    {
        if (!IsNumeric(static_cast<unsigned char>(*p)))
        {
            ++p;
            continue;
        }
        const char *start = p;
        // The first character is already known to be numeric, so this loop moves p at least one
        // step and the outer loop cannot stall.
        while (*p != '\0' && IsNumeric(static_cast<unsigned char>(*p)))
            ++p;
        // A list longer than this keeps its first numbers; resampling spreads them anyway.
        if (n < static_cast<int>(sizeof(values) / sizeof(values[0])))
            values[n++] = ParseFloat(start, static_cast<int>(p - start));
    }
    // Too many numbers are resampled rather than cut off, which keeps the first and last values
    // and the shape between them. Nine numbers into five places would keep the first, third,
    // fifth, seventh and ninth.
    if (n > capacity)
    {
        const Table table(values, n, 0.0f, static_cast<float>(capacity - 1));
        for (int i = 0; i < capacity; ++i)
            out[i] = table.GetValue(static_cast<float>(i));
        return capacity;
    }
    for (int i = 0; i < n; ++i)
        out[i] = values[i];
    // A single number is doubled so that the curve has a start and an end, both with the same
    // value.
    if (n == 1 && capacity >= 2)
    {
        out[1] = out[0];
        return 2;
    }
    return n;
}

// ---- The adaptive bonus ----

void GRaceStatus::SyncronizeAdaptiveBonus()
{
    // Without a profile the bonus is 0, the neutral middle that gives a blend of 0.5.
    const CareerSettings *career = Career();
    fCatchUpAdaptiveBonus = career != nullptr ? LoadAdaptiveBonus(career->AdaptiveDifficulty) : 0.0f;
}

float GRaceStatus::GetAdaptiveDifficutly() const
{
    // The stored bonus may be non-zero outside a career race, but it is reported as 0 there
    // because it has no effect.
    return GetRaceContext() == GRace::kRaceContext_Career ? fCatchUpAdaptiveBonus : 0.0f;
}

// ---- The glue ----

bool GRaceStatus::ComputeCatchUpSkill(GRacerInfo *racer, PidError *error, float *output, float *skill,
                                      bool emulated) const
{
    // On every false return, here and below, output and skill are left unwritten, so the caller
    // must check the result before using them.
    if (racer == nullptr || error == nullptr || output == nullptr || skill == nullptr)
        return false;
    const GRaceParameters *race = GetRaceParameters();
    // g is the blend from the Low tables (0) to the High tables (1). An emulated call keeps 1 and
    // skips the context, the race's own curves and the boss rule.
    float g = 1.0f;
    bool useOverride = false;
    bool boss = false;
    if (!emulated)
    {
        switch (GetRaceContext())
        {
        case GRace::kRaceContext_Career:
            // Maps the bonus from -1..1 to 0..1: a bonus of 0 gives 0.5, and 0.5 gives 0.75.
            g = Clamp01((fCatchUpAdaptiveBonus + 1.0f) * 0.5f);
            if (race != nullptr)
            {
                useOverride = race->GetCatchUpOverride();
                if (race->GetIsBossRace())
                {
                    // A boss race closes half of the remaining gap to the High tables, so 0.5
                    // becomes 0.75 and the blend never passes 1.
                    g += (1.0f - g) * 0.5f;
                    // Kept for the end, where a boss race reports an output of 1 whatever the
                    // error is, while skill still follows the error.
                    boss = true;
                }
            }
            break;
        case GRace::kRaceContext_QuickRace:
            if (race == nullptr || !race->GetCatchUp())
                return false;
            g = Tweak_QuickRaceGlue(race->GetDifficulty());
            break;
        default:
            return false;
        }
    }

    const float p = racer->GetPctRaceComplete();
    float spread, strength, integral, derivative;
    if (!useOverride)
    {
        const float lowSpread = Tweak_GlueSpreadTable_Low.GetValue(p);
        const float lowStrength = Tweak_GlueStrengthTable_Low.GetValue(p);
        // At the start of the race with g = 0.5 the spread is 1000 + (300 - 1000) * 0.5 = 650.
        spread = lowSpread + (Tweak_GlueSpreadTable_High.GetValue(p) - lowSpread) * g;
        strength = lowStrength + (Tweak_GlueStrengthTable_High.GetValue(p) - lowStrength) * g;
        integral = error->GetErrorIntegral() * kTableIntegralGain;
        derivative = error->GetErrorDerivative() * kTableDerivativeGain;
    }
    else
    {
        // The race's own curves ignore g, so the adaptive bonus does not alter them.
        strength = RaceTableValue(aCatchUpSkillData, nCatchUpSkillEntries, p);
        spread = RaceTableValue(aCatchUpSpreadData, nCatchUpSpreadEntries, p);
        integral = error->GetErrorIntegral() * fCatchUpIntegral;
        derivative = error->GetErrorDerivative() * fCatchUpDerivative;
    }
    // With a spread of 650, an error of 130 and no integral or derivative, c is 2 * 130 / 650 =
    // 0.4, and a strength of 0.75 makes the skill 0.3. The kMinSpread floor bounds the divisor
    // when an empty spread list yields 0.
    const float c =
        std::clamp(2.0f * error->GetError() / std::max(kMinSpread, spread) + integral + derivative, -1.0f, 1.0f);
    *skill = strength * c;
    *output = boss ? 1.0f : c;
    return true;
}

// ---- Adjusting the bonus ----

namespace
{
// Highest completion (percent) of the racers of one side still counted.
float BestCompletion(GRaceStatus &status, bool human, bool skipRetired)
{
    float best = 0.0f;
    for (unsigned int i = 0; i < status.GetRacerCount(); ++i)
    {
        const GRacerInfo &r = *status.GetRacerInfo(i);
        // Knocked-out racers are left out in any case; totalled cars and blown engines only when
        // skipRetired is set. If nobody counts, the result is 0.
        if (r.GetIsHuman() != human || r.GetIsKnockedOut() || (skipRetired && IsOut(r)))
            continue;
        best = std::max(best, r.GetPctRaceComplete());
    }
    return best;
}

// The bonus change of a human racer left behind d metres after completing pct percent.
float BehindPenalty(float d, float pct)
{
    // Never positive, and larger the further the race had gone. With d = 150 and pct = 80 it is
    // (-0.1 - 0.15) * 0.8 = -0.2; beyond 300 metres the distance adds nothing more.
    return (-0.1f - 0.3f * Clamp01(d / 300.0f)) * pct / 100.0f;
}

// Reasons 0, 1 and 5: the player lost the car while an AI racer was ahead.
bool AdaptToLostCar(GRaceStatus &status, float &bonus, bool skipRetired)
{
    const float h = BestCompletion(status, true, skipRetired);
    const float a = BestCompletion(status, false, skipRetired);
    const float length = status.fRaceLength;
    if (a > h && h > 0.0f)
    {
        // The lead in percent becomes metres, with full effect from 300. For a = 60, h = 50 and a
        // 3000 metre race the lead is 300 metres, t is 1 and the bonus falls by 0.4 * 0.5 = 0.2.
        const float t = Clamp01((a - h) * 0.01f * length / 300.0f);
        bonus = std::clamp(bonus - 0.4f * t * h / 100.0f, -1.0f, 1.0f);
    }
    // True even when the bonus did not move, so the race still counts as judged.
    return true;
}

// A speed-trap race: the player's points against the best AI racer's.
bool AdaptToSpeedTraps(GRaceStatus &status, float &bonus)
{
    float human = 0.0f;
    float ai = 0.0f;
    for (unsigned int i = 0; i < status.GetRacerCount(); ++i)
    {
        const GRacerInfo &r = *status.GetRacerInfo(i);
        // The totals are compared only once every racer has finished; until then false leaves the
        // race open for a later call.
        if (!r.IsFinishedRacing())
            return false;
        if (r.GetIsHuman())
            human = r.GetPointTotal();
        else
            ai = std::max(ai, r.GetPointTotal());
    }
    const float most = std::max(human, ai);
    if (!(most > 0.0f && ai > 0.0f && human > 0.0f))
        return false;
    // The margin relative to the higher score. A win by 1000 to 900 gives r = 0.1 and adds about
    // 0.067, a loss by the same scores takes 0.1 off, and a lead of up to 5 percent adds nothing.
    const float r = (human - ai) / most;
    if (r > 0.0f)
        bonus += 0.2f * Clamp01((r - 0.05f) / 0.15f);
    else
        bonus -= 0.2f * Clamp01(-r / 0.2f);
    bonus = std::clamp(bonus, -1.0f, 1.0f);
    return true;
}

// Reasons 2, 3 and 4: how far the losers were from the finish.
bool AdaptToRaceEnd(GRaceStatus &status, float &bonus, const Survey &survey)
{
    const GRaceParameters *race = status.GetRaceParameters();
    const float length = status.fRaceLength;
    const GRacerInfo *humanWinner = survey.humanWinner;
    // Points decide this race type, so it leaves before any of the distance rules.
    if (race->GetRaceType() == GRace::kRaceType_SpeedTrap)
        return AdaptToSpeedTraps(status, bonus);
    if (humanWinner != nullptr)
    {
        // Finds the nearest rival still on the road; finished, totalled and blown-engine racers do
        // not count.
        float f = 0.0f;
        for (unsigned int i = 0; i < status.GetRacerCount(); ++i)
        {
            const GRacerInfo &r = *status.GetRacerInfo(i);
            if (&r != humanWinner && !r.IsFinishedRacing() && !r.GetIsTotalled() && !r.GetIsEngineBlown())
                f = std::max(f, r.GetPctRaceComplete());
        }
        // The winner's margin in metres: up to 200 adds nothing, 750 or more adds 0.4. In a 5000
        // metre race with the rival at 90.5 percent it is 475 metres, which adds 0.2.
        const float left = (100.0f - f) * 0.01f * length;
        if (f > 0.0f && left > 0.0f)
            bonus = std::clamp(bonus + 0.4f * Clamp01((left - 200.0f) / (750.0f - 200.0f)), -1.0f, 1.0f);
        return true;
    }
    if (survey.aiWinner != nullptr)
    {
        bool applied = false;
        for (unsigned int i = 0; i < status.GetRacerCount(); ++i)
        {
            const GRacerInfo &r = *status.GetRacerInfo(i);
            const float d = (100.0f - r.GetPctRaceComplete()) * 0.01f * length;
            // Only a human still able to race is judged by distance; retired, busted and finished
            // ones are passed over, and if none is left the function returns false.
            if (!r.GetIsHuman() || r.IsFinishedRacing() || IsOut(r) || r.GetIsBusted() || !(d > 0.0f))
                continue;
            bonus = std::clamp(bonus + BehindPenalty(d, r.GetPctRaceComplete()), -1.0f, 1.0f);
            applied = true;
        }
        return applied;
    }
    if (const GRacerInfo *knockedOutHuman = survey.knockedOutHuman)
    {
        // At least one lap is assumed, so a lap count of 0 cannot cause a division by zero.
        const float lap = length / static_cast<float>(std::max(1, race->GetNumLaps()));
        const float pct = knockedOutHuman->GetPctRaceComplete();
        // The distance to the end of the current lap, not of the race, because a knockout is
        // decided lap by lap. At 50 percent of 6000 metres in 3 laps, 3000 metres remain and the
        // remainder by 2000 is 1000.
        const float d = UMath::Mod((100.0f - pct) * 0.01f * length, lap);
        if (!(d > 0.0f))
            return false;
        bonus = std::clamp(bonus + BehindPenalty(d, pct), -1.0f, 1.0f);
        return true;
    }
    return false;
}

} // namespace

void GRaceStatus::UpdateAdaptiveDifficulty(eAdaptiveGainReason reason, ISimable *simable)
{
    const GRaceParameters *race = GetRaceParameters();
    // The bonus learns only from a single-user career race against others, and only once while the
    // flag is set. The length must be positive because the distances are fractions of it.
    if (mCaluclatedAdaptiveGain || GetRaceContext() != GRace::kRaceContext_Career || GetRacerCount() <= 1 ||
        Sim::GetUserMode() != Sim::USER_SINGLE || mPlayMode != kPlayMode_Racing || race == nullptr ||
        race->GetNoPostRaceScreen() || !(fRaceLength > 0.0f))
        return;

    Survey survey;
    for (unsigned int i = 0; i < GetRacerCount(); ++i)
    {
        const GRacerInfo &r = *GetRacerInfo(i);
        // Ranking first is not enough: a leader still on the road has not won yet.
        const bool won = r.IsFinishedRacing() && r.GetRanking() == 1;
        if (r.GetIsHuman())
        {
            if (r.GetIsBusted())
                return; // a busted player says nothing about the pace; a later reason may
            if (won)
                survey.humanWinner = &r;
            if (race->GetRaceType() == GRace::kRaceType_Knockout && r.GetIsKnockedOut())
                survey.knockedOutHuman = &r;
        }
        else if (won)
            survey.aiWinner = &r;
    }

    // The work is done on a copy, so a reason that reaches no verdict leaves the stored bonus
    // alone.
    float bonus = fCatchUpAdaptiveBonus;
    bool made = false;
    switch (reason)
    {
    case kAdaptiveGain_FromEngineBlown:
    case kAdaptiveGain_FromVehicleDestroyed:
        // An AI racer losing its car says nothing about the player, so only the player's own loss
        // counts.
        if (simable == nullptr || !simable->IsPlayer())
            return;
        // Retired cars stay in the comparison here, since the player's car has just become one and
        // its completion is needed. The restart case below leaves them out.
        made = AdaptToLostCar(*this, bonus, false);
        break;
    case kAdaptiveGain_FromRestart:
        made = AdaptToLostCar(*this, bonus, true);
        break;
    default:
        made = AdaptToRaceEnd(*this, bonus, survey);
        break;
    }
    // The flag stays clear when no verdict was reached, so a later reason can still judge the same
    // race.
    if (!made)
        return;
    mCaluclatedAdaptiveGain = true;
    fCatchUpAdaptiveBonus = std::clamp(bonus, -1.0f, 1.0f);
    if (CareerSettings *career = Career())
        career->AdaptiveDifficulty = SaveAdaptiveBonus(fCatchUpAdaptiveBonus);
}

