/*
 * Applies the outcome of a pursuit or a won event to a local player's car stable. The four
 * stable-wide functions share one path: find the stable, visit the career record behind each valid
 * car, and call one method on it. CommitPursuitToCareer instead follows the current career car to
 * its single record, and writes to the profile first and then to that record.
 */
#include "profile/career_pursuit.h"

#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmanager.h"
#include "profile/fe_database_entry.h"

namespace
{
// The stable of local player playerNum's profile, null without one.
FEPlayerCarDB *StableOf(int playerNum)
{
    if (FEDatabase == nullptr || playerNum < 0 || playerNum > 1)
        return nullptr;
    UserProfile *profile = FEDatabase->GetMultiplayerProfile(playerNum);
    return profile != nullptr ? &profile->PlayersCarStable : nullptr;
}

// Each career record of the stable, through its car records.
template <typename F>
void ForEachCareerRecord(FEPlayerCarDB &stable, F f)
{
    // Going through the cars leaves out career records that no car refers to. A car without a
    // career has handle 0xFF, for which the look-up finds nothing.
    for (FECarRecord &car : stable.CarTable)
        if (car.IsValid())
            if (FECareerRecord *record = stable.GetCareerRecordByHandle(car.CareerHandle))
                f(*record);
}
} // namespace

void AdjustStableImpound_EvadePursuit(int playerNum)
{
    if (FEPlayerCarDB *stable = StableOf(playerNum))
        ForEachCareerRecord(*stable, [](FECareerRecord &record) { record.TheImpoundData.NotifyEvade(); });
}

void AdjustStableHeat_EvadePursuit(int playerNum)
{
    if (FEPlayerCarDB *stable = StableOf(playerNum))
        ForEachCareerRecord(*stable, [](FECareerRecord &record) { record.AdjustHeatOnEvadePursuit(); });
}

void AdjustStableImpound_EventWin(int playerNum)
{
    FEPlayerCarDB *stable = StableOf(playerNum);
    if (stable == nullptr)
        return;
    ForEachCareerRecord(*stable, [](FECareerRecord &record) {
        // A car released by this win tells the player.
        constexpr int kCarReleasedMessage = 120;
        // NotifyWin has to stand first: it counts the day down, and with the operands swapped no
        // car would get its day when there is no gameplay manager. Two cars released by one win
        // send two messages.
        if (record.TheImpoundData.NotifyWin() && GManager::Exists())
            GManager::Get()->AddSMS(kCarReleasedMessage);
    });
}

void AdjustStableHeat_EventWin(int playerNum)
{
    if (FEPlayerCarDB *stable = StableOf(playerNum))
        ForEachCareerRecord(*stable, [](FECareerRecord &record) { record.AdjustHeatOnEventWin(); });
}

FECareerRecord *CommitPursuitToCareer(int playerNum, IPursuit *pursuit, unsigned int rep, bool evaded)
{
    if (FEDatabase == nullptr || playerNum < 0 || playerNum > 1)
        return nullptr;
    UserProfile *profile = FEDatabase->GetMultiplayerProfile(playerNum);
    FEPlayerCarDB *stable = profile != nullptr ? &profile->PlayersCarStable : nullptr;
    FECarRecord *car =
        stable != nullptr ? stable->GetCarRecordByHandle(profile->TheCareerSettings.CurrentCar) : nullptr;
    FECareerRecord *record = car != nullptr ? stable->GetCareerRecordByHandle(car->CareerHandle) : nullptr;
    // Every look-up is finished before the first write, so profile and record are either both
    // updated or both left alone.
    if (record == nullptr)
        return nullptr;
    const GInfractionManager *infractions = GInfractionManager::Get();
    // The profile takes the number of infractions, while the car's record takes their type bits.
    // Without an infraction manager both are 0 and the pursuit is still committed.
    profile->CommitPursuitInfo(pursuit, car->FEKey, static_cast<int32_t>(rep),
                               infractions != nullptr ? infractions->GetNumInfractions() : 0);
    record->CommitPursuitCarData(infractions != nullptr ? infractions->GetInfractions() : 0, rep, evaded);
    return record;
}
