/*
 * Wraps the application's allocator and stands between a chunk source and a codec. The first
 * GetFrame calls the source, which is expected to install a codec through ChooseCodec; after that
 * the codec draws its chunks with GetChunk and gives them back with ReleaseChunk.
 */
#include "menus/vidra.h"

namespace Vidra
{
VIDRA_SYSTEM vidra_sys;

void *Alloc(const char *name, int size, int alignment, int alignmentOffset)
{
    if (!vidra_sys.IsInited() || size <= 0)
        return nullptr;
    return vidra_sys.AllocMemFunc(name, size, alignment, alignmentOffset, vidra_sys.m_DefaultMemDir);
}

void Free(void *pointer)
{
    if (pointer && vidra_sys.FreeMemFunc)
        vidra_sys.FreeMemFunc(pointer);
}

PICTURE KitBufferPicture(const uint8_t *data, int width, int height)
{
    PICTURE pic;
    pic.width = width;
    pic.height = height;
    if (!data)
        return pic;
    // For 640 x 480, w is 736, h 576, cw 368 and ch 288, so Y starts at byte 35376, Cb at 432792
    // and Cr at 538776.
    const int w = width + 96, h = height + 96;
    const int cw = w / 2, ch = h / 2;
    // Rows are stored bottom-up: the first stored row of the shown picture is the bottom one,
    // 48 rows (24 in chroma) above the buffer's start, past the left border.
    pic.planes[0] = data + 48 * w + 48;
    pic.planes[1] = data + w * h + 24 * cw + 24;
    pic.planes[2] = data + w * h + cw * ch + 24 * cw + 24;
    pic.strides[0] = w;
    pic.strides[1] = pic.strides[2] = cw;
    pic.bottomUp = true;
    return pic;
}

// The decoder owns the codec from here on, even when Init fails. The chunk is kept so that the
// codec's first GetChunk returns it.
int DECODER::ChooseCodec(CODEC *codec, CHUNK *chunk)
{
    m_FirstChunk = chunk;
    m_codec = codec;
    return codec->Init(this, chunk);
}

void DECODER::FreeChosenCodec()
{
    Delete(m_codec);
    m_codec = nullptr;
}

FRAME *DECODER::GetFrame(unsigned int n)
{
    // A chunk left behind by a refused codec stops further fetching, and GetFrame then returns
    // null.
    if (!m_codec && !m_FirstChunk)
    {
        CHUNK *chunk = nullptr;
        m_IData.m_GetDataFunc(this, m_IData.m_Streamer, &chunk);
    }
    if (!m_codec)
        return nullptr;
    return m_codec->GetFrame(n);
}

void DECODER::ReleaseFrame(FRAME *frame)
{
    if (m_codec && frame)
        m_codec->ReleaseFrame(frame);
}

CHUNK *DECODER::GetChunk()
{
    if (m_FirstChunk)
    {
        CHUNK *c = m_FirstChunk;
        m_FirstChunk = nullptr;
        return c;
    }
    CHUNK *chunk = nullptr;
    m_IData.m_GetDataFunc(this, m_IData.m_Streamer, &chunk);
    return chunk;
}

void DECODER::ReleaseChunk(CHUNK *chunk)
{
    if (chunk)
        m_IData.m_ReleaseDataFunc(this, m_IData.m_Streamer, chunk);
}
} // namespace Vidra
