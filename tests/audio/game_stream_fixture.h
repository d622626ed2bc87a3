#pragma once
// The sound library started over the core file system (frame clock stopped, see
// sound/snd_file_fixture.h) with a game stream manager of a mode; the manager, the stream log and
// the world-loading flags are put back after every test.
#include "audio/snd_stream_manager.h"
#include "cars/car_loader_entry.h"
#include "sound/snd_file_fixture.h"
#include "sound/snd_strm.h"
#include "stream_call_log.h"
#include "support/stream_writer.h"
#include "track/track_streamer.h"

#include <vector>

namespace audiotest
{
// A mono 32-kHz stream request of blocks data blocks of frames frames.
inline std::vector<uint8_t> PcmRequest(int blocks, int frames)
{
    testsupport::StreamFileWriter w;
    w.PcmHeader(1, 32000, blocks * frames);
    for (int b = 0; b < blocks; ++b)
        w.Data({std::vector<int16_t>(static_cast<size_t>(frames), static_cast<int16_t>(1000 * (b + 1)))});
    w.End();
    return w.Bytes();
}

class GameStreamTest : public sndtest::SoundFileTest
{
  protected:
    void TearDown() override
    {
        streamlog::Stop();
        delete mManager;
        mManager = nullptr;
        INCREASE_MUSICSTREAM_BLOCKS = 0;
        INCREASE_NISSFXSTRM_BLOCKS = 0;
        TheCarLoader.LoadingInProgress = 0;
        TheTrackStreamer.LoadingPhase = TrackStreamer::LOADING_IDLE;
        SoundFileTest::TearDown();
    }
    // A new manager with the channels of the mode, in place of the one before.
    void Make(eGAMEMODE mode)
    {
        delete mManager;
        mManager = new JVXS_StreamManager;
        mManager->InitializeStreams(mode);
    }
    JVXS_StreamChannel *Channel(eSTRMTYPE type) { return mManager->GetStreamChannel(type); }
    // The library's record of a channel's stream.
    static SNDSTREAMCHANNEL *Lib(JVXS_StreamChannel *c) { return SNDSTRMI_stream(c->m_handle); }
    static int Outstanding(JVXS_StreamChannel *c)
    {
        SNDSTREAMSTATUS st = {0, -1, 0};
        c->GetStatus(&st);
        return st.outstandingrequests;
    }

    JVXS_StreamManager *mManager = nullptr;
};
} // namespace audiotest
