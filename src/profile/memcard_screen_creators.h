#pragma once
// The creators of the profile and memory-card screens, as the screen factory's table names them.
// TODO: the memory-card work builds each screen class; until then each creator gives a plain
// screen (no behaviour of its own) named after the class it stands for.

class MenuScreen;
struct ScreenConstructorData;

MenuScreen *CreateUIProfileManager(ScreenConstructorData *sd);
MenuScreen *CreateUIDeleteProfile(ScreenConstructorData *sd);
MenuScreen *CreateMemCardBootScreen(ScreenConstructorData *sd);
MenuScreen *CreateMemcardListFiles(ScreenConstructorData *sd);
MenuScreen *CreateMemcardMainMenu(ScreenConstructorData *sd);
