#pragma once
// The two clocks of the program and the Timer value they are kept in.
// Real time advances with the frame loop's measured time, quantised to 1/3600 s so that an input
// recording replays it exactly; it drives the scheduler, the front end and sound. World time
// follows the simulation's own clock once per frame. Main thread only.

// Truncates toward zero as a cast does, but a value past the int range gives its nearest end and
// NaN gives 0, where the cast is undefined.
constexpr int TruncateToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return 0x7FFFFFFF;
    if (value <= -2147483648.0f)
        return -0x7FFFFFFF - 1;
    return static_cast<int>(value);
}

// A point or span of time in 1/4000-s ticks. 0 and 0x7FFFFFFF both mean "no time" to the
// formatting below. Sums and differences wrap modulo 2^32: a clock that runs past 2^31 ticks
// (6.2 days) wraps, and a span taken as the difference of two Timers stays right across the wrap
// as long as it is shorter than that.
class Timer
{
  public:
    static constexpr int kTicksPerSecond = 4000;
    static constexpr int kNoTime = 0x7FFFFFFF;

    constexpr Timer() = default;
    explicit constexpr Timer(int ticks) : mStart(ticks) {}

    // Rounds to the nearest tick (truncated after adding one half); saturates at the ends of the
    // count, NaN gives 0.
    Timer &SetTime(float seconds)
    {
        mStart = TruncateToInt(seconds * 4000.0f + 0.5f);
        return *this;
    }
    float GetSeconds() const { return static_cast<float>(mStart) * 0.00025f; }
    int GetPackedTime() const { return mStart; }
    void SetPackedTime(int ticks) { mStart = ticks; }

    Timer operator+(const Timer &t) const
    {
        return Timer(Wrap(static_cast<unsigned>(mStart) + static_cast<unsigned>(t.mStart)));
    }
    Timer operator-(const Timer &t) const
    {
        return Timer(Wrap(static_cast<unsigned>(mStart) - static_cast<unsigned>(t.mStart)));
    }
    Timer &operator+=(const Timer &t)
    {
        *this = *this + t;
        return *this;
    }
    bool operator==(const Timer &t) const = default;

    void GetHoursMinsSeconds(int *hours, int *minutes, int *seconds, int *milliseconds) const;
    // Race-time text by the current language; see the free PrintToString for buffer and flags.
    void PrintToString(char *buffer, int flags) const;

    int mStart = 0;

  private:
    static constexpr int Wrap(unsigned ticks) { return static_cast<int>(ticks); }
};

// Race-time text flags.
constexpr int TIMER_PRINT_MINUS = 1;
constexpr int TIMER_PRINT_PLUS = 2;           // only when the minus flag is clear
constexpr int TIMER_PRINT_GROW = 8;           // the sign lengthens the text instead of dropping its last character
constexpr int TIMER_PRINT_NO_HUNDREDTHS = 16; // when the hours are 0, drop the hundredths and their separator

// Writes the form chosen by the first non-zero field, with the separators of the current
// language, terminated. The buffer needs 10 bytes (eight characters, a grown sign, the zero).
void PrintToString(char *buffer, int flags, int hours, int minutes, int seconds, int hundredths);

// Writes exactly digits characters of value, rightmost first; without leading zeros a zero digit
// with no higher digits left is a blank. No terminator.
void IntToString2(char *destination, int value, int digits, bool leadingZeros);

enum VIDEO_MODE
{
    MODE_PAL = 0,
    MODE_PAL60 = 1,
    MODE_NTSC = 2,
};

extern VIDEO_MODE CurrentVideoMode;
VIDEO_MODE GetVideoMode();
VIDEO_MODE SetVideoMode(VIDEO_MODE mode); // returns the previous mode
// Seconds of one video frame: 0.02 in MODE_PAL, 1/60 in the others.
float GetVideoFrameTime();

// Real time. RealTimer wraps after 6.2 days: users take spans of it as Timer differences.
extern Timer RealTimer;
extern float RealTimeElapsed;
extern int RealTimeElapsedQuantized; // 1/3600-s units
extern float RealTimeElapsedError;
extern float MaxTicksPerTimestep; // video frames
extern int RealTimeFrames;
extern int RealTime;
extern int RealTimeFramesElapsed;
extern float RealTimeElapsedFrame;
extern int RealLoopCounter;
extern float LimitMinimumVideoTimeElapsed;
extern const float DefaultLimitMinimumVideoTimeElapsed;

// World time.
extern Timer WorldTimer;
extern float WorldTimeSeconds;
extern float WorldTimeElapsed;
extern int WorldTimeFrames;
extern int WorldTime;
extern int WorldTimeFramesElapsed;
extern float WorldTimeElapsedFrame;
extern int WorldLoopCounter;
extern int NeedToPrepareWorldTimestep;

int GetQuantizedRealTimeElapsed(float seconds);
float GetRealTimeElapsedFromQuantized(int quantized);

void PrepareRealTimestep(float seconds);
void AdvanceRealTime();
void PrepareWorldTimestep(float seconds);
void AdvanceWorldTime();
void ResetWorldTime();

// Seconds of video frames shown (the renderer's count), plus the time since the last count, at
// most one frame. For timing measurements only: it does not go through the input recording.
float GetDebugRealTime();
