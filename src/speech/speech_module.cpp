#include "speech/speech_module.h"

#include "audio/snd_stream_manager.h"

namespace Speech
{
void Module::PurgeSpeech()
{
    if (m_strm != nullptr)
        m_strm->PurgeStream();
}
} // namespace Speech
