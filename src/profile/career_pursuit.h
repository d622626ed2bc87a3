#pragma once
// What an ended pursuit leaves in the career: the car stable's impound strikes and stored heat
// after an escape, and the pursuit's statistics and reputation on the current career car.
class FECareerRecord;
class IPursuit;

// After an evaded pursuit, for local player playerNum (0 or 1).
void AdjustStableImpound_EvadePursuit(int playerNum);
void AdjustStableHeat_EvadePursuit(int playerNum);
// After an event won by local player playerNum (0 or 1).
void AdjustStableImpound_EventWin(int playerNum);
void AdjustStableHeat_EventWin(int playerNum);
// Commits the pursuit to the user profile of settings index playerNum and its current car's career
// record; that record, or null (nothing changed) without a profile, current car or career record.
FECareerRecord *CommitPursuitToCareer(int playerNum, IPursuit *pursuit, unsigned int rep, bool evaded);
