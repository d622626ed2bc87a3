#pragma once
// Speech::Module: one speech-library channel on one game stream channel (the cop speech module and
// the cut-scene sound-effect module), reached through Speech::Manager::GetSpeechModule.
// TODO: the speech work completes the module (its data files, banks, playback and update) and
// creates it; until then it holds only its stream channel, which PurgeSpeech purges.
class JVXS_StreamChannel;

namespace Speech
{
class Module
{
  public:
    virtual ~Module() = default;
    // Drops everything queued on the module's stream.
    void PurgeSpeech();
    // TODO: the speech work releases the module's playing line and its resources.
    void ReleaseResource() {}

    JVXS_StreamChannel *m_strm = nullptr;
};
} // namespace Speech
