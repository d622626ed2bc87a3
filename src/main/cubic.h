#pragma once
// Smoothing cubics: tCubic1D moves a value from where it is (Val, dVal) to a desired value and
// rate over a set duration along the Hermite cubic that matches both ends, optionally limiting
// the arrival rate and the accelerations; tCubic2D and tCubic3D bundle one cubic per component.
// Rates are per unit of normalised time (0..1 over the duration) unless a function takes
// seconds. cPoint animates an on-screen element's position, rotation and scale with them.
#include "base/bvector.h"

struct tCubic1D
{
    enum State : short
    {
        STATE_ARRIVED = 0,
        STATE_MOVING = 1,
        STATE_RETARGETED = 2, // the cubic is rebuilt on the next update
    };

    tCubic1D() = default;
    tCubic1D(float val, float seconds) : Val(val), ValDesired(val), duration(seconds) {}

    // The Hermite cubic from (Val, dVal) at t = 0 to (ValDesired, dValDesired) at t = 1.
    void MakeCoeffs();
    float GetVal(float t) const { return ((Coeff[0] * t + Coeff[1]) * t + Coeff[2]) * t + Coeff[3]; }
    float GetdVal(float t) const { return (3.0f * Coeff[0] * t + 2.0f * Coeff[1]) * t + Coeff[2]; }
    float GetddVal(float t) const { return 6.0f * Coeff[0] * t + 2.0f * Coeff[1]; }
    // Per second and per second squared, T in seconds.
    float GetDerivative(float T) const;
    float GetSecondDerivative(float T) const;
    // Limits the arrival rate (per second) by changing dValDesired.
    void ClampDerivative(float max);
    // Limits the accelerations at both ends (per second squared) by reshaping c3 and c2.
    void ClampSecondDerivative(float max);
    // Rebuilds a re-targeted cubic, then moves along it by dt seconds. A duration of at most
    // 0.00001 s arrives at once. maxRate and maxAccel apply when positive.
    void Update(float dt, float maxRate, float maxAccel);

    void SetVal(float v) { Val = v; }
    void SetdVal(float v) { dVal = v; }
    // A different target re-targets the cubic.
    void SetValDesired(float v)
    {
        ValDesired = v;
        if (v != Val)
            state = STATE_RETARGETED;
    }
    void SetdValDesired(float v) { dValDesired = v; }
    void SetDuration(float seconds) { duration = seconds; }
    void SetState(short s) { state = s; }
    // Non-zero keeps the cubic re-targeted, rebuilt from the current value on every update.
    void SetFlags(short f) { flags = f; }
    // Jumps to the target and stops there.
    void Snap()
    {
        Val = ValDesired;
        dVal = dValDesired;
        time = 1.0f;
        state = STATE_ARRIVED;
    }
    bool HasArrived() const { return state == STATE_ARRIVED; }

    float Val = 0.0f;
    float dVal = 0.0f;
    float ValDesired = 0.0f;
    float dValDesired = 0.0f;
    float Coeff[4] = {};   // c3, c2, c1, c0
    float time = 0.0f;     // normalised, 0..1
    float duration = 1.0f; // seconds
    short state = STATE_ARRIVED;
    short flags = 0;
};

struct tCubic2D
{
    void SetValDesired(const bVector2 *v);
    void GetVal(bVector2 *out) const;
    void Update(float dt, float maxRate, float maxAccel);

    tCubic1D x;
    tCubic1D y;
};

struct tCubic3D
{
    // Each sets state 2 on the components where the new value differs (from the desired value,
    // the current value or the desired rate, as the name says).
    void SetVal(const bVector3 *v);
    void SetdVal(const bVector3 *v);
    void SetValDesired(const bVector3 *v);
    void GetVal(bVector3 *out) const;
    void GetValDesired(bVector3 *out) const;
    void SetDuration(float seconds);
    void Update(float dt, float maxRate, float maxAccel);

    tCubic1D x;
    tCubic1D y;
    tCubic1D z;
};

// An on-screen element animated by cubics: position, rotation and scales.
class cPoint
{
  public:
    typedef void (*CallBackFunc)(cPoint *point, int param1, int param2);
    typedef void (*UpdateFunc)(cPoint *point, float dt);

    virtual ~cPoint() = default;

    // As tCubic1D::Update on the given cubic, with the same guard against a zero duration.
    void SplineSeek(tCubic1D *cubic, float dt, float maxRate, float maxAccel);
    // Seeks x and y without limits.
    void SplineSeek(tCubic2D *cubic, float dt);

    tCubic3D mPos;
    tCubic3D mRot;
    tCubic1D mScale;
    tCubic1D mYScale;
    float mZBias = 0.0f;
    CallBackFunc mCallBackFunc = nullptr;
    UpdateFunc mUpdateFunc = nullptr;
    int mCBParam1 = 0;
    int mCBParam2 = 0;
};
