// Where the profile meets the gameplay manager: the gameplay part of a saved profile, a new
// profile's gameplay data, and the autosave's wait for pending text messages.
#include "gameplay/g_race_status.h"
#include "gameplay/gmanager.h"
#include "gameplay/race_parameters.h"
#include "main/config_item.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "ui/fe_hash.h"
#include "ui/feng.h"

#include <cstring>

// The caller's buffer must hold GManager::kSaveBlockSize bytes. Without a manager the block is
// zeroed, which LoadGameplayData recognises as holding no gameplay data.
bool CareerSettings::SaveGameplayData(unsigned char *gameplayPart) const
{
    if (!GManager::Exists())
    {
        memset(gameplayPart, 0, GManager::kSaveBlockSize);
        return true;
    }
    return GManager::Get()->SaveGameplayData(gameplayPart, GManager::kSaveBlockSize);
}

// Returns false only when the manager refuses a block that is not empty; with no manager the block
// is not even looked at.
bool CareerSettings::LoadGameplayData(const unsigned char *gameplayPart) const
{
    if (!GManager::Exists())
        return true;
    bool empty = true;
    // Stops at the first byte that is not zero, so a single such byte is enough to hand the whole
    // block to the manager.
    for (unsigned int i = 0; i < GManager::kSaveBlockSize && empty; ++i)
        empty = gameplayPart[i] == 0;
    // A refused block leaves the gameplay data as it is: a new profile's after DefaultProfile.
    return empty || GManager::Get()->LoadGameplayData(gameplayPart, GManager::kSaveBlockSize);
}

bool cFrontendDatabase::IsFinalEpicChase() const
{
    static constexpr const char *kFinalEpicChase = "1.8.1";
    const GRaceParameters *race = GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
    const char *event = race != nullptr ? race->GetEventID() : nullptr;
    // The whole identifier must match: "1.8.10" is not the final chase. Without a race or an event
    // name the answer is false.
    return event != nullptr && strcmp(event, kFinalEpicChase) == 0;
}

void ResetNewProfileGameplayData()
{
    if (GManager::Exists())
        GManager::Get()->ResetAllGameplayData();
}

// Also false while no manager exists, not only while a message is pending.
bool MemoryCard::IsClearForAutoSave()
{
    return GManager::Exists() && !GManager::Get()->GetHasPendingSMS();
}

// The order of the tests matters: each one settles the answer before the later ones are asked.
bool MemoryCard::ShouldDoAutoSave(bool force)
{
    // A forced save returns before the cancel flag is read, so a pending cancel stays in place for
    // the next unforced request.
    if (force)
        return true;
    // Consumed here: a cancelled autosave skips exactly the next one asked about.
    if (m_bCancelNextAutoSave)
    {
        m_bCancelNextAutoSave = false;
        return false;
    }
    // Either mode bit alone is enough to refuse.
    if (FEDatabase != nullptr && (FEDatabase->FEGameMode & (eFE_GAME_MODE_ONLINE | eFE_GAME_MODE_LAN)) != 0)
        return false;
    if (IsMemcardEnabled == 0 || IsAutoSaveEnabled == 0)
        return false;
    // Without a database the option counts as on.
    const bool autoSaveOn =
        FEDatabase == nullptr || FEDatabase->GetUserProfile(0)->GetOptions()->TheGameplaySettings.AutoSaveOn;
    // With the card pulled while autosave was on, the autosave goes ahead to report it.
    if (!autoSaveOn && !m_bCardRemoved)
        return false;
    // Asked before the boss test below, so the final chase is saved even if its race is marked as
    // a boss race.
    if (FEDatabase != nullptr && FEDatabase->IsFinalEpicChase())
        return true;
    const GRaceParameters *race = GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
    // Outside a race nothing stands in the way; during one, only a boss race refuses.
    return race == nullptr || !race->GetIsBossRace();
}

// Puts up the overlay once and tells it where to sit; while the flag is set, further calls do
// nothing.
void MemoryCard::ShowAutoSaveIcon()
{
    static constexpr const char *kOverlay = "Autosave_Overlay.fng";
    static constexpr int kOverlayPriority = 104;
    if (m_bAutoSaveIconShowing)
        return;
    m_bAutoSaveIconShowing = true;
    cFEng *feng = cFEng::mInstance;
    if (feng == nullptr)
        return;
    // The package has to be there before messages are queued to it by name.
    if (!feng->IsPackagePushed(kOverlay))
        feng->PushNoControlPackage(kOverlay, kOverlayPriority);
    feng->QueuePackageMessage(FEHashUpper("SAVE"), kOverlay, nullptr);
    const bool wide = FEDatabase != nullptr && FEDatabase->GetUserProfile(0)->GetOptions()->TheVideoSettings.WideScreen;
    const GRaceParameters *race = GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
    // The default corner. A D-Day race moves the icon to the left and is tested first, so in wide
    // screen it gives "LEFT_WIDE" even with a text message pending.
    const char *position = wide ? "RIGHT_WIDE" : "RIGHT_NORM";
    if (race != nullptr && race->GetIsDDayRace())
        position = wide ? "LEFT_WIDE" : "LEFT_NORM";
    else if (feng->IsPackagePushed("SMS_MailBoxes.fng") || (GManager::Exists() && GManager::Get()->GetHasPendingSMS()))
    {
        feng->QueuePackageMessage(FEHashUpper("HIDE_INCOMING"), nullptr, nullptr);
        // Replaces the corner chosen above, so wide and normal screens use the same position name
        // here.
        position = "SMS_MAILBOX";
    }
    feng->QueuePackageMessage(FEHashUpper(position), kOverlay, nullptr);
}
