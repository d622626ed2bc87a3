// One MAD chunk decoded into a fixed picture: a writer-made 32 x 32 key frame first, then the
// input as a whole chunk (its size field set to the input's length; a tag that is not a MAD one
// becomes "MADm"), then the input again, so inter chunks have a reference and "e" chunks follow
// one.
#include "fuzz_check.h"
#include "movie_memory.h"
#include "menus/vidra_mad.h"
#include "support/movie_writer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
struct Feed
{
    const uint8_t *chunks[3];
    size_t next = 0;
    Vidra::CHUNK pool[3];
    Vidra::STREAMER streamer{this};

    static void Get(Vidra::DECODER *, Vidra::STREAMER *s, Vidra::CHUNK **out)
    {
        Feed *f = static_cast<Feed *>(s->m_Streamer);
        *out = nullptr;
        if (f->next >= 3)
            return;
        Vidra::CHUNK *c = &f->pool[f->next];
        c->m_DataToDecode = f->chunks[f->next++];
        c->m_DataToDecodeSize = Vidra::ReadU32LE(c->m_DataToDecode + 4);
        *out = c;
    }
    static void Release(Vidra::DECODER *, Vidra::STREAMER *, Vidra::CHUNK *) {}
};

std::vector<uint8_t> KeyFrame()
{
    testsupport::MadBitstreamWriter b;
    for (int mb = 0; mb < 4; ++mb)
        for (int j = 0; j < 6; ++j)
            b.Block(mb * 20 - 40 + j);
    testsupport::MovieFileWriter w;
    w.Chunk("MADk", testsupport::MadPayload(32, 32, 2184500, 3, b.Finish()));
    return w.Data();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8 || size > (1u << 16))
        return 0;
    fuzz::MovieMemory::Install();
    static const std::vector<uint8_t> key = KeyFrame();
    uint8_t *chunk = static_cast<uint8_t *>(malloc(size));
    memcpy(chunk, data, size);
    uint32_t n = uint32_t(size);
    for (int i = 0; i < 4; ++i)
        chunk[4 + i] = uint8_t(n >> (8 * i));
    if (!Vidra::MAD_CODEC_is_chunk_for_codec(Vidra::ReadTag(chunk)))
        memcpy(chunk, "MADm", 4);
    {
        Feed feed;
        feed.chunks[0] = key.data();
        feed.chunks[1] = chunk;
        feed.chunks[2] = chunk;
        Vidra::CODEC_IDATA idata;
        idata.m_Streamer = &feed.streamer;
        idata.m_GetDataFunc = &Feed::Get;
        idata.m_ReleaseDataFunc = &Feed::Release;
        Vidra::DECODER decoder(&idata);
        Vidra::CHUNK *first = nullptr;
        Feed::Get(&decoder, &feed.streamer, &first);
        decoder.ChooseCodec(Vidra::MAD_CODEC_create(), first);
        for (unsigned int goal = 0; goal < 4; ++goal)
        {
            Vidra::FRAME *f = decoder.GetFrame(goal);
            if (!f)
                break;
            decoder.ReleaseFrame(f);
        }
    }
    free(chunk);
    fuzz::Check(fuzz::MovieMemory::sOutstanding == 0, "mad_frame", "movie library blocks not given back");
    return 0;
}
