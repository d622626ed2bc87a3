#include "speech/pursuit_flow.h"

#include "speech/jvx_cop.h"
#include "speech/sound_ai.h"

namespace Speech
{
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

void PursuitFlow::Update()
{
    // TODO: the speech-flow work says the opening exchange here (cull check, close-in check and
    // the primary, spotter and scripted branches down to the transition); until then the flow
    // waits in its state and the sound AI's focus stays on it.
}

void PursuitFlow::Reset()
{
    mFirstOnScene = nullptr;
    ChangeStateTo(-1);
    mBusy = 0;
    mCauseofPursuit = kUnknown;
    // Set directly so that mLastState keeps the state before the reset.
    mState = kCullCheck;
}

void PursuitFlow::OnCopRemoved(JVXCop *cop)
{
    if (mFirstOnScene != nullptr && cop != nullptr && mFirstOnScene->GetHandle() == cop->GetHandle())
        mFirstOnScene = nullptr;
}

void PursuitFlow::Reacquire()
{
    const SoundAI *ai = SoundAI::Get();
    if (ai == nullptr || ai->Is911Active())
        return;
    mCauseofPursuit = kReacquired;
    ChangeStateTo(kPrimaryBranch);
}
} // namespace Speech
