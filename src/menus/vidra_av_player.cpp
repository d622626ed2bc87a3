/*
 * Streams a movie, shares its chunks between a decoder and a sound stream, and paces decoding on
 * the sound. Init makes the streams, whose filters part the "SC" chunks from the rest;
 * GetFirstFrame then creates the audio player, the decoder and the clock, and until it has run
 * IsTimeForDecode and GetFrame give nothing. The decoder pulls its chunks through the two static
 * callbacks, which lead back to GetVIDRAChunk and ReleaseVIDRAChunk. Movie time comes from
 * AV_MS_TIMER and SyncedAudioTime shifts it toward the time the sound has played.
 */
#include "menus/vidra_av_player.h"

#include "core/file_async.h"
#include "core/filesys.h"
#include "core/systask.h"
#include "data/tern_stream.h"
#include "host/os_time.h"
#include "menus/vidra_mad.h"
#include "sound/snd_strm.h"
#include "sound/snd_sys.h"
#include "sound/snd_voice.h"

#include <initializer_list>

#include "base/memory_pool.h"
#include "core/threads.h"

namespace Vidra
{
// ---- clock ----

AV_MS_TIMER::AV_MS_TIMER() : m_OldTime(OSGetTime()) {}

// Adds the ticks since the last call, scaled by speed / 4096: at 2048, 1000 ticks add 500. At
// speed 0 nothing is added but m_OldTime still moves on, so paused time is not caught up later.
void AV_MS_TIMER::Update()
{
    int64_t now = OSGetTime();
    uint64_t passed = uint64_t(now - m_OldTime);
    m_AccTime += m_Speed == 4096 ? passed : (passed * m_Speed) >> 12;
    m_OldTime = now;
}

void AV_MS_TIMER::SetSpeed(unsigned int speed)
{
    // The time up to now must be charged at the old speed before the new one takes over.
    Update();
    m_Speed = speed;
}

// Gives the time as of the last Update, so a caller that wants the present time calls Update
// first.
unsigned int AV_MS_TIMER::GetMs() const
{
    // The timer runs at a quarter of the bus clock: bus clock / 4000 ticks make a millisecond.
    return unsigned(m_AccTime / uint64_t(__OSBusClock / 4000));
}

// ---- audio ----

AUDIO_PLAYER::AUDIO_PLAYER(TAPSTRUCTtag *tap, int requestId) : m_audiotap(tap)
{
    ScopedSndLock lock;
    SNDPLAYOPTS options;
    SNDplaysetdef(&options);
    // The size is asked for with the same two numbers that SNDSTRM_createtap gets below. If a step
    // fails the handles stay at -1, which the other methods test before they touch the sound
    // library.
    int size = SNDSTRM_overheadtap(1, 30);
    m_audiobuff = Alloc("AV::audiobuff", size, 16);
    if (!m_audiobuff)
        return;
    int handle = SNDSTRM_createtap(tap, &options, 1, 30, m_audiobuff, size);
    if (handle < 0)
        return;
    m_sndstreamhandle = handle;
    m_sndrequesthandle = SNDSTRM_queuerequestid(handle, -1, requestId);
}

AUDIO_PLAYER::~AUDIO_PLAYER()
{
    if (m_sndstreamhandle >= 0)
    {
        ScopedSndLock lock;
        // The stream goes before the buffer it was created in.
        SNDSTRM_destroy(m_sndstreamhandle);
    }
    Free(m_audiobuff);
}

// Sets the queued request's hold to 0. GetFirstFrame calls this after the first picture is
// decoded, so that the sound does not run ahead while that decode waits for data.
void AUDIO_PLAYER::StartSound()
{
    if (m_sndrequesthandle < 0)
        return;
    ScopedSndLock lock;
    SNDSTRM_modifyhold(m_sndrequesthandle, 0);
}

void AUDIO_PLAYER::SetVol(unsigned int volume)
{
    if (m_sndstreamhandle < 0)
        return;
    ScopedSndLock lock;
    SNDSTRM_setvol(m_sndstreamhandle, Snd::CHANNEL_ALL, float(volume) * (1.0f / 127.0f));
}

// Takes the player's speed, 4096 being normal. The sound stream gets the same number as the movie
// timer, so both change pace alike.
void AUDIO_PLAYER::SetSpeed(unsigned int speed)
{
    m_speed = float(speed) / 4096.0f;
    if (m_sndstreamhandle < 0)
        return;
    ScopedSndLock lock;
    SNDSTRM_pitchmult(m_sndstreamhandle, int(speed));
}

bool AUDIO_PLAYER::IsAudioFinished()
{
    if (m_sndstreamhandle < 0)
        return false;
    ScopedSndLock lock;
    SNDSTREAMSTATUS stream;
    if (SNDSTRM_status(m_sndstreamhandle, &stream) < 0)
        return false;
    SNDREQUESTSTATUS request;
    if (SNDSTRM_requeststatus(stream.currentrequest, &request) < 0)
        return false;
    // A movie without a sound track: the tap has ended and the request never got its header, so
    // nothing will play (else a silent movie with sound on would never end).
    if (request.state == 0 && m_audiotap && STREAM_isendofstream(m_audiotap))
        return true;
    // Gone (played out and freed), or read and played to its end; a request still waiting for its
    // header has no length yet and is not finished.
    return request.state == 3 || (request.state != 0 && request.timetoend <= 0);
}

// Leaves *ms untouched when it returns false.
bool AUDIO_PLAYER::GetPlayedTime(int *ms)
{
    if (m_sndstreamhandle < 0)
        return false;
    ScopedSndLock lock;
    SNDSTREAMSTATUS stream;
    if (SNDSTRM_status(m_sndstreamhandle, &stream) < 0)
        return false;
    SNDREQUESTSTATUS request;
    if (SNDSTRM_requeststatus(stream.currentrequest, &request) < 0)
        return false;
    *ms = request.currenttime;
    return true;
}

// ---- player ----

AV_PLAYER::AV_PLAYER(const char *file, int bufferSize, LOAD_ENUM load, SOUND_ENUM sound)
{
    Init(file, 0, bufferSize, 0, nullptr, 0, 0, 0, load, sound);
}

AV_PLAYER::AV_PLAYER(const void *block, int size, int bufferSize, SOUND_ENUM sound)
{
    Init(static_cast<const char *>(block), size, bufferSize, 0, nullptr, 0, 0, 0, FROM_MEM, sound);
}

// When the stream cannot be created, the buffer stays in *buffer and the destructor frees it.
bool AV_PLAYER::MakeStream(TAPSTRUCTtag **stream, void **buffer, const char *name, int size, int filters, int taps)
{
    *buffer = Alloc(name, size, 8);
    *stream = *buffer ? STREAM_create(2, filters, taps, *buffer, size) : nullptr;
    return *stream != nullptr;
}

int AV_PLAYER::Queue(TAPSTRUCTtag *stream, const char *source, int memSize, int offset)
{
    // In memory mode source is the movie's own bytes, not a file name, and offset is not used.
    if (m_LoadMode == FROM_MEM)
        return STREAM_queuemem(stream, const_cast<char *>(source), memSize, 0);
    return STREAM_queuefile(stream, source, offset, 0);
}

bool AV_PLAYER::Init(const char *video, int videoMemSize, int videoBufferSize, int videoOffset, const char *audio,
                     int audioMemSize, int audioBufferSize, int audioOffset, LOAD_ENUM load, SOUND_ENUM sound)
{
    // Without a running sound system the movie plays as if sound had been turned off.
    m_SndMode = Snd::System::IsInited() ? sound : SOUND_OFF;
    m_LoadMode = load;
    m_VideoFileName = video;
    m_AudioFileName = audio;
    m_SndFromDifferentFile = audio != nullptr;
    m_data_streamer.m_Streamer = this;
    if (!vidra_sys.IsInited() || !video)
        return false;
    const int scTap = m_SndMode == SOUND_OFF ? -1 : 0;
    if (m_SndFromDifferentFile)
    {
        if (!MakeStream(&m_VideoStream, &m_VideoStreamBuff, "AV::VideoStreamBuffer", videoBufferSize, 2, 1) ||
            !MakeStream(&m_AudioStream, &m_AudioStreambuff, "AV::AudioStreamBuffer", audioBufferSize, 2, 1))
            return false;
        // The tag begins with 'S' (0x53) and 'C' (0x43), which read as a little-endian number give
        // 0x4353 in the low 16 bits; the mask lets the other two tag bytes vary.
        STREAM_setfilter(m_AudioStream, 1, SC_TAG_MASK, SC_TAG_VALUE, scTap < 0 ? -1 : 1);
        STREAM_setfilter(m_AudioStream, 2, 0, 0, -2);
        // A preload only starts the reads here. GetFirstFrame takes the loaded blocks over and
        // queues them.
        if (load == PRELOAD)
        {
            m_AyncAudioFileHandle = ASYNCFILE_load(audio, 0);
            m_AyncVideoFileHandle = ASYNCFILE_load(video, 0);
        }
        else
        {
            m_AudioStreamRequestID = Queue(m_AudioStream, audio, audioMemSize, audioOffset);
            m_VideoStreamRequestID = Queue(m_VideoStream, video, videoMemSize, videoOffset);
        }
        return true;
    }
    if (!MakeStream(&m_VideoStream, &m_VideoStreamBuff, "AV::VideoStreamBuffer", videoBufferSize, 3, 2))
        return false;
    // With one file the audio stream is just another tap of the video stream and must not be
    // destroyed by itself; the destructor tells the two cases apart by m_SndFromDifferentFile.
    m_AudioStream = STREAM_taphandle(m_VideoStream, 2);
    // The streaming layer takes the first filter that matches, so the "SC" filter comes before
    // the one that sends everything else to the video tap (after it, the audio would never reach
    // its tap).
    STREAM_setfilter(m_VideoStream, 1, SC_TAG_MASK, SC_TAG_VALUE, scTap < 0 ? -1 : 2);
    STREAM_setfilter(m_VideoStream, 2, 0, 0, 1);
    if (load == PRELOAD)
        m_AyncVideoFileHandle = ASYNCFILE_load(video, 0);
    else
        m_VideoStreamRequestID = Queue(m_VideoStream, video, videoMemSize, videoOffset);
    return true;
}

// The order matters: the audio player plays from a stream's tap and goes before the streams, and
// the streams go before the buffers they were created in and the loaded blocks queued on them.
AV_PLAYER::~AV_PLAYER()
{
    Delete(m_pdecoder);
    Delete(m_ap);
    Delete(m_MSTimer);
    if (m_VideoStream)
        STREAM_destroy(m_VideoStream);
    if (m_SndFromDifferentFile && m_AudioStream)
        STREAM_destroy(m_AudioStream);
    for (int *handle : {&m_AyncVideoFileHandle, &m_AyncAudioFileHandle})
        if (*handle)
            ASYNCFILE_release(*handle, nullptr, nullptr); // a load never taken over
    // The preloaded blocks came from the file system, so they go back through its allocator and
    // not through the library's Free.
    FILESYSOPTS opts{};
    opts.size = sizeof(opts);
    FILE_getopts(&opts);
    for (void *data : {m_VideoData, m_AudioData})
        if (data && opts.allocator)
            opts.allocator->Free(data, 0);
    Free(m_VideoStreamBuff);
    Free(m_AudioStreambuff);
}

// Works once: when a decoder exists it returns null. The audio player is made before the first
// decode because that decode already fetches chunks, and GetVIDRAChunk decides by m_trackingaudio
// whether to throw audio chunks away.
FRAME *AV_PLAYER::GetFirstFrame(unsigned int maxFramesOutstanding, int videoLatencyMs)
{
    if (!m_VideoStream || m_pdecoder)
        return nullptr;
    STREAM_setpriority(m_VideoStream, 151, 51);
    if (m_SndFromDifferentFile && m_AudioStream)
        STREAM_setpriority(m_AudioStream, 151, 51);
    struct Load
    {
        int *handle;
        void **data;
        TAPSTRUCTtag *stream;
        int *request;
    } loads[] = {{&m_AyncAudioFileHandle, &m_AudioData, m_AudioStream, &m_AudioStreamRequestID},
                 {&m_AyncVideoFileHandle, &m_VideoData, m_VideoStream, &m_VideoStreamRequestID}};
    // ASYNCFILE_release hands over the loaded block and its size. The handle is zeroed so that the
    // destructor does not release it again; without a preload both handles are 0 and the loop does
    // nothing.
    for (Load &l : loads)
    {
        if (!*l.handle)
            continue;
        int size = 0;
        ASYNCFILE_release(*l.handle, l.data, &size);
        *l.handle = 0;
        if (*l.data && size > 0)
            *l.request = STREAM_queuemem(l.stream, *l.data, size, 0);
    }
    // With one file a single request feeds both taps, so the audio player must follow the video's
    // request.
    if (!m_SndFromDifferentFile)
        m_AudioStreamRequestID = m_VideoStreamRequestID;
    if (m_SndMode == SOUND_ON && !m_ap)
    {
        m_ap = New<AUDIO_PLAYER>(m_AudioStream, m_AudioStreamRequestID);
        m_trackingaudio = m_ap && m_ap->HasStream() ? 1 : 0;
    }
    CODEC_IDATA idata;
    idata.m_Streamer = &m_data_streamer;
    idata.m_GetDataFunc = &StaticGetVIDRAChunk;
    idata.m_ReleaseDataFunc = &StaticReleaseVIDRAChunk;
    idata.m_MaxFramesOutstanding = maxFramesOutstanding;
    m_pdecoder = New<DECODER>(&idata);
    if (!m_pdecoder)
        return nullptr;
    FRAME *first = m_pdecoder->GetFrame(0);
    m_CurFrame = m_pdecoder->GetCurrentFrameNumber();
    m_CurVIDRAFrame = first;
    // The clock is made after the first decode, so the time spent waiting for that picture does
    // not count as movie time.
    m_MSTimer = New<AV_MS_TIMER>();
    if (m_MSTimer)
    {
        m_MSTimer->Update();
        m_refms = m_MSTimer->GetMs();
    }
    m_filterederror = 0;
    m_oldaudiotime = 0;
    m_VideoLatencyInMs = videoLatencyMs;
    if (m_ap)
        m_ap->StartSound();
    SetSpeed(4096);
    return first;
}

void AV_PLAYER::UseAudioPlayer(AUDIO_PLAYER *ap)
{
    Delete(m_ap);
    m_ap = ap;
    m_trackingaudio = ap ? 1 : 0;
}

// Returns movie time in ms, counted on the timer from m_refms. Sound that is ahead gives a
// positive error, which moves m_refms back and so the movie time forward; sound that is behind
// does the reverse.
int AV_PLAYER::SyncedAudioTime()
{
    if (!m_MSTimer)
        return 0;
    m_MSTimer->Update();
    int videoms = int(m_MSTimer->GetMs() - m_refms);
    if (m_trackingaudio && m_ap)
    {
        int played = 0;
        bool ok = m_ap->GetPlayedTime(&played);
        int audioms = played - SNDPROFILE_outputlatency();
        // A reading counts only when the audio time has grown, so that asking again between two
        // sound updates does not add the same error twice.
        if (ok && audioms > m_oldaudiotime)
        {
            m_oldaudiotime = audioms;
            int error = audioms - videoms;
            // A leaky sum: a steady error settles at about eight times its size, so up to 33 ms is
            // tolerated. With a steady 40 ms it runs 40, 75, 106 and on to 258 and 266; the last
            // passes 264, and the clock shifts by 266 / 8 = 33 ms.
            m_filterederror = m_filterederror - m_filterederror / 8 + error;
        }
    }
    if (m_filterederror > SYNC_THRESHOLD_MS || m_filterederror < -SYNC_THRESHOLD_MS)
    {
        m_refms -= unsigned(m_filterederror / 8);
        m_filterederror = 0;
        videoms = int(m_MSTimer->GetMs() - m_refms);
    }
    return videoms;
}

// Also leaves the wanted frame in m_GoalFrame, to be read with GetGoalFrame. At 15 frames a
// second, 500 ms gives 7.5, so a decode is due while m_CurFrame is 7 or less.
bool AV_PLAYER::IsTimeForDecode()
{
    if (!m_pdecoder)
        return false;
    unsigned int ms = unsigned(SyncedAudioTime() + m_VideoLatencyInMs);
    m_GoalFrame = float(ms) * 0.001f * m_pdecoder->GetFrameRate();
    return m_GoalFrame > float(m_CurFrame);
}

FRAME *AV_PLAYER::GetFrame(float goal)
{
    if (!m_pdecoder)
        return nullptr;
    m_GoalFrame = goal;
    // The fraction is cut off, so a goal of 7.5 asks for frame 7. The codec may skip chunks on the
    // way, which is why the frame number is read back from it.
    FRAME *frame = m_pdecoder->GetFrame(unsigned(goal));
    m_CurFrame = m_pdecoder->GetCurrentFrameNumber();
    m_CurVIDRAFrame = frame;
    return frame;
}

void AV_PLAYER::ReleaseFrame(FRAME *frame)
{
    if (m_pdecoder)
        m_pdecoder->ReleaseFrame(frame);
}

// The cap 0x4000 is four times normal speed. The sound and the timer must get the same value, or
// SyncedAudioTime would see an error that keeps growing.
void AV_PLAYER::SetSpeed(unsigned int speed)
{
    if (speed > MAX_SPEED)
        speed = MAX_SPEED;
    m_Speed = speed;
    if (m_ap)
        m_ap->SetSpeed(speed);
    if (m_MSTimer)
        m_MSTimer->SetSpeed(speed);
}

void AV_PLAYER::SetVol(unsigned int volume)
{
    if (m_ap)
        m_ap->SetVol(volume);
}

// Without an audio player there is no sound to wait for, so the answer is true.
bool AV_PLAYER::IsAudioFinished()
{
    return m_ap ? m_ap->IsAudioFinished() : true;
}

bool AV_PLAYER::IsVideoDamaged() const
{
    return m_VideoStream && STREAM_isdamaged(m_VideoStream);
}

// Blocks until a video chunk arrives or the stream ends; *out stays null at the end. While the
// decoder has no codec, the chunk's type also chooses one.
void AV_PLAYER::GetVIDRAChunk(DECODER *decoder, CHUNK **out)
{
    *out = nullptr;
    STREAMCHUNKHDR *header = nullptr;
    CODEC_TYPE type = NONE_CODEC;
    for (;;)
    {
        header = STREAM_get(m_VideoStream);
        SYNCTASK_run();
        if (header)
        {
            const uint8_t *bytes = reinterpret_cast<const uint8_t *>(header);
            uint32_t size = ReadU32LE(bytes + 4);
            uint32_t tag = ReadTag(bytes);
            type = NONE_CODEC;
            if (size >= 8)
            {
                // Later tests override earlier ones, so a head chunk is taken as such even when
                // the plain VP6 test accepts its tag too.
                if (MAD_CODEC_is_chunk_for_codec(tag))
                    type = MAD_CODEC;
                if (VP6_CODEC_is_chunk_for_codec(tag))
                    type = VP6_CODEC;
                if (VP6_CODEC_is_head_chunk_for_codec(tag))
                    type = VP6_HEAD_CODEC;
            }
            if (type != NONE_CODEC)
                break;
            STREAM_release(m_VideoStream, header); // not video, or a header too short to hold one
            continue;
        }
        if (STREAM_isendofstream(m_VideoStream))
            return;
        // Audio chunks nobody plays would fill the ring and starve the video: give them back.
        if (!m_trackingaudio && !m_SndFromDifferentFile && m_AudioStream)
            while (STREAMCHUNKHDR *audio = STREAM_get(m_AudioStream))
                STREAM_release(m_AudioStream, audio);
        THREAD_yield(0);
    }
    // The two slots are used in turn, slot 0 first. The second fetch after a chunk overwrites its
    // slot, so the chunk must be released by then or its header can no longer be given back.
    m_CurChunk ^= 1;
    CHUNK *chunk = &m_ChunkPool[m_CurChunk];
    chunk->m_UserChunkData = header;
    chunk->m_DataToDecode = reinterpret_cast<const uint8_t *>(header);
    chunk->m_DataToDecodeSize = ReadU32LE(chunk->m_DataToDecode + 4);
    *out = chunk;
    // Once a codec is in place it gets every video chunk, whatever its type, and must cope with
    // tags that are not its own.
    if (decoder->HasCodec())
        return;
    CODEC *codec = nullptr;
    if (type == MAD_CODEC)
        codec = MAD_CODEC_create();
    else if (type == VP6_HEAD_CODEC)
        codec = VP6_CODEC_create();
    // ChooseCodec has already stored the codec in the decoder, so a failed Init is undone there,
    // which also deletes the codec.
    if (codec && decoder->ChooseCodec(codec, chunk) != CODEC::INIT_OK)
        decoder->FreeChosenCodec();
}

void AV_PLAYER::ReleaseVIDRAChunk(CHUNK *chunk)
{
    if (chunk && chunk->m_UserChunkData)
    {
        STREAM_release(m_VideoStream, static_cast<STREAMCHUNKHDR *>(chunk->m_UserChunkData));
        // Cleared so that a second release of the same chunk does nothing.
        chunk->m_UserChunkData = nullptr;
    }
}

void AV_PLAYER::StaticGetVIDRAChunk(DECODER *decoder, STREAMER *streamer, CHUNK **chunk)
{
    static_cast<AV_PLAYER *>(streamer->m_Streamer)->GetVIDRAChunk(decoder, chunk);
}

void AV_PLAYER::StaticReleaseVIDRAChunk(DECODER *, STREAMER *streamer, CHUNK *chunk)
{
    static_cast<AV_PLAYER *>(streamer->m_Streamer)->ReleaseVIDRAChunk(chunk);
}
} // namespace Vidra
