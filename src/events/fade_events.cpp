// The work of the fade and loading-screen events: the black fade package and its scripts, the
// loading screens chosen by tip, and the short-load sound state.
#include "audio/sound_control.h"
#include "events/event_catalogue.h"
#include "hud/fade_screen.h"
#include "main/game_flow.h"
#include "main/global_load.h"
#include "main/main_loop.h"
#include "menus/loading_tips_entry.h"
#include "menus/rep_sheet_rival_flow.h"
#include "profile/fe_database_entry.h"
#include "render/video_mode.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"

namespace
{
const char *const kFadePackage = "FadeScreen.fng";
const char *const kFadeNoLoadingBarPackage = "FadeScreenNoLoadingBar.fng";

// The fade object and its scripts (the front end's name hashes).
constexpr unsigned kBlack = 0x027FF2DCu;
constexpr unsigned kAppear = 0x5079C8F8u;
constexpr unsigned kAppearLoadingBar = 0xD42290DDu;
constexpr unsigned kHide = 0x0016A259u;
constexpr unsigned kFadeOutScripts[] = {0x014035FBu, 0x0161A918u, 0x01767F7Eu};
constexpr unsigned kLoadingScreenFadeOut = 0x014035FBu;

// The fade events skip drawing this many frames while the screen changes under them.
constexpr int kFadeSkipFrames = 2;

bool IsFadeOutScript(unsigned script)
{
    for (unsigned s : kFadeOutScripts)
        if (s == script)
            return true;
    return false;
}

bool Pushed(const char *package)
{
    return cFEng::mInstance != nullptr && cFEng::mInstance->IsPackagePushed(package);
}

// A short load under the fade: the sound game state and the control state together.
void SetMiniLoadSound(bool on, const char *caller)
{
    new ESndGameState(eLOAD_BustedLoading, on);
    SetSoundControlState(on, SNDSTATE_MINILOAD, caller);
}

// The loading package of a tip: the plain and controller screens come in a wide-screen version.
const char *LoadingPackage(int tip)
{
    if (tip == LoadingTips::kNoTip)
        return eIsWidescreen() ? "WS_Loading.fng" : "Loading.fng";
    if (tip == LoadingTips::kControllerTip)
        return eIsWidescreen() ? "WS_Loading_Controller.fng" : "Loading_Controller.fng";
    return "Loading_Tips.fng";
}
} // namespace

void EFadeScreenOn::ActAtOnce()
{
    Main_SkipFrame(kFadeSkipFrames);
    if (cFEng::mInstance != nullptr && !Pushed(kFadePackage))
        cFEng::mInstance->PushNoControlPackage(kFadePackage, FE_PACKAGE_PRIORITY_SECOND_CLOSEST);
    if (TheGameFlowManager.IsInFrontend() && cFEngJoyInput::IsJoyEnabled(cFEngJoyInput::kPortAll))
        cFEngJoyInput::JoyDisable(cFEngJoyInput::kPortAll, true);
    // The fade's own package lifts the suppression when its fade ends: without the package on the
    // disc nothing would, and a pulled pad would never be told for the rest of the race.
    if (Pushed(kFadePackage))
        FEManager::Get()->bSuppressControllerError = true;
    if (!FEngIsScriptSet(kFadePackage, kBlack, kAppear))
        FEngSetScript(kFadePackage, kBlack, fLoadingBarOnly ? kAppearLoadingBar : kAppear, true);
    SetMiniLoadSound(true, "EFadeScreenOn");
}

void EFadeScreenOff::ActAtOnce()
{
    Main_SkipFrame(kFadeSkipFrames);
}

// The package stays pushed: its script takes the black away.
void EFadeScreenOff::ActAtDrain()
{
    const unsigned script = static_cast<unsigned>(fDurationScript);
    if (Pushed(kFadePackage))
    {
        if (FEngIsScriptSet(kFadePackage, kBlack, kAppearLoadingBar) && script == kHide)
            FEngSetScript(kFadePackage, kBlack, kHide, true);
        else if (IsFadeOutScript(script) && FEngIsScriptSet(kFadePackage, kBlack, kAppear))
            FEngSetScript(kFadePackage, kBlack, script, true);
    }
    if (TheGameFlowManager.IsInFrontend() && !cFEngJoyInput::IsJoyEnabled(cFEngJoyInput::kPortAll))
        cFEngJoyInput::JoyEnable(cFEngJoyInput::kPortAll, true);
    SetMiniLoadSound(false, "EFadeScreenOff");
    if (uiRepSheetRivalFlow *flow = uiRepSheetRivalFlow::Get())
        flow->FadeScreenOff();
}

void EFadeScreenNoLoadingBarOn::ActAtOnce()
{
    if (cFEng::mInstance == nullptr || Pushed(kFadeNoLoadingBarPackage))
        return;
    cFEng::mInstance->PushNoControlPackage(kFadeNoLoadingBarPackage, FE_PACKAGE_PRIORITY_SECOND_CLOSEST);
    // As above: only a pushed fade can lift it again.
    if (Pushed(kFadeNoLoadingBarPackage))
        FEManager::Get()->bSuppressControllerError = true;
}

void EFadeScreenNoLoadingBarOff::ActAtOnce()
{
    if (Pushed(kFadeNoLoadingBarPackage))
        cFEng::mInstance->PopNoControlPackage(kFadeNoLoadingBarPackage);
}

void ELoadingScreenOn::ActAtOnce()
{
    const int tip = LoadingTips::WhatTipScreenShouldIUseToday(fLoadingType);
    const char *package = LoadingPackage(tip);
    intptr_t arg = fLoadingType;
    if (tip != LoadingTips::kNoTip && tip != LoadingTips::kControllerTip)
    {
        arg = tip;
        LoadingTips::mDoneLoading = false;
    }
    SetLoadingScreenPackageName(package);
    if (cFEng::mInstance != nullptr && cFEng::mInstance->IsPackageInControl(LoadingBootName))
        cFEng::mInstance->QueuePackagePop(1);
    FEManager::Get()->bAllowControllerError = false;
    if (cFEng::mInstance != nullptr && !Pushed(package))
    {
        const int port = FEDatabase != nullptr ? FEDatabase->PlayerJoyports[0] : 0;
        cFEng::mInstance->QueuePackagePush(package, arg, FEngMapJoyportToJoyParam(port), false);
    }
    bSawLoadingScreen = false;
    // The loading screen fades in from black.
    if (FadeScreen::IsFadeScreenOn())
        new EFadeScreenOff(static_cast<int>(kLoadingScreenFadeOut));
}

// Every screen package goes with the loading screen; the fade screen, above them, stays.
void ELoadingScreenOff::ActAtOnce()
{
    if (cFEng::mInstance == nullptr || !cFEng::mInstance->IsPackageInControl(GetLoadingScreenPackageName()))
        return;
    cFEng::mInstance->QueuePackagePop(0);
    // The game appears from black.
    if (TheGameFlowManager.IsInGame())
        new EFadeScreenOn(false);
}

void ELoadingScreenOff::ActAtDrain()
{
    uiRepSheetRivalFlow *flow = uiRepSheetRivalFlow::Get();
    if (flow != nullptr && flow->GetStage() == uiRepSheetRivalFlow::BACK_TO_FREE_ROAM)
        flow->Next();
}
