#pragma once
// The input recording (joylog): every value the game consumes that could differ between two runs
// is recorded while capturing and read back while replaying. Main thread only.
// TODO: the input-recording work completes this (the capture and replay files, buffers, the
// throttle, the read-ahead scan); until then neither capture nor replay is ever on.

enum JoylogChannel
{
    JOYLOG_CHANNEL_NONE = 0,
    JOYLOG_CHANNEL_CONFIG = 1,
    JOYLOG_CHANNEL_JOYEVENTS = 2,
    JOYLOG_CHANNEL_TIMESTEP = 3,
    JOYLOG_CHANNEL_CHECKSUM = 4,
    JOYLOG_CHANNEL_LOOP_COUNTER = 5,
    JOYLOG_CHANNEL_QUEUEDFILE_STATUS = 6,
    JOYLOG_CHANNEL_QUEUEDFILENAME = 7,
    JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS = 8,
    JOYLOG_CHANNEL_MEMORY_CARD = 9,
    JOYLOG_CHANNEL_RANDOM = 10,
    JOYLOG_CHANNEL_PRINTF = 11,
    JOYLOG_CHANNEL_SOUND_LOADING = 12,
    JOYLOG_CHANNEL_PATHFINDER_TIMEOUT = 13,
};

class Joylog
{
  public:
    static bool IsCapturing() { return CapturingFlag; }
    static bool IsReplaying() { return ReplayingFlag; }
    // Records value in its low bits; nothing unless capturing.
    static void AddData(int value, int bits, JoylogChannel channel);
    // The next recorded value of the channel; 0 when not replaying.
    static int GetData(int bits, JoylogChannel channel);

    static bool ReplayingFlag;
    static bool CapturingFlag;
};
