#include "hud/fe_eng_hud.h"

FEngHud::FEngHud(ePlayerHudType type, const char *packageName, IPlayer *player, int settingsIndex)
    : UTL::COM::Object(1), IHud(), ICountdown(this), mType(type), mPackageName(packageName), mPlayer(player),
      mSettingsIndex(settingsIndex)
{
}

FEngHud::~FEngHud() {}

void FEngHud::Release()
{
    delete this;
}
