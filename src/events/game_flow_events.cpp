// The work of the game-flow, career-progress, fade, loading-screen and sound-state events.
#include "events/event_catalogue.h"

void EPause::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EPause does at the drain.
}

void EUnPause::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EUnPause does at the drain.
}

void EQuitToFE::ActAtOnce()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EQuitToFE does at once.
}

void EQuitToFE::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EQuitToFE does at the drain.
}

void EQuitDemo::ActAtOnce()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EQuitDemo does at once.
}

void EReloadGame::ActAtOnce()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EReloadGame does at once.
}

void EReloadGame::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EReloadGame does at the drain.
}

void ERestartRace::ActAtOnce()
{
    // TODO: the game-flow, career, fade and sound-state events work does what ERestartRace does at once.
}

void ERestartRace::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what ERestartRace does at the drain.
}

void EAutoSave::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EAutoSave does at the drain.
}

void EEnterBin::ActAtOnce()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EEnterBin does at once.
}

void EAwardUpgrade::ActAtOnce()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EAwardUpgrade does at once.
}

void EKnockoutRacer::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EKnockoutRacer does at the drain.
}

void EAddSMS::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EAddSMS does at the drain.
}

void EFadeScreenOn::ActAtOnce()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EFadeScreenOn does at once.
}

void EFadeScreenOff::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EFadeScreenOff does at the drain.
}

void EFadeScreenNoLoadingBarOn::ActAtOnce()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EFadeScreenNoLoadingBarOn does at once.
}

void EFadeScreenNoLoadingBarOff::ActAtOnce()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EFadeScreenNoLoadingBarOff does at once.
}

void ELoadingScreenOn::ActAtOnce()
{
    // TODO: the game-flow, career, fade and sound-state events work does what ELoadingScreenOn does at once.
}

void ELoadingScreenOff::ActAtOnce()
{
    // TODO: the game-flow, career, fade and sound-state events work does what ELoadingScreenOff does at once.
}

void ELoadingScreenOff::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what ELoadingScreenOff does at the drain.
}

void ESndGameState::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what ESndGameState does at the drain.
}

void ETerminateMusic::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what ETerminateMusic does at the drain.
}

void EDDaySpeech::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EDDaySpeech does at the drain.
}

void EDispIntroRace::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EDispIntroRace does at the drain.
}

void EJumpToStrategyFlow::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what EJumpToStrategyFlow does at the drain.
}

void ECellCall::ActAtDrain()
{
    // TODO: the game-flow, career, fade and sound-state events work does what ECellCall does at the drain.
}
