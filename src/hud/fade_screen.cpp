/*
 * Turns two messages into suppressing or allowing controller errors in the front-end manager, and
 * reads the fade's state from the black image's script rather than from a stored flag.
 */
#include "hud/fade_screen.h"

#include "hud/in_game_screen_creators.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"

void FadeScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    if (msg == kSuppressControllerError)
        FEManager::Get()->SuppressControllerError(true);
    else if (msg == kAllowControllerError)
        FEManager::Get()->SuppressControllerError(false);
}

bool FadeScreen::IsFadeScreenOn()
{
    return FEngIsScriptSet(kPackage, kBlack, kAppear);
}

MenuScreen *CreateFadeScreen(ScreenConstructorData *sd)
{
    return new FadeScreen(sd);
}
