#pragma once
// NavCookie and CookieTrail: the cross-sections of the drivable band that a navigator lays ahead
// of its vehicle, in a ring of fixed capacity. 2-D values are world (x, z).
// The ring holds the newest 32; once full each new cookie replaces the oldest.
#include "base/bvector.h"
#include "base/umath.h"

#include <cstdint>

struct NavCookie
{
    enum eFlags : uint32_t
    {
        kCutByObject = 1,
        kCutFromBehind = 2,
    };

    bVector2 Left;
    bVector2 Right;
    bVector2 Forward;
    float Length;
    float Curvature;
    float LeftOffset;
    float RightOffset;
    uint32_t Flags;
    UMath::Vector3 Centre;
    uint16_t SegmentParameter; // segment time x 65535
    uint16_t SegmentNumberAndNode; // segment index << 1 | node index

    int GetSegmentNumber() const { return SegmentNumberAndNode >> 1; }
    int GetSegmentNodeInd() const { return SegmentNumberAndNode & 1; }
    void SetSegment(int number, int nodeInd)
    {
        SegmentNumberAndNode = static_cast<uint16_t>((number & 0x7FFF) << 1 | (nodeInd & 1));
    }
    float GetSegmentTime() const { return static_cast<float>(SegmentParameter) / 65535.0f; }
    float Width() const { return RightOffset - LeftOffset; }
    // Across the cookie, positive to the right of Forward (Forward's y standing for z).
    float Lateral(float x, float z) const { return (x - Centre.x) * Forward.y - Forward.x * (z - Centre.z); }
    // Along Forward from the centre.
    float Longitudinal(float x, float z) const { return Forward.x * (x - Centre.x) + Forward.y * (z - Centre.z); }
};

template <typename T, int N>
class CookieTrail
{
  public:
    int Capacity() const { return N; }
    int Count() const { return mCount; }
    void Clear()
    {
        mCount = 0;
        mLast = -1;
    }
    // The n-th oldest held cookie; the trail must not be empty.
    const T &NthOldest(int n) const { return mData[mCount < N ? n % mCount : (mLast + 1 + n) % N]; }
    const T &NthNewest(int n) const { return NthOldest(mCount - 1 - n); }
    const T &Oldest() const { return NthOldest(0); }
    const T &Newest() const { return mData[mLast]; }
    T &AddNew()
    {
        mLast = (mLast + 1) % N;
        if (mCount < N)
            ++mCount;
        return mData[mLast];
    }

  private:
    int mCount = 0;
    int mLast = -1;
    T mData[N];
};
