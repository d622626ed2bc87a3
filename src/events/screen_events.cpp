// The work of the front-end screen and HUD message events.
#include "events/event_catalogue.h"

void EShowResults::ActAtOnce()
{
    // TODO: the front-end screen and HUD message events work does what EShowResults does at once.
}

void EShowMilestones::ActAtOnce()
{
    // TODO: the front-end screen and HUD message events work does what EShowMilestones does at once.
}

void ERaceSheetOn::ActAtOnce()
{
    // TODO: the front-end screen and HUD message events work does what ERaceSheetOn does at once.
}

void ERaceSheetOff::ActAtDrain()
{
    // TODO: the front-end screen and HUD message events work does what ERaceSheetOff does at the drain.
}

void EWorldMapOn::ActAtOnce()
{
    // TODO: the front-end screen and HUD message events work does what EWorldMapOn does at once.
}

void EWorldMapOff::ActAtDrain()
{
    // TODO: the front-end screen and HUD message events work does what EWorldMapOff does at the drain.
}

void EShowSMS::ActAtOnce()
{
    // TODO: the front-end screen and HUD message events work does what EShowSMS does at once.
}

void EShowMarketingScreen::ActAtOnce()
{
    // TODO: the front-end screen and HUD message events work does what EShowMarketingScreen does at once.
}

void EShowMessageScreen::ActAtOnce()
{
    // TODO: the front-end screen and HUD message events work does what EShowMessageScreen does at once.
}

void EShowMessageScreen::ActAtDrain()
{
    // TODO: the front-end screen and HUD message events work does what EShowMessageScreen does at the drain.
}

void ERequestEventInfoDialog::ActAtDrain()
{
    // TODO: the front-end screen and HUD message events work does what ERequestEventInfoDialog does at the drain.
}

void EShowRaceCountdown::ActAtDrain()
{
    // TODO: the front-end screen and HUD message events work does what EShowRaceCountdown does at the drain.
}

void EShowRaceOverMessage::ActAtDrain()
{
    // TODO: the front-end screen and HUD message events work does what EShowRaceOverMessage does at the drain.
}

void EHideRaceOverMessage::ActAtOnce()
{
    // TODO: the front-end screen and HUD message events work does what EHideRaceOverMessage does at once.
}

void EShowTimeExtension::ActAtDrain()
{
    // TODO: the front-end screen and HUD message events work does what EShowTimeExtension does at the drain.
}

void EReloadHud::ActAtDrain()
{
    // TODO: the front-end screen and HUD message events work does what EReloadHud does at the drain.
}
