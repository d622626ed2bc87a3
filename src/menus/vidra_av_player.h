#pragma once
// The movie library's player: streams a movie (one file holding video and "SC" audio chunks, or
// separate video and audio files) through the streaming layer, hands the video chunks to the
// decoder, plays the audio through the sound library's tap streams and paces decoding on the
// audio clock (a filtered error, corrected only beyond 264 ms). Everything it needs is allocated
// when it opens and when the first frame is asked for; playback allocates nothing. Main thread
// only; every sound call is made under the sound library's lock.
#include "menus/vidra.h"

#include <cstdint>

struct TAPSTRUCTtag;
struct STREAMCHUNKHDR;

namespace Vidra
{
// Milliseconds of movie time on the console time base, scaled by a 4.12 speed (0 pauses).
class AV_MS_TIMER
{
  public:
    AV_MS_TIMER();
    void Update();
    void SetSpeed(unsigned int speed);
    unsigned int GetMs() const;

  private:
    int64_t m_OldTime;
    uint64_t m_AccTime = 0; // console-timer ticks, scaled by speed
    unsigned int m_Speed = 4096;
};

// The audio track: a sound stream fed from the player's audio tap.
class AUDIO_PLAYER
{
  public:
    AUDIO_PLAYER(TAPSTRUCTtag *tap, int requestId);
    virtual ~AUDIO_PLAYER();
    AUDIO_PLAYER(const AUDIO_PLAYER &) = delete;
    AUDIO_PLAYER &operator=(const AUDIO_PLAYER &) = delete;

    virtual void StartSound();
    virtual void SetVol(unsigned int volume);
    virtual void SetSpeed(unsigned int speed);
    virtual bool IsAudioFinished();
    // The current request's played time in ms; false when a status call failed.
    virtual bool GetPlayedTime(int *ms);
    bool HasStream() const { return m_sndstreamhandle >= 0; }

  protected:
    AUDIO_PLAYER() = default; // no sound stream (fakes)

  private:
    float m_speed = 1.0f;
    void *m_audiobuff = nullptr;
    TAPSTRUCTtag *m_audiotap = nullptr;
    int m_sndstreamhandle = -1;
    int m_sndrequesthandle = -1;
};

class AV_PLAYER
{
  public:
    enum LOAD_ENUM
    {
        STREAM = 0,
        PRELOAD = 1,
        FROM_MEM = 2,
    };
    enum SOUND_ENUM
    {
        SOUND_ON = 0,
        SOUND_OFF = 1,
    };
    static constexpr unsigned int MAX_SPEED = 0x4000;
    static constexpr int SYNC_THRESHOLD_MS = 264;

    // One file holding video and audio (in FROM_MEM the name is the block, read to its end chunk).
    AV_PLAYER(const char *file, int bufferSize, LOAD_ENUM load, SOUND_ENUM sound);
    // A one-file movie in memory of a known size.
    AV_PLAYER(const void *block, int size, int bufferSize, SOUND_ENUM sound);
    AV_PLAYER() = default;
    ~AV_PLAYER();
    AV_PLAYER(const AV_PLAYER &) = delete;
    AV_PLAYER &operator=(const AV_PLAYER &) = delete;

    // False when a stream buffer could not be had (the movie then has no frames).
    bool Init(const char *video, int videoMemSize, int videoBufferSize, int videoOffset, const char *audio,
              int audioMemSize, int audioBufferSize, int audioOffset, LOAD_ENUM load, SOUND_ENUM sound);

    FRAME *GetFirstFrame(unsigned int maxFramesOutstanding, int videoLatencyMs);
    bool IsTimeForDecode();
    FRAME *GetFrame(float goal);
    void ReleaseFrame(FRAME *frame);
    unsigned int GetCurFrame() const { return m_CurFrame; }
    float GetGoalFrame() const { return m_GoalFrame; }
    DECODER *GetDecoder() const { return m_pdecoder; }
    TAPSTRUCTtag *GetVideoStreamHandle() const { return m_VideoStream; }

    void SetSpeed(unsigned int speed);
    void Pause() { SetSpeed(0); }
    void UnPause() { SetSpeed(4096); }
    void SetVol(unsigned int volume);
    bool IsAudioFinished();
    // The video's stream ended at damaged data (a corrupt chunk header or a cut chunk).
    bool IsVideoDamaged() const;
    int SyncedAudioTime();
    SOUND_ENUM GetSoundMode() const { return m_SndMode; }
    unsigned int GetSpeed() const { return m_Speed; }

    // Tests and tools: follows this audio player (owned from now on) in place of one made from
    // the stream.
    void UseAudioPlayer(AUDIO_PLAYER *ap);

    void GetVIDRAChunk(DECODER *decoder, CHUNK **chunk);
    void ReleaseVIDRAChunk(CHUNK *chunk);
    static void StaticGetVIDRAChunk(DECODER *decoder, STREAMER *streamer, CHUNK **chunk);
    static void StaticReleaseVIDRAChunk(DECODER *decoder, STREAMER *streamer, CHUNK *chunk);

  private:
    bool MakeStream(TAPSTRUCTtag **stream, void **buffer, const char *name, int size, int filters, int taps);
    int Queue(TAPSTRUCTtag *stream, const char *source, int memSize, int offset);

    AUDIO_PLAYER *m_ap = nullptr;
    void *m_VideoStreamBuff = nullptr;
    void *m_AudioStreambuff = nullptr;
    const char *m_VideoFileName = nullptr;
    const char *m_AudioFileName = nullptr;
    bool m_SndFromDifferentFile = false;
    LOAD_ENUM m_LoadMode = STREAM;
    SOUND_ENUM m_SndMode = SOUND_OFF;
    void *m_VideoData = nullptr;
    int m_AyncVideoFileHandle = 0;
    void *m_AudioData = nullptr;
    int m_AyncAudioFileHandle = 0;
    TAPSTRUCTtag *m_VideoStream = nullptr;
    TAPSTRUCTtag *m_AudioStream = nullptr;
    int m_VideoStreamRequestID = 0;
    int m_AudioStreamRequestID = 0;
    int m_VideoLatencyInMs = 0;
    unsigned int m_CurFrame = 0;
    float m_GoalFrame = 0.0f;
    unsigned int m_refms = 0;
    int m_oldaudiotime = 0;
    int m_trackingaudio = 0;
    int m_filterederror = 0;
    AV_MS_TIMER *m_MSTimer = nullptr;
    STREAMER m_data_streamer;
    DECODER *m_pdecoder = nullptr;
    FRAME *m_CurVIDRAFrame = nullptr;
    CHUNK m_ChunkPool[2];
    int m_CurChunk = 1;
    unsigned int m_Speed = 4096;
};
} // namespace Vidra
