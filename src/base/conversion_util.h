#pragma once
// Handedness conversion from the simulation's right-handed axes to the world's and renderer's
// left-handed axes: (x, y, z) -> (-y, z, x). Templates over the source and destination types;
// they serve UMath to UMath and UMath to bVector3, bVector4 and bMatrix4 (anything with x, y,
// z (w) members and v0..v3 rows). The matrix form is the same mapping as bConvertToTamsk.

namespace ConversionUtil
{
template <typename In, typename Out>
inline void RightToLeftVector3(const In &in, Out &out)
{
    float x = -in.y;
    float y = in.z;
    float z = in.x;
    out.x = x;
    out.y = y;
    out.z = z;
}

template <typename In, typename Out>
inline void RightToLeftVector4(const In &in, Out &out)
{
    float x = -in.y;
    float y = in.z;
    float z = in.x;
    float w = in.w;
    out.x = x;
    out.y = y;
    out.z = z;
    out.w = w;
}

// Rows taken in the order 1, 2, 0, 3; x, y and z of the first negated; each row converted.
template <typename In, typename Out>
inline void RightToLeftMatrix4(const In &in, Out &out)
{
    auto r0 = in.v1;
    auto r1 = in.v2;
    auto r2 = in.v0;
    auto r3 = in.v3;
    r0.x = -r0.x;
    r0.y = -r0.y;
    r0.z = -r0.z;
    RightToLeftVector4(r0, out.v0);
    RightToLeftVector4(r1, out.v1);
    RightToLeftVector4(r2, out.v2);
    RightToLeftVector4(r3, out.v3);
}

template <typename In, typename Out>
inline void Copy4(const In &in, Out &out)
{
    out.x = in.x;
    out.y = in.y;
    out.z = in.z;
    out.w = in.w;
}

template <typename Out>
inline void Make3(Out &out, float x, float y, float z)
{
    out.x = x;
    out.y = y;
    out.z = z;
}

template <typename Out>
inline void Make4(Out &out, float x, float y, float z, float w)
{
    out.x = x;
    out.y = y;
    out.z = z;
    out.w = w;
}

// x, y and z scaled by s.
template <typename In, typename Out>
inline void Scale3(const In &in, float s, Out &out)
{
    out.x = in.x * s;
    out.y = in.y * s;
    out.z = in.z * s;
}
} // namespace ConversionUtil
