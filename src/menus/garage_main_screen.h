#pragma once
// The garage screen of the front end, which owns and places the front-end car.
// TODO: the front-end menus complete this (the screen, its car and geometry models); until then
// no garage screen exists, GetInstance answers null unless a test opens one, and HandleRender
// only counts its calls.

class MenuScreen;
struct ScreenConstructorData;

// The creator of "GarageMain.fng"'s screen (menu_screen_creators.cpp).
MenuScreen *CreateGarageMainScreen(ScreenConstructorData *sd);

class GarageMainScreen
{
  public:
    static GarageMainScreen *GetInstance() { return sInstance; }
    void HandleRender(unsigned int) { ++mNumRenders; }
    int GetNumRenders() const { return mNumRenders; }

    static inline GarageMainScreen *sInstance = nullptr;

  private:
    int mNumRenders = 0;
};
