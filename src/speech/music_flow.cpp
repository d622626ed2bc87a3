/*
 * Turns the state of the pursuit into music requests and an intensity value. Each update smooths
 * the pursuit measures, runs the step of the current state and sends the resulting intensity. A
 * step that wants another mood sends an event and parks the flow in kWaiting; the music's part
 * report then selects the new state. The step functions use the sound AI without testing it, so
 * they rely on the check in Update. Mood timers count from the request, not from the music's
 * answer.
 */
#include "speech/music_flow.h"

#include "ai/ivehicle_ai.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "police/ipursuit.h"
#include "sfx/sfxobj_wlmelvix.h"
#include "sim/isimable.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"

#include <algorithm>

bool gXMP_DOWNSTATE = false;

namespace Speech
{
namespace
{
constexpr float kMetresPerSecondToMph = 2.23699f;
constexpr float kDefaultTopSpeed = 160.0f; // mph without a player's vehicle AI
constexpr float kStartDelay = 0.5f;        // s in kWaiting before the start of the piece
constexpr float kCloseDistance = 32.0f;    // m: cops this close press the player
constexpr float kFarDistance = 50.0f;      // m: a reacquired pursuit this far is not pressing
constexpr float kRestraintTime = 30.0f;    // s of neutral before the restraint lifts
constexpr float kRestrainedIntensity = 0.5f;
constexpr float kMoodHoldTime = 45.0f;     // s a lose or win mood holds
constexpr float kMoodMaxTime = 90.0f;      // s before a held mood returns to neutral
constexpr float kEludeHoldTime = 5.0f;     // s an elude mood holds
constexpr float kRecentCrash = 2.5f;       // s a crash or a hit on a cop keeps the music up
constexpr float kSightLostTime = 4.0f;     // s without sight for the suspect to be eluding
constexpr float kWinHitTime = 2.0f;        // s a crash or a hit on a cop damps a win
constexpr float kLoseSightLostTime = 5.0f; // s without sight for a lose mood to return to neutral
constexpr float kBoostInterval = 10.0f;    // s between intensity boosts while winning
constexpr float kBoost = 1.15f;
constexpr float kEludeSpeed = 10.0f; // mph under which eluding is quiet

// The mood events are asked for by state: kWLXRowToNeutral + s.
static_assert(kWLXRowToLose - kWLXRowToNeutral == MusicFlow::kLose &&
              kWLXRowToWin - kWLXRowToNeutral == MusicFlow::kWin &&
              kWLXRowToElude - kWLXRowToNeutral == MusicFlow::kElude && MusicFlow::kNeutral == 0);

// Both ports take the same message: a part request leaves the control at 0, and an intensity
// leaves the event at 0.
void DeliverMusic(const char *port, unsigned pathEvent, unsigned pathControl)
{
    MControlWayloom music(false, pathEvent, pathControl, 0);
    music.SetPort(UCrc32(port));
    music.Deliver();
}

// The parts 5 to 7 close the piece.
bool IsClosingPart(int part)
{
    return part >= 5 && part <= 7;
}

// The state of a reported part; kTransition for a part outside the table.
int StateOfPart(int part)
{
    // Part numbers and state numbers differ, so no arithmetic works here: part 2 is elude (state
    // 3), and part 3 is win (state 2).
    switch (part)
    {
        case 1:
            return MusicFlow::kLose;
        case 2:
            return MusicFlow::kElude;
        case 3:
            return MusicFlow::kWin;
        case 4:
            return MusicFlow::kNeutral;
        case -1:
        case 0:
        case 5:
        case 6:
        case 7:
        case 8:
            return MusicFlow::kTerminal;
        default:
            return MusicFlow::kTransition;
    }
}

// The music event that asks for state s, 0 when none is to be sent while part plays.
unsigned EventOfRequest(int s, int part)
{
    switch (s)
    {
        case MusicFlow::kNeutral:
        case MusicFlow::kLose:
        case MusicFlow::kWin:
        case MusicFlow::kElude:
            // Relies on the static_assert above: kWin is 2, so the event is kWLXRowToNeutral + 2,
            // which is kWLXRowToWin.
            return StateOfPart(part) == s ? 0 : static_cast<unsigned>(kWLXRowToNeutral + s);
        case MusicFlow::kTerminal:
        {
            const SoundAI *ai = SoundAI::Get();
            // Without a sound AI the focus counts as the pursuit flow, so the closing event can
            // still go out.
            const int focus = ai != nullptr ? ai->GetFocus() : SoundAI::kPursuitFlow;
            if (IsClosingPart(part) || focus == SoundAI::kTerminal || focus == SoundAI::kTransition)
                return 0;
            return kWLXRowPursuitOver;
        }
        // kWaiting lands here, which lets MessageInitFlow enter that state without sending the
        // music anything.
        default:
            return 0;
    }
}

// Without the sound manager or its settings the volume is 0 and the interactive music off.
bool MusicSilenced()
{
    return gXMP_DOWNSTATE || SFXObj_WLMelvix::MusicVolume() == 0.0f || !SFXObj_WLMelvix::IsInteractiveMusicOn();
}

// Read once per "Init" message. The states compare speeds with fractions of it: at the default 160
// mph, 0.125 is 20 mph, 0.35 is 56 mph and 0.5 is 80 mph.
float PlayerTopSpeed()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    const IVehicleAI *ai = simable != nullptr ? simable->GetCOMObject()->Find<IVehicleAI>() : nullptr;
    return ai != nullptr ? ai->GetTopSpeed() * kMetresPerSecondToMph : kDefaultTopSpeed;
}

bool CollapseActive(const SoundAI &ai)
{
    const IPursuit *pursuit = ai.GetPursuit();
    return pursuit != nullptr && pursuit->IsCollapseActive();
}

float SightLostFor(const SoundAI &ai)
{
    return SecondsSince(ai.mT_noLOS);
}

bool Inactive(const SoundAI &ai)
{
    return ai.GetPursuitState() == SoundAI::kInactive;
}

bool Searching(const SoundAI &ai)
{
    return ai.GetPursuitState() == SoundAI::kSearching;
}
} // namespace

MusicFlow::MusicFlow()
{
    mState = kTransition;
    // The handlers hold a pointer to this object, so each one must be destroyed with it; a handler
    // left behind would be called on freed memory.
    mMsgNewPart = Vexil::Handler(this, &MusicFlow::MessageNewPart)._AddToPort(UCrc32("PartUpdate"));
    mMsgInitFlow = Vexil::Handler(this, &MusicFlow::MessageInitFlow)._AddToPort(UCrc32("Init"));
    mMsgTerminate = Vexil::Handler(this, &MusicFlow::MessageTerminate)._AddToPort(UCrc32("Terminate"));
    mMsgDone = Vexil::Handler(this, &MusicFlow::MessageDone)._AddToPort(UCrc32("InteractiveDone"));
    mMsgUserTunes = Vexil::Handler(this, &MusicFlow::MessageUserTunes)._AddToPort(UCrc32("UserTunes"));
}

MusicFlow::~MusicFlow()
{
    Vexil::Handler::Destroy(mMsgNewPart);
    Vexil::Handler::Destroy(mMsgInitFlow);
    Vexil::Handler::Destroy(mMsgTerminate);
    Vexil::Handler::Destroy(mMsgDone);
    Vexil::Handler::Destroy(mMsgUserTunes);
}

void MusicFlow::UpdateIntensity(float target)
{
    // The step is per call, not per second: from 0.5 toward 1 one call gives 0.505, and two calls
    // in one update move about twice as far.
    mIntensity = std::clamp(0.99f * mIntensity + 0.01f * target, 0.0f, 1.0f);
}

// The intensity is set even when s is already the current state. After a change it stays at this
// value while the flow waits, as Waiting does not alter it.
void MusicFlow::RequestMood(int s, float intensity)
{
    ChangeStateTo(s);
    mIntensity = intensity;
}

void MusicFlow::UpdateForRecentHits(float level)
{
    const SoundAI &ai = *SoundAI::Get();
    // With no recent crash the target is the present intensity, which leaves it where it is. A
    // crash and a hit on a cop together give two steps toward level.
    UpdateIntensity(ai.GetTimeLastCrashed() < kRecentCrash ? level : mIntensity);
    UpdateIntensity(ai.GetTimeLastNailedCop() < kRecentCrash ? level : mIntensity);
}

void MusicFlow::ChangeStateTo(int s)
{
    // While a request is pending the state is kWaiting, so asking again for the same mood passes
    // this test and restarts the timer.
    if (s == mState)
        return;
    // The base version is named explicitly; a plain call would come back to this override.
    SpeechFlow::ChangeStateTo(kWaiting);
    mBusy = 1;
    mTimer = WorldTimer;
    // Elude moves on to win by average speed, so the speed of the chase before it must not count;
    // the average builds up again from 0.
    if (s == kElude)
        mAvgPlayerSpeed = 0.0f;
    // The flow waits even when the part already plays: the next part report brings it out.
    if (const unsigned event = EventOfRequest(s, mCurrentPart))
        DeliverMusic("Event", event, 0);
}

// Sends no event. The last reported part and the top speed are kept.
void MusicFlow::Reset()
{
    mState = kTransition;
    mAvgPursuitDist = 0.0f;
    mRequestedSwap = false;
    mRestrained = true;
    mTimer = Timer();
    mElapsed = mIntensity = mAvgNumCopsInForm = mAvgNumCopsLOS = mAvgPlayerSpeed = 0.0f;
}

void MusicFlow::Reacquire()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr)
        return;
    // From win or elude the distance picks the new mood: beyond 50 m neutral at 0.8, otherwise
    // lose at 0.5. Neutral keeps its mood and jumps to full intensity; other states are left
    // alone.
    if (mState == kWin || mState == kElude)
    {
        if (ai->GetPursuitDistance() > kFarDistance)
            RequestMood(kNeutral, 0.8f);
        else
            RequestMood(kLose, 0.5f);
    }
    else if (mState == kNeutral)
        mIntensity = 1.0f;
}

void MusicFlow::Update()
{
    if (MusicSilenced())
    {
        // Resets once on falling silent; later silent updates find the flow idle already.
        if (mState != kTransition)
            Reset();
        return;
    }
    // Past this point the sound AI exists, which UpdateAverages and the state steps depend on.
    if (mState == kTransition || SoundAI::Get() == nullptr)
        return;
    // Must come before the steps, which decide on this update's mElapsed and averages.
    UpdateAverages();
    switch (mState)
    {
        case kNeutral:
            Neutral();
            break;
        case kLose:
            Lose();
            break;
        case kWin:
            Win();
            break;
        case kElude:
            Elude();
            break;
        case kWaiting:
            Waiting();
            break;
        case kTerminal:
            Terminal();
            break;
        default:
            break;
    }
    // A step may have reset the flow to idle, and then no control value is sent. The product is
    // cut to a whole number: 0.5 gives 63.
    if (mState != kTransition)
        DeliverMusic("Control", 0, static_cast<unsigned>(mIntensity * static_cast<float>(kHigh)));
}

void MusicFlow::UpdateAverages()
{
    const SoundAI &ai = *SoundAI::Get();
    mElapsed = SecondsSince(mTimer);
    mTimeInPiece = SecondsSince(mT_currPiece);
    // The weights add up to 1, so each update takes in 3% of the new reading (5% for the speed).
    mAvgNumCopsInForm = 0.97f * mAvgNumCopsInForm + 0.03f * static_cast<float>(ai.GetCopsInFormation().size());
    mAvgNumCopsLOS = 0.97f * mAvgNumCopsLOS + 0.03f * static_cast<float>(ai.NumCopsWithLOS());
    mAvgPlayerSpeed = 0.95f * mAvgPlayerSpeed + 0.05f * ai.GetPlayerSpeed();
    // A distance of 0 or less is skipped, and the average keeps its last value. With an average of
    // 40 m, a reading of 100 m gives 41.8 m.
    if (ai.GetPursuitDistance() > 0.0f)
        mAvgPursuitDist = 0.97f * mAvgPursuitDist + 0.03f * ai.GetPursuitDistance();
}

void MusicFlow::Waiting()
{
    // Sends the start event once, half a second after "Init". In an ordinary wait for a mood there
    // is nothing to do until the part report.
    if (mStartDelay && mElapsed > kStartDelay)
    {
        mStartDelay = false;
        DeliverMusic("Event", kWLXRowPieceStart, 0);
        mT_currPiece = WorldTimer;
    }
}

// Checks run from urgent to ordinary: the end of the pursuit, the restraint, a nearly stopped
// player, and then the mood changes that wait until the flow is no longer busy.
void MusicFlow::Neutral()
{
    const SoundAI &ai = *SoundAI::Get();
    const bool cool = InCoolDown(ai.GetPursuit());
    const float top = mTopSpeed;
    if (cool)
        mBusy = 0;
    else
        mBusy = mElapsed < kRestraintTime || mRestrained ? mBusy + 1 : 0;

    // The average starts at 0, so a new flow counts as close until readings raise it.
    UpdateIntensity(mAvgPursuitDist >= kCloseDistance ? 0.0f : 1.0f);
    UpdateForRecentHits(1.0f);
    // Capped after both moves above, so closeness or a crash cannot push a restrained flow past
    // 0.5.
    if (mRestrained)
        mIntensity = std::clamp(mIntensity, 0.0f, kRestrainedIntensity);

    if (Inactive(ai))
    {
        ChangeStateTo(kTerminal);
        return;
    }
    // The restraint lifts after 30 s, or earlier in the strategy flow. Restarting mTimer begins a
    // further 30 s busy period, so the ordinary mood changes below stay blocked that long unless a
    // cool-down starts.
    if (mRestrained && !cool)
    {
        if (mElapsed <= kRestraintTime && ai.GetFocus() != SoundAI::kStrategyFlow)
            return;
        mRestrained = false;
        mIntensity = 1.0f;
        mTimer = WorldTimer;
    }
    // Below an eighth of top speed a collapse or a lost sight changes the mood at once, without
    // regard to mBusy.
    if (ai.GetPlayerSpeed() < top * 0.125f)
    {
        if (CollapseActive(ai))
        {
            RequestMood(kLose, 0.86f);
            return;
        }
        if (Searching(ai) && SightLostFor(ai) > kSightLostTime && ai.GetTimeLastCrashed() > kSightLostTime)
        {
            ChangeStateTo(kElude);
            return;
        }
    }
    if (mBusy != 0 || Inactive(ai))
        return;
    // The cool-down decides on the current speed, the other cases on averages. With a top speed of
    // 160 mph, an average under 20 while searched for means elude and one over 80 means win;
    // otherwise cops within 32 m mean lose.
    if (cool)
        ChangeStateTo(ai.GetPlayerSpeed() >= top * 0.35f ? kWin : kElude);
    else if (mAvgPlayerSpeed < top * 0.125f && Searching(ai))
        ChangeStateTo(kElude);
    else if (mAvgPlayerSpeed > top * 0.5f)
        ChangeStateTo(kWin);
    else if (mAvgPursuitDist < kCloseDistance)
        RequestMood(kLose, 0.35f);
}

void MusicFlow::Lose()
{
    const SoundAI &ai = *SoundAI::Get();
    const float top = mTopSpeed;
    const float speed = ai.GetPlayerSpeed();
    mBusy = mElapsed >= kMoodHoldTime ? 0 : mBusy + 1;
    if (Inactive(ai))
    {
        ChangeStateTo(kTerminal);
        return;
    }
    const IPursuit *pursuit = ai.GetPursuit();
    // A nearly stopped player who is not about to be busted, at high pursuit intensity, pins the
    // music at full.
    if (speed < top * 0.125f && pursuit != nullptr && pursuit->TimeUntilBusted() > 0.5f && ai.IsHighIntensity())
        mIntensity = 1.0f;
    else
    {
        // Leaves the pinned peak in one step; at 1% per call the music would stay near full long
        // after the player got away.
        if (mIntensity >= 0.93f)
            mIntensity = 0.8f;
        UpdateIntensity(speed >= top * 0.375f ? 0.0f : 0.86f);
        UpdateForRecentHits(0.86f);
    }
    // Losing the cops ends the mood early: this test comes before the 45 s hold is looked at.
    if ((Searching(ai) || InCoolDown(ai.GetPursuit())) && SightLostFor(ai) > kSightLostTime)
    {
        RequestMood(speed >= top * 0.35f ? kWin : kElude, 1.0f);
        return;
    }
    if (mBusy != 0)
        return;
    // Once the hold is over, a high average speed, 5 s without sight or 90 s in the mood each lead
    // back to neutral.
    if (mAvgPlayerSpeed > top * 0.5f || SightLostFor(ai) > kLoseSightLostTime || mElapsed > kMoodMaxTime)
        RequestMood(kNeutral, 0.65f);
}

void MusicFlow::Win()
{
    const SoundAI &ai = *SoundAI::Get();
    const float top = mTopSpeed;
    const float crash = ai.GetTimeLastCrashed();
    const float nailed = ai.GetTimeLastNailedCop();
    mBusy = mElapsed >= kMoodHoldTime ? 0 : mBusy + 1;
    UpdateIntensity(mAvgPlayerSpeed <= top * 0.5f ? 0.0f : 1.0f);
    // Set again on each update for 2 s after the hit, which overrides the smoothing just done.
    if (crash < kWinHitTime || nailed < kWinHitTime)
        mIntensity = 0.25f;
    // Rewards a clean, fast run at most every 10 s: 0.5 becomes 0.575, while 0.9 would reach 1.035
    // and is held at 1.
    if (crash > kBoostInterval && nailed > kBoostInterval && ai.GetPlayerSpeed() > top * 0.8f &&
        SecondsSince(mBoostTimer) > kBoostInterval)
    {
        // Capped at once: the control value sent this update must stay within the music's 0..127.
        mIntensity = std::min(mIntensity * kBoost, 1.0f);
        mBoostTimer = WorldTimer;
    }
    // The first match decides, so the end of the pursuit outranks a collapse, which outranks
    // eluding; neutral comes last, after 90 s.
    if (Inactive(ai))
        ChangeStateTo(kTerminal);
    else if (ai.GetPlayerSpeed() < top * 0.125f && CollapseActive(ai))
        ChangeStateTo(kLose);
    else if (mAvgPlayerSpeed < top * 0.125f && (Searching(ai) || InCoolDown(ai.GetPursuit())))
        ChangeStateTo(kElude);
    else if (mBusy == 0 && mElapsed > kMoodMaxTime)
        ChangeStateTo(kNeutral);
}

void MusicFlow::Elude()
{
    const SoundAI &ai = *SoundAI::Get();
    mBusy = mElapsed >= kEludeHoldTime ? 0 : mBusy + 1;
    // No stop after the terminal request: a fast escape still asks for the win part, on purpose.
    if (Inactive(ai))
        ChangeStateTo(kTerminal);
    UpdateIntensity(mAvgPlayerSpeed <= kEludeSpeed ? 0.0f : 1.0f);
    // Seen again: beyond 50 m the mood eases to neutral, otherwise it turns to lose with the
    // intensity carried over.
    if (ai.GetPursuitState() == SoundAI::kActive)
    {
        if (ai.GetPursuitDistance() > kFarDistance)
            RequestMood(kNeutral, 0.8f);
        else
            ChangeStateTo(kLose);
    }
    else if (mAvgPlayerSpeed > mTopSpeed * 0.45f)
        ChangeStateTo(kWin);
}

void MusicFlow::Terminal()
{
    // Waits while a closing part (5 to 7) is the last one reported; once another part is reported,
    // the flow goes idle.
    if (!IsClosingPart(mCurrentPart))
        Reset();
}

void MusicFlow::MessageNewPart(const MNotifyMusicFlow &message)
{
    // Stored even for a part outside the table, as later requests compare against it; such a part
    // leaves the state unchanged.
    mCurrentPart = message.GetPart();
    const int state = StateOfPart(mCurrentPart);
    // The music answers: no event is sent back and the flow does not wait.
    if (state != kTransition)
        SpeechFlow::ChangeStateTo(state);
}

void MusicFlow::MessageInitFlow(const MNotifyMusicFlow &message)
{
    ChangeStateTo(kWaiting);
    mTopSpeed = PlayerTopSpeed();
    mStartDelay = true;
    // ChangeStateTo returns early if the flow is already waiting, so the timer is set here to
    // count the start delay from this message.
    mTimer = WorldTimer;
    mStartEvent = message.GetPart();
}

void MusicFlow::MessageTerminate(const MNotifyMusicFlow &)
{
    // Goes through kWaiting like any request; kTerminal is entered when the music reports a part
    // that maps to it.
    ChangeStateTo(kTerminal);
}

void MusicFlow::MessageDone(const MNotifyMusicFlow &)
{
    // Goes idle at once, without asking the music for a closing part.
    Reset();
}

void MusicFlow::MessageUserTunes(const MNotifyMusicFlow &message)
{
    mUserTunes = message.GetPart() > 0;
}
} // namespace Speech
