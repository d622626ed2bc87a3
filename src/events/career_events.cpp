// The work of the career-progress events (EChangeState has its own file).
#include "attrib/attrib_classes.h"
#include "base/bprintf.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gmanager.h"
#include "gameplay/gvault.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "hud/hud_elements.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"
#include "sim/isimable.h"
#include "ui/language.h"

#include <cstring>

namespace
{
// The award attributes of a gameplay collection.
constexpr uint32_t kUpgradeAwardKey = 0x0E0113FEu;
constexpr uint32_t kMarkerAwardKey = 0x06A077D5u;
// The knock-out message's label and its message script.
constexpr uint32_t kKnockoutTextLabel = 0xC83F7261u;
constexpr unsigned int kKnockoutMessageScript = 0x8AB83EDBu;
// Both the knock-out text and its print are 64-byte buffers.
constexpr int kKnockoutTextSize = 64;

bool AwardAttributeSet(const Attrib::Gen::gameplay &collection, uint32_t key)
{
    return *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(collection, key, 0, sizeof(uint32_t))) != 0;
}

// A bin reached while walking down: its milestones and speed traps, and outside gameplay its
// vault, the cleared "new" marks and its baseline unlocks.
void StepIntoBin(unsigned int bin)
{
    GManager *manager = GManager::Get();
    manager->EnableBinMilestones(bin);
    manager->EnableBinSpeedTraps(bin);
    if (manager->GetInGameplay() || GRaceDatabase::mObj == nullptr)
        return;
    GRaceBin *raceBin = GRaceDatabase::mObj->GetBinNumber(static_cast<int>(bin));
    if (raceBin == nullptr)
        return;
    GVault *vault = raceBin->GetChildVault();
    if (vault != nullptr && !vault->IsLoaded())
        vault->LoadSyncTransient();
    ClearAllNewStatus();
    for (unsigned int i = 0; i < raceBin->GetBaselineUnlockCount(); ++i)
        if (uint32_t unlock = raceBin->GetBaselineUnlock(i))
            new EAwardUpgrade(unlock);
}

// The knock-out text with the racer's name in place of its first "%s". The localised text is data,
// so it is never used as a format: any other conversion in it prints as it stands.
void KnockoutText(const char *name, char (&out)[kKnockoutTextSize])
{
    char text[kKnockoutTextSize] = {};
    const char *localised = GetLocalizedString(kKnockoutTextLabel);
    bSNPrintf(text, kKnockoutTextSize, "%s", localised != nullptr ? localised : "");
    char *slot = std::strstr(text, "%s");
    if (slot == nullptr)
    {
        bSNPrintf(out, kKnockoutTextSize, "%s", text);
        return;
    }
    *slot = '\0';
    bSNPrintf(out, kKnockoutTextSize, "%s%s%s", text, name != nullptr ? name : "", slot + 2);
}
} // namespace

// Walks down one bin at a time from the current bin to the one entered, each with its own records.
// The loop runs in signed arithmetic and stops at bin 1: counted unsigned, a target of 0 would never
// end it.
void EEnterBin::ActAtOnce()
{
    if (FEDatabase != nullptr && GManager::Exists())
    {
        unsigned char &current = FEDatabase->GetUserProfile(0)->TheCareerSettings.CurrentBin;
        const int lowest = fBinIndex > 1 ? fBinIndex : 1;
        for (int bin = static_cast<int>(current) - 1; bin >= lowest; --bin)
        {
            current = static_cast<unsigned char>(bin);
            StepIntoBin(static_cast<unsigned int>(bin));
        }
    }
    if (GRaceStatus::Exists())
        GRaceStatus::Get()->RefreshBinWhileInGame();
}

// An upgrade award wins over a marker award of the same collection.
void EAwardUpgrade::ActAtOnce()
{
    const Attrib::Gen::gameplay collection(fUpgradeKey);
    if (AwardAttributeSet(collection, kUpgradeAwardKey))
    {
        AwardUnlockUpgrade(collection);
        return;
    }
    if (!AwardAttributeSet(collection, kMarkerAwardKey))
        return;
    // A marker race keeps its marker for the player to choose after the race.
    bool immediate = true;
    if (GRaceStatus::Exists())
        if (GRaceParameters *race = GRaceStatus::Get()->GetRaceParameters())
            immediate = !race->GetIsMarkerRace();
    TheFEMarkerManager.AwardMarker(collection, immediate);
}

void EKnockoutRacer::ActAtDrain()
{
    if (!GRaceStatus::Exists() || GRaceStatus::Get()->GetWinningPlayerInfo() != nullptr || fRacer == nullptr)
        return;
    char text[kKnockoutTextSize];
    KnockoutText(fRacer->GetName(), text);
    const ISimable *out = fRacer->GetSimable();
    for (IPlayer *player : IPlayer::GetList(PLAYER_ALL))
    {
        if (player->GetSimable() == out && out != nullptr)
            continue;
        if (IGenericMessage *message = FindHudElement<IGenericMessage>(player->GetHud()))
            message->RequestGenericMessage(text, false, kKnockoutMessageScript, 0, 0, GenericMessage_Priority_1);
    }
}

void EAddSMS::ActAtDrain()
{
    if (GManager::Exists())
        GManager::Get()->AddSMS(fNumber);
}
