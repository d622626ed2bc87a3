#include "speech/music_flow.h"

namespace Speech
{
void MusicFlow::Update()
{
    // TODO: the music-flow work derives the music's mood and intensity here and sends the music
    // events and control values; until then the flow keeps its state.
}

void MusicFlow::Reset()
{
    // TODO: the music-flow work also clears the flow's averages, timer and restraint.
    mState = kTransition;
}

void MusicFlow::Reacquire()
{
    // TODO: the music-flow work moves a winning or eluding flow back to neutral or lose.
}
} // namespace Speech
