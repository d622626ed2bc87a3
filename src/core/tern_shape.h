#pragma once
// TernShape: "shape" blocks, the graphics package's container for an image. A block is a chain of
// elements (texture, palette, clip rectangle, hot spots, a binary blob, a comment), each a 16-byte
// header followed by its fields and data; mNextOffset links them. Create allocates one block
// through MemObject::sAllocator and marks its first element owned, so destroying that element
// frees the block once. Headers are in the processor's byte order (host order in this build); the
// texel data is the graphics chip's and is not touched here. A block that comes from outside is
// walked only after CheckShapeBlock has accepted it. Main thread only (the allocator is global).
#include <cstdint>

namespace JV
{
namespace Allocator
{
class IAllocator;
}
} // namespace JV

namespace TernShape
{
// The element header's top byte: the texel type of an image element or a special element code.
enum TexelType
{
    GSH_L_4 = 16,
    GSH_L_8 = 17,
    GSH_AL_44 = 18,
    GSH_AL_88 = 19,
    GSH_RGB_565 = 20,
    GSH_5A3 = 21,
    GSH_ARGB_8888 = 22,
    GSH_P_4 = 24,
    GSH_P_8 = 25,
    GSH_YV12 = 28,
    GSH_DXT1 = 30,
    GSH_CLUT_AL_88 = 48,
    GSH_CLUT_RGB_565 = 49,
    GSH_CLUT_5A3 = 50,
    GSH_CLUT_ARGB_8888 = 51,
    TEX_ARGB = 64,
    SHP_JVGL = 105,      // 'i'
    SHP_USER = 107,      // 'k'
    SHP_COMMENT = 111,   // 'o'
    SHP_NAME = 112,      // 'p'
    SHP_CLIP = 122,      // 'z'
    SHP_HOT_SPOTS = 124, // '|'
    SHP_HEAD = 129,
};

namespace TexelTypeHelper
{
// Bits per texel of a type (0 for the special elements without texels).
int GetDepth(int type);
// The four palette types GSH_CLUT_AL_88 to GSH_CLUT_ARGB_8888.
bool IsClutType(int type);
// 16 for 4-bit, 256 for 8-bit textures, else 0.
int GetNumberOfColours(int bits);
} // namespace TexelTypeHelper

// Element kind bits (CreateStruct::mShapeElements, Shape::GetElement).
enum ShapeElementKind
{
    SHAPE_ELEMENT_HEAD = 0x1,
    SHAPE_ELEMENT_TEXTURE = 0x2,
    SHAPE_ELEMENT_CLUT = 0x4,
    SHAPE_ELEMENT_HOT_SPOTS = 0x10,
    SHAPE_ELEMENT_COMMENT = 0x20,
    SHAPE_ELEMENT_JVGL = 0x80,
    SHAPE_ELEMENT_CLIP = 0x100,
};

// The low 24 bits of mElementInfo.
enum ShapeElementFlags : uint32_t
{
    SHAPE_FLAG_NEW_FORMAT = 1u << 0,
    SHAPE_FLAG_COMPRESSED = 1u << 1,
    SHAPE_FLAG_OWNED = 1u << 2,      // the element's memory is freed with it
    SHAPE_FLAG_OWNED_DATA = 1u << 3, // its data block is freed with it
    SHAPE_FLAG_CUBE_MAP = 1u << 8,
    SHAPE_FLAG_DOT3 = 1u << 9,
    SHAPE_FLAG_EMBM = 1u << 10,
    SHAPE_FLAG_HALF_ALPHA = 1u << 11,
    SHAPE_FLAG_TRANSPARENT = 1u << 12,
    SHAPE_FLAG_OPAQUE = 1u << 13,
    SHAPE_FLAG_SWIZZLED = 1u << 14,
    SHAPE_FLAG_TRANSPOSED = 1u << 15,
    SHAPE_FLAG_MIPMONT = 1u << 16,
};
constexpr int SHAPE_MIPMAP_SHIFT = 20; // bits 20 to 23: mipmap levels below the first
constexpr uint32_t SHAPE_MIPMAP_MASK = 0xFu << SHAPE_MIPMAP_SHIFT;

// Creation parameters; every field is cleared by the constructor.
struct CreateStruct
{
    CreateStruct() { Init(); }
    void Init();

    int mSignature;
    int mShapeElements; // ShapeElementKind bits
    int mOwned;
    int mOwnedData;
    int mCompressed;
    int mTextureType;
    int mWidth;
    int mHeight;
    int mShapeX;
    int mShapeY;
    int mNumMipmaps;
    int mSwizzledTexture;
    int mMipmont;
    int mCubeMap;
    int mDot3;
    int mEmbm;
    int mHalfAlpha;
    int mTransparent;
    int mOpaque;
    int mTransposed;
    int mTextureSharedData; // 1: the texture's texels lie elsewhere
    int mClutType;
    int mSwizzledClut;
    int mNumClutColours;
    int mClutSharedData;
    int mClipX;
    int mClipY;
    int mClipWidth;
    int mClipHeight;
    int mCenterX;
    int mCenterY;
    int mDimension;
    int mNumHotSpots;
    int mJvglBinSize;
    int mUserBinSize;
    int mUnicode;
    int mCommentLength;
    int mReserved[4];
};

struct ShapeElement
{
    uint32_t mElementInfo; // top byte TexelType, low 24 bits ShapeElementFlags
    uint32_t mNextOffset;  // bytes to the next element, 0 for the last
    uint32_t mDataOffset;  // bytes from the header to its data, 0 for none
    uint32_t mDataSize;

    int GetTexelType() const { return static_cast<int>(mElementInfo >> 24); }
    uint32_t GetFlags() const { return mElementInfo & 0xFFFFFFu; }
    // The kind bit of the element's type (0 for an unknown type).
    int GetElementType() const;
    ShapeElement *GetNext() const;
    void *GetData() const;

    // Destroys the following elements first, then frees the data if the element owns it, then
    // the element if it owns itself.
    static void Destroy(ShapeElement *element);
};
static_assert(sizeof(ShapeElement) == 16, "element header");

struct TextureElement : ShapeElement
{
    int32_t mShapeX;
    int32_t mShapeY;
    int32_t mWidth; // 16-bit values
    int32_t mHeight;

    // Bytes of the element and its texels; 0 when the size is not a valid one.
    static unsigned int GetCreateSize(const CreateStruct &cs);
};
static_assert(sizeof(TextureElement) == 32, "texture element");

// A palette: the texture layout with mWidth colours and a height of 1.
struct ClutElement : TextureElement
{
    static unsigned int GetCreateSize(const CreateStruct &cs);
};
static_assert(sizeof(ClutElement) == 32, "palette element");

struct ClipElement : ShapeElement
{
    int32_t mX;
    int32_t mY;
    int32_t mWidth;
    int32_t mHeight;
};
static_assert(sizeof(ClipElement) == 32, "clip element");

struct HotSpotsElement : ShapeElement
{
    int32_t mCenterX;
    int32_t mCenterY;
    int32_t mDimension;
    int32_t mNumHotSpots; // data: mDimension x mNumHotSpots 32-bit values
};
static_assert(sizeof(HotSpotsElement) == 32, "hot-spots element");

struct JvglElement : ShapeElement
{
};
static_assert(sizeof(JvglElement) == 16, "binary element");

struct CommentElement : ShapeElement
{
};
static_assert(sizeof(CommentElement) == 16, "comment element");

// The first element of a block.
struct Shape : ShapeElement
{
    // Bytes of the whole block; 0 when an element's size is not a valid one.
    static unsigned int GetCreateSize(const CreateStruct &cs);
    // Allocates the block under "Created Shape" with its data 32-byte aligned, flags as the
    // allocator's placement attribute; null when the size is invalid or the allocator refuses.
    static Shape *Create(const CreateStruct &cs, int flags);
    // Builds the elements in caller memory of GetCreateSize bytes; elements are placed by their
    // offset from memory, so addresses keep their alignment when memory is 32-byte aligned.
    static Shape *CreateAt(void *memory, const CreateStruct &cs);

    // The first element, from this one on, of the given kind; null if none.
    ShapeElement *GetElement(int kind);
    TextureElement *GetTexture() { return static_cast<TextureElement *>(GetElement(SHAPE_ELEMENT_TEXTURE)); }
};

class MemObject
{
  public:
    static void *sAlloc(const char *name, unsigned int size, unsigned int alignment, unsigned int offset, int placement,
                        const char *file, int line);
    static void sFree(void *memory);
    static JV::Allocator::IAllocator *sAllocator;
};

class GraphObject
{
  public:
    static void SetAllocator(JV::Allocator::IAllocator *allocator) { MemObject::sAllocator = allocator; }
};

// The first fault CheckShapeBlock met: what and at which byte offset of the block.
struct ShapeCheckError
{
    uint32_t mOffset = 0;
    const char *mReason = nullptr;
};

// Whether a block from outside holds a sound chain: every header, its fields and its data inside
// [block, block + size), the links moving forward on 4-byte boundaries, the hot spots inside their
// data. Only a block accepted here may be walked. block must be 4-byte aligned.
bool CheckShapeBlock(const void *block, unsigned int size, ShapeCheckError *error);
} // namespace TernShape
