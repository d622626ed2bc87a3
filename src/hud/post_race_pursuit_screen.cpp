#include "hud/post_race_pursuit_screen.h"

#include "ai/iperpetrator.h"
#include "police/ipursuit.h"

PursuitData PostRacePursuitScreen::mPursuitData;

void PursuitData::ClearData()
{
    const int exitToSafehouse = mExitToSafehouse;
    *this = PursuitData();
    mExitToSafehouse = exitToSafehouse;
}

void PursuitData::PopulateData(const IPursuit *pursuit, const IPerpetrator *perp, int exitToSafehouse)
{
    mPursuitIsActive = pursuit != nullptr && !pursuit->IsPursuitBailed();
    if (pursuit != nullptr)
    {
        mPursuitLength = pursuit->GetPursuitDuration();
        mNumCopsDamaged = pursuit->GetNumCopsDamaged();
        mNumCopsDestroyed = pursuit->GetNumCopsDestroyed();
        mNumSpikeStripsDodged = pursuit->GetNumSpikeStripsDodged();
        mNumRoadblocksDodged = pursuit->GetNumRoadblocksDodged();
        mCostToStateAchieved = pursuit->CalcTotalCostToState();
    }
    if (perp != nullptr)
    {
        // Paid-out reputation reads 0: the screens keep showing what was pending.
        if (perp->GetPendingRepPointsNormal() > 0)
            mRepAchievedNormal = perp->GetPendingRepPointsNormal();
        if (perp->GetPendingRepPointsFromCopDestruction() > 0)
            mRepAchievedCopDestruction = perp->GetPendingRepPointsFromCopDestruction();
    }
    if (exitToSafehouse >= 0)
        mExitToSafehouse = exitToSafehouse;
}

bool PursuitData::AddMilestone(GMilestone *milestone)
{
    if (mNumMilestonesThisPursuit >= kMaxMilestones)
        return false;
    mMilestonesCompleted[mNumMilestonesThisPursuit++] = milestone;
    return true;
}

GMilestone *PursuitData::GetMilestone(int index) const
{
    return index >= 0 && index < kMaxMilestones ? mMilestonesCompleted[index] : nullptr;
}
