#pragma once
// The UI engine's values: object types, parameter types, colours, vectors, quaternions and
// matrices, and the data-block records that script tracks animate. A data block is a flat run of
// 32-bit words whose order is fixed: tracks address fields by word offset, so every record's size
// and field offsets are checked here. All maths is on floats, vectors are rows multiplied on the
// left of a matrix, the translation is in the fourth row. Pure values: any thread may use them.
#include <cstddef>
#include <cstdint>

enum FEObjType
{
    FE_None = 0,
    FE_Image = 1,
    FE_String = 2,
    FE_Model = 3,
    FE_List = 4,
    FE_Group = 5,
    FE_CodeList = 6,
    FE_Movie = 7,
    FE_Effect = 8,
    FE_ColoredImage = 9,
    FE_AnimImage = 10,
    FE_SimpleImage = 11,
    FE_MultiImage = 12,
    FE_UserMin = 256, // the first number free for the game's own types
};

enum FEParamType
{
    PT_Bool = 0,
    PT_Int = 1,
    PT_Float = 2,
    PT_Vector2 = 3,
    PT_Vector3 = 4,
    PT_Quaternion = 5,
    PT_Color = 6,
    PT_ParamTypeCount = 7,
};

// Bytes of one value of each FEParamType.
extern const uint32_t FEKeyTypeSize[PT_ParamTypeCount];

// The shared track indices: the position of a field in its type's field list.
enum FEKeyTrack_Indices
{
    FETrack_Color = 0,
    FETrack_Pivot = 1,
    FETrack_Position = 2,
    FETrack_Rotation = 3,
    FETrack_Size = 4,
    FETrack_UpperLeft = 5,
    FETrack_LowerRight = 6,
    FETrack_FrameNumber = 7,
    FETrack_Color1 = 7,
    FETrack_Color2 = 8,
    FETrack_Color3 = 9,
    FETrack_Color4 = 10,
    Num_BaseFETracks = 11,
};

// Word offset in the data block of each FEKeyTrack_Indices entry.
extern const int FETrackOffsets[Num_BaseFETracks];

enum eFEMultiImageTexNum
{
    FEMI_TEXTURE_1 = 0,
    FEMI_TEXTURE_2 = 1,
    FEMI_TEXTURE_3 = 2,
    FEMI_NUM_TEXTURES = 3,
};

enum eFEMultiImageUsage
{
    FEMI_MASK = 1,
    FEMI_TILE_U = 2,
    FEMI_TILE_V = 4,
};

struct FEVector2
{
    float x, y;

    FEVector2() = default;
    constexpr FEVector2(float x_, float y_) : x(x_), y(y_) {}
    FEVector2 operator+(const FEVector2 &o) const { return {x + o.x, y + o.y}; }
    FEVector2 operator-(const FEVector2 &o) const { return {x - o.x, y - o.y}; }
    FEVector2 operator*(float s) const { return {x * s, y * s}; }
    FEVector2 operator/(float s) const { return {x / s, y / s}; }
    FEVector2 &operator+=(const FEVector2 &o) { return *this = *this + o; }
    FEVector2 &operator-=(const FEVector2 &o) { return *this = *this - o; }
    float Dot(const FEVector2 &o) const { return x * o.x + y * o.y; }
    float Length() const;
    void Normalize();
};

struct FEVector3
{
    float x, y, z;

    FEVector3() = default;
    constexpr FEVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    FEVector3 operator+(const FEVector3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    FEVector3 operator-(const FEVector3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    FEVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    FEVector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    FEVector3 &operator+=(const FEVector3 &o) { return *this = *this + o; }
    FEVector3 &operator-=(const FEVector3 &o) { return *this = *this - o; }
    float Dot(const FEVector3 &o) const { return x * o.x + y * o.y + z * o.z; }
    FEVector3 Cross(const FEVector3 &o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float Length() const;
    void Normalize();
};

struct FEVector4
{
    float x, y, z, w;

    FEVector4() = default;
    constexpr FEVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    FEVector4 operator+(const FEVector4 &o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    FEVector4 operator-(const FEVector4 &o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    FEVector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    FEVector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    float Dot(const FEVector4 &o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    float Length() const;
    void Normalize();
};

struct FEMatrix4;

struct FEQuaternion
{
    float x, y, z, w;

    FEQuaternion() = default;
    constexpr FEQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    FEQuaternion Conjugate() const { return {-x, -y, -z, w}; }
    FEQuaternion operator+(const FEQuaternion &o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    FEQuaternion operator-(const FEQuaternion &o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    FEQuaternion operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    // The Hamilton product with this quaternion on the left.
    FEQuaternion operator*(const FEQuaternion &b) const;
    // The rotation as a matrix for row vectors.
    void GetMatrix(FEMatrix4 *m) const;
};

struct FEMatrix4
{
    float m11, m12, m13, m14;
    float m21, m22, m23, m24;
    float m31, m32, m33, m34;
    float m41, m42, m43, m44; // m41..m43: the translation

    void Identify();
};

// out = b x a: a row vector is transformed by b first, then by a. out may be a or b.
void FEMultMatrix(FEMatrix4 *out, const FEMatrix4 *a, const FEMatrix4 *b);
// out = the point v (w = 1) transformed by m.
void FEMultMatrix(FEVector3 *out, const FEMatrix4 *m, const FEVector3 *v);

// Four signed channels, nominally 0..255; arithmetic is unbounded, only packing clamps.
struct FEColor
{
    int b, g, r, a;

    FEColor() = default;
    // a bits 24-31, r 16-23, g 8-15, b 0-7.
    explicit FEColor(uint32_t argb)
        : b(static_cast<int>(argb & 0xFF)), g(static_cast<int>((argb >> 8) & 0xFF)),
          r(static_cast<int>((argb >> 16) & 0xFF)), a(static_cast<int>(argb >> 24))
    {
    }
    // Each channel clamped to 0..255, packed a << 24 | r << 16 | g << 8 | b.
    operator uint32_t() const;
    FEColor &operator+=(const FEColor &o);
    FEColor operator-(const FEColor &o) const;
    bool operator==(const FEColor &o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

struct FEPoint
{
    float h, v;

    FEPoint operator+(const FEPoint &o) const { return {h + o.h, v + o.v}; }
    FEPoint operator-(const FEPoint &o) const { return {h - o.h, v - o.v}; }
    FEPoint &operator+=(const FEPoint &o) { return *this = *this + o; }
    FEPoint &operator-=(const FEPoint &o) { return *this = *this - o; }
};

struct FERect
{
    float left, top, right, bottom;

    FERect operator+(const FERect &o) const { return {left + o.left, top + o.top, right + o.right, bottom + o.bottom}; }
    FERect operator-(const FERect &o) const { return {left - o.left, top - o.top, right - o.right, bottom - o.bottom}; }
    FERect &operator+=(const FERect &o) { return *this = *this + o; }
    FERect &operator-=(const FERect &o) { return *this = *this - o; }
};

struct FEObject;

// One per mouse-sensitive object of a package.
struct FEObjectMouseState
{
    FEObject *pObject = nullptr;
    FEPoint Offset{0.0f, 0.0f};
    uint32_t Flags = 0; // bit 0 pointer inside, bit 1 left button down, bit 2 right button down
};

// The record at the start of every object's data block.
struct FEObjData
{
    FEColor Col;
    FEVector3 Pivot;
    FEVector3 Pos;
    FEQuaternion Rot;
    FEVector3 Size;
};

struct FEModelData : FEObjData
{
};

struct FEImageData : FEObjData
{
    FEVector2 UpperLeft;  // texture coordinate of the top-left corner
    FEVector2 LowerRight; // texture coordinate of the bottom-right corner
};

struct FEColoredImageData : FEImageData
{
    FEColor VertexColors[4]; // top-left, top-right, bottom-right, bottom-left
};

struct FEAnimImageData : FEImageData
{
    int FrameNum;
};

struct FEMultiImageData : FEImageData
{
    FEVector2 TopLeftUV[FEMI_NUM_TEXTURES];
    FEVector2 BottomRightUV[FEMI_NUM_TEXTURES];
    FEVector3 PivotRot; // the field named "Pivot Rot (Z)"
};

static_assert(sizeof(FEMatrix4) == 64, "a matrix is 16 floats");
static_assert(sizeof(FEObjData) == 68 && sizeof(FEModelData) == 68, "FEObjData is 17 words");
static_assert(sizeof(FEImageData) == 84, "FEImageData is 21 words");
static_assert(sizeof(FEColoredImageData) == 148, "FEColoredImageData is 37 words");
static_assert(sizeof(FEAnimImageData) == 88, "FEAnimImageData is 22 words");
static_assert(sizeof(FEMultiImageData) == 144, "FEMultiImageData is 36 words");
// The records extend each other as the blocks do; both compilers lay a derived record's fields
// after its base's, which offsetof reads on these non-standard-layout records.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(FEObjData, Col) == 0 && offsetof(FEObjData, Pivot) == 16 && offsetof(FEObjData, Pos) == 28 &&
                  offsetof(FEObjData, Rot) == 40 && offsetof(FEObjData, Size) == 56,
              "tracks address the shared fields by these words");
static_assert(offsetof(FEImageData, UpperLeft) == 68 && offsetof(FEImageData, LowerRight) == 76,
              "tracks address the texture coordinates by these words");
static_assert(offsetof(FEColoredImageData, VertexColors) == 84 && sizeof(FEColor) == 16,
              "the vertex colours lie at 84, 100, 116, 132");
static_assert(offsetof(FEAnimImageData, FrameNum) == 84, "the frame number lies at word 21");
static_assert(offsetof(FEMultiImageData, TopLeftUV) == 84 && offsetof(FEMultiImageData, BottomRightUV) == 108 &&
                  offsetof(FEMultiImageData, PivotRot) == 132,
              "tracks address the layers' coordinates by these words");
#pragma GCC diagnostic pop
