#include "speech/speech_observer.h"

namespace Speech
{
void Observer::NotifyAirborne(float height, float time)
{
    ++mNumAirborne;
    mLastAirHeight = height;
    mLastAirTime = time;
}
} // namespace Speech
