#pragma once
// The sound library headless for a test: from its reset state with the audio frame clock stopped
// (frames run only when the test pumps them), and afterwards shut down, reset and the host audio
// closed again, so that the next test begins anew.
#include "host/ai.h"
#include "host/ax.h"
#include "sound/snd_platform.h"
#include "sound/snd_sys.h"

namespace testsupport
{
inline void StartSoundHeadless()
{
    SNDSYS_hostreset();
    AXHostStopClock(true);
}

inline void StopSoundHeadless()
{
    if (sndgs.installed)
        SNDSYS_restore();
    SNDPLATFORM_initresult = 0;
    SNDSYS_hostreset();
    AIHostClose();
    AXHostStopClock(false);
}
} // namespace testsupport
