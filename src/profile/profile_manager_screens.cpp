/*
 * Builds the two profile menus as icon carousels and keeps them in step with the loaded profile.
 * Each constructor runs Setup, which adds the options, picks the starting one and refreshes the
 * display. Pressing an option enters the card screens with its operation code, and a
 * kProfileChanged message later makes the menu refresh itself and take input again. Backing out of
 * the delete menu leads to the profile manager, and from there to the main menu.
 */
#include "profile/profile_manager_screens.h"

#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/screen_factory.h"

namespace
{
constexpr uint32_t kTitle = 0x42ADB44C;
constexpr uint32_t kProfileNameText = 0xEB406FEC;
// The same value as MemcardMessage::kAutoSaveCardGone, so that message also refreshes these menus
// when it reaches them.
constexpr uint32_t kProfileChanged = 0x7E998E5E;

// Icon, name label, card operation and its extra arguments of each option.
constexpr uint32_t kCreateIcon = 0x43798644, kCreateName = 0x55423473, kCreateOp = 0x61;
constexpr uint32_t kLoadIcon = 0x2287E063, kLoadName = 0x0018ECFF, kLoadOp = 0x411;
// These equal MemcardMessage::kCardChangeAccepted and MemcardMessage::kFailed; loading is the only
// option here that passes extra arguments.
constexpr uint32_t kLoadExtra1 = 0x3A2BE557, kLoadExtra2 = 0x8867412D;
constexpr uint32_t kSaveIcon = 0x228B7E32, kSaveName = 0x001C8ACE, kSaveOp = 0x2251;
// There is no shared name label for delete: each menu passes its own when it adds the option.
constexpr uint32_t kDeleteIcon = 0x0D9035CE, kDeleteOp = 0x31;

// The name group and the profile name, shown once a profile is loaded.
void ShowProfileName(const char *package)
{
    FEObject *group = FEngFindObject(package, FEHashUpper("NAME_GROUP"));
    // A missing database is treated like a profile that is not loaded: the group is hidden and the
    // text is left untouched.
    if (!FEDatabase || !FEDatabase->bProfileLoaded)
    {
        FEngSetInvisible(group);
        return;
    }
    FEngSetVisible(group);
    // One more than kNameSize, for the terminating zero.
    char name[MemoryCard::kNameSize + 1];
    MemoryCard::GetProfileName(name);
    FEPrintf(FEngFindString(package, kProfileNameText), "%s", name);
}

// Call this after the options are added, since it selects one of them by the button last used in
// this package. The fade-in is started only if the menu does not show its icons immediately.
void StartOn(IconScrollerMenu &menu, const char *package)
{
    menu.SetInitialOption(FEngGetLastButton(package));
    if (!menu.bFadeInIconsImmediately)
        menu.Options.StartFadeIn();
}
} // namespace

// Reacts to the button press alone; other messages are ignored.
void PMOption::React(const char *package, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    if (msg == FE_MSG_BUTTON_PRESSED)
        MemcardEnter(package, package, mOp, nullptr, nullptr, mExtra1, mExtra2);
}

// ---- the profile manager ----

UIProfileManager::UIProfileManager(ScreenConstructorData *sd) : IconScrollerMenu(sd)
{
    // Called from the constructor, so this class's own Setup runs even if a further class were to
    // override it.
    Setup();
    FEngSetLanguageHash(GetPackageName(), kTitle, 0xBCB18F38);
}

void UIProfileManager::Setup()
{
    AddOption(new PMOption(kCreateIcon, kCreateName, kCreateOp));
    AddOption(new PMOption(kLoadIcon, kLoadName, kLoadOp, kLoadExtra1, kLoadExtra2));
    // Kept in a member because Refresh changes its grey state whenever the loaded profile may have
    // changed.
    mpSave = new PMOption(kSaveIcon, kSaveName, kSaveOp);
    if (!AddOption(mpSave))
        mpSave = nullptr; // no image for it: the carousel deleted it
    AddOption(new PMOption(kDeleteIcon, 0x56B00632, kDeleteOp));
    StartOn(*this, GetPackageName());
    Refresh();
}

void UIProfileManager::Refresh()
{
    // Null when the carousel did not accept the option; the name and header are still refreshed
    // then.
    if (mpSave)
    {
        // Recomputed on each refresh, so loading a profile frees the option and losing it greys it
        // out again.
        mpSave->IsGreyOut = !FEDatabase || !FEDatabase->bProfileLoaded;
        Options.PositionOption(mpSave);
    }
    ShowProfileName(GetPackageName());
    RefreshHeader();
}

void UIProfileManager::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The carousel handles the message first, so the code below acts on its updated state.
    IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    if (msg == kProfileChanged)
    {
        if (FEDatabase)
            FEDatabase->RefreshCurrentRide();
        Refresh();
        // The card screens were pushed over the menu, not in its place: once they are gone the
        // choice that stopped the row is over and the row takes the pad again.
        StartInput();
    }
    else if (msg == FE_MSG_INIT_COMPLETE)
        Refresh();
    else if (msg == FE_MSG_PAD_BACK && cFEng::Get())
        cFEng::Get()->QueuePackageSwitch("MainMenu.fng", 0, 0xFF, false);
}

// ---- the delete-profile menu ----

UIDeleteProfile::UIDeleteProfile(ScreenConstructorData *sd) : IconScrollerMenu(sd)
{
    Setup();
    FEngSetLanguageHash(GetPackageName(), kTitle, 0xE6F55DF0);
}

void UIDeleteProfile::Setup()
{
    AddOption(new PMOption(kCreateIcon, kCreateName, kCreateOp));
    AddOption(new PMOption(kDeleteIcon, 0x9F014666, kDeleteOp));
    StartOn(*this, GetPackageName());
    Refresh();
}

// Unlike the profile manager's Refresh, this one also refreshes the current ride, so that happens
// during Setup as well and the handler below need not ask for it.
void UIDeleteProfile::Refresh()
{
    ShowProfileName(GetPackageName());
    RefreshHeader();
    if (FEDatabase)
        FEDatabase->RefreshCurrentRide();
}

void UIDeleteProfile::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    if (msg == kProfileChanged)
    {
        Refresh();
        StartInput(); // as the profile manager's row
    }
    else if (msg == FE_MSG_PAD_BACK && cFEng::Get())
        cFEng::Get()->QueuePackageSwitch("MC_ProfileManager.fng", 0, 0xFF, false);
}
