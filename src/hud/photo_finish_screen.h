#pragma once
// What the in-game photo-finish screen shows when "InGamePhotoMaster.fng" opens: set by the
// post-race hooks before the push. Main thread only.
// TODO: the in-game interface work completes the screen that reads these.
class MenuScreen;
struct ScreenConstructorData;
struct PhotoFinishScreen
{
    // The screen of "InGamePhotoMaster.fng" (in_game_screen_creators.cpp).
    static MenuScreen *Create(ScreenConstructorData *sd);
    static inline int mActive = 0;
    static inline float mSpeedtrapSpeed = 0.0f; // m/s
    static inline int mSpeedtrapBounty = 0;
};
