/*
 * Shows the engage prompt on the HUD and turns button requests into events for whatever the car
 * stands in. Both EnterTrigger forms store their subject and go through PulseDPadButton, which
 * first sends the showing prompts away through HideDPadButton. The dialog and action requests read
 * what was stored, so they do nothing once ExitTrigger has cleared it. Update lets a queued
 * sponsor logo take the prompt's place for kSponsorSeconds, then brings the prompt back if
 * mbInsideTrigger still holds.
 */
#include "hud/menu_zone_trigger.h"

#include "audio/jvx_sound.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/memory_pool.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "menus/car_customize_manager.h"
#include "profile/fe_database_entry.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/feng.h"

#include <initializer_list>

namespace
{
using namespace HudScripts;

void PlayEnterSound()
{
    if (g_pJVXSound != nullptr)
        g_pJVXSound->PlayUISoundFX(UISND_ENTER_TRIGGER);
}

// The race a trigger's activity stands for, or null.
GRaceParameters *RaceOf(GRuntimeInstance *activity)
{
    // The type test must come before the cast below, because static_cast does not check what the
    // object really is.
    if (activity == nullptr || GRaceDatabase::mObj == nullptr || activity->GetType() != kGameplayObjType_Activity)
        return nullptr;
    return GRaceDatabase::mObj->GetRaceFromActivity(static_cast<GActivity *>(activity));
}

bool IsZone(const char *zone, const char *type)
{
    return zone != nullptr && bStrCmp(zone, type) == 0;
}
} // namespace

// Zero means no pad object, and PulseDPadButton then shows none and plays no sound. A direction
// added to the enum needs a case here.
unsigned int MenuZoneTrigger::DirectionHash(int direction)
{
    switch (direction)
    {
    case ENGAGE_DPAD_ELEMENT_UP:
        return 0x0A729B1B;
    case ENGAGE_DPAD_ELEMENT_DOWN:
        return 0x717C82AE;
    case ENGAGE_DPAD_ELEMENT_LEFT:
        return 0x7180B901;
    case ENGAGE_DPAD_ELEMENT_RIGHT:
        return 0xA206A0B4;
    default:
        return 0;
    }
}

MenuZoneTrigger::MenuZoneTrigger(UTL::COM::Object *owner, const char *package, int)
    : HudElement(package, kMask), IMenuZoneTrigger()
{
    (void)owner; // reached through IHud::GetMenuZoneTrigger, not the HUD's interface list
    mEngageMechanic = RegisterGroup(FEHashUpper("Engage_Mechanic"));
    mEventIcon = RegisterImage(FEHashUpper("EventIcon"));
    mSponsorIcon = RegisterGroup(0xDA8141D4);
}

MenuZoneTrigger::~MenuZoneTrigger()
{
    SetZoneType(nullptr);
}

// Keeps its own copy of the name. The old copy is freed first, so zoneType must not point into
// mZoneType. After a null or a failed allocation mZoneType stays null, which matches no type.
void MenuZoneTrigger::SetZoneType(const char *zoneType)
{
    if (mZoneType != nullptr)
        bFree(mZoneType);
    mZoneType = nullptr;
    if (zoneType == nullptr)
        return;
    // One byte more for the terminator: "carlot" takes 6 + 1 = 7.
    const int size = bStrLen(zoneType) + 1;
    mZoneType = static_cast<char *>(bMalloc(size, 0));
    if (mZoneType != nullptr)
        bSafeStrCpy(mZoneType, zoneType, size);
    else
        bReleasePrintf("MenuZoneTrigger: no memory for the zone type \"%s\"; the zone is not entered\n", zoneType);
}

bool MenuZoneTrigger::ShouldSeeMenuZoneCluster() const
{
    return GRaceStatus::Exists() && GRaceStatus::Get()->GetPlayMode() == GRaceStatus::kPlayMode_Roaming;
}

bool MenuZoneTrigger::IsPlayerInsideTrigger() const
{
    // Read from the icon's script, not from mbInsideTrigger: PulseDPadButton starts the icon on
    // APPEAR, and the answer is false until the blink script is set.
    return FEngIsScriptSet(mEventIcon, kBlinkScript);
}

bool MenuZoneTrigger::IsType(const char *type) const
{
    return mZoneType != nullptr && bStrCmp(mZoneType, type) == 0;
}

// Objects already on LEAVE, or at rest (HIDE for the icons, INIT for the directions), are skipped,
// so calling this again does not restart their leaving.
void MenuZoneTrigger::HideDPadButton()
{
    for (FEObject *icon : {static_cast<FEObject *>(mEventIcon), static_cast<FEObject *>(mSponsorIcon)})
        if (!FEngIsScriptSet(icon, LEAVE) && !FEngIsScriptSet(icon, HIDE))
            HudEnsureScript(icon, LEAVE);
    for (int d = ENGAGE_DPAD_ELEMENT_UP; d < ENGAGE_DPAD_ELEMENT_NUM; ++d)
    {
        FEObject *direction = FindObject(DirectionHash(d));
        if (direction != nullptr && !FEngIsScriptSet(direction, LEAVE) && !FEngIsScriptSet(direction, INIT))
            HudEnsureScript(direction, LEAVE);
    }
    if (FEngIsScriptSet(mEngageMechanic, APPEAR))
        HudSetScript(mEngageMechanic, LEAVE);
}

void MenuZoneTrigger::PulseDPadButton(int direction, FEObject *object)
{
    // Must come first: it moves a showing object to LEAVE, so the tests below find it off APPEAR
    // and start it afresh.
    HideDPadButton();
    if (object != nullptr && !FEngIsScriptSet(object, APPEAR) && !FEngIsScriptSet(object, kBlinkScript))
        HudSetScript(object, APPEAR);
    // Without a direction the engage group stands in for the pad.
    if (direction == ENGAGE_DPAD_ELEMENT_NONE)
    {
        if (mEngageMechanic != nullptr && !FEngIsScriptSet(mEngageMechanic, APPEAR))
        {
            HudSetScript(mEngageMechanic, APPEAR);
            PlayEnterSound();
        }
        return;
    }
    const unsigned int hash = DirectionHash(direction);
    FEObject *pad = hash != 0 ? FindObject(hash) : nullptr;
    if (pad != nullptr && !FEngIsScriptSet(pad, APPEAR))
    {
        HudSetScript(pad, APPEAR);
        PlayEnterSound();
    }
}

// Keeps the bare pointer, so ExitTrigger has to be called before the activity goes away.
void MenuZoneTrigger::EnterTrigger(GRuntimeInstance *activity)
{
    mpRaceActivity = activity;
    mbInsideTrigger = true;
    PulseDPadButton(ENGAGE_DPAD_ELEMENT_UP, mEventIcon);
    // An activity that is not a race leaves the icon's texture as it was.
    if (const GRaceParameters *race = RaceOf(activity))
        FEngSetTextureHash(mEventIcon, cFrontendDatabase::GetRaceIconHash(race->GetRaceType()));
}

void MenuZoneTrigger::EnterTrigger(const char *zoneType)
{
    SetZoneType(zoneType);
    mbInsideTrigger = true;
    PulseDPadButton(ENGAGE_DPAD_ELEMENT_UP, mEventIcon);
    FEngSetTextureHash(mEventIcon, cFrontendDatabase::GetSafehouseIconHash(zoneType));
}

// Clears both kinds of subject, whichever EnterTrigger was used.
void MenuZoneTrigger::ExitTrigger()
{
    mpRaceActivity = nullptr;
    mbInsideTrigger = false;
    SetZoneType(nullptr);
    HideDPadButton();
}

void MenuZoneTrigger::RequestEventInfoDialog(int port)
{
    if (mpRaceActivity == nullptr)
        return;
    const GRaceParameters *race = RaceOf(mpRaceActivity);
    // A boss race opens the race sheet; anything else, including an activity with no race found,
    // gets the event dialog.
    if (race != nullptr && race->GetIsBossRace())
        new ERaceSheetOn(3);
    else
        new ERequestEventInfoDialog(port, mpRaceActivity);
}

void MenuZoneTrigger::RequestZoneInfoDialog(int)
{
    if (!IsZone(mZoneType, "safehouse") && !IsZone(mZoneType, "carlot") && !IsZone(mZoneType, "customshop"))
        return;
    // The one message serves all three zone types and carries the zone's name to tell them apart.
    MEnterSafeHouse(mZoneType).Post(UCrc32("Gameplay"));
}

// With no zone stored every test fails and nothing happens.
void MenuZoneTrigger::RequestDoAction()
{
    if (IsZone(mZoneType, "safehouse"))
        new EQuitToFE(GARAGETYPE_CAREER_SAFEHOUSE, "MainMenu_Sub.fng");
    else if (IsZone(mZoneType, "carlot"))
        new EQuitToFE(GARAGETYPE_CAR_LOT, "Car_Select.fng");
    else if (IsZone(mZoneType, "customshop") && FEDatabase != nullptr)
    {
        UserProfile &profile = FEDatabase->CurrentUserProfiles[0];
        FECarRecord *car = profile.PlayersCarStable.GetCarRecordByHandle(profile.TheCareerSettings.GetCurrentCar());
        // Only a car with a customisation record can be customised; the shop's main screen takes
        // the car it is given here.
        if (car != nullptr && car->IsCustomized())
        {
            BeginCarCustomize(CEP_GAMEPLAY, car);
            new EQuitToFE(GARAGETYPE_CUSTOMIZATION_SHOP, "CustomizeMain.fng");
        }
    }
}

void MenuZoneTrigger::Update(IPlayer *)
{
    // The logo waits for this update to start, so the timer and the prompt change together.
    // PulseDPadButton also sends the event icon away.
    if (mbSponsorQueued)
    {
        mbSponsorQueued = false;
        mSponsorTimer = WorldTimer;
        PulseDPadButton(ENGAGE_DPAD_ELEMENT_RIGHT, mSponsorIcon);
        return;
    }
    if (!HudTimeValid(mSponsorTimer) || HudSecondsSince(mSponsorTimer) < kSponsorSeconds)
        return;
    // Zero marks that no logo is running, so later updates stop at the test above instead of
    // pulsing the prompt each time.
    mSponsorTimer = Timer(0);
    if (mbInsideTrigger)
        PulseDPadButton(ENGAGE_DPAD_ELEMENT_UP, mEventIcon);
    else
        HideDPadButton();
}
