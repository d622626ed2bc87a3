#pragma once
// Vidra, the movie library: movie files are plain sequences of chunks {4 tag bytes, u32
// little-endian size counting the 8-byte header, payload}, with no file header. Video chunks go to
// the codec that the first recognised video chunk chose (MAD or VP6), "SC" chunks to the sound
// library's stream player. This header holds the decoder base, its abstract codec and the frame
// every codec hands out. The library allocates only through vidra_sys, which the application sets
// before it creates a player. Main thread only.
#include <cstddef>
#include <cstdint>
#include <new>

namespace Vidra
{
// A chunk tag as the big-endian number of its four bytes in file order.
constexpr uint32_t MakeTag(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}
constexpr uint32_t TAG_MVHD = MakeTag('M', 'V', 'h', 'd');
constexpr uint32_t TAG_MV0K = MakeTag('M', 'V', '0', 'K');
constexpr uint32_t TAG_MV0F = MakeTag('M', 'V', '0', 'F');
constexpr uint32_t TAG_MADK = MakeTag('M', 'A', 'D', 'k');
constexpr uint32_t TAG_MADM = MakeTag('M', 'A', 'D', 'm');
constexpr uint32_t TAG_MADE = MakeTag('M', 'A', 'D', 'e');
// The stream filter's test of "SC" chunks: the tag read as a little-endian number, masked.
constexpr int SC_TAG_MASK = 0xFFFF;
constexpr int SC_TAG_VALUE = 0x4353;

// Explicit little-endian reads of chunk fields (chunks lie at any byte offset).
inline uint32_t ReadU32LE(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t ReadU16LE(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t ReadTag(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

enum CODEC_TYPE
{
    NONE_CODEC = 0,
    MPC_CODEC = 1,
    MAD_CODEC = 2,
    PS2_SONY_CODEC = 3,
    VP6_HEAD_CODEC = 4,
    VP6_CODEC = 5,
};

enum FRAME_TYPE_ENUM
{
    FRAME_MPC = 0,
    FRAME_MAD = 1,
    FRAME_PS2_SONY = 2,
    FRAME_VP6 = 3,
};

// The allocator the application installs; the library allocates nothing any other way.
struct VIDRA_SYSTEM
{
    void *(*AllocMemFunc)(const char *name, int size, int alignment, int alignmentOffset, int memDir) = nullptr;
    void (*FreeMemFunc)(void *pointer) = nullptr;
    int m_DefaultMemDir = 0;
    bool IsInited() const { return AllocMemFunc && FreeMemFunc; }
};
extern VIDRA_SYSTEM vidra_sys;

void *Alloc(const char *name, int size, int alignment = 0, int alignmentOffset = 0);
void Free(void *pointer);

// Where a decoded picture's planes lie: planes[0] Y, [1] Cb, [2] Cr, each pointing at the first
// stored row of the shown picture (any border already stepped over), rows `strides` bytes apart
// in storage order; bottomUp when the first stored row is the picture's bottom row. Chroma is
// half the size each way. No planes (null) when the frame has no pixel data.
struct PICTURE
{
    const uint8_t *planes[3] = {nullptr, nullptr, nullptr};
    int strides[3] = {0, 0, 0};
    int width = 0;
    int height = 0;
    bool bottomUp = false;
};

// The plane layout of the VP6 decoder kit of the console: luma (w + 96) x (h + 96) with a 48-pixel
// border, then the two chroma planes of half that with 24-pixel borders, rows bottom-up. Kept for
// a kit that produces it; data null gives a picture without planes.
PICTURE KitBufferPicture(const uint8_t *data, int width, int height);

struct FRAME
{
    FRAME_TYPE_ENUM m_FrameType = FRAME_MAD;
    PICTURE m_Picture; // in place of the console's texture shape: the planes the display draws
};

struct CHUNK
{
    void *m_UserChunkData = nullptr;           // the stream layer's chunk header, to release it
    const uint8_t *m_DataToDecode = nullptr;   // the chunk's tag (header included)
    uint32_t m_DataToDecodeSize = 0;           // the chunk's size field
};

class DECODER;

struct STREAMER
{
    void *m_Streamer = nullptr;
};

struct CODEC_IDATA
{
    STREAMER *m_Streamer = nullptr;
    // Fills *chunk with the next video chunk, or null at the end of the stream.
    void (*m_GetDataFunc)(DECODER *decoder, STREAMER *streamer, CHUNK **chunk) = nullptr;
    void (*m_ReleaseDataFunc)(DECODER *decoder, STREAMER *streamer, CHUNK *chunk) = nullptr;
    unsigned int m_MaxFramesOutstanding = 2;
};

class CODEC
{
  public:
    static constexpr int INIT_OK = 2;
    virtual ~CODEC() = default;
    virtual int Init(DECODER *decoder, CHUNK *chunk) = 0;
    // The picture for goalFrame (frames may be skipped to reach it), or null at the end.
    virtual FRAME *GetFrame(unsigned int goalFrame) = 0;
    virtual unsigned int GetCurrentFrameNumber() = 0;
    virtual float GetFrameRate() = 0;
    virtual void ReleaseFrame(FRAME *frame) = 0;
};

class DECODER
{
  public:
    explicit DECODER(const CODEC_IDATA *idata) : m_IData(*idata) {}
    virtual ~DECODER() { FreeChosenCodec(); }
    DECODER(const DECODER &) = delete;
    DECODER &operator=(const DECODER &) = delete;

    int ChooseCodec(CODEC *codec, CHUNK *chunk);
    void FreeChosenCodec();
    FRAME *GetFrame(unsigned int n);
    void ReleaseFrame(FRAME *frame);
    unsigned int GetCurrentFrameNumber() { return m_codec ? m_codec->GetCurrentFrameNumber() : 0; }
    float GetFrameRate() { return m_codec ? m_codec->GetFrameRate() : 0.0f; }
    bool HasCodec() const { return m_codec != nullptr; }

    // For the codec: the chunk that chose it first, then the stream's chunks; null at the end.
    CHUNK *GetChunk();
    void ReleaseChunk(CHUNK *chunk);
    unsigned int MaxFramesOutstanding() const { return m_IData.m_MaxFramesOutstanding; }

  private:
    CHUNK *m_FirstChunk = nullptr;
    CODEC_IDATA m_IData;
    CODEC *m_codec = nullptr;
};

// Objects of the library live in its allocator's memory.
template <typename T, typename... Args> T *New(Args &&...args)
{
    void *memory = Alloc("", int(sizeof(T)), int(alignof(T)));
    return memory ? new (memory) T(static_cast<Args &&>(args)...) : nullptr;
}
template <typename T> void Delete(T *object)
{
    if (!object)
        return;
    object->~T();
    Free(object);
}

bool VP6_CODEC_is_head_chunk_for_codec(uint32_t tag);
bool VP6_CODEC_is_chunk_for_codec(uint32_t tag);
bool MAD_CODEC_is_chunk_for_codec(uint32_t tag);
CODEC *VP6_CODEC_create();
CODEC *MAD_CODEC_create();
} // namespace Vidra

// The number of frames the movie player may hold at once.
inline unsigned int VIDRA_GetMaxFramesOutStanding()
{
    return 2;
}
