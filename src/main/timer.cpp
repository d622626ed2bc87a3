/*
 * Keeps two clocks, each moved in two phases: a Prepare call fixes the length of the step and the
 * matching Advance call adds it to the counters. The real step comes from measured time or, in a
 * replay, from the input recording, and is held in whole 1/3600 s units. World time is copied from
 * the simulation clock, and only its frame counters are summed from the prepared seconds. The
 * remaining code splits Timer ticks into fields and writes them as text with the separators of the
 * current language.
 */
#include "main/timer.h"

#include "host/os_time.h"
#include "input/joylog.h"
#include "render/frame_counter.h"
#include "sim/sim.h"
#include "ui/language.h"

#include <cstdint>
#include <cstring>

VIDEO_MODE CurrentVideoMode = MODE_NTSC;

Timer RealTimer;
float RealTimeElapsed = 2.0f / 30.0f;
int RealTimeElapsedQuantized = 0;
// Seconds the last step left over, added to the next measured time; negative when the step was
// rounded up.
float RealTimeElapsedError = 0.0f;
float MaxTicksPerTimestep = 4.0f;
int RealTimeFrames = 1;
int RealTime = 1;
int RealTimeFramesElapsed = 2;
// Seconds not yet counted as a whole 1/60 s frame.
float RealTimeElapsedFrame = 0.0f;
int RealLoopCounter = 0;
const float DefaultLimitMinimumVideoTimeElapsed = 1.0f / 60.0f;
float LimitMinimumVideoTimeElapsed = 1.0f / 60.0f;

Timer WorldTimer;
float WorldTimeSeconds = 1.0f;
float WorldTimeElapsed = 0.0f;
int WorldTimeFrames = 1;
int WorldTime = 1;
int WorldTimeFramesElapsed = 0;
float WorldTimeElapsedFrame = 0.0f;
int WorldLoopCounter = 100000;
// Starts set so that the first PrepareWorldTimestep is accepted.
int NeedToPrepareWorldTimestep = 1;

VIDEO_MODE GetVideoMode()
{
    return CurrentVideoMode;
}

VIDEO_MODE SetVideoMode(VIDEO_MODE mode)
{
    VIDEO_MODE previous = CurrentVideoMode;
    CurrentVideoMode = mode;
    return previous;
}

float GetVideoFrameTime()
{
    return CurrentVideoMode == MODE_PAL ? 0.02f : 1.0f / 60.0f;
}

int GetQuantizedRealTimeElapsed(float seconds)
{
    // Adding one half rounds a non-negative time to the nearest unit: 0.0167 s is 60.12 units and
    // gives 60.
    return TruncateToInt(seconds * 3600.0f + 0.5f);
}

float GetRealTimeElapsedFromQuantized(int quantized)
{
    return static_cast<float>(quantized) * 0.00027777778f;
}

void PrepareRealTimestep(float seconds)
{
    int quantized;
    if (Joylog::IsReplaying())
    {
        // A replay ignores the measured seconds and leaves the carry as it was. The two reads must
        // match the order and widths of the two writes below.
        quantized = Joylog::GetData(16, JOYLOG_CHANNEL_TIMESTEP);
        // Read only to keep the recording in step.
        Joylog::GetData(4, JOYLOG_CHANNEL_LOOP_COUNTER);
    }
    else
    {
        // The part above the cap is lost; only what quantising cuts goes into the carry.
        float t = seconds + RealTimeElapsedError;
        // With the default of 4 frames this is 1/15 s, or 0.08 s in MODE_PAL.
        float limit = MaxTicksPerTimestep * GetVideoFrameTime();
        if (t > limit)
            t = limit;
        quantized = GetQuantizedRealTimeElapsed(t);
        Timer step;
        step.SetTime(GetRealTimeElapsedFromQuantized(quantized));
        // The carry is taken against the step in whole Timer ticks, as that is what
        // AdvanceRealTime adds to RealTimer. For t = 0.0167, 60 units become 67 ticks or 0.01675
        // s, so the carry is -0.00005 s.
        RealTimeElapsedError = t - static_cast<float>(step.mStart) * 0.00025f;
        // Under the default cap the value is at most 240, or 288 in MODE_PAL, and so fits the 16
        // bits.
        Joylog::AddData(quantized, 16, JOYLOG_CHANNEL_TIMESTEP);
        Joylog::AddData(RealLoopCounter & 0xF, 4, JOYLOG_CHANNEL_LOOP_COUNTER);
    }
    RealTimeElapsedQuantized = quantized;
    RealTimeElapsed = GetRealTimeElapsedFromQuantized(quantized);
}

void AdvanceRealTime()
{
    float s = RealTimeElapsedFrame + RealTimeElapsed;
    // Frames are counted at 60 a second in every video mode. With no carry, a 0.04 s step is 2.4
    // frames: 2 are counted and about 0.0067 s is carried.
    int frames = static_cast<int>(s * 60.0f);
    RealTimeElapsedFrame = s - static_cast<float>(frames) * (1.0f / 60.0f);
    // At least one frame a step; the carried fraction is deliberately not reduced for it.
    if (frames == 0)
        frames = 1;
    RealTimeFramesElapsed = frames;
    RealTimeFrames += frames;
    RealTime += frames;
    Timer step;
    // Rounds to ticks exactly as PrepareRealTimestep did, so its carry stays true to what
    // RealTimer gains.
    step.SetTime(RealTimeElapsed);
    RealTimer += step;
    RealLoopCounter += 1;
}

void PrepareWorldTimestep(float seconds)
{
    // Only the first call after an advance sets the length; later ones are ignored until
    // AdvanceWorldTime sets the flag again.
    if (NeedToPrepareWorldTimestep)
    {
        NeedToPrepareWorldTimestep = 0;
        WorldTimeElapsed = seconds;
    }
}

void AdvanceWorldTime()
{
    if (NeedToPrepareWorldTimestep)
        return;
    NeedToPrepareWorldTimestep = 1;
    // A step of zero length uses up the preparation but leaves the clock and all counters
    // unchanged.
    if (WorldTimeElapsed == 0.0f)
        return;
    float s = WorldTimeElapsedFrame + WorldTimeElapsed;
    // Unlike real time, a step may count no frame: 0.01 s gives 0 and is carried, and a second
    // 0.01 s makes 1.2 frames and counts 1.
    int frames = static_cast<int>(s * 60.0f);
    WorldTimeFramesElapsed = frames;
    WorldTimeFrames += frames;
    WorldTime += frames;
    WorldTimeElapsedFrame = s - static_cast<float>(frames) * (1.0f / 60.0f);
    // Set from the simulation rather than summed, so rounding errors do not build up in the clock.
    WorldTimer.SetTime(Sim::GetTime());
    WorldTimeElapsed = 0.0f;
    WorldLoopCounter += 1;
    WorldTimeSeconds = WorldTimer.GetSeconds();
}

void ResetWorldTime()
{
    WorldTimer.SetTime(Sim::GetTime());
    WorldTimeSeconds = WorldTimer.GetSeconds();
    WorldTime = 1;
    WorldTimeFrames = 1;
    WorldTimeFramesElapsed = 0;
    // The prepare flag is left alone, so a step already prepared now has zero length and the next
    // AdvanceWorldTime only sets the flag again.
    WorldTimeElapsed = 0.0f;
    WorldTimeElapsedFrame = 0.0f;
    WorldLoopCounter = 0;
}

float GetDebugRealTime()
{
    float frame = GetVideoFrameTime();
    // The whole count is scaled by the current frame time, so a change of video mode also rescales
    // frames already counted.
    float seconds = static_cast<float>(FrameCounter) * frame;
    if (LastFrameCounterTick != 0)
    {
        OSTick since = OSGetTick() - LastFrameCounterTick;
        float sinceSeconds = static_cast<float>(since) / static_cast<float>(OS_TIMER_CLOCK);
        // The limit of one frame keeps a late frame count from letting the result run ahead of it.
        seconds += sinceSeconds < frame ? sinceSeconds : frame;
    }
    return seconds;
}

namespace
{
// Splits a tick count of either sign by its magnitude; the magnitude of the most negative count
// does not fit an int, so the arithmetic is unsigned.
void SplitTicks(uint32_t t, int *hours, int *minutes, int *seconds, int *milliseconds)
{
    // An hour is 3600 * 4000 ticks. For example, 14650002 ticks give 1 hour, 62 seconds left (1
    // min 2 s) and 2002 ticks, or 500 ms.
    uint32_t h = t / 14400000u;
    uint32_t s = t / 4000u - h * 3600u;
    *hours = static_cast<int>(h);
    *minutes = static_cast<int>(s / 60u);
    *seconds = static_cast<int>(s % 60u);
    *milliseconds = static_cast<int>((t % 4000u) / 4u);
}

// Separators of one language family: the hours form (two), the minutes form (two), the seconds
// form and the all-zero form.
struct TimeSeparators
{
    char hours[2];
    char minutes[2];
    char seconds;
    char zero;
};

const TimeSeparators kColonFamily = {{':', ':'}, {':', '.'}, '.', '.'};
// Gives forms such as 1h02'05, 12'05"40 and 12"40.
const TimeSeparators kFrenchFamily = {{'h', '\''}, {'\'', '"'}, '"', '"'};
const TimeSeparators kGermanFamily = {{':', ':'}, {':', ':'}, ':', ':'};
const TimeSeparators kDutchFamily = {{':', ':'}, {':', ','}, ',', ','};
const TimeSeparators kNordicFamily = {{'.', '.'}, {'.', ','}, ',', ','};

const TimeSeparators &SeparatorsFor(eLanguages language)
{
    switch (language)
    {
        case eLANGUAGE_FRENCH:
            return kFrenchFamily;
        case eLANGUAGE_GERMAN:
            return kGermanFamily;
        case eLANGUAGE_DUTCH:
        case eLANGUAGE_POLISH:
            return kDutchFamily;
        case eLANGUAGE_SWEDISH:
        case eLANGUAGE_DANISH:
        case eLANGUAGE_FINNISH:
            return kNordicFamily;
        default:
            // English, Italian, Spanish, Korean, Chinese, Japanese, Thai and any other.
            return kColonFamily;
    }
}
} // namespace

void Timer::GetHoursMinsSeconds(int *hours, int *minutes, int *seconds, int *milliseconds) const
{
    // Works on the signed count, so a negative time gives fields that are zero or negative: -6000
    // ticks give 0, 0, -1 and -500. kNoTime gets no special treatment here.
    int t = mStart;
    *hours = t / 14400000;
    int s = t / 4000 - *hours * 3600;
    *minutes = s / 60;
    *seconds = s % 60;
    *milliseconds = (t % 4000) / 4;
}

void Timer::PrintToString(char *buffer, int flags) const
{
    if (mStart == 0 || mStart == kNoTime)
    {
        ::PrintToString(buffer, flags, 0, 0, 0, 0);
        return;
    }
    uint32_t magnitude = static_cast<uint32_t>(mStart);
    if (mStart < 0)
    {
        // Unsigned negation also holds for the most negative count, giving 2^31.
        magnitude = 0u - magnitude;
        flags |= TIMER_PRINT_MINUS;
    }
    int hours, minutes, seconds, milliseconds;
    // Milliseconds are cut to hundredths, not rounded: 999 ms prints as 99.
    SplitTicks(magnitude, &hours, &minutes, &seconds, &milliseconds);
    ::PrintToString(buffer, flags, hours, minutes, seconds, milliseconds / 10);
}

void IntToString2(char *destination, int value, int digits, bool leadingZeros)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = digits - 1; i >= 0; --i)
    {
        uint32_t digit = v % 10u;
        v /= 10u;
        // Higher digits that do not fit are dropped. Without leading zeros, 7 in two places is a
        // blank and 7, and 0 is two blanks.
        destination[i] = (!leadingZeros && digit == 0 && v == 0) ? ' ' : static_cast<char>('0' + digit);
    }
}

void PrintToString(char *buffer, int flags, int hours, int minutes, int seconds, int hundredths)
{
    const TimeSeparators &sep = SeparatorsFor(GetCurrentLanguage());
    int leadingField; // the blank-padded first field, -1 for the all-zero form
    if (hours != 0)
    {
        // The copy includes the terminator, which IntToString2 does not write; the separators and
        // digits then overwrite the pattern in place.
        std::memcpy(buffer, "00:00:00", 9);
        buffer[2] = sep.hours[0];
        buffer[5] = sep.hours[1];
        IntToString2(buffer + 0, hours, 2, false);
        IntToString2(buffer + 3, minutes, 2, true);
        IntToString2(buffer + 6, seconds, 2, true);
        leadingField = hours;
    }
    else if (minutes != 0)
    {
        std::memcpy(buffer, "00:00.00", 9);
        buffer[2] = sep.minutes[0];
        buffer[5] = sep.minutes[1];
        IntToString2(buffer + 0, minutes, 2, false);
        IntToString2(buffer + 3, seconds, 2, true);
        IntToString2(buffer + 6, hundredths, 2, true);
        leadingField = minutes;
    }
    else if (seconds != 0)
    {
        std::memcpy(buffer, "00.00", 6);
        buffer[2] = sep.seconds;
        IntToString2(buffer + 0, seconds, 2, false);
        IntToString2(buffer + 3, hundredths, 2, true);
        leadingField = seconds;
    }
    else
    {
        std::memcpy(buffer, "0.00", 5);
        buffer[1] = sep.zero;
        IntToString2(buffer + 2, hundredths, 2, true);
        leadingField = -1;
    }

    int length = static_cast<int>(std::strlen(buffer));
    if (hours == 0 && (flags & TIMER_PRINT_NO_HUNDREDTHS))
    {
        // Cuts the separator and two digits, so 12:05.40 becomes 12:05 and 0.00 becomes 0. The
        // hours form has no hundredths to cut.
        length -= 3;
        buffer[length] = '\0';
    }

    char sign = (flags & TIMER_PRINT_MINUS) ? '-' : (flags & TIMER_PRINT_PLUS) ? '+' : '\0';
    if (sign == '\0')
        return;
    // A blank-padded field of one digit leaves its blank for the sign.
    if (leadingField < 0 || leadingField > 9)
    {
        // No blank is free, so the text and its terminator move right by one. With a minus,
        // 12:05.40 becomes -12:05.4, or -12:05.40 with TIMER_PRINT_GROW.
        std::memmove(buffer + 1, buffer, static_cast<size_t>(length) + 1);
        ++length;
        if (!(flags & TIMER_PRINT_GROW))
        {
            --length;
            buffer[length] = '\0';
        }
    }
    buffer[0] = sign;
}
