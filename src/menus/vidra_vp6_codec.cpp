/*
 * Turns VP6 movie chunks into reference-counted pictures whose planes point into the decoding
 * kit's own buffers. The first GetFrame reads the header chunk, fills the free list and starts the
 * kit; later calls fetch a chunk, catch up if playback is behind, and decode into a frame moved
 * from the free list to the used list. ReleaseFrame lets go of the kit's picture and moves the
 * frame back.
 */
#include "menus/vidra_vp6_codec.h"

#include "host/os_report.h"

#include <initializer_list>

namespace Vidra
{
int VIDRA_global_VP6_skipK = 0;
int VIDRA_global_VP6_skipK_frameNo = -1;
MyAllocator myalloc;

// Four bytes in front of the block hold the requested size, so a request for 100 takes 104 and
// counts 100. A failed request leaves mMemUsage unchanged but still shows in mHighWater and
// mAllocCount.
void *MyAllocator::Alloc(unsigned int size, const JV::TagValuePair *)
{
    mMemUsage += size;
    if (mMemUsage > mHighWater)
        mHighWater = mMemUsage;
    ++mAllocCount;
    uint8_t *block = static_cast<uint8_t *>(Vidra::Alloc("MyAllocator::Alloc", int(size + 4), 0, 4));
    if (!block)
    {
        mMemUsage -= size;
        return nullptr;
    }
    *reinterpret_cast<uint32_t *>(block) = size;
    return block + 4;
}

// The size comes from the word Alloc stored in front, not from the second argument, so pointer
// must be one that Alloc returned.
void MyAllocator::Free(void *pointer, unsigned int)
{
    if (!pointer)
        return;
    uint8_t *block = static_cast<uint8_t *>(pointer) - 4;
    mMemUsage -= *reinterpret_cast<uint32_t *>(block);
    Vidra::Free(block);
}

bool VP6_CODEC_is_head_chunk_for_codec(uint32_t tag)
{
    return tag == TAG_MVHD;
}

bool VP6_CODEC_is_chunk_for_codec(uint32_t tag)
{
    return tag == TAG_MV0F || tag == TAG_MV0K;
}

uint32_t VP6_GetChunkType(const CHUNK *chunk)
{
    // The end of the stream reads as a key frame, so a search for one ends there too.
    return chunk ? ReadTag(chunk->m_DataToDecode) : TAG_MV0K;
}

CODEC *VP6_CODEC_create()
{
    return New<VP6_CODEC_INTERNAL>();
}

namespace
{
// f must be on this very list: without an m_Prev it is taken for the head and *list is
// overwritten.
void Unlink(VP6_FRAME **list, VP6_FRAME *f)
{
    if (f->m_Prev)
        f->m_Prev->m_Next = f->m_Next;
    else
        *list = f->m_Next;
    if (f->m_Next)
        f->m_Next->m_Prev = f->m_Prev;
    f->m_Prev = f->m_Next = nullptr;
}
void PushFront(VP6_FRAME **list, VP6_FRAME *f)
{
    f->m_Prev = nullptr;
    f->m_Next = *list;
    if (*list)
        (*list)->m_Prev = f;
    *list = f;
}
} // namespace

VP6_CODEC_INTERNAL::VP6_CODEC_INTERNAL()
{
    VIDRA_global_VP6_skipK = 0;
    VIDRA_global_VP6_skipK_frameNo = -1;
    // Set before the library starts, so that its blocks are allocated and freed through the same
    // allocator.
    Vp6::SetAllocator(&myalloc);
    VP6_VPInitLibrary();
}

VP6_CODEC_INTERNAL::~VP6_CODEC_INTERNAL()
{
    for (VP6_FRAME **list : {&m_UsedFrames, &m_FreeFrames})
        while (VP6_FRAME *f = *list)
        {
            *list = f->m_Next;
            // The held references were taken from m_pPB_INST, so they go before the kit is
            // stopped.
            VP6_DeleteFrameRef(f->m_Held);
            Delete(f);
        }
    if (m_pPB_INST)
        VP6_StopDecoder(&m_pPB_INST);
    VP6_VPDeInitLibrary();
    Vp6::SetAllocator(nullptr); // every block of the kit went back through myalloc above
}

int VP6_CODEC_INTERNAL::Init(DECODER *decoder, CHUNK *)
{
    m_Decoder = decoder;
    m_CurrentFrameNumber = 0;
    return INIT_OK;
}

CHUNK *VP6_CODEC_INTERNAL::GetNextChunk()
{
    // Counts fetches, the header included, so the first picture is number 2.
    ++m_CurrentFrameNumber;
    return m_Decoder->GetChunk();
}

void VP6_CODEC_INTERNAL::ReleaseChunk(CHUNK *chunk)
{
    if (chunk)
        m_Decoder->ReleaseChunk(chunk);
}

bool VP6_CODEC_INTERNAL::ReadHead(const CHUNK *chunk)
{
    if (!chunk || VP6_GetChunkType(chunk) != TAG_MVHD || chunk->m_DataToDecodeSize < uint32_t(VP6_HEAD_SIZE))
        return false;
    const uint8_t *p = chunk->m_DataToDecode;
    m_Width = ReadU16LE(p + VP6_HEAD_WIDTH_OFFSET);
    m_Height = ReadU16LE(p + VP6_HEAD_HEIGHT_OFFSET);
    uint32_t numerator = ReadU32LE(p + VP6_HEAD_RATE_NUM_OFFSET);
    uint32_t denominator = ReadU32LE(p + VP6_HEAD_RATE_DEN_OFFSET) & 0xFFFF; // only the low half is read
    if (m_Width <= 0 || m_Height <= 0 || m_Width > VP6_MAX_DIMENSION || m_Height > VP6_MAX_DIMENSION ||
        denominator == 0)
        return false;
    // 30000 over 1001 gives about 29.97; a denominator of 0x10000 has a zero low half and was
    // refused above.
    m_FrameRate = float(numerator) / float(denominator);
    m_YPlaneSize = m_Width * m_Height;
    m_UVPlaneSize = m_Width * m_Height / 4;
    // With a limit of 3 outstanding there are 4 frames, which leaves one to decode into.
    for (unsigned int i = 0; i < m_Decoder->MaxFramesOutstanding() + 1; ++i)
    {
        VP6_FRAME *f = New<VP6_FRAME>();
        if (!f)
            return false;
        f->m_FrameType = FRAME_VP6;
        f->m_Held = VP6_NewFrameRef();
        // Listed before m_Held is checked, so that the destructor finds the frame if this fails.
        PushFront(&m_FreeFrames, f);
        if (!f->m_Held)
            return false;
    }
    if (VP6_StartDecoder(&m_pPB_INST, m_Width, m_Height) != 0)
        return false;
    VP6_SetPbParam(m_pPB_INST, PBC_SET_POSTPROC, 0);
    return true;
}

bool VP6_CODEC_INTERNAL::Decode(const CHUNK *chunk)
{
    if (chunk->m_DataToDecodeSize <= 8)
        return false;
    return VP6_DecodeFrameToYUV(m_pPB_INST, chunk->m_DataToDecode + 8, int(chunk->m_DataToDecodeSize - 8), m_Width,
                                m_Height) == 0;
}

VP6_FRAME *VP6_CODEC_INTERNAL::DecodeChunk(CHUNK *chunk)
{
    VP6_FRAME *f = m_FreeFrames;
    if (!f)
        OSPanic(__FILE__, __LINE__, "%s",
                "VP6_CODEC_INTERNAL::GetFrameFromList() out of frames did you call CODEC::ReleaseFrame( FRAME *Frame )\n");
    Unlink(&m_FreeFrames, f);
    PushFront(&m_UsedFrames, f);
    f->m_ReferenceCount = 1;
    // A frame that fails to decode shows the kit's newest picture, the one before it.
    Decode(chunk);
    YUV_BUFFER_CONFIG config;
    VP6_GetYUVConfig(m_pPB_INST, &config);
    PICTURE &pic = f->m_Picture;
    // Cleared first: the planes stay null when the kit has no picture or one smaller than the
    // header's size.
    pic = PICTURE{};
    pic.width = uint16_t(m_Width);
    pic.height = uint16_t(m_Height);
    if (config.YBufferStart && VP6_RefFrame(m_pPB_INST, f->m_Held) && config.YWidth >= m_Width &&
        config.YHeight >= m_Height)
    {
        pic.planes[0] = config.YBuffer;
        pic.planes[1] = config.UBuffer;
        pic.planes[2] = config.VBuffer;
        pic.strides[0] = config.YStride;
        pic.strides[1] = pic.strides[2] = config.UVStride;
        pic.bottomUp = config.BottomUp != 0;
    }
    return f;
}

FRAME *VP6_CODEC_INTERNAL::GetFrame(unsigned int goal)
{
    if (m_Refused)
        return nullptr;
    CHUNK *chunk = GetNextChunk();
    if (m_FirstTime)
    {
        if (!ReadHead(chunk))
        {
            // Lasting, because m_FirstTime stays set and the next call would otherwise try another
            // chunk as the header.
            m_Refused = true;
            ReleaseChunk(chunk);
            return nullptr;
        }
        m_FirstTime = 0;
        ReleaseChunk(chunk);
        chunk = GetNextChunk();
    }
    else
    {
        // Signed, so goal 5 at chunk 7 gives -2 and nothing is skipped. Goal 12 at chunk 10 gives
        // 2: unless that exceeds VP6_SKIP_TO_KEY_BEHIND, chunk 10 is decoded unseen and 11 is
        // shown, catching up by one per call.
        int ahead = int(goal - m_CurrentFrameNumber);
        if (ahead > VP6_SKIP_TO_KEY_BEHIND)
        {
            VIDRA_global_VP6_skipK_frameNo = int(m_CurrentFrameNumber);
            ++VIDRA_global_VP6_skipK;
            do
            {
                // Skipped chunks need no decoding, since a key frame does not build on earlier
                // pictures.
                ReleaseChunk(chunk);
                chunk = GetNextChunk();
            } while (VP6_GetChunkType(chunk) != TAG_MV0K);
        }
        else if (ahead > 0 && chunk && VP6_CODEC_is_chunk_for_codec(VP6_GetChunkType(chunk)))
        {
            // Decoded unseen, so that the kit's reference pictures stay right.
            Decode(chunk);
            ReleaseChunk(chunk);
            chunk = GetNextChunk();
        }
    }
    if (!chunk)
        return nullptr;
    VP6_FRAME *f = DecodeChunk(chunk);
    ReleaseChunk(chunk);
    return f;
}

void VP6_CODEC_INTERNAL::ReleaseFrame(FRAME *frame)
{
    VP6_FRAME *f = static_cast<VP6_FRAME *>(frame);
    // A repeated release finds the count at 0 and stops here, so the frame is not put on the free
    // list twice.
    if (!f || f->m_ReferenceCount <= 0)
        return;
    if (--f->m_ReferenceCount == 0)
    {
        VP6_UnrefFrame(f->m_Held);
        f->m_Picture.planes[0] = f->m_Picture.planes[1] = f->m_Picture.planes[2] = nullptr;
        Unlink(&m_UsedFrames, f);
        PushFront(&m_FreeFrames, f);
    }
}
} // namespace Vidra
