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
    if (perp != nullptr && perp->GetPendingRepPointsNormal() > 0)
        mRepAchievedNormal = perp->GetPendingRepPointsNormal();
    if (perp != nullptr && perp->GetPendingRepPointsFromCopDestruction() > 0)
        mRepAchievedCopDestruction = perp->GetPendingRepPointsFromCopDestruction();
    if (exitToSafehouse >= 0)
        mExitToSafehouse = exitToSafehouse;
}
