#pragma once
// SFXObj_NISStream: the cut-scene stream object (index 5 of the main state). When a cut-scene has
// loaded it selects the scene's sound-effect stream through the selection functions of speech
// module 0, asks that module to queue it, sets the mixer triggers and the music object's
// cut-scene flag, starts the stream once both the animation and the buffered stream are ready
// (in either order), and feeds the stream's clock to the cut-scene's callback every frame while it
// plays. The scene names are the cut-scene name table, rebuilt at every InitSFX. Owns nothing;
// registers itself with the sound manager while it lives. Main thread only.
#include "sfx/carsfx.h"

class SFXObj_NISStream : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kObjectID = 0x40000050;

    // Mixer outputs (1 and 2, read by speech module 0 for the stream's volume) and output words.
    enum eVOL_NISSTREAMS
    {
        eAZI_NIS_AZI = 0,
        eVOL_NIS_INTRO = 1,
        eVOL_NIS_END = 2,
        eVOL_GAMEBREAKER_NOS = 3,
        eVOL_COLLISION_SWEETENER = 4,
        eVOL_STORM = 5,
        eTRG_NISPLAYTOGGLE = 6, // 32767 while a start or blacklist scene is queued or plays
        eTRG_END_NIS = 7,       // 32767 while an end scene is queued or plays
    };

    // The scene's clock: its anim id and the stream's current time in ms.
    using ElapsedTimeCallback = void (*)(unsigned int anim, int ms);

    SFXObj_NISStream();
    ~SFXObj_NISStream() override;

    // Connects the mixer, rebuilds the name table, clears both ready flags and registers.
    void InitSFX() override;
    void UpdateParams(float dt) override;

    // The sound manager's request: keeps cb as the scene's clock.
    void QueueNISStream(unsigned int anim, int track, ElapsedTimeCallback cb, bool buttonThrough);
    // Whether speech module 0 took the stream; a scene the name table lacks queues nothing.
    bool QueueNISStream(unsigned int anim, int track, bool buttonThrough, bool keepCallback);
    // The cut-scene's animation has started.
    void StartNIS();
    // The cut-scene or its stream has ended: triggers, clock and music flag cleared.
    void NISActivityDone();

    static void StopStream();
    // Speech module 0's callback once the queued stream is buffered.
    static void PlayNISStream();

    // Track 1 to 13 selects bit track - 1; any other track 0x2000.
    static int TrackSelector(int track);

    bool m_bNISAnimationReady = false;
    bool m_bBackupStreamCleared = true;
    unsigned int m_animid = 0;
    ElapsedTimeCallback m_mselapsedtimecb = nullptr;

    static inline bool m_bNISAudioStreamReady = false;
    static inline bool m_bIsButtonThrough = false;
    static inline int m_mstimeelapsed = -1;    // ms; -1 when no scene plays
    static inline int m_mslengthofstream = -1; // ms left at the start; -1 none, 0 still to be measured

  private:
    void SetMusicNISPlaying(bool playing);
    void StartStream();
    void FeedClock();
};

// The last start or blacklist cut-scene queued, and whether the last one queued was one; read by
// the sound manager's button-through.
inline unsigned int g_laststartanimid = 0;
inline bool g_bWasLastNISaStart = false;
