// The pursuit records of the profile: committing an ended pursuit, the ranks against the
// front-end thresholds and the cost-to-state rows.
#include "profile/high_scores.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "main/timer.h"
#include "police/ipursuit.h"
#include "profile/fe_database_entry.h"

#include <cstring>

namespace
{
// The threshold array of a pursuit statistic's front-end collection: 15 values, best first.
constexpr uint32_t kRankThresholdsKey = 0xF9A7D5F7u;
// The title code opening a pursuit's ID.
constexpr const char *kPursuitTitle = "PD";

// Both the committed pursuit length and the length thresholds in CalcPursuitRank go through this
// conversion, so the two are compared in the same packed timer units.
int Ticks(float seconds)
{
    return Timer().SetTime(seconds).GetPackedTime();
}

// Null while there is no front-end database; GetValue then reports 0 for infractions and bounty.
const FEPlayerCarDB *ProfileZeroStable()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->PlayersCarStable : nullptr;
}
} // namespace

void TopEvadedPursuitDetail::GeneratePursuitID()
{
    // The prefix "PD-" leaves at = 3. The loop body runs at 3, 5, 7 and 9 and ends with at = 11,
    // the last index of the 12-byte buffer, which takes the terminator. A longer title would cost
    // digit-letter pairs, since the bound keeps room for a whole pair.
    char id[kNameSize];
    int at = bSNPrintf(id, kNameSize, "%s-", kPursuitTitle);
    for (int i = 0; i < 4 && at + 2 < kNameSize; ++i)
    {
        id[at++] = static_cast<char>('0' + bRandom(10));
        id[at++] = static_cast<char>('A' + bRandom(26));
    }
    id[at] = '\0';
    // The whole field is zeroed first because the copy leaves out the terminator; no bytes of an
    // older name stay behind it.
    memset(PursuitName, 0, sizeof(PursuitName));
    memcpy(PursuitName, id, static_cast<size_t>(at));
}

void CareerPursuitScores::IncValue(int type, int amount)
{
    // Infractions (8) and bounty (9) fall outside the stored range and are ignored here; GetValue
    // reads those two from the stable.
    if (type >= 0 && type < PD_NUM_CAREER_TO_STORE)
        Value[type] += amount;
}

int CareerPursuitScores::GetValue(int type) const
{
    // Infractions and bounty are tested before the range check, as they have no slot in Value. Any
    // other type outside 0 to 7 gives 0.
    const FEPlayerCarDB *stable = ProfileZeroStable();
    if (type == PD_NUM_INFRACTIONS)
        return stable != nullptr ? stable->GetTotalNumInfractions(true) + stable->GetTotalNumInfractions(false) : 0;
    if (type == PD_BOUNTY)
        return stable != nullptr ? static_cast<int>(stable->GetTotalBounty()) : 0;
    return type >= 0 && type < PD_NUM_CAREER_TO_STORE ? Value[type] : 0;
}

void HighScoresDatabase::CommitPursuitInfo(const IPursuit *pursuit, uint32_t car, int32_t bounty, uint32_t infractions)
{
    // Set before the early returns, so a null or busted pursuit still updates the last pursued
    // car.
    PreviouslyPursuedCarFEKey = car;
    if (pursuit == nullptr)
        return;
    const int cost = pursuit->CalcTotalCostToState();
    // Only evaded pursuits are recorded.
    if (pursuit->IsPerpBusted())
        return;

    CostToStateScores &cts = CostToStateDetails;
    cts.mNumCopCarsDeployed += pursuit->GetNumCopCarsDeployed();
    cts.mNumHeliSpikeStripsDeployed += pursuit->GetNumHeliSpikeStripDeployed();
    cts.mNumPropertiesDamaged += pursuit->GetNumPropertyDamaged();
    cts.mNumRoadblocksDeployed += pursuit->GetNumRoadblocksDeployed();
    cts.mNumSpikeStripsDeployed += pursuit->GetNumSpikeStripsDeployed();
    cts.mNumSupportVehiclesDeployed += pursuit->GetNumSupportVehiclesDeployed();
    cts.mNumTrafficCarsHit += pursuit->GetNumTrafficCarsHit();
    cts.mPropertyDamageValue += pursuit->GetValueOfPropertyDamaged();

    // The entries are indexed by ePursuitDetailTypes, so their order must follow that enum: cost
    // stands at index 7, PD_COST_TO_STATE.
    const int values[PD_NUM_PD_TYPES] = {Ticks(pursuit->GetPursuitDuration()), pursuit->GetTotalNumCopsInvolved(),
                                         pursuit->GetNumCopsDamaged(),         pursuit->GetNumCopsDestroyed(),
                                         pursuit->GetNumSpikeStripsDodged(),   pursuit->GetNumRoadblocksDodged(),
                                         pursuit->GetNumHeliSpawns(),          cost,
                                         static_cast<int>(infractions),        bounty};
    // The career loop stops at 8 and the single-pursuit loop below covers all 10 types. A best
    // value starts at 0, so a result of 0 leaves its ranking without a car.
    for (int type = 0; type < PD_NUM_CAREER_TO_STORE; ++type)
        CareerPursuitDetails.IncValue(type, values[type]);
    // The best single pursuit: only a strictly greater value takes a ranking, so a tie keeps the
    // first car.
    for (int type = 0; type < PD_NUM_SINGLE_PURSUIT_TO_STORE; ++type)
        if (values[type] > BestPursuitRankings[type].Value)
            BestPursuitRankings[type] = {car, values[type]};

    // The top five by bounty: an equal bounty goes below the older entries.
    int at = 0;
    // With bounties 900, 500, 500, 200, 0 and a new 500, at stops at 3: the 200 moves to index 4
    // and the 0 drops out. Unused entries hold 0, so a pursuit with bounty 0 finds no place.
    while (at < kNumTopEvaded && TopEvadedPursuitScores[at].Bounty >= bounty)
        ++at;
    if (at == kNumTopEvaded)
        return;
    // Copying from the bottom up moves each entry before it is overwritten.
    for (int i = kNumTopEvaded - 1; i > at; --i)
        TopEvadedPursuitScores[i] = TopEvadedPursuitScores[i - 1];
    // After the shift this slot still holds the entry now below it, so every field has to be
    // assigned; a field added to the struct needs a line here too.
    TopEvadedPursuitDetail &entry = TopEvadedPursuitScores[at];
    entry.GeneratePursuitID();
    entry.Bounty = bounty;
    entry.CarFEKey = car;
    entry.Length = values[PD_PURUSIT_LENGTH];
    entry.NumCops = values[PD_COPS_INVOLVED];
    entry.NumCopsDamaged = values[PD_COPS_DAMAGED];
    entry.NumCopsDestroyed = values[PD_COPS_DESTROYED];
    entry.NumHelicopters = values[PD_HELICOPTERS_INVOLVED];
    entry.NumInfractions = values[PD_NUM_INFRACTIONS];
    entry.NumRoadblocksDodged = values[PD_ROADBLOCKS_DODGED];
    entry.NumSpikeStripsDodged = values[PD_SPIKESTRIPS_DODGED];
    entry.TotalCostToState = cost;
}

int HighScoresDatabase::CalcPursuitRank(int type, bool career) const
{
    // Indexed by type, in the order of ePursuitDetailTypes.
    static const char *const kNames[PD_NUM_PD_TYPES] = {
        "pursuit_length",    "cops_involved",  "cops_damaged",  "cops_destroyed",    "tire_spikes_dodged",
        "roadblocks_dodged", "helis_involved", "cost_to_state", "total_infractions", "bounty"};
    uint32_t key = 0;
    if (type >= 0 && type < PD_NUM_PD_TYPES)
    {
        char name[64];
        // The name selects the collection: type 9 reads "bounty" for the career and
        // "bounty_in_pursuit" for a single pursuit.
        bSNPrintf(name, static_cast<int>(sizeof(name)), career ? "%s" : "%s_in_pursuit", kNames[type]);
        key = Attrib::StringToKey(name);
    }
    // The length must be exactly 15, because the loop below reads every index up to that count.
    const Attrib::Gen::frontend thresholds(key);
    if (!thresholds.IsValid() || thresholds.Get(kRankThresholdsKey).GetLength() != kNumRankThresholds)
        return kUnranked;
    int value = 0;
    if (career)
        value = CareerPursuitDetails.GetValue(type);
    else if (type >= 0 && type < PD_NUM_SINGLE_PURSUIT_TO_STORE)
        value = BestPursuitRankings[type].Value;
    // Thresholds run from best to worst, so the first one reached is the rank. With 100, 80, 60
    // and a value of 85, the test fails at 100 and passes at 80, giving rank 2.
    for (int i = 0; i < kNumRankThresholds; ++i)
    {
        const float threshold =
            *static_cast<const float *>(Attrib::Gen::ReadAttribute(thresholds, kRankThresholdsKey, i, sizeof(float)));
        const int limit = type == PD_PURUSIT_LENGTH ? Ticks(threshold) : TruncateToInt(threshold);
        if (value >= limit)
            return i + 1;
    }
    return kUnranked;
}

unsigned int HighScoresDatabase::GetPreviouslyPursuedCarNameHash() const
{
    // Key 0 means that no car has been recorded yet.
    return PreviouslyPursuedCarFEKey != 0 ? FECarRecord::GetFECarNameHashFromFEKey(PreviouslyPursuedCarFEKey) : 0;
}

void HighScoresDatabase::GetCareerCST(int item, int &count, uint32_t &cost) const
{
    // The rows are indexed by RAP_CTS_ITEM and must keep its order. The cost is count times unit
    // price: 3 roadblocks at 500 give 1500.
    const CostToStateScores &c = CostToStateDetails;
    const struct
    {
        int count;
        uint32_t price;
    } rows[] = {{CareerPursuitDetails.GetValue(PD_HELICOPTERS_INVOLVED), 2000},
                {c.mNumSupportVehiclesDeployed, 450},
                {c.mNumCopCarsDeployed, 250},
                {CareerPursuitDetails.GetValue(PD_COPS_DESTROYED), 5000},
                {CareerPursuitDetails.GetValue(PD_COPS_DAMAGED), 250},
                {c.mNumRoadblocksDeployed, 500},
                {c.mNumSpikeStripsDeployed, 250},
                {c.mNumHeliSpikeStripsDeployed, 225},
                {c.mNumTrafficCarsHit, 500}};
    // Property damage has no unit price: its cost is the summed value of the damage, so it is
    // answered apart from the table.
    if (item == RAP_CTS_PROPERTY_DAMAGE)
    {
        count = c.mNumPropertiesDamaged;
        cost = static_cast<uint32_t>(c.mPropertyDamageValue);
        return;
    }
    // An unknown item leaves count and cost as the caller set them.
    if (item < 0 || item >= RAP_CTS_PROPERTY_DAMAGE)
        return;
    count = rows[item].count;
    cost = static_cast<uint32_t>(rows[item].count) * rows[item].price;
}
