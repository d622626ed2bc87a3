#pragma once
// NavCookie and CookieTrail: the cross-sections of the drivable band that a navigator lays ahead
// of its vehicle, in a ring of fixed capacity. 2-D values are world (x, z).
// TODO: the navigator's advancing completes the trail's use (laying cookies as it moves, cutting
// them around obstacles); until then a trail is only held, cleared and counted.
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
    // The n-th oldest held cookie.
    const T &NthOldest(int n) const { return mData[mCount < N ? n % mCount : (mLast + 1 + n) % N]; }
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
