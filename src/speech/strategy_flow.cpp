/*
 * Drives the radio talk of a running pursuit as a state machine that Update steps, one handler at
 * a time. SoloCheck announces a strategy and notes the starting distance and speed, then Waiting
 * acts as the hub that sends the flow on to positions, backup, outcome or a lost suspect. The
 * handlers read the pursuit from the sound AI, and those that speak mostly hold back until cop
 * speech is idle, so a state may last many updates. Messages feed in from the side: they record
 * backup granted or refused and when a backup call was said.
 */
#include "speech/strategy_flow.h"

#include "base/bmath.h"
#include "base/message.h"
#include "gameplay/gmessages.h"
#include "police/ipursuit.h"
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"
#include "speech/jvx_dispatch.h"
#include "speech/misc_speech.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"
#include "speech/speech_types.h"

#include <cstring>

namespace Speech
{
namespace
{
// The backup's ETA is worth saying only between these (s).
constexpr float kMinBackupETA = 10.0f;
constexpr float kMaxBackupETA = 200.0f;
// Beyond this pursuit distance (m) a failing manoeuvre is anticipated rather than reset.
constexpr float kOutcomeFailDistance = 50.0f;
constexpr float kEvadeLevelForBackup = 0.25f;

// The active voices in the sound AI's map order; the first is the one that speaks.
void GetActiveCops(const SoundAI &ai, copList &active)
{
    active.clear();
    for (const copPair &pair : ai.GetActors())
        if (pair.cop->IsActive())
            active.push_back(pair.cop);
}

int CopsWithLOS(const copList &cops)
{
    int n = 0;
    for (const JVXCop *cop : cops)
        n += cop->HasLOS() ? 1 : 0;
    return n;
}

bool InStrategyFocus(const SoundAI &ai)
{
    // A pursuit that is searching still counts here; only an inactive one fails.
    return ai.GetPursuitState() != SoundAI::kInactive && ai.GetFocus() == SoundAI::kStrategyFlow;
}
} // namespace

StrategyFlow::StrategyFlow()
{
    // The handlers are bound to this object, so the destructor has to destroy all three before the
    // object is gone.
    mMsgReqBackup = Vexil::Handler(this, &StrategyFlow::MessageReqBackup)._AddToPort(UCrc32("Request"));
    mMsgBackupDenied = Vexil::Handler(this, &StrategyFlow::MessageBackupDenied)._AddToPort(UCrc32("ReqDenied"));
    mMsgEventComplete = Vexil::Handler(this, &StrategyFlow::MessageEventComplete)._AddToPort(UCrc32("Gameplay"));
}

StrategyFlow::~StrategyFlow()
{
    Vexil::Handler::Destroy(mMsgReqBackup);
    Vexil::Handler::Destroy(mMsgBackupDenied);
    Vexil::Handler::Destroy(mMsgEventComplete);
}

void StrategyFlow::Update()
{
    switch (mState)
    {
        // The flow rests here. Update does nothing more until the state is changed from elsewhere,
        // as SetBackup can do.
        case kTransition:
            break;
        case kCullCheck:
            CullCheck();
            break;
        case kSoloCheck:
            SoloCheck();
            break;
        case kOutrun:
            Outrun();
            break;
        case kLost:
            Lost();
            break;
        case kReqBackup:
            ReqBackup();
            break;
        case kCallToPos:
            CallToPos();
            break;
        case kWaiting:
            Waiting();
            break;
        case kTerminal:
            Terminal();
            break;
        case kOutcome:
            Outcome();
            break;
        default:
            // A state without a handler restarts the flow at its first check.
            ChangeStateTo(kCullCheck);
            break;
    }
}

void StrategyFlow::Reset()
{
    Terminal();
    ChangeStateTo(-1);
    mBusy = 0;
}

void StrategyFlow::CullCheck()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai != nullptr && ai->IsPursuitOn())
        ChangeStateTo(kSoloCheck);
}

void StrategyFlow::SoloCheck()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    // Taken on every try, before the tests that may return, so a strategy announced after a wait
    // starts from current figures. Outcome measures against them.
    mDistance.start = ai->GetPursuitDistance();
    mSpeed.start = ai->GetPlayerSpeed();
    if (!InStrategyFocus(*ai))
    {
        ChangeStateTo(kTerminal);
        return;
    }
    JVXCop *leader = ai->GetLeader();
    const IPursuit *pursuit = ai->GetPursuit();
    if (leader == nullptr || pursuit == nullptr || !CopSpeechIdle())
        return;
    copList active;
    GetActiveCops(*ai, active);
    // With a single active voice, or with nobody seeing the suspect, there is no strategy to
    // announce, so backup is asked for first.
    if (active.size() == 1 || ai->NumCopsWithLOS() == 0)
    {
        mBackupType = Type_disp_backup_type_Generic_ground_units;
        ChangeStateTo(kReqBackup);
        return;
    }
    // Kept so that Waiting can notice a change of formation and Outcome can tell whether the plan
    // still stands.
    mFormationType = pursuit->GetFormationType();
    // Several active cops can still count as solo: with three active and two seeing the suspect,
    // but only one in formation, the leader speaks for a strategy of its own.
    if (ai->NumCopsWithLOS() <= 1 || ai->GetCopsInFormation().size() <= 1)
    {
        mFlags |= SOLO;
        // The helicopter's own strategy is the only one it has.
        if (leader->IsActive())
            leader->SelfStrategy(leader->IsHeli() ? 1 : mFormationType);
    }
    else
    {
        mFlags &= ~static_cast<uint32_t>(SOLO);
        if (leader->IsActive())
            leader->InitiateStrategy(mFormationType);
    }
    mDistance.start = ai->GetPursuitDistance();
    ChangeStateTo(kWaiting);
}

void StrategyFlow::Waiting()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    JVXCop *leader = ai->GetLeader();
    if (leader == nullptr || !CopSpeechIdle())
        return;
    if (ai->GetPursuitState() == SoundAI::kInactive)
    {
        ChangeStateTo(kTerminal);
        return;
    }
    if (ai->GetPursuitState() == SoundAI::kSearching)
    {
        ChangeStateTo(kOutrun);
        return;
    }
    const IPursuit *pursuit = ai->GetPursuit();
    if (pursuit == nullptr)
        return;
    copList active;
    GetActiveCops(*ai, active);
    if (active.empty())
    {
        ChangeStateTo(kTerminal);
        return;
    }
    // SOLO is only added here, never cleared. It silences the success line in Outcome.
    if (active.size() == 1)
        mFlags |= SOLO;
    const bool several = active.size() >= 2;

    const FormationType formation = pursuit->GetFormationType();
    // A new formation restarts the strategy through SoloCheck, but falling back to FOLLOW or
    // STAGGER_FOLLOW does not, and neither does a change while fewer than two cops are active.
    if (formation != mFormationType && formation != FOLLOW && formation != STAGGER_FOLLOW && several)
    {
        leader->StrategyReset(true);
        ChangeStateTo(kSoloCheck);
        return;
    }

    const copList &inFormation = ai->GetCopsInFormation();
    if (pursuit->IsCollapseActive() || pursuit->IsFinisherActive())
    {
        if (formation == PIT && several)
        {
            JVXCop *closest = ai->FindClosestCop(false, false);
            if (Coin())
            {
                if (closest != nullptr)
                    closest->IntentToRam();
            }
            else
                leader->StrategyExecute();
            ChangeStateTo(kOutcome);
        }
        else if ((formation == BOX_IN || formation == ROLLING_BLOCK) && several)
        {
            if (Coin())
                leader->StrategyExecute();
            else
                CallToPos();
            // CallToPos may already have chosen a state of its own, so this call has to come after
            // it for the outcome to be judged next.
            ChangeStateTo(kOutcome);
        }
        else if (formation == HELI_PURSUIT)
        {
            if (JVXAirSupport *heli = ai->GetHeli())
                heli->SelfStrategy(1);
        }
        else if (JVXCop *closest = ai->FindClosestCop(false, false))
            closest->Bullhorn();
    }
    else if (ai->GetPursuitState() == SoundAI::kActive)
    {
        // These formations need cars in place. If several cops are active but none has joined the
        // formation, the leader calls them to position instead of using the bullhorn.
        const bool positional =
            formation == PIT || formation == BOX_IN || formation == ROLLING_BLOCK || formation == HERD;
        if (positional && inFormation.empty() && several)
            ChangeStateTo(kCallToPos);
        else
        {
            for (JVXCop *cop : inFormation)
                cop->Bullhorn();
            if (ai->GetPursuitDistance() > ai->GetTune().SuspectOutrunRange())
                ChangeStateTo(kOutrun);
        }
    }

    // This runs after the branches above, so a backup request is the last state change and
    // overrides theirs. If the formation shrinks from 3 to 2, backup is requested and 2 is stored,
    // so the same loss does not ask again. A high evade level or a lone active cop asks regardless
    // of the count.
    const int formed = static_cast<int>(inFormation.size());
    if (formed < mFormationCount || pursuit->GetEvadeLevel() > kEvadeLevelForBackup || active.size() == 1)
    {
        mBackupType = Type_disp_backup_type_Generic_ground_units;
        mFormationCount = formed;
        ChangeStateTo(kReqBackup);
    }
    else
        mFormationCount = formed;
}

void StrategyFlow::CallToPos()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    if (!InStrategyFocus(*ai))
    {
        ChangeStateTo(kTerminal);
        return;
    }
    JVXCop *leader = ai->GetLeader();
    if (leader == nullptr)
        return;
    // A helicopter leader does not call cars to position, so the flow goes straight back to
    // waiting.
    if (leader->IsHeli())
    {
        ChangeStateTo(kWaiting);
        return;
    }
    // No state change here: the call is tried again on the next update until the leader is active.
    if (!leader->IsActive())
        return;
    for (JVXCop *cop : ai->GetCopsInFormation())
    {
        if (!cop->IsActive() || cop->GetInPosition())
            continue;
        // The first call names the cop; once it has been said, the leader uses the reminder
        // instead.
        if (Manager::HasBeenSaid(kSPCH1_EventID_CallToPosition))
            leader->CallToPositionReminder();
        else
            leader->CallToPosition(cop);
        const SPCHEventList &history = Manager::mEvtHistory;
        // The cop answers only if the call or its reminder is at the front of the history, and
        // only if no acknowledgement is queued, so several cops do not pile up replies.
        const bool called = !history.empty() && (history.front() == kSPCH1_EventID_CallToPosition ||
                                                 history.front() == kSPCH1_EventID_CallToPositionRem);
        if (called && !Manager::IsQueued(kSPCH1_EventID_Acknowledge, MAX_SPCHEVT_TYPES))
            cop->Ack();
    }
    ChangeStateTo(kWaiting);
}

void StrategyFlow::ReqBackup()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    if (!InStrategyFocus(*ai))
    {
        ChangeStateTo(kTerminal);
        return;
    }
    const IPursuit *pursuit = ai->GetPursuit();
    if (pursuit == nullptr || !pursuit->IsPlayerPursuit())
        return;
    // The exchange takes two phases. The first visit speaks and raises mBusy; later visits wait
    // until speech is idle, then clear it and return to the previous state. Without it, the call
    // would be made again on each idle update.
    if (mBusy != 0)
    {
        if (CopSpeechIdle())
        {
            mBusy = 0;
            ChangeStateTo(mLastState);
        }
        return;
    }
    copList active;
    GetActiveCops(*ai, active);
    if (!CopSpeechIdle() || active.empty())
        return;
    JVXCop *first = active[0];
    JVXDispatch *dispatch = ai->GetDispatch();
    // A refusal stays in force until SetBackup records a granted request or Terminal clears the
    // flags.
    const bool denied = (mFlags & BUDENIED) != 0;
    const float eta = pursuit->GetBackupETA();
    // Both bounds are exclusive: an ETA of 10 s or 200 s is not announced, while 11 s may be.
    const bool etaOK = eta > kMinBackupETA && eta < kMaxBackupETA;
    // The dispatcher gives the ETA of backup on its way, else the reply.
    const auto answer = [&](auto reply)
    {
        // Even with a usable ETA the coin may choose the plain reply, for variety. A refused
        // request never gets an ETA.
        if (etaOK && Coin() && !denied)
            dispatch->BackupETA();
        else
            reply();
    };
    const auto backupReply = [&]
    {
        dispatch->BackupReply(first, !denied, mBackupType);
        // On a refusal the cop who called also reacts to the dispatcher's answer.
        if (denied)
            first->NegativeBackupReply();
    };

    // The calls escalate: an opening call, then a normal call, then a reminder or repeated call,
    // then swarming. High intensity skips the opening call and the reminder step.
    if (Manager::mGlobalHistory.GetCount(kSPCH1_EventID_InitialCallForBU) <= 0 && !ai->IsHighIntensity())
    {
        first->InitialCallForBackup();
        answer(backupReply);
    }
    else if (!Manager::HasBeenSaid(kSPCH1_EventID_CallForBU) || ai->GetNumActiveCopCars() > 1)
    {
        // With more than one active cop car the normal call may be repeated, so the later steps
        // need a nearly lone caller.
        first->CallForBackup(mBackupType);
        answer(backupReply);
    }
    else if (!Manager::HasBeenSaid(kSPCH1_EventID_BUReminder) && !ai->IsHighIntensity())
    {
        // mLastBackupType holds the voice's backup type of the call, compared with the
        // dispatcher's type as the system does; kept on purpose.
        if (SecondsSince(mT_requested) >= ai->GetTune().BURemindTime() && mLastBackupType == mBackupType)
            first->BackupReminder(mLastBackupType);
        else
            first->CallForBackup(mBackupType);
        answer([&] { dispatch->BackupUpdate(first, !denied); });
    }
    else
    {
        // The last step. If backup was refused, the dispatcher gives only the refusal; otherwise
        // the ETA is given without the range test, and the helicopter or another voice replies.
        first->CallForSwarming();
        if (!denied)
        {
            dispatch->BackupETA();
            JVXAirSupport *heli = ai->GetHeli();
            if (heli != nullptr && Coin())
                heli->Swarming();
            else
                MiscSpeech::SwarmingReply();
            MiscSpeech::SwarmingReplyFollow();
        }
        else
            dispatch->BackupUpdate(first, false);
    }
    // Marks the exchange as spoken, so the next visits only wait for it to finish.
    ++mBusy;
}

void StrategyFlow::Outcome()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    const IPursuit *pursuit = ai->GetPursuit();
    JVXCop *leader = ai->GetLeader();
    if (pursuit == nullptr || !pursuit->IsPlayerPursuit() || leader == nullptr || !CopSpeechIdle())
        return;
    mDistance.end = ai->GetPursuitDistance();
    mSpeed.end = ai->GetPlayerSpeed();
    // A positive difference means the suspect has gained distance or speed since the strategy was
    // announced, and either one is enough. From 30 m to 45 m gives +15 and counts as going badly;
    // from 45 m to 30 m at a lower speed counts as success.
    const float dDist = mDistance.end - mDistance.start;
    const float dSpeed = mSpeed.end - mSpeed.start;
    if (dDist > 0.0f || dSpeed > 0.0f)
    {
        // Beyond 50 m, out of sight or with no cops ahead, failure is announced. In the 45 m case,
        // with the suspect seen and cops ahead, the strategy is merely reset.
        if (ai->GetPursuitDistance() > kOutcomeFailDistance || ai->NumCopsWithLOS() == 0 || !ai->AreCopsAhead())
        {
            // A helicopter leader leaves this line to the closest cop, and nothing is said if
            // there is none.
            JVXCop *speaker = leader->IsHeli() ? ai->FindClosestCop(false, false) : leader;
            if (speaker != nullptr)
                speaker->AnticipateFail();
        }
        else
            leader->StrategyReset(pursuit->GetFormationType() != mFormationType);
    }
    else if ((mFlags & SOLO) == 0)
        leader->AnticipateSuccess();
    ChangeStateTo(kWaiting);
}

void StrategyFlow::Outrun()
{
    SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    if (!ai->IsPursuitOn())
    {
        ChangeStateTo(kTerminal);
        return;
    }
    if (ai->GetLeader() == nullptr || !CopSpeechIdle())
        return;
    copList active;
    GetActiveCops(*ai, active);
    const int inSight = CopsWithLOS(active);
    // The outrun line is for exactly one active cop still seeing the suspect, with none ahead and
    // the distance at or past the outrun range.
    if (inSight == 1 && !ai->AreCopsAhead() && ai->GetPursuitDistance() >= ai->GetTune().SuspectOutrunRange())
    {
        for (JVXCop *cop : active)
            if (cop->HasLOS())
                cop->SuspectOutrun();
    }
    else if (inSight == 0 && SecondsSince(ai->mT_noLOS) >= ai->GetTune().NoLOSCommentaryTime())
    {
        // The helicopter's own lost-visual line when it is the first.
        if (!active.empty())
            active[0]->LostVisual();
        JVXAirSupport *heli = ai->GetHeli();
        if (heli != nullptr && heli->HasLOS() && heli->IsActive())
        {
            heli->Spotter();
            heli->LocationReport();
        }
        // Returning here keeps the change to kWaiting below from undoing the move to kLost.
        ChangeStateTo(kLost);
        return;
    }
    // While the search goes on, Waiting sends the flow back here, so the two alternate until sight
    // has been lost long enough or is regained.
    ChangeStateTo(kWaiting);
}

void StrategyFlow::Lost()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai != nullptr && ai->GetPursuitState() != SoundAI::kInactive)
        ChangeStateTo(kTerminal);
}

void StrategyFlow::Terminal()
{
    // A leftover busy count would make the next backup request wait for an exchange that was
    // dropped.
    mBusy = 0;
    ChangeStateTo(-1);
    // The time of the last call is reset, but mLastBackupType keeps its value.
    mT_requested = Timer();
    mLOSCount = 0;
    mDistance = {};
    mSpeed = {};
    mFormationCount = 0;
    mBackupType = 0;
    mFormationType = 0;
    mFlags = 0;
}

void StrategyFlow::SetBackup(int type, bool denied)
{
    // Type and refusal are stored even when the flow cannot speak now, so a later exchange can use
    // them.
    mBackupType = type;
    if (denied)
        mFlags |= BUDENIED;
    else
        mFlags &= ~static_cast<uint32_t>(BUDENIED);
    const SoundAI *ai = SoundAI::Get();
    // Stricter than InStrategyFocus: during a search the message is recorded but does not start an
    // exchange.
    if (ai != nullptr && ai->GetPursuitState() == SoundAI::kActive && ai->GetFocus() == SoundAI::kStrategyFlow)
        ChangeStateTo(kReqBackup);
}

void StrategyFlow::MessageReqBackup(const MReqBackup &message)
{
    SetBackup(message.GetBackupType(), false);
}

void StrategyFlow::MessageBackupDenied(const MReqBackup &message)
{
    SetBackup(message.GetBackupType(), true);
}

void StrategyFlow::MessageEventComplete(const MNotifySpeechStatus &message)
{
    ScheduledSpeechEvent *ev = message.GetEvent();
    if (ev == nullptr || (ev->ID != kSPCH1_EventID_CallForBU && ev->ID != kSPCH1_EventID_BUReminder))
        return;
    unsigned size = 0;
    const void *data = ev->GetData(&size);
    // The type is the third 32-bit word, so a payload shorter than 12 bytes is ignored and the
    // earlier record stays.
    if (data == nullptr || size < 3 * sizeof(int32_t))
        return;
    int32_t words[3];
    // Copying the bytes avoids assuming that the payload is aligned for, or typed as, int32_t.
    std::memcpy(words, data, sizeof(words));
    mLastBackupType = words[2];
    // ReqBackup measures the reminder delay from this moment, when the line ended, not from when
    // it was queued. With a remind time of 30 s, a call that ended at 100 s allows a reminder from
    // 130 s.
    mT_requested = WorldTimer;
}
} // namespace Speech
