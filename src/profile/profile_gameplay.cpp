// Where the profile meets the gameplay manager: the gameplay part of a saved profile, a new
// profile's gameplay data, and the autosave's wait for pending text messages.
#include "gameplay/g_race_status.h"
#include "gameplay/gmanager.h"
#include "gameplay/race_parameters.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"

#include <cstring>

bool CareerSettings::SaveGameplayData(unsigned char *gameplayPart) const
{
    if (!GManager::Exists())
    {
        memset(gameplayPart, 0, GManager::kSaveBlockSize);
        return true;
    }
    return GManager::Get()->SaveGameplayData(gameplayPart, GManager::kSaveBlockSize);
}

bool CareerSettings::LoadGameplayData(const unsigned char *gameplayPart) const
{
    if (!GManager::Exists())
        return true;
    bool empty = true;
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
    return event != nullptr && strcmp(event, kFinalEpicChase) == 0;
}

void ResetNewProfileGameplayData()
{
    if (GManager::Exists())
        GManager::Get()->ResetAllGameplayData();
}

bool MemoryCard::IsClearForAutoSave()
{
    return GManager::Exists() && !GManager::Get()->GetHasPendingSMS();
}

bool MemoryCard::ShouldDoAutoSave(bool force)
{
    if (force)
        return true;
    if (m_bCancelNextAutoSave)
    {
        m_bCancelNextAutoSave = false;
        return false;
    }
    if (FEDatabase != nullptr && (FEDatabase->FEGameMode & (eFE_GAME_MODE_ONLINE | eFE_GAME_MODE_LAN)) != 0)
        return false;
    if (FEDatabase != nullptr && FEDatabase->IsFinalEpicChase())
        return true;
    const GRaceParameters *race = GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
    return race == nullptr || !race->GetIsBossRace();
}
