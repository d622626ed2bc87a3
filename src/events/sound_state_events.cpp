// The work of the speech, music and sound-state events.
#include "audio/sound_control.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "profile/fe_database_entry.h"
#include "speech/misc_speech.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/language.h"

namespace
{
// The chatter flow of the sound AI that runs the police strategy.
constexpr int kSoundAIFocusStrategy = 2;
// The flag of a message shown, unread, in the mailbox.
constexpr unsigned char kSMSFlagShown = 2;

// The languages whose cell calls are shown as text messages instead of spoken.
bool CallsAreTextMessages(eLanguages language)
{
    switch (language)
    {
        case eLANGUAGE_DUTCH:
        case eLANGUAGE_SWEDISH:
        case eLANGUAGE_DANISH:
        case eLANGUAGE_POLISH:
        case eLANGUAGE_FINNISH:
            return true;
        default:
            return false;
    }
}

// The call as a text message: marked shown and opened in the mailbox as EShowSMS opens it.
void ShowCallAsText(int id)
{
    if (!FEManager::Get()->IsOkayToRequestPauseSimulation(0, true, false))
        return;
    SMSMessage *record = nullptr;
    if (id > -1 && FEDatabase != nullptr)
        record = FEDatabase->GetUserProfile(0)->TheCareerSettings.GetSMSMessage(id);
    if (record != nullptr)
        record->Flags = kSMSFlagShown;
    new ESndGameState(eFE_PauseMenu, true);
    if (cFEng::mInstance == nullptr || cFEng::mInstance->IsPackagePushed("SMS_Mailboxes.fng"))
        return;
    const unsigned long mask = FEngMapJoyportToJoyParam(FEDatabase != nullptr ? FEDatabase->PlayerJoyports[0] : 0);
    cFEng::mInstance->QueuePackagePush("SMS_Mailboxes.fng", reinterpret_cast<intptr_t>(record), mask, false);
}
} // namespace

// A state outside the table changes nothing: the table has one entry per sound game state.
void ESndGameState::ActAtDrain()
{
    if (fState < 0 || fState >= NUM_GAMEFLOW_SND_STATES)
        return;
    GameFlowSndState[fState] = fTurningOn ? kGameFlowSndStateOn : 0;
}

void ETerminateMusic::ActAtDrain()
{
    MNotifyMusicFlow terminate(0);
    terminate.SetPort(UCrc32("Terminate"));
    terminate.Deliver();
}

void EDDaySpeech::ActAtDrain()
{
    MiscSpeech::D_Day();
}

void EDispIntroRace::ActAtDrain()
{
    MiscSpeech::DispIntroRace();
}

void EJumpToStrategyFlow::ActAtDrain()
{
    if (SoundAI *ai = SoundAI::Get())
        ai->mFocus = kSoundAIFocusStrategy;
}

void ECellCall::ActAtDrain()
{
    if (CallsAreTextMessages(GetCurrentLanguage()))
    {
        ShowCallAsText(fID);
        return;
    }
    MiscSpeech::SMSCellCall(fID);
    // The call is picked now, not at the next frame's deduction.
    Speech::Manager::Deduce();
}
