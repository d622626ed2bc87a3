#pragma once
// SndStrmWrapper: one sound-library stream with its buffer in the audio memory, and the game's
// calls on it. Owns the buffer (freed with the stream) and the library stream (handle -1 while
// there is none). Every call that reaches the library stream, queue, purge, hold, create and
// destroy included, is made under the library's nesting lock: the library's stream service and
// the streaming layer's reads run beside the main thread here. Main thread only.
struct SNDSTREAMSTATUS;
struct SNDREQUESTSTATUS;

class SndStrmWrapper
{
  public:
    SndStrmWrapper() = default;
    SndStrmWrapper(const SndStrmWrapper &) = delete;
    SndStrmWrapper &operator=(const SndStrmWrapper &) = delete;
    // Stops and destroys the stream and frees its buffer.
    ~SndStrmWrapper();

    // A stream of maxRequests requests and maxChunks chunks over buffersize bytes of data, its
    // buffer taken from the audio memory ("AUD:Stream buffer"); the handle, or the library's
    // negative error (the buffer is then freed). A new stream is silent until its user sets a volume.
    int Create(int maxChunks, int maxRequests, int buffersize);
    int CreateStream(int maxChunks, int maxRequests, char *pmem, int buffersize, void *pplayopts);

    bool IsPlaying();
    // Milliseconds of the current request: played, and left to its end.
    int GetCurrentTime();
    int GetTimeRemaining();
    // Milliseconds buffered; 0 when the status cannot be read.
    int GetTimeBuffered();
    // Nothing left to queue for: no request, or the one left is gone or within 99 ms of its end.
    bool AlmostDone();

    // Drop every queued request; 0, or -3 when the library refuses.
    int Stop();
    int PurgeStream();
    // Queue a file from a byte offset, or a memory block from offset x 128 bytes; the request
    // handle or the library's error. holdtime: ms of data buffered before playing, -1 holds.
    int AddToStream(const char *filename, long offset, int holdtime);
    int AddToStream(int holdtime, void *paddr, int length, int offset);
    int ModifyHold(int sndrequesthandle, int holdtime);

    // vol on 0..127 at once, or with bramp faded over 250 ms as RampVol.
    int SetVol(int vol, bool bramp);
    // vol on 0..100 faded over time ms; 0, -5 for a negative time (nothing changes), -3 when the
    // library refuses.
    int RampVol(int vol, int time);
    // Azimuth in the game's binary angle, 65536 to a turn.
    int SetAz(int Azimuth);
    // Low-pass cut-off in Hz.
    int SetLowPass(int lowpass);
    int GetStatus(SNDSTREAMSTATUS *sss);
    int GetRequestStatus(int sndrequesthandle, SNDREQUESTSTATUS *psrs);
    // The request is off the stream: played out, purged, or ended by a bad read or chunk.
    bool IsRequestGone(int sndrequesthandle);
    // Everything queued has been read and parsed: nothing more will be buffered.
    bool IsStarved();
    // Playback frozen in place (pitch 0) and back to normal speed.
    int Pause();
    int Resume();
    // Purges, lets outstanding reads drain for 20 ticks of the 100-Hz timer, then destroys the
    // library stream. The buffer stays until the destructor.
    void DestroyStream();

    char *m_buffer = nullptr;
    int m_BufferSize = 0;
    int m_handle = -1;
    int m_vol = 0; // the last volume set: 0..127 by SetVol, 0..100 by RampVol
};
