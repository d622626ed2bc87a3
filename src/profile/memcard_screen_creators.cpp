#include "profile/memcard_screen_creators.h"

#include "ui/screen_factory.h"

MenuScreen *CreateUIProfileManager(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UIProfileManager");
}

MenuScreen *CreateUIDeleteProfile(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UIDeleteProfile");
}

MenuScreen *CreateMemCardBootScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UIMemcardBase");
}

MenuScreen *CreateMemcardListFiles(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UIMemcardList");
}

MenuScreen *CreateMemcardMainMenu(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UIMemcardMain");
}
