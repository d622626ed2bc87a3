#pragma once
// The front-end menus as the loading chains reach them: the loading tips and the garage's car
// loaders.
// TODO: the menu screens complete the tips (the tips screen, which clears mDoneShowingLoadingTips
// while it shows and sets it once finished); until then no tips screen exists, so showing is
// always done.

class MenuScreen;
struct ScreenConstructorData;

// The creators of the three loading screens (menu_screen_creators.cpp).
// TODO: the menu screens construct these in the memory their Init functions reserve at start-up;
// until then each is a plain screen allocated as the others are, and the reservations do nothing.
MenuScreen *CreateLoadingTipsScreen(ScreenConstructorData *sd);
MenuScreen *CreateLoadingScreen(ScreenConstructorData *sd);
MenuScreen *CreateLoadingControllerScreen(ScreenConstructorData *sd);

class LoadingScreen
{
  public:
    static void InitLoadingScreen() {}
};

class LoadingControllerScreen
{
  public:
    static void InitLoadingControllerScreen() {}
};

class LoadingTips
{
  public:
    static void InitLoadingTipsScreen() {}
    static constexpr int kNoTip = 28;         // no tip applies
    static constexpr int kControllerTip = 27; // the controller screen in place of a tip
    // The tip to show for a loading type (LoadingScreen::LoadingScreenTypes): 0 to 27, or kNoTip.
    // TODO: the menu screens complete this (the three special situations, then a random tip of
    // the table that applies to the career state and the loading type); until then the tip set in
    // mTipForToday, none at first.
    static int WhatTipScreenShouldIUseToday(int) { return mTipForToday; }
    static inline int mTipForToday = kNoTip;
    static inline bool mDoneLoading = false;
    static inline bool mDoneShowingLoadingTips = true;
};

// A loading screen has been seen.
inline bool bSawLoadingScreen = false;

// The garage's car loader (garage_car_loader.cpp): made ready when the front end has loaded,
// both cars released before it unloads, and polled once a frame by the front-end manager.
void InitGarageCarLoaders();
void CleanUpGarageCarLoaders();
void UpdateGarageCarLoaders();
