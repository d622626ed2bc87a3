// The gameplay manager's script timers, hiding-spot flags and the queue of career text messages.
// Messages wait in the queue until the player is roaming freely (no race, cut-scene, pursuit or
// menu), then all are delivered to the inbox together and one of them is shown.
#include "gameplay/gmanager.h"

#include "ai/ivehicle_ai.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "hud/ihud.h"
#include "hud/imenu_zone_trigger.h"
#include "hud/photo_finish_screen.h"
#include "main/game_flow.h"
#include "physics/ivehicle.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "speech/speech_manager.h"
#include "ui/fe_manager.h"

#include <algorithm>

namespace
{
// The record of a message of the first profile's career, or null.
SMSMessage *FindSMSRecord(int id)
{
    return FEDatabase != nullptr ? FEDatabase->GetUserProfile(0)->TheCareerSettings.GetSMSMessage(id) : nullptr;
}

void MarkDelivered(SMSMessage &record)
{
    record.Flags = SMSMessage::SMS_FLAG_UNREAD;
    record.SortOrder = FEDatabase->GetUserProfile(0)->TheCareerSettings.GetSMSSortOrder();
}

// The messages that ring the phone as soon as they are added, race or not.
bool IsImmediateSMS(int id)
{
    return (id >= 10 && id <= 14) || id == 95 || id == 96;
}

// The player's car can take a call: not held by a cut-scene, the drag start or loading, and not
// chased.
bool VehicleAllowsSMS(ISimable *simable)
{
    IVehicle *vehicle = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&vehicle))
        return false;
    if (vehicle->IsAnimating() || vehicle->IsStaging() || vehicle->IsLoading())
        return false;
    IVehicleAI *ai = vehicle->GetAIVehiclePtr();
    return ai != nullptr && ai->GetPursuit() == nullptr;
}

bool PlayerAllowsSMS()
{
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    if (player == nullptr || player->GetSimable() == nullptr)
        return false;
    IHud *hud = player->GetHud();
    return hud != nullptr && hud->IsHudVisible() && VehicleAllowsSMS(player->GetSimable());
}

bool GameAllowsSMS()
{
    if (Speech::Manager::m_speechDisable || TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING)
        return false;
    if (INIS::Exists() || PhotoFinishScreen::mActive != 0)
        return false;
    const GRaceStatus *race = GRaceStatus::Get();
    if (race == nullptr || race->GetPlayMode() != GRaceStatus::kPlayMode_Roaming)
        return false;
    return FEManager::Get()->IsOkayToRequestPauseSimulation(0, true, true) &&
           !Speech::Manager::IsCopSpeechPlaying(kSPCH1_EventID_CellCall);
}
} // namespace

// --- timers ---

bool GManager::SetTimer(const char *name, float interval)
{
    const uint32_t hash = bStringHash(name);
    for (GEventTimer &timer : mTimers)
    {
        if (timer.GetNameHash() == hash)
        {
            timer.Stop();
            timer.SetInterval(interval);
            timer.Start();
            return true;
        }
    }
    for (GEventTimer &timer : mTimers)
    {
        if (!timer.IsRunning())
        {
            timer.SetName(name);
            timer.SetInterval(interval);
            timer.Start();
            return true;
        }
    }
    return false;
}

void GManager::KillTimer(const char *name)
{
    const uint32_t hash = bStringHash(name);
    for (GEventTimer &timer : mTimers)
    {
        if (timer.GetNameHash() == hash)
        {
            timer.Stop();
            return;
        }
    }
}

void GManager::ResetTimers()
{
    for (GEventTimer &timer : mTimers)
        timer.Reset();
}

void GManager::UpdateTimers(float dt)
{
    for (GEventTimer &timer : mTimers)
        timer.Update(dt);
}

unsigned int GManager::SaveTimerInfo(SavedTimerInfo *out) const
{
    for (unsigned int i = 0; i < kNumTimers; ++i)
        mTimers[i].Serialize(out[i]);
    return kNumTimers;
}

void GManager::LoadTimerInfo(const SavedTimerInfo *saved, unsigned int count)
{
    for (unsigned int i = 0; i < count && i < kNumTimers; ++i)
        mTimers[i].Deserialize(saved[i]);
}

// --- hiding spots ---

bool GManager::GetHidingSpotFound(unsigned int spot) const
{
    return spot < kNumHidingSpots && (mHidingSpotFound[spot / 32] & (1u << (spot % 32))) != 0;
}

// --- text messages ---

void GManager::AddSMS(int id)
{
    if (IsImmediateSMS(id))
    {
        DispatchSMSMessage(id);
        return;
    }
    // An id without a record could never be marked delivered and would reach the message screen
    // with nothing to show: it is refused.
    const SMSMessage *record = FindSMSRecord(id);
    if (record == nullptr || record->Flags != 0)
        return;
    if (std::find(mPendingSMS.begin(), mPendingSMS.end(), id) == mPendingSMS.end())
        mPendingSMS.push_back(id);
}

void GManager::DispatchSMSMessage(int id)
{
    SMSMessage *record = FindSMSRecord(id);
    if (record == nullptr || record->Flags != 0)
        return;
    MarkDelivered(*record);
    new ECellCall(id);
}

bool GManager::CanPlaySMS() const
{
    return GameAllowsSMS() && PlayerAllowsSMS();
}

bool GManager::GetHasPendingSMS() const
{
    return !mPendingSMS.empty() && CanPlaySMS();
}

int GManager::PushSMSToInbox()
{
    int shown = -1;
    bool shownIsVoice = false;
    for (int id : mPendingSMS)
    {
        SMSMessage *record = FindSMSRecord(id);
        if (record == nullptr)
            continue;
        MarkDelivered(*record);
        if (shown == -1 || (!shownIsVoice && record->IsVoice()))
        {
            shownIsVoice = record->IsVoice();
            shown = id;
        }
    }
    mPendingSMS.clear();
    return shown;
}

void GManager::UpdatePendingSMS()
{
    if (mPendingSMS.empty() || !CanPlaySMS())
        return;
    const int id = PushSMSToInbox();
    if (id != -1)
        new EShowSMS(id);
    // CanPlaySMS held: the first local player and its HUD exist.
    IHud *hud = IPlayer::First(PLAYER_LOCAL)->GetHud();
    if (IMenuZoneTrigger *zone = hud->GetMenuZoneTrigger())
        zone->RequestSponsorLogo();
}

unsigned int GManager::SaveSMSInfo(int *out) const
{
    unsigned int count = 0;
    for (int id : mPendingSMS)
        out[count++] = id;
    return count;
}

void GManager::LoadSMSInfo(const int *saved, unsigned int count)
{
    mPendingSMS.clear();
    // A queue that AddSMS built holds each message with a record once, so never more than there
    // are records; a saved list is held to the same.
    for (unsigned int i = 0; i < count && mPendingSMS.size() < CareerSettings::kNumSMSMessages; ++i)
    {
        if (FindSMSRecord(saved[i]) != nullptr &&
            std::find(mPendingSMS.begin(), mPendingSMS.end(), saved[i]) == mPendingSMS.end())
            mPendingSMS.push_back(saved[i]);
    }
}
