/*
 * Builds the profile and memory-card screens for the screen factory, with the boot and main card
 * screens also set up before they are returned.
 */
#include "profile/memcard_screen_creators.h"

#include "profile/memcard_screens.h"
#include "profile/profile_manager_screens.h"
#include "ui/fe_object.h"
#include "ui/fe_string.h"

namespace
{
template <typename Screen>
MenuScreen *CreateCardScreen(ScreenConstructorData *sd)
{
    Screen *screen = new Screen(sd);
    if (screen->m_pDisplayMsg)
        screen->m_pDisplayMsg->Flags &= ~0x200u;
    // Setup registers the screen with the card service, so it runs on the finished object, not
    // inside a constructor.
    screen->Setup();
    return screen;
}
} // namespace

MenuScreen *CreateUIProfileManager(ScreenConstructorData *sd)
{
    return new UIProfileManager(sd);
}

MenuScreen *CreateUIDeleteProfile(ScreenConstructorData *sd)
{
    return new UIDeleteProfile(sd);
}

MenuScreen *CreateMemCardBootScreen(ScreenConstructorData *sd)
{
    return CreateCardScreen<UIMemcardBoot>(sd);
}

MenuScreen *CreateMemcardListFiles(ScreenConstructorData *sd)
{
    return new UIMemcardList(sd);
}

MenuScreen *CreateMemcardMainMenu(ScreenConstructorData *sd)
{
    return CreateCardScreen<UIMemcardMain>(sd);
}
