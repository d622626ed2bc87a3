#include "speech/speech_module.h"

#include "audio/snd_stream_manager.h"
#include "speech/speech_manager.h"

namespace Speech
{
void Module::PurgeSpeech()
{
    if (m_strm != nullptr)
        m_strm->PurgeStream();
}

bool Manager::IsPlaying(SpeechModuleIndex m)
{
    Module *module = GetSpeechModule(m);
    return module != nullptr && module->m_strm != nullptr && module->m_strm->IsPlaying();
}

bool Manager::IsCopSpeechPlaying(SPCHType_1_EventID id)
{
    const Module *module = GetSpeechModule(COPSPEECH_MODULE);
    return module != nullptr && module->m_CurrentEventID >= 0 && module->m_CurrentEventID == id;
}
} // namespace Speech
