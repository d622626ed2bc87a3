/*
 * Makes menu screens on request: each function allocates one screen with new, hands sd straight to
 * its constructor and returns the object as a MenuScreen pointer. All the functions share one
 * signature, so a caller can hold them as plain function pointers and build a screen without
 * knowing its class. They keep no state and do not look into sd, so whatever a screen needs from
 * it is up to that screen's constructor. The caller receives the only pointer to the new object.
 */
#include "menus/menu_screen_creators.h"

#include "menus/boot_screens.h"
#include "menus/customize_main.h"
#include "menus/customize_numbers.h"
#include "menus/customize_paint.h"
#include "menus/customize_parts.h"
#include "menus/customize_performance.h"
#include "menus/customize_rims_decals.h"
#include "menus/customize_shopping_cart.h"
#include "menus/debug_customize_screen.h"
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "menus/loading_tips_entry.h"
#include "menus/my_cars_manager.h"
#include "menus/ui_career.h"
#include "menus/ui_credits.h"
#include "menus/ui_melvix.h"
#include "menus/ui_options.h"
#include "ui/screen_factory.h"

MenuScreen *CreateOptionsScreen(ScreenConstructorData *sd)
{
    return new UIOptionsScreen(sd);
}

MenuScreen *CreateDebugCarCustomize(ScreenConstructorData *sd)
{
    return new DebugCarCustomizeScreen(sd);
}

// The MyCarsManager constructor runs its whole Setup, so by the time this returns the car list is
// filled and the first header refresh is done. The screen's package objects must therefore be
// there to be found when this is called.
MenuScreen *CreateMyCarsManager(ScreenConstructorData *sd)
{
    return new MyCarsManager(sd);
}

// The include of each screen's header is needed for more than new: the conversion to MenuScreen
// pointer compiles only where the class is complete and its base is visible.
MenuScreen *CreateCustomizeMainScreen(ScreenConstructorData *sd)
{
    return new CustomizeMain(sd);
}

MenuScreen *CreateCustomizeSubScreen(ScreenConstructorData *sd)
{
    return new CustomizeSub(sd);
}

MenuScreen *CreateCustomizeShoppingCartScreen(ScreenConstructorData *sd)
{
    return new CustomizeShoppingCart(sd);
}

MenuScreen *CreateCustomizePartsScreen(ScreenConstructorData *sd)
{
    return new CustomizeParts(sd);
}

MenuScreen *CreateCustomHUDColorScreen(ScreenConstructorData *sd)
{
    return new CustomizeHUDColor(sd);
}

MenuScreen *CreateDecalsScreen(ScreenConstructorData *sd)
{
    return new CustomizeDecals(sd);
}

MenuScreen *CreateNumbersScreen(ScreenConstructorData *sd)
{
    return new CustomizeNumbers(sd);
}

MenuScreen *CreatePaintScreen(ScreenConstructorData *sd)
{
    return new CustomizePaint(sd);
}

// Function and class names do not always match: this one makes a CustomizeRims, as
// CreateCustomHUDColorScreen makes a CustomizeHUDColor.
MenuScreen *CreateRimmingScreen(ScreenConstructorData *sd)
{
    return new CustomizeRims(sd);
}

MenuScreen *CreateSpoilersScreen(ScreenConstructorData *sd)
{
    return new CustomizeSpoiler(sd);
}

MenuScreen *CreateCustomizePerformanceScreen(ScreenConstructorData *sd)
{
    return new CustomizePerformance(sd);
}

MenuScreen *CreateUIMelvixScreen(ScreenConstructorData *sd)
{
    return new UIMelvixScreen(sd);
}

MenuScreen *CreateCreditsScreen(ScreenConstructorData *sd)
{
    return new uiCredits(sd);
}

MenuScreen *CreateMovieScreen(ScreenConstructorData *sd)
{
    return new MovieScreen(sd);
}

MenuScreen *CreateSplashScreen(ScreenConstructorData *sd)
{
    return new SplashScreen(sd);
}

MenuScreen *CreateLanguageSelectScreen(ScreenConstructorData *sd)
{
    return new LanguageSelectScreen(sd);
}

MenuScreen *CreateOptionsControllerScreen(ScreenConstructorData *sd)
{
    return new UIOptionsController(sd);
}

MenuScreen *CreateUIOptionsMain(ScreenConstructorData *sd)
{
    return new UIOptionsMain(sd);
}

MenuScreen *CreateUIOptionsTrailers(ScreenConstructorData *sd)
{
    return new UIOptionsTrailers(sd);
}

MenuScreen *CreateUICareerCrib(ScreenConstructorData *sd)
{
    return new uiCareerCrib(sd);
}

MenuScreen *CreateUICareerManager(ScreenConstructorData *sd)
{
    return new uiCareerManager(sd);
}

// This creator and the three after it are static members, so they take no hidden this and have the
// same pointer type as the free functions above.
MenuScreen *InGameAnyMovieScreen::Create(ScreenConstructorData *sd)
{
    return new InGameAnyMovieScreen(sd);
}

MenuScreen *InGameAnyTutorialScreen::Create(ScreenConstructorData *sd)
{
    return new InGameAnyTutorialScreen(sd);
}

MenuScreen *FEAnyMovieScreen::Create(ScreenConstructorData *sd)
{
    return new FEAnyMovieScreen(sd);
}

MenuScreen *FEAnyTutorialScreen::Create(ScreenConstructorData *sd)
{
    return new FEAnyTutorialScreen(sd);
}
