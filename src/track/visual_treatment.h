#pragma once
// The visual treatment: the colour grade of the finished frame (two contrast curves with their
// intensities, a colour-bloom tint, desaturation, a detail-map curve) taken from the "visuallook"
// collections, blended from the time-of-day look towards the pursuit look as the heat rises, with
// the timed "visuallookeffect" effects on top (pursuit pulse and radial blur, camera flash,
// nitrous blur, pursuit-breaker blend). One instance lives between OpenVisualTreatment and
// CloseVisualTreatment; it owns its effect records. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/bvector.h"

class eView;

enum eVisualLookState
{
    HEAT_LOOK = 0,   // gameplay, heat driven
    COPCAM_LOOK = 1, // cut-scenes
    FE_LOOK = 2,     // the time-of-day look without effects
};

// The Bezier curve of column 1 of m at t (0 to 1).
float GetValueFromSpline(float t, const bMatrix4 *m);

// An effect played once along its curve, in world or real time.
class VisualLookEffect
{
  public:
    explicit VisualLookEffect(unsigned int collection_key);

    bool IsActive() const { return StartTime != 0.0f; }
    // Starts now with the given length (seconds).
    void Start(float length, bool use_world_time, bool stop_if_heat_falls, bool stop_after_length);
    void Stop();
    // This frame's value (curve x magnitude); the effect may end here but still gives the value.
    float UpdateActive(float heat);

    Attrib::Gen::visuallookeffect AttribEffect;
    float StartTime = 0.0f; // seconds of its clock; 0 inactive
    float PulseLength = 0.0f;
    bool UseWorldTime = false;
    bool StopIfHeatFalls = false;
    bool StopAfterLength = false;

  private:
    float Now() const;
};

// A value that follows its target along the effect's curve over the effect's length.
class VisualLookEffectTarget
{
  public:
    explicit VisualLookEffectTarget(unsigned int collection_key);

    // A new target starts a transition now; the same target changes nothing.
    void SetTarget(float target);
    // Settles at the value at once.
    void Jump(float value);
    void Update();

    Attrib::Gen::visuallookeffect AttribEffect;
    float StartWorldTime = 0.0f; // world seconds; 0 settled
    float Current = 0.0f;
    float Target = 0.0f;
};

class IVisualTreatment
{
  public:
    // The looks and effects found, every effect idle, the start values of Reset.
    IVisualTreatment();
    virtual ~IVisualTreatment();
    IVisualTreatment(const IVisualTreatment &) = delete;
    IVisualTreatment &operator=(const IVisualTreatment &) = delete;

    // The open treatment, or null.
    static IVisualTreatment *Get();

    void Reset();
    // The camera flash; length 0 takes the effect's own (and nothing when that is 0 too).
    void TriggerPulse(float length);
    void SetNosEngaged(bool engaged);
    void SetPursuitBreakerTarget(float target);
    void SetMiddleGrayValue(float) {}
    // Once a frame for a player's view.
    void Update(eView *view);

    eVisualLookState State = HEAT_LOOK;
    bMatrix4 BlackBloomCurve{};
    bMatrix4 ColourBloomCurve{};
    bMatrix4 DetailMapCurve{};
    float BlackBloomIntensity = 0.0f;
    float ColourBloomIntensity = 0.0f;
    float Desaturation = 0.0f;
    float CombinedBrightness = 0.0f;
    bVector4 ColourBloomTint{};
    bVector4 vCurveCoeffs0{}, vCurveCoeffs1{}, vCurveCoeffs2{}, vCurveCoeffs3{};
    bVector4 vCoeffs0{}, vCoeffs1{}, vCoeffs2{}, vCoeffs3{};
    float DetailMapIntensity = 0.0f;
    float PulseBrightness = 1.0f;
    float RadialBlur = 0.0f;
    float PursuitBreakerBlend = 0.0f;
    float NosRadialBlurAmount = 0.0f;
    Attrib::Gen::visuallook MiddayVisualLook;
    Attrib::Gen::visuallook SunsetVisualLook;
    Attrib::Gen::visuallook UvesVisualLook;
    Attrib::Gen::visuallook CopCamVisualLook;
    VisualLookEffect *UvesPulse = nullptr;
    VisualLookEffect *UvesRadialBlur = nullptr;
    VisualLookEffect *UvesTransition = nullptr;
    VisualLookEffect *CameraFlash = nullptr;
    VisualLookEffectTarget *PursuitBreaker = nullptr;
    VisualLookEffectTarget *NosRadialBlur = nullptr;
    float CurrentTarget = -1.0f; // last integer heat level, -1 none
    float DesaturationTarget = -1.0f;         // cut-scene overrides; negative: none
    float ColourBloomIntensityTarget = -1.0f;
    float HeatMeter = 0.0f;
    int IsBeingPursued = -1; // -1 until the first heat frame

  private:
    void UpdateHeat(eView *view, float heat, bool pursued);
    void TriggerUves();
    void BlendLooks(float t);
    void UpdateRadialBlur(float uves_blur);
    void UpdateVisualLook();
    void CopyLook(const Attrib::Gen::visuallook &look);
};

// At world load: the platform treatment made and updated once. At track unload: destroyed.
void OpenVisualTreatment();
void CloseVisualTreatment();
