#pragma once
// The creators of the profile and memory-card screens, as the screen factory's table names them:
// the profile menus (profile_manager_screens.h) and the card screens (memcard_screens.h).

class MenuScreen;
struct ScreenConstructorData;

MenuScreen *CreateUIProfileManager(ScreenConstructorData *sd);
MenuScreen *CreateUIDeleteProfile(ScreenConstructorData *sd);
MenuScreen *CreateMemCardBootScreen(ScreenConstructorData *sd);
MenuScreen *CreateMemcardListFiles(ScreenConstructorData *sd);
MenuScreen *CreateMemcardMainMenu(ScreenConstructorData *sd);
