#pragma once
// Returns the speech manager to the state of a fresh program between tests: its modules, banks and
// playback go, and the statics a test may have set are back at their first values.
#include "speech/sed_nissfx.h"
#include "speech/speech_interfaces.h"
#include "speech/speech_manager.h"

namespace speechtest
{
inline void ResetSpeechManager()
{
    Speech::Manager::Destroy();
    Speech::Manager::mHashMap.clear();
    Speech::Manager::mProbPlayback = 1.0f;
    Speech::Manager::mLastSpeakerID = 0;
    Speech::Manager::m_deadair = 0.0f;
    Speech::Manager::m_speechMode = Speech::SPEECH_NONE_MODE;
    // The registry frees its block records when it shuts down; a handle left pointing at one
    // would be read by the next test that checks it.
    for (const Speech::SpeechInterface &entry : Speech::kSpeechInterfaces)
        *entry.fh = Plexo::FunctionHandle();
    for (const Speech::SpeechInterface &entry : Speech::kNISSFXInterfaces)
        *entry.fh = Plexo::FunctionHandle();
}
} // namespace speechtest
