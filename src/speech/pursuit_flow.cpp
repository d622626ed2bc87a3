/*
 * Steps the opening radio exchange of a pursuit as a state machine, one state per update. The cull
 * and close-in checks wait for an active pursuit, settle on its cause and pick a branch; the
 * branch asks for its lines and raises mBusy, and a later update leaves it when the cop speech is
 * idle. The usual path then ends in the terminal state and kTransition, where the flow may give up
 * focus. mBusy is shared by the states, so it must be zero again before the next branch is
 * entered, or that branch would take its own lines as already asked for.
 */
#include "speech/pursuit_flow.h"

#include "base/bmath.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_parameters.h"
#include "speech/jvx_cop.h"
#include "speech/jvx_dispatch.h"
#include "speech/misc_speech.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"

#include <cstring>

namespace Speech
{
namespace
{
constexpr float kSpottedMinSpeed = 35.0f;      // mph the player must do to be spotted blowing past
constexpr float kRecentRamTime = 10.0f;        // s since a cop was rammed for the pursuit to start by it
constexpr float kStopInterruptTime = 1.0f;     // s stopped before the leader breaks off the opening
constexpr float kStopInterruptSpeed = 10.0f;   // mph under which it does so at once
constexpr float kInitiatePursuitSpeed = 60.0f; // mph for the leader to announce the pursuit itself

bool IsPursuitRace()
{
    const GRaceParameters *race = GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
    return race != nullptr && race->GetIsPursuitRace();
}

// The pursuit type of an attempt-to-stop line: its payload's second word.
bool IsUnitRammedStop(ScheduledSpeechEvent *ev)
{
    if (ev == nullptr || ev->ID != kSPCH1_EventID_AttmptVehStp)
        return false;
    unsigned size = 0;
    const auto *data = static_cast<const unsigned char *>(ev->GetData(&size));
    // Both words must be present, 8 bytes in all; a payload of 4 bytes is refused rather than read
    // past its end.
    if (data == nullptr || size < 2 * sizeof(int32_t))
        return false;
    int32_t type = 0;
    // Copied out because a byte pointer gives no promise of alignment for an int32_t.
    std::memcpy(&type, data + sizeof(int32_t), sizeof(type));
    return type == Type_pursuit_type_Unit_Rammed;
}

bool SaidOrPlaying(SPCHType_1_EventID id)
{
    return Manager::HasBeenSaid(id) || Manager::IsCopSpeechPlaying(id);
}

// These causes keep a stopped player from diverting the opening, and they suppress the vehicle,
// location and behaviour reports.
bool IsAssault(PursuitFlow::PursuitCause cause)
{
    return cause == PursuitFlow::kCopAssaulted || cause == PursuitFlow::kCopAssaultedScripted;
}
} // namespace

// Leaves mBusy alone. Asking for the current state changes nothing: going from 2 to 2 with
// mLastState at 1 keeps the 1.
void SpeechFlow::ChangeStateTo(int s)
{
    if (s != mState)
        mLastState = mState;
    mState = s;
}

void SpeechFlow::Reset()
{
    ChangeStateTo(-1);
    mBusy = 0;
}

PursuitFlow::PursuitFlow()
{
    // The handler is bound to this object, so the destructor has to destroy it or the port could
    // still call into a dead flow.
    mMsgNotifyEventCompletion = Vexil::Handler(this, &PursuitFlow::MessageEventComplete)._AddToPort(UCrc32("Gameplay"));
}

PursuitFlow::~PursuitFlow()
{
    Vexil::Handler::Destroy(mMsgNotifyEventCompletion);
}

void PursuitFlow::Update()
{
    switch (mState)
    {
        // No step runs here; the flow rests until Reset, Reacquire or another outside call changes
        // the state.
        case kTransition:
            break;
        case kCullCheck:
            CullCheck();
            break;
        case kCloseInCheck:
            CloseInCheck();
            break;
        case kPrimaryBranch:
            PrimaryBranch();
            break;
        case kSpotterBranch:
            SpotterBranch();
            break;
        case kScriptedBranch:
            ScriptedBranch();
            break;
        case kWaitForSpotter:
            SpotterWait();
            break;
        case kLostWhileSpotWait:
            LostWhileSpotterWait();
            break;
        case kPlayerStopped:
            PlayerStopped();
            break;
        case kBailout:
            Bailout();
            break;
        case kChangeTarget:
            ChangeTarget();
            break;
        case kTerminal:
            Terminal();
            break;
        default:
            ChangeStateTo(kCullCheck);
            break;
    }
}

void PursuitFlow::Reset()
{
    // mAVSUnitRammedSaid, mReqRestart and mSpeaker outlive the reset: kept on purpose.
    mFirstOnScene = nullptr;
    // From kPrimaryBranch this leaves mLastState at 2 and mState at -1. A second ChangeStateTo for
    // the cull check would overwrite that 2 with -1.
    ChangeStateTo(-1);
    mBusy = 0;
    // CloseInCheck writes the cause only when one of its rules matches, so an old cause left here
    // would steer the next opening.
    mCauseofPursuit = kUnknown;
    // Set directly so that mLastState keeps the state before the reset.
    mState = kCullCheck;
}

void PursuitFlow::OnCopRemoved(JVXCop *cop)
{
    // Drops the pointer with its cop, since SpotterBranch and SpotterWait use it on later updates.
    // They accept null.
    if (mFirstOnScene != nullptr && cop != nullptr && mFirstOnScene->GetHandle() == cop->GetHandle())
        mFirstOnScene = nullptr;
}

void PursuitFlow::Reacquire()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || ai->Is911Active())
        return;
    // This cause makes the primary branch say that the pursuit is taken up again instead of a new
    // attempt to stop. mBusy is not touched, so the branch speaks at once only if it is zero.
    mCauseofPursuit = kReacquired;
    ChangeStateTo(kPrimaryBranch);
}

bool PursuitFlow::RequiresRestart()
{
    // The line on the air may already be about the ramming. It then counts as said before its
    // completion message arrives, and no restart is asked for.
    if (Manager::IsCopSpeechPlaying(kSPCH1_EventID_AttmptVehStp))
    {
        const GameSpeech *cop = CopSpeech();
        if (cop != nullptr && IsUnitRammedStop(cop->m_currEvent))
        {
            mAVSUnitRammedSaid = true;
            mCauseofPursuit = kCopAssaulted;
        }
    }
    if (mAVSUnitRammedSaid)
        return false;
    // With mBusy at zero the primary branch goes through its speaking path again, and mReqRestart
    // tells it that the attempt to stop is a repeat.
    mBusy = 0;
    mReqRestart = true;
    return true;
}

void PursuitFlow::MessageEventComplete(const MNotifySpeechStatus &message)
{
    ScheduledSpeechEvent *ev = message.GetEvent();
    if (ev == nullptr)
        return;
    if (IsUnitRammedStop(ev))
        mAVSUnitRammedSaid = true;
    if (ev->ID != kSPCH1_EventID_ReInitPursuit)
        return;
    const SoundAI *ai = SoundAI::Get();
    // The dispatcher escalates from the third pursuit on; with two or fewer the line ends without
    // an answer.
    if (ai == nullptr || ai->NumPursuits() <= 2 || ai->GetDispatch() == nullptr)
        return;
    if (Coin() && ai->IsHeadingValid())
        ai->GetDispatch()->PursuitEscalation();
    else
        ai->GetDispatch()->PursuitEscalationGeneric();
}

// On true the state has already changed, so the caller must return at once. mBusy may stay raised,
// because Bailout and ChangeTarget ignore it and end in Reset, which clears it.
bool PursuitFlow::LeftPursuit()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return false;
    if (ai->GetPursuitState() == SoundAI::kInactive)
    {
        ChangeStateTo(kBailout);
        return true;
    }
    if (ai->GetPursuitState() == SoundAI::kOtherTarget)
    {
        ChangeStateTo(kChangeTarget);
        return true;
    }
    return false;
}

bool PursuitFlow::StoppedExit()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || IsAssault(mCauseofPursuit) ||
        !(ai->GetPlayerStopTime() >= ai->GetTune().MinTimeConsideredStopped()))
        return false;
    // PlayerStopped tells its first update by a zero mBusy; left raised, it would skip the check
    // for an opening to break off.
    mBusy = 0;
    ChangeStateTo(kPlayerStopped);
    return true;
}

void PursuitFlow::FinishTo(int next)
{
    // Idle speech alone is not enough: before the state has asked for its lines the radio can be
    // quiet too, and the state would be skipped unspoken.
    if (CopSpeechIdle() && mBusy != 0)
    {
        ChangeStateTo(next);
        mBusy = 0;
    }
}

void PursuitFlow::CullCheck()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai != nullptr && ai->GetPursuitState() == SoundAI::kActive)
        ChangeStateTo(kCloseInCheck);
}

void PursuitFlow::CloseInCheck()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    if (ai->GetPursuitState() == SoundAI::kInactive || ai->GetActors().empty())
    {
        Reset();
        return;
    }
    // Holds the opening back until the pursuit has lasted for the tuned delay; the cause is judged
    // on the first update after it.
    if (ai->GetPursuit() == nullptr || ai->GetPursuitDuration() < ai->GetTune().PursuitInitDelay())
        return;

    // Each later rule overrides the earlier.
    const Attrib::Gen::speechtune &tune = ai->GetTune();
    const BlowByRecord &blowby = ai->GetRecentBlowby();
    // All the conditions must hold: the pass was close, fast and recent, the player is still
    // moving quickly and no cop is ahead.
    if (blowby.distance < tune.RangeForSpotterBranch() && blowby.speed >= tune.SpeedDiffForBlowby() &&
        SecondsSince(blowby.timestamp) < tune.BlowbyInterval() && ai->GetPlayerSpeed() >= kSpottedMinSpeed &&
        !ai->AreCopsAhead())
        mCauseofPursuit = kSpotted;
    if (ai->Is911Active())
        mCauseofPursuit = k911Reported;
    if (IsPursuitRace())
        mCauseofPursuit = kScripted;
    // Ramming beats a 911 report but not a scripted race. With a report active and a cop rammed 4
    // s ago, the cause goes from k911Reported to kCopAssaulted and the primary branch follows; in
    // a pursuit race it stays kScripted.
    if (ai->GetTimeLastNailedCop() < kRecentRamTime && mCauseofPursuit != kScripted)
        mCauseofPursuit = kCopAssaulted;

    switch (mCauseofPursuit)
    {
        case kSpotted:
            ChangeStateTo(kSpotterBranch);
            break;
        case kCopAssaulted:
        case kCopAssaultedScripted:
        case kUnknown:
            ChangeStateTo(kPrimaryBranch);
            break;
        // Skips the branch that sets mFirstOnScene, which is why SpotterWait tests for this cause
        // before it looks at that pointer.
        case k911Reported:
            ChangeStateTo(kWaitForSpotter);
            break;
        // Takes kScripted, and also a kReacquired that none of the rules above replaced.
        default:
            ChangeStateTo(kScriptedBranch);
            break;
    }
}

void PursuitFlow::PrimaryBranch()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || LeftPursuit())
        return;
    if (mBusy != 0)
    {
        // A pending restart blocks the exit, so the flow cannot move on before the attempt to stop
        // has been repeated.
        if (!StoppedExit() && !mReqRestart)
            FinishTo(kTerminal);
        return;
    }

    JVXCop *cop = ai->FindClosestCop(false, false);
    // MakeLeader is tried only for a cop who is not primary. Without a usable cop mBusy is still
    // zero, so going back to the cull check simply tries the opening again.
    if (cop == nullptr || (!cop->IsPrimary() && !ai->MakeLeader(cop)) || cop->IsHeli())
    {
        ChangeStateTo(kCullCheck);
        return;
    }
    JVXDispatch *dispatch = ai->GetDispatch();
    if (mCauseofPursuit == kReacquired)
        cop->ReinitiatePursuit();
    else
    {
        // The repeat should come in the voice that spoke first. If speaker 4 said the line and the
        // closest cop is now speaker 7, the two swap voices before the line is asked for; an
        // mSpeaker of 0 means nobody has said it yet.
        if (mReqRestart && mSpeaker > 0 && mSpeaker != cop->GetSpeakerID())
            if (JVXCop *other = ai->GetCop(mSpeaker))
                cop->SwapVoices(other);
        mReqRestart = false;
        cop->AttemptVehicleStop();
        mSpeaker = static_cast<int16_t>(cop->GetSpeakerID());
        // A cop who was already primary passed the test above without MakeLeader, so there may
        // still be no leader.
        if (ai->GetLeader() == nullptr)
            ai->MakeLeader(cop);
        if (dispatch != nullptr)
            dispatch->GoAhead();
        if (!IsAssault(mCauseofPursuit))
            cop->VehicleReport();
    }
    // Leaves with mBusy at zero, so Terminal takes its speaking step; under this cause it asks for
    // no line and just waits for quiet.
    if (mCauseofPursuit == kCopAssaultedScripted)
    {
        ChangeStateTo(kTerminal);
        return;
    }
    // A second pursuit gets a confirmation of the suspect, a third or later one the driver's
    // history. Both then set kReacquired, which stops Terminal from announcing the pursuit and
    // also lifts the exemptions of an assault.
    if (ai->NumPursuits() == 2)
    {
        cop->SuspectConfirmed();
        mCauseofPursuit = kReacquired;
    }
    else if (ai->NumPursuits() >= 3)
    {
        JVXCop *other = ai->GetRandomActiveCop(1, false);
        // The history comes from a second voice; if the random pick is missing or is the cop who
        // just spoke, the dispatcher takes it.
        if (other != nullptr && other != cop)
            other->DriverHistory();
        else if (dispatch != nullptr)
            dispatch->DriverHistory();
        mCauseofPursuit = kReacquired;
    }
    ++mBusy;
}

void PursuitFlow::PlayerStopped()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || LeftPursuit())
        return;
    JVXCop *leader = ai->GetLeader();
    const float stopped = ai->GetPlayerStopTime();
    if (mBusy != 0)
    {
        // The second phase cuts in once more before Terminal speaks. If the stop time has dropped
        // below the threshold or there is no leader, the state keeps waiting until that changes or
        // the pursuit is left.
        if (stopped >= ai->GetTune().MinTimeConsideredStopped() && leader != nullptr)
        {
            leader->InterruptComposedLow();
            ChangeStateTo(kTerminal);
            mBusy = 0;
        }
        return;
    }
    // Only an opening already under way is broken off.
    if ((SaidOrPlaying(kSPCH1_EventID_AttmptVehStp) || SaidOrPlaying(kSPCH1_EventID_Spotter) ||
         SaidOrPlaying(kSPCH1_EventID_SpotterReply) || SaidOrPlaying(kSPCH1_EventID_DispGoAhead)) &&
        (stopped > kStopInterruptTime || ai->GetPlayerSpeed() < kStopInterruptSpeed))
    {
        if (leader != nullptr)
            leader->InterruptComposedLow();
        ++mBusy;
    }
    // There was no opening to break off, so the flow ends here without the terminal lines.
    if (mBusy == 0)
        ChangeStateTo(kTransition);
}

void PursuitFlow::SpotterBranch()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || LeftPursuit())
        return;
    if (mBusy != 0)
    {
        // StoppedExit goes first: when it is true it has already changed the state and cleared
        // mBusy.
        if (StoppedExit() || !CopSpeechIdle())
            return;
        if (ai->NumCopsWithLOS() > 0)
            ChangeStateTo(kWaitForSpotter);
        else
        {
            // Null when no cop was found for the first line or when that cop has been removed
            // since.
            if (mFirstOnScene != nullptr)
                mFirstOnScene->LostVisual();
            ChangeStateTo(kLostWhileSpotWait);
        }
        mBusy = 0;
        return;
    }

    JVXCop *cop = nullptr;
    if (ai->IsHighIntensity() || ai->GetLastInfraction() == GInfractionManager::kInfraction_Resist)
    {
        cop = ai->FindClosestCop(false, true);
        if (cop != nullptr)
            cop->SpotterWanted();
    }
    else
    {
        cop = ai->FindClosestCop(false, false);
        if (cop != nullptr)
            cop->Spotter();
    }
    mFirstOnScene = cop;
    if (Coin() && cop != nullptr)
        cop->VehicleReport();
    JVXDispatch *dispatch = ai->GetDispatch();
    const bool goAhead = Coin();
    if (dispatch != nullptr)
    {
        if (goAhead)
            dispatch->GoAhead();
        else
            dispatch->Ack();
    }
    JVXCop *closest = ai->FindClosestCop(false, true);
    // Keeps a cop from answering himself: if speaker 5 made the report and is also the closest, no
    // reply is asked for.
    if (closest != nullptr && (mFirstOnScene == nullptr || closest->GetSpeakerID() != mFirstOnScene->GetSpeakerID()))
        closest->Reply911();
    ++mBusy;
}

void PursuitFlow::ScriptedBranch()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    if (mBusy != 0)
    {
        FinishTo(kTerminal);
        return;
    }
    if (JVXDispatch *dispatch = ai->GetDispatch())
    {
        if (ai->IsHeadingValid())
            dispatch->PursuitEscalation();
        else
            dispatch->PursuitEscalationGeneric();
        if (ai->GetPlayerCarColor() != 0 && MiscSpeech::IsVehicleTypeOK())
            dispatch->VehicleDescription();
    }
    // Raised even without a dispatcher, because FinishTo never leaves a state whose mBusy is zero.
    ++mBusy;
}

void PursuitFlow::SpotterWait()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    if (mBusy != 0)
    {
        if (!StoppedExit())
            FinishTo(kTerminal);
        return;
    }
    if (ai->GetPursuitState() != SoundAI::kActive)
    {
        ChangeStateTo(kLostWhileSpotWait);
        return;
    }
    JVXCop *cop = ai->FindClosestCop(true, true);
    // MakeLeader comes before the test of the cause, so the cop is offered the lead in a scripted
    // pursuit too, though no line follows.
    if (cop != nullptr && ai->MakeLeader(cop) && mCauseofPursuit != kScripted)
    {
        // The cop who made the first report does not confirm his own sighting; for him just the
        // dispatcher's part below remains.
        if (mCauseofPursuit == k911Reported ||
            (mFirstOnScene != nullptr && mFirstOnScene->GetSpeakerID() != cop->GetSpeakerID()))
        {
            if (!ai->AreCopsAhead() && cop->IsPrimary())
                cop->SpotterReply();
            else
                cop->Spotted();
        }
        if (mCauseofPursuit != k911Reported)
            if (JVXDispatch *dispatch = ai->GetDispatch())
            {
                if (Coin() && ai->IsHeadingValid())
                    dispatch->PursuitEscalation();
                else
                    dispatch->PursuitEscalationGeneric();
            }
    }
    // Counts as spoken even if no cop was found, so the lookup runs once and the next quiet update
    // goes on to Terminal.
    ++mBusy;
}

void PursuitFlow::LostWhileSpotterWait()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || LeftPursuit())
        return;
    // Both ways into this state arrive with mBusy at zero. It says nothing itself and goes back to
    // the wait as soon as a cop sees the player.
    if (mBusy == 0 && ai->NumCopsWithLOS() > 0)
    {
        ChangeStateTo(kWaitForSpotter);
        return;
    }
    if (CopSpeechIdle() && mBusy != 0)
    {
        Reset();
        ChangeStateTo(kCullCheck);
        mBusy = 0;
    }
}

void PursuitFlow::Bailout()
{
    SoundAI *ai = SoundAI::Get();
    if (ai != nullptr)
        if (JVXCop *cop = ai->GetRandomActiveCop(0, false))
            cop->LoBailout();
    // Records kBailout: mLastState becomes 8 here, Reset finds the state already at -1 and keeps
    // the 8, and the flow ends in state 0.
    ChangeStateTo(kTransition);
    // Reset leaves the flow in its cull check: kept on purpose.
    Reset();
}

void PursuitFlow::ChangeTarget()
{
    SoundAI *ai = SoundAI::Get();
    if (ai != nullptr)
    {
        if (JVXCop *cop = ai->FindClosestCop(false, true))
            cop->FocusChange();
        if (JVXDispatch *dispatch = ai->GetDispatch())
            dispatch->PursuitEscalation();
    }
    // As in Bailout, this keeps kChangeTarget, 9, in mLastState through the reset.
    ChangeStateTo(kTransition);
    Reset();
}

void PursuitFlow::Terminal()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    if (mBusy != 0)
    {
        if (CopSpeechIdle())
        {
            ChangeStateTo(kTransition);
            mFirstOnScene = nullptr;
            mBusy = 0;
        }
        return;
    }
    JVXCop *leader = ai->GetLeader();
    // An unknown cause means that no rule of CloseInCheck matched and that the primary branch did
    // not mark the pursuit as a repeat.
    if (ai->GetPlayerSpeed() >= kInitiatePursuitSpeed && leader != nullptr && mCauseofPursuit == kUnknown)
        leader->InitiatePursuit();
    if (!ai->IsHighIntensity() && leader != nullptr && !IsAssault(mCauseofPursuit))
        leader->LocationReport();
    if (ai->mCTS911 >= ai->GetTune().MinHavocForSuspectBehavior() && !IsAssault(mCauseofPursuit))
        if (JVXCop *cop = ai->FindClosestCop(true, true))
            cop->SuspectBehavior();
    // Raised even if none of the lines applied, so that the next update with idle speech can reach
    // kTransition.
    ++mBusy;
}
} // namespace Speech
