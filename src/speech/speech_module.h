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
    // Gives back the module's loaded speech resource.
    // TODO: the speech work frees the module's bank; until then only the requests are counted.
    void ReleaseResource() { ++mNumResourceReleases; }
    int mNumResourceReleases = 0;

    JVXS_StreamChannel *m_strm = nullptr;
    // The event id of the line the module plays, -1 with none.
    // TODO: the speech work's current scheduled event replaces this, set as it dispatches a line.
    int m_CurrentEventID = -1;
};
} // namespace Speech
