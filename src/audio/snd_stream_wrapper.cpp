#include "audio/snd_stream_wrapper.h"

#include "audio/snd_stream_manager.h"
#include "base/bprintf.h"
#include "data/bfile.h"
#include "data/tern_stream.h"
#include "sound/snd_strm.h"
#include "sound/snd_sys.h"
#include "sound/snd_voice.h"

namespace
{
constexpr int kRefused = -3;
constexpr int kBadTime = -5;
constexpr int kNormalPitch = 4096;
constexpr int kRampMs = 250;
constexpr int kMaxVol = 127;
constexpr int kMaxRampVol = 100;
// The request states of the library's request status.
constexpr int kRequestQueued = 0;
constexpr int kRequestWaiting = 1;
constexpr int kRequestGone = 3;
constexpr int kAlmostDoneMs = 99;
// Outstanding reads drain for up to 20 ticks of the game's 100-Hz timer, measured as time: the
// host's tick counter runs far faster than the console's, so a count of its ticks would be no wait.
constexpr float kDestroyDrainMs = 20 * 10.0f;

// One library stream call under the library's nesting lock.
template <class Call>
int Locked(Call call)
{
    ScopedSndLock lock;
    return call();
}

// Whether the library stream still has a read in flight into its buffer (a tap asks its source).
bool ReadInFlight(int handle)
{
    return Locked(
        [&]
        {
            SNDSTREAMCHANNEL *st = SNDSTRMI_stream(handle);
            return st != nullptr && STREAM_state(st->streamhandle) == STREAM_RUNNING;
        });
}
} // namespace

SndStrmWrapper::~SndStrmWrapper()
{
    if (m_handle >= 0)
        DestroyStream();
    // Also frees the buffer of a stream destroyed earlier, which the handle alone would leave.
    FreeAudioStreamMemory(m_buffer);
    m_buffer = nullptr;
}

int SndStrmWrapper::Create(int maxChunks, int maxRequests, int buffersize)
{
    SNDPLAYOPTS options;
    SNDplaysetdef(&options);
    options.vol = 100;
    options.fxlevel0 = 0;
    int overhead = Locked([&] { return SNDSTRM_overhead(maxRequests, maxChunks); });
    auto *buffer = static_cast<char *>(AllocateAudioStreamMemory(buffersize + overhead, "AUD:Stream buffer"));
    return CreateStream(maxChunks, maxRequests, buffer, buffersize, &options);
}

int SndStrmWrapper::CreateStream(int maxChunks, int maxRequests, char *pmem, int buffersize, void *pplayopts)
{
    m_buffer = pmem;
    auto *options = static_cast<SNDPLAYOPTS *>(pplayopts);
    // The library counts its bookkeeping inside the memory it is given, so it gets the whole
    // block and the data keeps its buffersize.
    int handle = Locked(
        [&]
        {
            int memsize = buffersize + SNDSTRM_overhead(maxRequests, maxChunks);
            return SNDSTRM_create(options, maxRequests, maxChunks, pmem, memsize);
        });
    m_BufferSize = buffersize;
    if (handle < 0)
    {
        m_handle = -1;
        FreeAudioStreamMemory(m_buffer);
        m_buffer = nullptr;
        return handle;
    }
    m_handle = handle;
    m_vol = 0;
    Locked([&] { return SNDSTRM_autovol(m_handle, 0, 0); });
    return m_handle;
}

int SndStrmWrapper::GetStatus(SNDSTREAMSTATUS *sss)
{
    return Locked([&] { return SNDSTRM_status(m_handle, sss); });
}

int SndStrmWrapper::GetRequestStatus(int sndrequesthandle, SNDREQUESTSTATUS *psrs)
{
    return Locked([&] { return SNDSTRM_requeststatus(sndrequesthandle, psrs); });
}

bool SndStrmWrapper::IsRequestGone(int sndrequesthandle)
{
    SNDREQUESTSTATUS request = {};
    return GetRequestStatus(sndrequesthandle, &request) < 0 || request.state == kRequestGone;
}

bool SndStrmWrapper::IsStarved()
{
    return Locked([&] { return SNDSTRM_isstarved(m_handle); }) == 1;
}

bool SndStrmWrapper::IsPlaying()
{
    SNDSTREAMSTATUS status = {0, -1, 0};
    GetStatus(&status);
    if (status.currentrequest < 0)
        return false;
    SNDREQUESTSTATUS request = {};
    GetRequestStatus(status.currentrequest, &request);
    return !(request.state == kRequestGone && status.outstandingrequests == 0);
}

int SndStrmWrapper::GetCurrentTime()
{
    SNDSTREAMSTATUS status = {0, -1, 0};
    GetStatus(&status);
    SNDREQUESTSTATUS request = {};
    GetRequestStatus(status.currentrequest, &request);
    return request.currenttime;
}

int SndStrmWrapper::GetTimeRemaining()
{
    SNDSTREAMSTATUS status = {0, -1, 0};
    GetStatus(&status);
    SNDREQUESTSTATUS request = {};
    GetRequestStatus(status.currentrequest, &request);
    return request.timetoend;
}

int SndStrmWrapper::GetTimeBuffered()
{
    SNDSTREAMSTATUS status = {0, -1, 0};
    return GetStatus(&status) < 0 ? 0 : status.timebuffered;
}

bool SndStrmWrapper::AlmostDone()
{
    SNDSTREAMSTATUS status = {0, -1, 0};
    GetStatus(&status);
    if (status.outstandingrequests == 0)
        return true;
    if (status.outstandingrequests > 1)
        return false;
    SNDREQUESTSTATUS request = {};
    GetRequestStatus(status.currentrequest, &request);
    if (request.state == kRequestQueued || request.state == kRequestWaiting)
        return false;
    if (request.state == kRequestGone)
        return true;
    return request.timetoend <= kAlmostDoneMs;
}

int SndStrmWrapper::Stop()
{
    return PurgeStream();
}

int SndStrmWrapper::PurgeStream()
{
    return Locked([&] { return SNDSTRM_purge(m_handle); }) < 0 ? kRefused : 0;
}

int SndStrmWrapper::AddToStream(const char *filename, long offset, int holdtime)
{
    return Locked([&] { return SNDSTRM_queuefile(m_handle, holdtime, filename, static_cast<int>(offset)); });
}

int SndStrmWrapper::AddToStream(int holdtime, void *paddr, int, int offset)
{
    // The offset counts 128-byte blocks; the length is not needed by the library.
    return Locked([&] { return SNDSTRM_queuemem(m_handle, holdtime, static_cast<char *>(paddr), offset * 128); });
}

int SndStrmWrapper::ModifyHold(int sndrequesthandle, int holdtime)
{
    return Locked([&] { return SNDSTRM_modifyhold(sndrequesthandle, holdtime); });
}

int SndStrmWrapper::SetVol(int vol, bool bramp)
{
    // Kept as the system has it: a ramped volume is read on RampVol's 0..100 scale as it stands.
    if (bramp)
        return RampVol(vol, kRampMs);
    // Every value handed to the library is clamped to its range first.
    vol = vol < 0 ? 0 : (vol > kMaxVol ? kMaxVol : vol);
    m_vol = vol;
    return Locked([&] { return SNDSTRM_setvol(m_handle, Snd::CHANNEL_ALL, static_cast<float>(vol) * 0.007874016f); });
}

int SndStrmWrapper::RampVol(int vol, int time)
{
    vol = vol < 0 ? 0 : (vol > kMaxRampVol ? kMaxRampVol : vol);
    if (time < 0)
        return kBadTime;
    m_vol = vol;
    int target = vol * kMaxVol / kMaxRampVol;
    return Locked([&] { return SNDSTRM_autovol(m_handle, time, target); }) < 0 ? kRefused : 0;
}

int SndStrmWrapper::SetAz(int Azimuth)
{
    float degrees = static_cast<float>(Azimuth) * 360.0f / 65535.0f;
    return Locked([&] { return SNDSTRM_setazimuth(m_handle, Snd::CHANNEL_ALL, degrees); });
}

int SndStrmWrapper::SetLowPass(int lowpass)
{
    return Locked([&] { return SNDSTRM_lowpass(m_handle, lowpass); });
}

int SndStrmWrapper::Pause()
{
    return Locked([&] { return SNDSTRM_pitchmult(m_handle, 0); });
}

int SndStrmWrapper::Resume()
{
    return Locked([&] { return SNDSTRM_pitchmult(m_handle, kNormalPitch); });
}

void SndStrmWrapper::DestroyStream()
{
    if (m_handle < 0)
        return;
    Stop();
    // Not under the lock: the library's service and the reads' completions need it meanwhile.
    // The wait ends as soon as no read is in flight; the drain time bounds it.
    unsigned int start = bGetTicker();
    while (ReadInFlight(m_handle) && bGetTickerDifference(start) < kDestroyDrainMs)
    {
        bSyncTaskRun();
        bThreadYield(1);
    }
    Locked([&] { return SNDSTRM_destroy(m_handle); });
    m_handle = -1;
}
