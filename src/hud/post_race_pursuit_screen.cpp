#include "hud/post_race_pursuit_screen.h"

PursuitData PostRacePursuitScreen::mPursuitData;

void PursuitData::ClearData()
{
    const int exitToSafehouse = mExitToSafehouse;
    *this = PursuitData();
    mExitToSafehouse = exitToSafehouse;
}
