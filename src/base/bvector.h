#pragma once
// The base library's vector and matrix types, laid out as in loaded data. Vectors are rows that
// multiply matrices from the left (v' = v * M); a matrix's translation is its row v3. bVector3
// carries a pad float that no operation reads; copies stay trivial (pad travels along) so that
// structs holding vectors can be copied and cleared as plain bytes.

struct bVector2
{
    float x, y;

    bVector2() = default;
    constexpr bVector2(float px, float py) : x(px), y(py) {}
    float &operator[](int i) { return reinterpret_cast<float *>(this)[i]; }
    const float &operator[](int i) const { return reinterpret_cast<const float *>(this)[i]; }
    bVector2 operator+(const bVector2 &v) const { return bVector2(x + v.x, y + v.y); }
    bVector2 operator-(const bVector2 &v) const { return bVector2(x - v.x, y - v.y); }
    bVector2 operator*(float s) const { return bVector2(x * s, y * s); }
};
static_assert(sizeof(bVector2) == 8, "bVector2 is 8 bytes");

struct bVector3
{
    float x, y, z;
    float pad;

    bVector3() = default;
    constexpr bVector3(float px, float py, float pz) : x(px), y(py), z(pz), pad(0.0f) {}
    float &operator[](int i) { return reinterpret_cast<float *>(this)[i]; }
    const float &operator[](int i) const { return reinterpret_cast<const float *>(this)[i]; }
    bVector3 operator+(const bVector3 &v) const { return bVector3(x + v.x, y + v.y, z + v.z); }
    bVector3 operator-(const bVector3 &v) const { return bVector3(x - v.x, y - v.y, z - v.z); }
    bVector3 operator-() const { return bVector3(-x, -y, -z); }
    bVector3 operator*(float s) const { return bVector3(x * s, y * s, z * s); }
    bVector3 &operator+=(const bVector3 &v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    bVector3 &operator-=(const bVector3 &v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    bVector3 &operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
};
static_assert(sizeof(bVector3) == 16, "bVector3 is 16 bytes");

struct bVector4
{
    float x, y, z, w;

    bVector4() = default;
    constexpr bVector4(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}
    float &operator[](int i) { return reinterpret_cast<float *>(this)[i]; }
    const float &operator[](int i) const { return reinterpret_cast<const float *>(this)[i]; }
    bVector4 operator+(const bVector4 &v) const { return bVector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    bVector4 operator-(const bVector4 &v) const { return bVector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    bVector4 operator*(float s) const { return bVector4(x * s, y * s, z * s, w * s); }
};
static_assert(sizeof(bVector4) == 16, "bVector4 is 16 bytes");

struct bMatrix4
{
    bVector4 v0, v1, v2, v3;

    bVector4 &operator[](int i) { return reinterpret_cast<bVector4 *>(this)[i]; }
    const bVector4 &operator[](int i) const { return reinterpret_cast<const bVector4 *>(this)[i]; }
};
static_assert(sizeof(bMatrix4) == 64, "bMatrix4 is 64 bytes");

inline float bDot(const bVector2 *a, const bVector2 *b)
{
    return a->x * b->x + a->y * b->y;
}
inline float bDot(const bVector3 *a, const bVector3 *b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}
