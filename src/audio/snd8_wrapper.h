#pragma once
// JVXSND8Wrapper: the game's one point of contact with the sound library's start-up. It makes the
// PLEXO slot pool and the library heap in the audio pool, sets every library option in a fixed
// order, starts the library, and later switches its output between mono, stereo and surround,
// keeping the console's stored sound mode in step so that the options screen, the memory-card
// load and the console agree. The sound manager makes exactly one, at start-up; it is never
// destroyed while the program runs. Main thread only.
#include "audio/audio_memory.h"

// A fixed type: a mode read from the memory card may name none of these and is checked.
enum eSndAudioMode : int
{
    AUDIO_MODE_MONO = 0,
    AUDIO_MODE_STEREO = 1,
    AUDIO_MODE_SURROUND = 2, // the matrix-coded surround output
    AUDIO_MODE_MIN = 0,
    AUDIO_MODE_MAX = 2,
};

// Hz, the main device's output rate.
constexpr int MAIN_SAMPLERATE = 32000;

class JVXSND8Wrapper : public AudioMemBase
{
  public:
    JVXSND8Wrapper();
    // Deletes the PLEXO slot pool; the library heap is not freed.
    ~JVXSND8Wrapper() override;

    // Starts the library; false only when sound is disabled. The library's own results are not
    // looked at.
    bool Initialize();
    // Before each in-game load: applies the current mode and re-initialises the library.
    void ReInit();
    void Update();

    // Stereo when sound is disabled; otherwise what the console's stored sound mode allows.
    eSndAudioMode GetDefaultPlatformAudioMode();
    // Stores the mode in the console's sound mode and applies it to the library.
    eSndAudioMode SetAudioRenderMode(eSndAudioMode mode);
    // Only the library's output mode; a value outside the three modes changes nothing.
    eSndAudioMode SetSnd8RenderMode(eSndAudioMode mode);
    // The mode of a loaded profile, limited by what the console allows; the library output
    // follows at the next ReInit.
    eSndAudioMode SetAudioModeFromMemoryCard(eSndAudioMode mode);

    void *m_pSoundHeap;  // the library heap, in the audio pool
    void *m_pStreamBuff; // no separate stream buffer is made
    int m_nHeapSize;     // bytes
    int m_nStreamSize;
    eSndAudioMode m_eCurrentAudioMode; // in force
    eSndAudioMode m_eLastAudioMode;    // the platform default found at start-up
};
