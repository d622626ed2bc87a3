#pragma once
// Small value shapers of the sound controllers and sound objects: a one-stage interpolation line
// (cInterpLine), a curve of up to five stages (cPathLine), a clamped linear map (Slope) and rate
// limiters (smooth); and two constant tables, the road-noise transition volumes and the collision
// description flags. Values, no allocation; main thread like the sound code that owns them.
// Lengths are given in milliseconds and kept in seconds; update times are seconds.

namespace Attrib
{
class StringKey;
}

// Shape of an interpolation. SINUSOID and POWER run as LINEAR.
enum eCURVETYPE
{
    LINEAR = 0,
    PARABOLIC = 1,
    INV_PARABOLIC = 2,
    SINUSOID = 3,
    POWER = 4,
    EQ_PWR_SQ = 5, // the mixer's rising squared equal-power shape
};

// One interpolation from Start to Finish over Length. Starts idle and complete.
class cInterpLine
{
  public:
    // A length of 0 ms or less runs for 0.01 s.
    void Initialize(float _Start, float _Finish, int _Length, eCURVETYPE _Curve);
    // Nothing once complete; past the end the value is Finish and the line completes.
    float Update(float delta_time);
    // The same towards a new end, which is also the value once complete.
    float Update(float delta_time, float _new_Finish);

    float ElapsedTime = 0.0f; // seconds
    float Length = 0.0f;      // seconds
    float Start = 0.0f;
    float Finish = 0.0f;
    float CurValue = 0.0f;
    eCURVETYPE CurveTypes = LINEAR;
    bool bComplete = true;
};

// A curve of up to kMaxStages stages run one after another; a linked stage starts where the one
// before it finished. Starts empty and complete.
class cPathLine
{
  public:
    static constexpr int kMaxStages = 5;

    void ClearStages();
    // One LINEAR stage.
    void Initialize(float _Start, float _Finish, int _Length);
    // The new stage count, or -1 when the curve is full.
    int AddStage(float _Start, float _Finish, int _Length, eCURVETYPE _Curve);
    // The new stage count, or -1 when there is no stage to link to or the curve is full.
    int AddLinkedStage(float _Finish, int _Length, eCURVETYPE _Curve);
    // The value of the frame. The frame that ends a stage gives that stage's finish and carries
    // the time left over into the next stage.
    float Update(float delta_time);

    float ElapsedTime = 0.0f;          // seconds into the current stage
    float Length[kMaxStages + 1] = {}; // seconds
    float Start[kMaxStages + 1] = {};
    float Finish[kMaxStages + 1] = {};
    int IsLinked[kMaxStages + 1] = {};
    eCURVETYPE CurveTypes[kMaxStages + 1] = {};
    int num_stages = 0;
    int cur_stage = 0;
    float CurValue = 0.0f;
    bool bComplete = true;
};

// Maps Start … Finish linearly onto Min … Max, clamped at both ends; either range may run
// downwards. An empty input range answers Min up to Start and Max above it.
class Slope
{
  public:
    Slope() = default;
    Slope(float _Min, float _Max, float _Start, float _Finish);
    void Initialize(float _Min, float _Max, float _Start, float _Finish);
    float GetValue(float input);

    float Min = 0.0f;
    float Max = 0.0f;
    float Start = 0.0f;
    float Finish = 0.0f;
    float LastInput = 0.0f;
    float LastOutput = 0.0f;
    bool bNeedsRegenerate = true; // set when the ranges change, cleared by GetValue
};

// Rate limiters: curr moved towards target by at most deltaUp upwards and deltaDown downwards.
float smooth(float curr, float target, float delta);
float smooth(float curr, float target, float deltaUp, float deltaDown);
int smooth(int curr, int target, int delta);
int smooth(int curr, int target, int deltaUp, int deltaDown);

// Wheel-surface transitions of the road noise.
enum FXROADNOISE_TRANSITION
{
    FXROADNOISE_TRANSITION_NONE = -1,
    FXROADNOISE_TRANSITION_CURBON = 0,
    FXROADNOISE_TRANSITION_CURBOFF = 1,
    FXROADNOISE_TRANSITION_SPIKESTRIP = 2,
    FXROADNOISE_TRANSITION_BLOWN = 3,
    FXROADNOISE_TRANSITION_DONTPLAY = 4,
};

// Q15 volume of a transition sound.
int GetRoadNoiseTransitionVol(FXROADNOISE_TRANSITION ID);

namespace Sound
{
// The collision description flag (0x2 … 0x400) of one keyword of a collision's audio collection,
// by the keyword's 32-bit key; 0 for any other key.
unsigned int GetCollisionDescription(const Attrib::StringKey &hash);
} // namespace Sound
