#include "profile/career_pursuit.h"

void AdjustStableImpound_EvadePursuit(int)
{
    // TODO: the front-end database work updates the car stable's impound strikes; no stable is
    // loaded before it exists.
}

void AdjustStableHeat_EvadePursuit(int)
{
    // TODO: the front-end database work stores the car's heat in the stable.
}

void AdjustStableImpound_EventWin(int)
{
    // TODO: the front-end database work takes impound strikes back after a win; no stable is
    // loaded before it exists.
}

void AdjustStableHeat_EventWin(int)
{
    // TODO: the front-end database work lowers the stable's stored heat after a win.
}

bool CommitPursuitToCareer(int, IPursuit *, unsigned int, bool)
{
    // TODO: the front-end database work commits to UserProfile::CommitPursuitInfo and the career
    // record (CommitPursuitCarData, SetReputationCareer, MNotifyPlayerRep); no profile is loaded
    // before it exists, so nothing is committed.
    return false;
}
