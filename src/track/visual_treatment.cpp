/*
 * Works out the colour-grade values for a view from the state of the player shown in it. Update
 * finds that player, steers the pursuit-breaker blend, then either runs the heat path or copies a
 * fixed look. The heat path starts effects on a rise in level or a new pursuit, blends two looks
 * by the transition's value, and adds pulses and blur. Timed effects play once from a start time,
 * while target effects move a stored value; both use a start time of 0 for idle or settled, and
 * advance only on the heat path.
 */
#include "track/visual_treatment.h"

#include "ai/iperpetrator.h"
#include "attrib/attrib_key.h"
#include "camera/cinematic_moment_camera.h"
#include "gameplay/igame_state.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "main/timer.h"
#include "render/eview.h"
#include "sim/isimable.h"
#include "track/loading_track_entry.h"
#include "vehicle/iengine.h"

#include <cstring>

float GetValueFromSpline(float t, const bMatrix4 *m)
{
    const bMatrix4 &k = *m;
    const float u = 1.0f - t;
    // Cubic Bezier over the four rows of column 1: t = 0 gives row 0 and t = 1 gives row 3. Values
    // 0, 0, 1, 1 at t = 0.5 give 0.375 + 0.125 = 0.5. Column 0 is not read.
    return u * u * u * k[0][1] + 3.0f * t * u * u * k[1][1] + 3.0f * t * t * u * k[2][1] + t * t * t * k[3][1];
}

namespace
{
bMatrix4 ToMatrix(const UMath::Matrix4 &m)
{
    bMatrix4 out;
    // A raw copy of sizeof(bMatrix4) bytes, so both matrix types must have the same size and
    // element order.
    std::memcpy(&out, &m, sizeof(out));
    return out;
}

bMatrix4 Graph(const Attrib::Gen::visuallookeffect &effect)
{
    return ToMatrix(effect.graph());
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

float WorldSeconds()
{
    return WorldTimer.GetSeconds();
}
} // namespace

// --- Timed effects

VisualLookEffect::VisualLookEffect(unsigned int collection_key) : AttribEffect(collection_key) {}

float VisualLookEffect::Now() const
{
    return UseWorldTime ? WorldTimer.GetSeconds() : RealTimer.GetSeconds();
}

void VisualLookEffect::Start(float length, bool use_world_time, bool stop_if_heat_falls, bool stop_after_length)
{
    UseWorldTime = use_world_time;
    StopIfHeatFalls = stop_if_heat_falls;
    StopAfterLength = stop_after_length;
    PulseLength = length;
    // Now picks its clock by UseWorldTime, so the flag must be set before this line.
    StartTime = Now();
}

void VisualLookEffect::Stop()
{
    // 0 is the idle mark IsActive tests. PulseLength stays, so UpdateActive can still finish its
    // frame after stopping.
    StartTime = 0.0f;
}

float VisualLookEffect::UpdateActive(float heat)
{
    // Taken before Stop can zero StartTime; read afterwards, the last frame's time would be the
    // whole clock value.
    const float time = Now() - StartTime;
    // Without StopAfterLength the effect stays active beyond its length and holds the curve's last
    // value until the heat falls below its trigger.
    if ((StopIfHeatFalls && heat < AttribEffect.heattrigger()) || (StopAfterLength && time >= PulseLength))
        Stop();
    const bMatrix4 graph = Graph(AttribEffect);
    // Both ends are handled apart, so the division runs only for 0 < time < PulseLength and never
    // with a zero length.
    float value;
    if (time <= 0.0f)
        value = graph[0][1];
    else if (time >= PulseLength)
        value = graph[3][1];
    else
        value = GetValueFromSpline(time / PulseLength, &graph);
    return value * AttribEffect.magnitude();
}

VisualLookEffectTarget::VisualLookEffectTarget(unsigned int collection_key) : AttribEffect(collection_key) {}

void VisualLookEffectTarget::SetTarget(float target)
{
    // Update passes its target every frame. Without this return each frame would restart the
    // transition and it would never advance.
    if (target == Target)
        return;
    Target = target;
    StartWorldTime = WorldSeconds();
}

void VisualLookEffectTarget::Jump(float value)
{
    Current = value;
    Target = value;
    // 0 marks the value as settled, so Update leaves it alone until SetTarget gets a different
    // target.
    StartWorldTime = 0.0f;
}

void VisualLookEffectTarget::Update()
{
    if (StartWorldTime == 0.0f)
        return;
    const float elapsed = WorldSeconds() - StartWorldTime;
    const float length = AttribEffect.length();
    // A zero length settles at once rather than dividing by it.
    if (elapsed > length || length <= 0.0f)
    {
        // Landing on the target itself also clears the start time, which ends the transition.
        Jump(Target);
        return;
    }
    if (elapsed < 0.0f)
        return;
    // A falling value reads the same curve backwards: a quarter of the way from 1 to 0, x is 0.75
    // instead of 0.25.
    float x = elapsed / length;
    if (Current > Target)
        x = 1.0f - x;
    const bMatrix4 graph = Graph(AttribEffect);
    Current = GetValueFromSpline(x, &graph);
}

// --- The treatment

IVisualTreatment::IVisualTreatment()
    : MiddayVisualLook(Attrib::StringToKey("default")), SunsetVisualLook(Attrib::StringToKey("sunset")),
      UvesVisualLook(Attrib::StringToKey("uves")), CopCamVisualLook(Attrib::StringToKey("copcam"))
{
    UvesPulse = new VisualLookEffect(Attrib::StringHash32("uves_pulse"));
    UvesRadialBlur = new VisualLookEffect(Attrib::StringHash32("uves_radialblur"));
    UvesTransition = new VisualLookEffect(Attrib::StringHash32("uves_transition"));
    CameraFlash = new VisualLookEffect(Attrib::StringHash32("camera_flash"));
    PursuitBreaker = new VisualLookEffectTarget(Attrib::StringHash32("pursuitbreaker"));
    NosRadialBlur = new VisualLookEffectTarget(Attrib::StringHash32("nos_radialblur"));
    // Reset dereferences all six effects, so they must exist by now.
    Reset();
}

IVisualTreatment::~IVisualTreatment()
{
    delete UvesPulse;
    delete UvesRadialBlur;
    delete UvesTransition;
    delete CameraFlash;
    delete PursuitBreaker;
    delete NosRadialBlur;
}

void IVisualTreatment::Reset()
{
    State = HEAT_LOOK;
    PulseBrightness = 1.0f;
    RadialBlur = 0.0f;
    NosRadialBlurAmount = 0.0f;
    PursuitBreakerBlend = 0.0f;
    // -1 means no earlier level, so the first heat frame cannot count as a rise. IsBeingPursued
    // starts at -1 for the same reason: only a change from 0 counts as a new pursuit.
    CurrentTarget = -1.0f;
    DesaturationTarget = -1.0f;
    ColourBloomIntensityTarget = -1.0f;
    IsBeingPursued = -1;
    for (VisualLookEffect *effect : {UvesPulse, UvesRadialBlur, UvesTransition, CameraFlash})
    {
        effect->Stop();
        effect->PulseLength = 0.0f;
    }
    PursuitBreaker->Jump(0.0f);
    NosRadialBlur->Jump(0.0f);
}

void IVisualTreatment::TriggerPulse(float length)
{
    if (length == 0.0f)
        length = CameraFlash->AttribEffect.length();
    if (length == 0.0f)
        return;
    // Runs on real time, ignores heat and ends after its length. A trigger during a flash starts
    // it again.
    CameraFlash->Start(length, false, false, true);
}

void IVisualTreatment::SetNosEngaged(bool engaged)
{
    // The blur comes on at once but fades out along its curve. Repeated calls are harmless to the
    // fade: only the first SetTarget(0) after a Jump(1) starts it.
    if (engaged)
        NosRadialBlur->Jump(1.0f);
    else
        NosRadialBlur->SetTarget(0.0f);
}

void IVisualTreatment::SetPursuitBreakerTarget(float target)
{
    PursuitBreaker->SetTarget(target);
}

namespace
{
IPlayer *PlayerOfView(const eView *view)
{
    const auto &players = IPlayer::GetList(PLAYER_LOCAL);
    // Matches a local player by render port. Update accepts a null result: heat then counts as 0,
    // nobody is pursued and the nitrous state stays as it was.
    for (unsigned int i = 0; i < players.size(); ++i)
        if (players[i]->GetRenderPort() == view->ID)
            return players[i];
    return nullptr;
}

template <typename T>
T *InterfaceOf(IPlayer *player)
{
    T *out = nullptr;
    if (player && player->GetSimable())
        player->GetSimable()->QueryInterface(&out);
    return out;
}
} // namespace

void IVisualTreatment::Update(eView *view)
{
    const IGameState *state = IGameState::Get();
    const bool breaker = state && state->InGameBreaker();
    IPlayer *player = PlayerOfView(view);
    IPerpetrator *perpetrator = InterfaceOf<IPerpetrator>(player);
    IEngine *engine = InterfaceOf<IEngine>(player);
    // While an INIS exists the blend is cut to 0 at once; otherwise it moves to 1 or 0 along the
    // effect's curve.
    if (INIS::Exists())
        PursuitBreaker->Jump(0.0f);
    else
        SetPursuitBreakerTarget(breaker || gCinematicMomementCamera ? 1.0f : 0.0f);
    if (State == HEAT_LOOK)
    {
        const float heat = perpetrator ? perpetrator->GetHeat() : 0.0f;
        UpdateHeat(view, heat, perpetrator && perpetrator->IsBeingPursued());
        HeatMeter = heat;
    }
    else
        UpdateVisualLook();
    // Comes after UpdateHeat, so a change of nitrous state reaches the blur at the next heat
    // update.
    if (engine)
        SetNosEngaged(engine->IsNOSEngaged());
}

void IVisualTreatment::UpdateHeat(eView *, float heat, bool pursued)
{
    // Only whole levels count: 1.9 to 2.1 is a rise from 1 to 2, while 2.1 to 2.9 is none.
    const float level = static_cast<float>(TruncateToInt(heat));
    if (INIS::Exists())
    {
        // Back to the unknown state, so the first frame afterwards does not trigger merely because
        // a level or pursuit is already there.
        IsBeingPursued = -1;
        CurrentTarget = -1.0f;
        UvesPulse->Stop();
        UvesTransition->Stop();
    }
    // Compares with last frame's values, so both must be overwritten only after this test.
    if ((level > CurrentTarget && CurrentTarget != -1.0f) || (IsBeingPursued == 0 && pursued))
        TriggerUves();
    IsBeingPursued = pursued ? 1 : 0;
    CurrentTarget = level;

    BlendLooks(UvesTransition->IsActive() ? UvesTransition->UpdateActive(level) : 0.0f);
    const float pulse = UvesPulse->IsActive() ? UvesPulse->UpdateActive(CurrentTarget) : 0.0f;
    const float flash = CameraFlash->IsActive() ? CameraFlash->UpdateActive(CurrentTarget) : 0.0f;
    PulseBrightness = pulse + flash;
    const float uves_blur = UvesRadialBlur->IsActive() ? UvesRadialBlur->UpdateActive(CurrentTarget) : 0.0f;

    // Both must advance before their Current is read for the blend and the blur below.
    PursuitBreaker->Update();
    NosRadialBlur->Update();
    PursuitBreakerBlend = PursuitBreaker->Current;
    UpdateRadialBlur(uves_blur);

    // BlendLooks rewrites Desaturation and ColourBloomIntensity every heat frame, so the overrides
    // must come after it. 0 is a valid override; a negative value means none.
    if (DesaturationTarget >= 0.0f)
        Desaturation = DesaturationTarget;
    if (ColourBloomIntensityTarget >= 0.0f)
        ColourBloomIntensity = ColourBloomIntensityTarget;
}

void IVisualTreatment::TriggerUves()
{
    struct Start
    {
        VisualLookEffect *effect;
        bool world;
    };
    // These three end when the heat falls below their trigger, not after their length. An effect
    // with length 0 is not started.
    for (const Start &s : {Start{UvesTransition, true}, Start{UvesRadialBlur, true}, Start{UvesPulse, false}})
    {
        const float length = s.effect->AttribEffect.length();
        if (length != 0.0f)
            s.effect->Start(length, s.world, true, false);
    }
}

namespace
{
const Attrib::Gen::visuallook &BaseLook(const IVisualTreatment &t)
{
    return GetCurrentTimeOfDay() == eTOD_SUNSET ? t.SunsetVisualLook : t.MiddayVisualLook;
}

// The first two columns of each row: the curve's time and value; the others stay zero.
void BlendCurve(bMatrix4 *out, const UMath::Matrix4 &base, const UMath::Matrix4 &uves, float wb, float wu)
{
    *out = bMatrix4{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
        {
            // Skipping a zero weight also keeps an infinite or NaN entry of the unused look out of
            // the result, since 0 times infinity is NaN.
            if (wb != 0.0f)
                (*out)[r][c] += base[r][c] * wb;
            if (wu != 0.0f)
                (*out)[r][c] += uves[r][c] * wu;
        }
}

float Blend(float base, float uves, float wb, float wu)
{
    float out = 0.0f;
    if (wb != 0.0f)
        out += base * wb;
    if (wu != 0.0f)
        out += uves * wu;
    return out;
}
} // namespace

void IVisualTreatment::BlendLooks(float t)
{
    const Attrib::Gen::visuallook &base = BaseLook(*this);
    const Attrib::Gen::visuallook &uves = UvesVisualLook;
    // The weights add up to 1: at t = 0.25, desaturations of 0.2 and 0.6 give 0.15 + 0.15 = 0.3. t
    // is not clamped, so an effect magnitude above 1 can carry it past the second look.
    const float wb = 1.0f - t;
    const float wu = t;
    BlendCurve(&BlackBloomCurve, base.BlackBloomCurve(), uves.BlackBloomCurve(), wb, wu);
    BlendCurve(&ColourBloomCurve, base.ColourBloomCurve(), uves.ColourBloomCurve(), wb, wu);
    BlendCurve(&DetailMapCurve, base.DetailMapCurve(), uves.DetailMapCurve(), wb, wu);
    BlackBloomIntensity = Blend(base.BlackBloomIntensity(), uves.BlackBloomIntensity(), wb, wu);
    ColourBloomIntensity = Blend(base.ColourBloomIntensity(), uves.ColourBloomIntensity(), wb, wu);
    for (int i = 0; i < 4; ++i)
        ColourBloomTint[i] = Blend(base.ColourBloomTint()[i], uves.ColourBloomTint()[i], wb, wu);
    Desaturation = Blend(base.Desaturation(), uves.Desaturation(), wb, wu);
    DetailMapIntensity = Blend(base.DetailMapIntensity(), uves.DetailMapIntensity(), wb, wu);
}

void IVisualTreatment::UpdateRadialBlur(float uves_blur)
{
    float breaker = 0.0f;
    if (PursuitBreakerBlend > 0.0f)
        breaker = Clamp(PursuitBreakerBlend * PursuitBreaker->AttribEffect.radialblur_scale(), 0.0f, 1.0f);
    float nos = 0.0f;
    if (NosRadialBlur->Current > 0.0f)
        nos = Clamp(NosRadialBlur->Current * NosRadialBlur->AttribEffect.radialblur_scale(), 0.0f, 2.0f);
    NosRadialBlurAmount = nos;
    // The strongest blur wins; they are not added. With 0.3 from the pursuit, 1.5 from nitrous and
    // 1 from the breaker, the result is 1.5. Nitrous may reach 2, the breaker only 1.
    float blur = uves_blur > nos ? uves_blur : nos;
    RadialBlur = blur > breaker ? blur : breaker;
}

void IVisualTreatment::UpdateVisualLook()
{
    // The fixed looks advance no effects. A timed effect still running keeps its start time, so
    // this period counts towards its elapsed time when the heat path returns.
    if (State == COPCAM_LOOK)
    {
        RadialBlur = 0.0f;
        PulseBrightness = 0.0f;
        CopyLook(CopCamVisualLook);
        return;
    }
    if (State == FE_LOOK)
    {
        PursuitBreakerBlend = 0.0f;
        PulseBrightness = 0.0f;
        RadialBlur = 0.0f;
        CopyLook(BaseLook(*this));
    }
}

void IVisualTreatment::CopyLook(const Attrib::Gen::visuallook &look)
{
    // Sets every look value BlendLooks writes, so nothing of an earlier blend remains. A new look
    // value has to be added in both places.
    BlackBloomCurve = ToMatrix(look.BlackBloomCurve());
    ColourBloomCurve = ToMatrix(look.ColourBloomCurve());
    DetailMapCurve = ToMatrix(look.DetailMapCurve());
    const UMath::Vector4 &tint = look.ColourBloomTint();
    ColourBloomTint = bVector4(tint.x, tint.y, tint.z, tint.w);
    BlackBloomIntensity = look.BlackBloomIntensity();
    ColourBloomIntensity = look.ColourBloomIntensity();
    Desaturation = look.Desaturation();
    DetailMapIntensity = look.DetailMapIntensity();
}
