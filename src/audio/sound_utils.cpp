/*
 * Shapes values over time or over an input range for the sound code, and looks up two small
 * constant tables. The two curve classes are set up first and then advanced by Update with the
 * seconds passed; both get their lengths from LengthFromMs and their values from EvaluateCurve,
 * and hold their last value once complete. Slope and the smooth functions work from the input of
 * the call alone, so a caller of smooth has to keep the current value itself.
 */
#include "audio/sound_utils.h"

#include "attrib/attrib_key.h"
#include "audio/mix_shape.h"

#include <cmath>

namespace
{
constexpr float kSecondsPerMs = 0.001f;
constexpr float kShortestLength = 0.01f; // seconds, for lengths of 0 ms or less
constexpr float kNarrowestRange = 1e-6f;

// 250 gives 0.25 s, while 0 and -5 both give 0.01 s. The result is always above zero, which the
// divisions by the length in EvaluateCurve and CurvePosition rely on.
float LengthFromMs(int ms)
{
    const float length = static_cast<float>(ms) * kSecondsPerMs;
    return length > 0.0f ? length : kShortestLength;
}

// The EQ_PWR_SQ position, e / L in Q15.
int CurvePosition(float elapsed, float length)
{
    // Half a second into 2 s gives 8191.75, cut to 8191. The negated test below also sends a NaN
    // to 0 before it could reach the integer cast.
    const float q = elapsed * 32767.0f / length;
    if (!(q >= 1.0f))
        return 0;
    return q >= 32767.0f ? 0x7FFF : static_cast<int>(q);
}

// The value of a stage from s to f of length L, e seconds in.
float EvaluateCurve(eCURVETYPE curve, float s, float f, float e, float L)
{
    // The callers come here only while e is at most L, so m does not pass 1. Halfway from 0 to
    // 100, PARABOLIC gives 25, INV_PARABOLIC 75 and the linear default 50.
    const float m = e / L;
    switch (curve)
    {
        case PARABOLIC:
            return s + (f - s) * m * m;
        case INV_PARABOLIC:
            return s + (f - s) * (1.0f - (m - 1.0f) * (m - 1.0f));
        case EQ_PWR_SQ:
        {
            const int c = KRZMixShape::GetCurveOutput(SHAPE_UP_EQPWR_SQ, CurvePosition(e, L), false);
            return s + (f - s) * static_cast<float>(c) / 32767.0f;
        }
        default:
            return s + (f - s) * m;
    }
}
// One step per call, with both deltas given as positive amounts. From 10 towards 20 with deltaUp 3
// the result is 13; once the target is within reach it is returned exactly, so the value neither
// overshoots nor swings around it. The deltas are per call, so a caller that wants a rate per
// second must scale them by its frame time.
template <typename T>
T RateLimit(T curr, T target, T deltaUp, T deltaDown)
{
    if (target > curr + deltaUp)
        return curr + deltaUp;
    if (target < curr - deltaDown)
        return curr - deltaDown;
    return target;
}
} // namespace

void cInterpLine::Initialize(float _Start, float _Finish, int _Length, eCURVETYPE _Curve)
{
    Length = LengthFromMs(_Length);
    ElapsedTime = 0.0f;
    Start = _Start;
    CurValue = _Start;
    Finish = _Finish;
    CurveTypes = _Curve;
    bComplete = false;
}

float cInterpLine::Update(float delta_time)
{
    if (bComplete)
        return CurValue;
    ElapsedTime += delta_time;
    // Reaching Length exactly still counts as running. With a length of 0.1 s and frames of 0.04
    // s, the third call, at 0.12 s, sets Finish and completes the line.
    if (ElapsedTime <= Length)
        CurValue = EvaluateCurve(CurveTypes, Start, Finish, ElapsedTime, Length);
    else
    {
        CurValue = Finish;
        bComplete = true;
    }
    return CurValue;
}

float cInterpLine::Update(float delta_time, float _new_Finish)
{
    // The curve is worked out again from the original Start, so a changed end moves the value at
    // once: halfway from 0 to 10 it is 5, and with the end now 20 it is 10.
    Finish = _new_Finish;
    Update(delta_time);
    // A completed line returns early from the other Update, so the new end has to be stored here
    // for the value to follow it.
    if (bComplete)
        CurValue = _new_Finish;
    return CurValue;
}

void cPathLine::ClearStages()
{
    *this = cPathLine{};
    // A default object counts as complete, a cleared one does not. Update still leaves the value
    // at 0 until a stage is added, because it also tests num_stages.
    bComplete = false;
}

void cPathLine::Initialize(float _Start, float _Finish, int _Length)
{
    ClearStages();
    AddStage(_Start, _Finish, _Length, LINEAR);
}

int cPathLine::AddStage(float _Start, float _Finish, int _Length, eCURVETYPE _Curve)
{
    if (num_stages >= kMaxStages)
        return -1;
    const int i = num_stages;
    Length[i] = LengthFromMs(_Length);
    Start[i] = _Start;
    Finish[i] = _Finish;
    IsLinked[i] = 0;
    CurveTypes[i] = _Curve;
    // Lets a curve that had run out go on: the next Update ends the old last stage once more and
    // steps into the new one.
    bComplete = false;
    if (i == 0)
        CurValue = _Start;
    return ++num_stages;
}

int cPathLine::AddLinkedStage(float _Finish, int _Length, eCURVETYPE _Curve)
{
    // A full curve refuses here too, or the next call would write past the stage arrays.
    if (num_stages == 0 || num_stages >= kMaxStages)
        return -1;
    const int i = num_stages;
    Length[i] = LengthFromMs(_Length);
    Start[i] = 0.0f; // taken from the stage before once it is reached
    Finish[i] = _Finish;
    IsLinked[i] = 1;
    CurveTypes[i] = _Curve;
    return ++num_stages;
}

float cPathLine::Update(float delta_time)
{
    if (bComplete || num_stages == 0)
        return CurValue;
    const int i = cur_stage;
    ElapsedTime += delta_time;
    if (ElapsedTime <= Length[i])
    {
        CurValue = EvaluateCurve(CurveTypes[i], Start[i], Finish[i], ElapsedTime, Length[i]);
        return CurValue;
    }
    CurValue = Finish[i];
    if (i + 1 < num_stages)
    {
        // At most one stage ends per call. With stages of 0.1 s and 0.2 s, a frame of 0.15 s
        // returns the first finish and carries 0.05 s over; a following frame of 0.1 s evaluates
        // the second stage at 0.75 of its length.
        ElapsedTime -= Length[i];
        cur_stage = i + 1;
        if (IsLinked[cur_stage] != 0)
            Start[cur_stage] = Finish[i];
    }
    else
        bComplete = true;
    return CurValue;
}

Slope::Slope(float _Min, float _Max, float _Start, float _Finish)
{
    Initialize(_Min, _Max, _Start, _Finish);
}

void Slope::Initialize(float _Min, float _Max, float _Start, float _Finish)
{
    Min = _Min;
    Max = _Max;
    Start = _Start;
    Finish = _Finish;
    // Keeps GetValue from dividing by zero when both ends are equal. Written as a negated test so
    // that a NaN range takes this branch too.
    if (!(std::fabs(Finish - Start) >= kNarrowestRange))
        Finish += kNarrowestRange;
    LastOutput = Min;
    LastInput = 0.0f;
    bNeedsRegenerate = true;
}

float Slope::GetValue(float input)
{
    LastInput = input;
    const float range = Finish - Start;
    float t;
    // The widening above is lost on large inputs (10000 + 1e-6 is 10000 in a float), so an empty
    // range still answers as a step at Start instead of dividing by zero.
    if (range == 0.0f || !std::isfinite(range))
        t = input > Start ? 1.0f : 0.0f;
    else
        t = (input - Start) / range;
    // Mapping 20 … 40 onto 0 … 100, an input of 25 gives t = 0.25 and 25; with the input range
    // reversed it gives 0.75 and 75. The negated test turns a NaN into 0, so such an input answers
    // Min.
    if (!(t > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    LastOutput = Min + t * (Max - Min);
    bNeedsRegenerate = false;
    return LastOutput;
}

float smooth(float curr, float target, float delta)
{
    return smooth(curr, target, delta, delta);
}

float smooth(float curr, float target, float deltaUp, float deltaDown)
{
    return RateLimit(curr, target, deltaUp, deltaDown);
}

int smooth(int curr, int target, int delta)
{
    return smooth(curr, target, delta, delta);
}

int smooth(int curr, int target, int deltaUp, int deltaDown)
{
    return RateLimit(curr, target, deltaUp, deltaDown);
}

// 15500 is about 0.47 of full volume and 26000 about 0.79. NONE and DONTPLAY also get the full
// 32767, so the result does not tell whether a sound should play.
int GetRoadNoiseTransitionVol(FXROADNOISE_TRANSITION ID)
{
    switch (ID)
    {
        case FXROADNOISE_TRANSITION_CURBON:
        case FXROADNOISE_TRANSITION_CURBOFF:
            return 15500;
        case FXROADNOISE_TRANSITION_SPIKESTRIP:
            return 26000;
        default:
            return 32767;
    }
}

namespace Sound
{
unsigned int GetCollisionDescription(const Attrib::StringKey &hash)
{
    struct Keyword
    {
        unsigned int key;
        unsigned int flag;
    };
    // Each flag is a separate bit, so the results for several keywords can be combined with OR,
    // and the 0 for an unlisted key then adds nothing.
    static constexpr Keyword kKeywords[] = {
        {0x57F6E227u, 0x2},   // "SMOKABLE"
        {0x3E275E32u, 0x4},   // "WALL"
        {0xFDC476A6u, 0x8},   // the fourth world kind, counted with walls
        {0x336FCACFu, 0x10},  // "CAR"
        {0x32CCE9F5u, 0x20},  // "ROLLOVER"
        {0x8FE44DFEu, 0x40},  // "BOTTOMOUT"
        {0xD5ADD1AAu, 0x80},  // "FRONT"
        {0x15562639u, 0x100}, // "SIDE"
        {0x047645FBu, 0x400}, // "EVENT"
    };
    const unsigned int key = hash.GetHash32();
    for (const Keyword &k : kKeywords)
        if (k.key == key)
            return k.flag;
    return 0;
}
} // namespace Sound
