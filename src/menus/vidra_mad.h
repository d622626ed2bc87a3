#pragma once
// MAD, the movie library's own video codec: intra key frames and motion-compensated inter frames
// of 16 x 16 macroblocks of 8 x 8 DCT blocks, entropy-coded with MPEG-1 style run/level codes. The
// bitstream decoder is a set of plain functions over module-level state (one decode at a time);
// the codec object takes "MADk" / "MADm" / "MADe" chunks and hands out MAD_FRAMEs, preallocated
// and recycled. Chunk data is outside input: the bit reader stops at the chunk's end, a run past
// the last coefficient ends its block and marks the frame damaged, motion is clamped to the plane,
// and a chunk after the first that is too short or of another kind repeats the last picture.
// Main thread only.
#include "menus/vidra.h"

#include <cstdint>

namespace Vidra
{
// MAD chunk fields, by offset from the chunk start.
constexpr int MAD_PERIOD_OFFSET = 12;
constexpr int MAD_WIDTH_OFFSET = 16;
constexpr int MAD_HEIGHT_OFFSET = 18;
constexpr int MAD_Q_OFFSET = 21;
constexpr int MAD_BITSTREAM_OFFSET = 24;
constexpr int MAD_MAX_DIMENSION = 4096;

// Built tables (madinit), exposed for tests.
extern uint8_t clipbiastbl[512];
extern uint32_t madvlctbl1[512];
extern uint32_t madvlctbl2[256];
extern uint32_t madvlctbl3[256];
extern uint32_t madvlctbl4[64];
extern int madquant[64];
extern const int quanttbl[64];
extern const int zigzag[64];
extern int idctprescale[64];

// Marker codes in a table entry's low byte.
constexpr uint32_t MAD_NINE_ZEROS = 15;
constexpr uint32_t MAD_SIX_ZEROS = 31;
constexpr uint32_t MAD_ESCAPE = 47;
constexpr uint32_t MAD_END_OF_BLOCK = 63;

// One row of the run/level code tables: the code left-aligned in 16 bits with its sign bit last.
struct MAD_ENCODE_ROW
{
    int length;
    int runlevel; // run x 1024 + level as 10-bit two's complement
    int unused;
    int code;
};
extern MAD_ENCODE_ROW encodetbl1[95]; // codes not starting with eight zeros; row 0 unused
extern MAD_ENCODE_ROW encodetbl2[128]; // codes after eight zeros, written without them

void madinit();

// The codec's 32-bit arithmetic: right shifts of signed values are arithmetic (floor), products
// are taken in 64 bits and truncated to 32, and sums wrap as 32-bit registers do; damaged data
// may overflow any of them.
inline int32_t MadAsr(int32_t v, int n)
{
    return v >> n; // C++20: arithmetic
}
inline int32_t MadTrunc32(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}
// (a x C + 32768) >> 16 in 64 bits, truncated to 32.
inline int32_t MadMul(int32_t a, int32_t c)
{
    return MadTrunc32((int64_t(a) * c + 32768) >> 16);
}

// The reference planes of an inter frame (all null: none, read as mid-grey).
struct MAD_REFERENCE
{
    const uint8_t *y = nullptr;
    const uint8_t *cb = nullptr;
    const uint8_t *cr = nullptr;
    int width = 0;
    int height = 0;
};

// Starts a frame's bitstream [data, end); motionframe nonzero for inter frames; q the scale.
void MAD_initdecode(const uint8_t *data, const uint8_t *end, int motionframe, int q);
// Decodes the macroblock at pixel (x, y) into the output planes (luma stride = stride).
void MAD_decodemacroblock(const MAD_REFERENCE &ref, int x, int y, uint8_t *outY, uint8_t *outCb, uint8_t *outCr,
                          int stride);
// True when the frame since MAD_initdecode met damaged data (read past its end, a run past 63).
bool MAD_damaged();
// The transform: 64 coefficients in, rows of 8 out, stride ints apart (16.16 fixed point).
void idctcompute(const int *in, int *out, int stride);

struct MAD_FRAME : FRAME
{
    MAD_FRAME *m_Prev = nullptr;
    MAD_FRAME *m_Next = nullptr;
    int m_ReferenceCount = 0;
    uint8_t *m_Buffer = nullptr; // Y, then Cb, then Cr
};

class MAD_CODEC_INTERNAL final : public CODEC
{
  public:
    enum LAST_FRAME_ENUM
    {
        NOT_LASTFRAME = 0,
        SECOND_TO_LAST_FRAME = 1,
        MOVIE_OVER = 2,
    };
    MAD_CODEC_INTERNAL() = default;
    ~MAD_CODEC_INTERNAL() override;
    int Init(DECODER *decoder, CHUNK *chunk) override;
    FRAME *GetFrame(unsigned int goalFrame) override;
    unsigned int GetCurrentFrameNumber() override { return m_CurrentFrameNumber; }
    float GetFrameRate() override { return m_FrameRate; }
    void ReleaseFrame(FRAME *frame) override;
    // True once a first chunk was refused (bad size or period): the codec then ends the movie.
    bool Refused() const { return m_Refused; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

  private:
    CHUNK *GetNextChunk();
    void ReleaseChunk(CHUNK *chunk);
    MAD_FRAME *DecodeChunk(CHUNK *chunk);
    bool ReadHeader(const CHUNK *chunk);
    MAD_FRAME *CreateKorM();
    MAD_FRAME *CreateE();
    MAD_FRAME *TakeFree(int references, const char *outOfFrames);
    void DropReference();
    void HoldLast(MAD_FRAME *f);
    MAD_FRAME *RepeatLast();

    float m_FrameRate = 0.0f;
    int m_VideoPeriod = 0;
    int m_FirstTime = 1;
    int m_Width = 0;
    int m_Height = 0;
    MAD_FRAME *m_RefFrame = nullptr;
    MAD_FRAME *m_LastFrame = nullptr; // the newest picture handed out, held for a damaged chunk
    unsigned int m_CurrentFrameNumber = 0;
    MAD_FRAME *m_UsedFrames = nullptr;
    MAD_FRAME *m_FreeFrames = nullptr;
    DECODER *m_Decoder = nullptr;
    bool m_Refused = false;
};

uint32_t MAD_GetChunkType(const CHUNK *chunk);
} // namespace Vidra
