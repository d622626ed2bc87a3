#pragma once
// The movie library's VP6 adapter: reads the "MVhd" head (size, frame rate), starts the VP6
// decoder kit and decodes "MV0K" / "MV0F" chunks into VP6_FRAMEs, max outstanding + 1 of them
// made when the head is read and recycled through free and used lists. A frame points at the
// kit's picture and holds it (the kit does not reuse its memory) until the frame is released.
// Falling behind is handled by skipping: more than 16 frames behind jumps to the next key frame,
// 1 to 16 behind decodes one frame unseen. A head with a zero or oversized size or a zero rate
// denominator is refused and the movie has no video. Main thread only.
#include "base/memory_pool.h"
#include "host/vp6_kit.h"
#include "menus/vidra.h"

namespace Vidra
{
// "MVhd" fields, by offset from the chunk start.
constexpr int VP6_HEAD_WIDTH_OFFSET = 12;
constexpr int VP6_HEAD_HEIGHT_OFFSET = 14;
constexpr int VP6_HEAD_RATE_NUM_OFFSET = 24;
constexpr int VP6_HEAD_RATE_DEN_OFFSET = 28;
constexpr int VP6_HEAD_SIZE = 32;
constexpr int VP6_MAX_DIMENSION = 4080; // 255 macroblocks, the most a VP6 frame header can name
constexpr int VP6_SKIP_TO_KEY_BEHIND = 16;

extern int VIDRA_global_VP6_skipK;
extern int VIDRA_global_VP6_skipK_frameNo;

// The allocator given to the kit: every block carries its size in 4 bytes before it.
class MyAllocator final : public JV::Allocator::IAllocator
{
  public:
    void *Alloc(unsigned int size, const JV::TagValuePair *options) override;
    void Free(void *pointer, unsigned int size) override;
    int AddRef() override { return ++mRefcount; }
    int Release() override { return --mRefcount; }

    int mRefcount = 1;
    unsigned int mHighWater = 0;
    unsigned int mMemUsage = 0;
    unsigned int mAllocCount = 0;
};
extern MyAllocator myalloc;

struct VP6_FRAME : FRAME
{
    VP6_FRAME *m_Prev = nullptr;
    VP6_FRAME *m_Next = nullptr;
    int m_ReferenceCount = 0;
    VP6_FRAME_REF *m_Held = nullptr; // the kit's picture this frame shows
};

class VP6_CODEC_INTERNAL final : public CODEC
{
  public:
    VP6_CODEC_INTERNAL();
    ~VP6_CODEC_INTERNAL() override;
    int Init(DECODER *decoder, CHUNK *chunk) override;
    FRAME *GetFrame(unsigned int goalFrame) override;
    unsigned int GetCurrentFrameNumber() override { return m_CurrentFrameNumber; }
    float GetFrameRate() override { return m_FrameRate; }
    void ReleaseFrame(FRAME *frame) override;
    bool Refused() const { return m_Refused; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

  private:
    CHUNK *GetNextChunk();
    void ReleaseChunk(CHUNK *chunk);
    bool ReadHead(const CHUNK *chunk);
    VP6_FRAME *DecodeChunk(CHUNK *chunk);
    bool Decode(const CHUNK *chunk);

    VP6_INSTANCE m_pPB_INST = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    int m_YPlaneSize = 0;
    int m_UVPlaneSize = 0;
    float m_FrameRate = 0.0f;
    int m_FirstTime = 1;
    unsigned int m_CurrentFrameNumber = 0;
    VP6_FRAME *m_UsedFrames = nullptr;
    VP6_FRAME *m_FreeFrames = nullptr;
    DECODER *m_Decoder = nullptr;
    bool m_Refused = false;
};

uint32_t VP6_GetChunkType(const CHUNK *chunk);
} // namespace Vidra
