/*
 * Values are moved smoothly along cubic curves, one independent curve per component. Setting a new
 * target only marks a curve as re-targeted; the next Update builds the coefficients from the
 * current value and rate, applies the limits and steps the normalised time. Val and dVal hold the
 * result of the last step and are also the start of the next rebuild, so callers read them after
 * Update.
 */
#include "main/cubic.h"

#include <cmath>

namespace
{
constexpr float kMinDuration = 0.00001f;

float Clamp(float v, float max)
{
    if (v > max)
        return max;
    if (v < -max)
        return -max;
    return v;
}
} // namespace

// With Val 0, ValDesired 10 and both rates 0, the coefficients are -20, 30, 0, 0, which gives 5 at
// t = 0.5 and 10 at t = 1.
void tCubic1D::MakeCoeffs()
{
    float d = ValDesired - Val;
    Coeff[0] = dVal + dValDesired - 2.0f * d;
    Coeff[1] = 3.0f * d - dValDesired - 2.0f * dVal;
    Coeff[2] = dVal;
    Coeff[3] = Val;
}

float tCubic1D::GetDerivative(float T) const
{
    // The curve runs over 0..1, so each derivative brings one factor of 1 / duration. The duration
    // must not be zero here.
    float a = 1.0f / duration;
    return GetdVal(T * a) * a;
}

float tCubic1D::GetSecondDerivative(float T) const
{
    float a = 1.0f / duration;
    return GetddVal(T * a) * a * a;
}

void tCubic1D::ClampDerivative(float max)
{
    float d = GetDerivative(duration);
    // Multiplying by duration turns the per-second limit into a normalised rate: 5 per second over
    // 2 s is stored as 10.
    if (std::fabs(d) > max)
        dValDesired = (d < 0.0f ? -max : max) * duration;
}

void tCubic1D::ClampSecondDerivative(float max)
{
    float a = GetSecondDerivative(0.0f);
    float b = GetSecondDerivative(duration);
    if (std::fabs(a) > max || std::fabs(b) > max)
    {
        float scale = duration * duration;
        a = Clamp(a, max) * scale;
        b = Clamp(b, max) * scale;
        // The second derivative is 2 * c2 at t = 0 and 6 * c3 + 2 * c2 at t = 1; solving for a and
        // b gives these two lines. For a = 12 and b = -12, c3 is -4 and c2 is 6.
        Coeff[0] = (b - a) / 6.0f;
        Coeff[1] = a / 2.0f;
    }
}

void tCubic1D::Update(float dt, float maxRate, float maxAccel)
{
    if (state == STATE_RETARGETED)
    {
        time = 0.0f;
        // With flags set the state stays re-targeted, so time restarts at 0 on every update.
        if (flags == 0)
            state = STATE_MOVING;
        if (maxRate > 0.0f)
            ClampDerivative(maxRate);
        MakeCoeffs();
        if (maxAccel > 0.0f)
            ClampSecondDerivative(maxAccel);
    }
    else if (state != STATE_MOVING)
    {
        return;
    }
    // Time is a fraction of the duration: 0.1 s of a 0.5 s move adds 0.2.
    if (duration > kMinDuration)
        time += dt / duration;
    else
        time = 1.0f;
    // At the end (not only past it): a cubic whose time lands on 1 exactly, as every update of a
    // zero-duration cubic does, must report its arrival.
    if (time >= 1.0f)
    {
        time = 1.0f;
        Val = ValDesired;
        dVal = dValDesired;
        state = STATE_ARRIVED;
    }
    Val = GetVal(time);
    dVal = GetdVal(time);
}

void tCubic2D::SetValDesired(const bVector2 *v)
{
    x.SetValDesired(v->x);
    y.SetValDesired(v->y);
}

void tCubic2D::GetVal(bVector2 *out) const
{
    *out = bVector2(x.Val, y.Val);
}

void tCubic2D::Update(float dt, float maxRate, float maxAccel)
{
    // The limits apply to each component separately, not to the length of the vector.
    x.Update(dt, maxRate, maxAccel);
    y.Update(dt, maxRate, maxAccel);
}

namespace
{
// Unlike tCubic1D::SetVal, which only stores, this also wakes an arrived component when it is
// moved off its target.
void SetValAndRetarget(tCubic1D &c, float v)
{
    c.Val = v;
    if (v != c.ValDesired)
        c.state = tCubic1D::STATE_RETARGETED;
}

void SetdValAndRetarget(tCubic1D &c, float v)
{
    c.dVal = v;
    if (v != c.dValDesired)
        c.state = tCubic1D::STATE_RETARGETED;
}
} // namespace

void tCubic3D::SetVal(const bVector3 *v)
{
    SetValAndRetarget(x, v->x);
    SetValAndRetarget(y, v->y);
    SetValAndRetarget(z, v->z);
}

void tCubic3D::SetdVal(const bVector3 *v)
{
    SetdValAndRetarget(x, v->x);
    SetdValAndRetarget(y, v->y);
    SetdValAndRetarget(z, v->z);
}

void tCubic3D::SetValDesired(const bVector3 *v)
{
    x.SetValDesired(v->x);
    y.SetValDesired(v->y);
    z.SetValDesired(v->z);
}

// Returns the values stored by the last update or setter; no curve is evaluated here.
void tCubic3D::GetVal(bVector3 *out) const
{
    *out = bVector3(x.Val, y.Val, z.Val);
}

void tCubic3D::GetValDesired(bVector3 *out) const
{
    *out = bVector3(x.ValDesired, y.ValDesired, z.ValDesired);
}

// No rebuild follows. Time is a fraction, so a move halfway through 2 s that is changed to 4 s
// needs 2 s more.
void tCubic3D::SetDuration(float seconds)
{
    x.SetDuration(seconds);
    y.SetDuration(seconds);
    z.SetDuration(seconds);
}

void tCubic3D::Update(float dt, float maxRate, float maxAccel)
{
    x.Update(dt, maxRate, maxAccel);
    y.Update(dt, maxRate, maxAccel);
    z.Update(dt, maxRate, maxAccel);
}

// The element seeks exactly as the cubic's own update, including its guard against a zero
// duration (a plain dt / duration would make the time infinite or NaN).
void cPoint::SplineSeek(tCubic1D *cubic, float dt, float maxRate, float maxAccel)
{
    cubic->Update(dt, maxRate, maxAccel);
}

void cPoint::SplineSeek(tCubic2D *cubic, float dt)
{
    // Update applies a limit only when it is positive, so the zeros switch both off.
    SplineSeek(&cubic->x, dt, 0.0f, 0.0f);
    SplineSeek(&cubic->y, dt, 0.0f, 0.0f);
}
