#include "menus/vidra_vp6_codec.h"

#include "host/vp6_kit.h"
#include "support/movie_writer.h"
#include "support/vidra_memory.h"
#include "support/vp6_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace vidra_vp6_test
{
using testsupport::MovieFileWriter;
using testsupport::Vp6FrameSpec;

std::vector<uint8_t> ChunkImage(const char tag[4], const std::vector<uint8_t> &payload)
{
    MovieFileWriter w;
    w.Chunk(tag, payload);
    return w.Data();
}

std::vector<uint8_t> HeadImage(int w, int h, uint32_t num = 30, uint32_t den = 1)
{
    MovieFileWriter m;
    m.Head(w, h, num, den);
    return m.Data();
}

TEST(Vp6Kit, WriterKeyFrameDecodesToAFlatPictureAndAnInterFrameKeepsIt)
{
    ASSERT_EQ(VP6_VPInitLibrary(), 0);
    VP6_INSTANCE inst = nullptr;
    ASSERT_EQ(VP6_StartDecoder(&inst, 32, 16), 0);
    EXPECT_EQ(VP6_SetPbParam(inst, PBC_SET_POSTPROC, 0), 0);
    YUV_BUFFER_CONFIG c;
    ASSERT_EQ(VP6_GetYUVConfig(inst, &c), 0);
    EXPECT_EQ(c.YBufferStart, nullptr); // nothing decoded yet
    Vp6FrameSpec spec;
    spec.mbCols = 2;
    std::vector<uint8_t> key = testsupport::Vp6KeyFrame(spec);
    ASSERT_EQ(VP6_DecodeFrameToYUV(inst, key.data(), int(key.size()), 32, 16), 0);
    ASSERT_EQ(VP6_GetYUVConfig(inst, &c), 0);
    ASSERT_NE(c.YBufferStart, nullptr);
    EXPECT_EQ(c.YWidth, 32);
    EXPECT_EQ(c.YHeight, 16);
    EXPECT_EQ(c.UVWidth, 16);
    std::vector<uint8_t> first;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            first.push_back(c.YBuffer[y * c.YStride + x]);
    for (uint8_t v : first)
        EXPECT_EQ(v, first[0]);
    EXPECT_EQ(c.UBuffer[0], c.UBuffer[c.UVStride * 7 + 15]);

    // The picture is held past the next decode by a reference.
    VP6_FRAME_REF *held = VP6_NewFrameRef();
    ASSERT_TRUE(VP6_RefFrame(inst, held));
    const uint8_t *heldY = c.YBuffer;
    std::vector<uint8_t> inter = testsupport::Vp6InterFrame(spec);
    ASSERT_EQ(VP6_DecodeFrameToYUV(inst, inter.data(), int(inter.size()), 32, 16), 0);
    YUV_BUFFER_CONFIG d;
    VP6_GetYUVConfig(inst, &d);
    ASSERT_NE(d.YBufferStart, nullptr);
    EXPECT_NE(d.YBuffer, heldY);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(d.YBuffer[y * d.YStride + x], first[size_t(y * 32 + x)]);
    EXPECT_EQ(heldY[0], first[0]);

    // Damaged data leaves the newest picture as it was.
    std::vector<uint8_t> junk(3, 0xFF);
    EXPECT_NE(VP6_DecodeFrameToYUV(inst, junk.data(), int(junk.size()), 32, 16), 0);
    YUV_BUFFER_CONFIG e;
    VP6_GetYUVConfig(inst, &e);
    EXPECT_EQ(e.YBuffer, d.YBuffer);
    VP6_UnrefFrame(held);
    VP6_DeleteFrameRef(held);
    EXPECT_EQ(VP6_StopDecoder(&inst), 0);
    EXPECT_EQ(inst, nullptr);
    VP6_VPDeInitLibrary();
}

class Vp6Adapter : public testing::Test
{
  protected:
    testsupport::VidraTestMemory memory;
    testsupport::VidraChunkFeed feed;
    Vidra::CODEC_IDATA idata = feed.IData();
    Vidra::DECODER decoder{&idata};
    Vp6FrameSpec spec;

    // The head, then frames keyed by the tags' letters: 'K' key, 'F' inter.
    void Movie(const char *frames, int w = 16, int h = 16)
    {
        spec.mbCols = (w + 15) / 16;
        spec.mbRows = (h + 15) / 16;
        feed.Add(HeadImage(w, h, 30000, 1001));
        for (const char *c = frames; *c; ++c)
            feed.Add(ChunkImage(*c == 'K' ? "MV0K" : "MV0F",
                                *c == 'K' ? testsupport::Vp6KeyFrame(spec) : testsupport::Vp6InterFrame(spec)));
    }
    void Start()
    {
        Vidra::CHUNK *first = feed.Take();
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(decoder.ChooseCodec(Vidra::VP6_CODEC_create(), first), Vidra::CODEC::INIT_OK);
    }
    // Asks for goal, gives the frame back and says which chunk (0 the head) it showed.
    int Shown(unsigned int goal)
    {
        Vidra::FRAME *f = decoder.GetFrame(goal);
        if (!f)
            return -1;
        EXPECT_EQ(f->m_FrameType, Vidra::FRAME_VP6);
        EXPECT_NE(f->m_Picture.planes[0], nullptr);
        decoder.ReleaseFrame(f);
        return int(feed.next) - 1;
    }
};

TEST_F(Vp6Adapter, HeadGivesSizeAndRateAndTheFirstFrameDecodes)
{
    Movie("KFF", 24, 16);
    Start();
    Vidra::FRAME *f = decoder.GetFrame(0);
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(decoder.GetFrameRate(), 30000.0f / 1001.0f);
    EXPECT_EQ(f->m_Picture.width, 24);
    EXPECT_EQ(f->m_Picture.height, 16);
    EXPECT_NE(f->m_Picture.planes[0], nullptr);
    EXPECT_FALSE(f->m_Picture.bottomUp);
    // The head counts as the first chunk taken.
    EXPECT_EQ(decoder.GetCurrentFrameNumber(), 2u);
    // The caller may hold two frames; the codec made three.
    Vidra::FRAME *g = decoder.GetFrame(3);
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g, f);
    decoder.ReleaseFrame(f);
    decoder.ReleaseFrame(g);
    EXPECT_GT(Vidra::myalloc.mAllocCount, 0u);
    EXPECT_GE(Vidra::myalloc.mHighWater, Vidra::myalloc.mMemUsage);
}

// Falling behind: 17 ahead jumps to the next key frame even from a key frame in hand, exactly 16
// ahead drops one frame, and a jump near the end stops on the end of the stream.
TEST_F(Vp6Adapter, SkipsToTheNextKeyBeyondSixteenBehindAndDropsOneFrameOtherwise)
{
    //     chunk: 1 2 3 4 5 6 7 8 9 ...
    Movie("KKFFFKFFKF");
    Start();
    EXPECT_EQ(Shown(0), 1);
    EXPECT_EQ(Vidra::VIDRA_global_VP6_skipK, 0);
    EXPECT_EQ(Vidra::VIDRA_global_VP6_skipK_frameNo, -1);
    // Chunk 2 (a key) taken as frame 3; goal 20 is 17 ahead: released, on to the key at 6.
    EXPECT_EQ(Shown(20), 6);
    EXPECT_EQ(Vidra::VIDRA_global_VP6_skipK, 1);
    EXPECT_EQ(Vidra::VIDRA_global_VP6_skipK_frameNo, 3);
    // Chunk 7 taken as frame 8; goal 24 is exactly 16 ahead: chunk 7 dropped, chunk 8 shown.
    EXPECT_EQ(Shown(24), 8);
    EXPECT_EQ(Vidra::VIDRA_global_VP6_skipK, 1);
    // Chunk 9 (a key) as frame 10, no goal ahead: shown.
    EXPECT_EQ(Shown(10), 9);
    // Chunk 10 as frame 11; 17 ahead: the search runs off the end, which reads as a key.
    EXPECT_EQ(Shown(28), -1);
    EXPECT_EQ(Vidra::VIDRA_global_VP6_skipK, 2);
    EXPECT_EQ(feed.released, 11);
}

TEST_F(Vp6Adapter, FramesAreRecycledAndReleasedOnlyAtTheLastReference)
{
    Movie("KFFFFFFF");
    Start();
    for (unsigned int i = 0; i < 7; ++i)
    {
        Vidra::FRAME *f = decoder.GetFrame(i + 2);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f->m_Picture.planes[0], nullptr);
        decoder.ReleaseFrame(f);
        EXPECT_EQ(f->m_Picture.planes[0], nullptr); // the picture goes back to the kit
    }
}

TEST_F(Vp6Adapter, AFrameThatFailsToDecodeShowsThePictureBefore)
{
    Movie("K");
    feed.Add(ChunkImage("MV0F", {0xFF, 0xFF}));
    Start();
    Vidra::FRAME *f = decoder.GetFrame(0);
    ASSERT_NE(f, nullptr);
    uint8_t first = f->m_Picture.planes[0][0];
    Vidra::FRAME *g = decoder.GetFrame(3);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->m_Picture.planes[0], nullptr);
    EXPECT_EQ(g->m_Picture.planes[0][0], first);
    decoder.ReleaseFrame(f);
    decoder.ReleaseFrame(g);
}

TEST(Vp6Picture, KitBufferLayoutStepsOverTheBorderAndRunsBottomUp)
{
    std::vector<uint8_t> buffer(size_t(736) * 576 * 3 / 2);
    Vidra::PICTURE p = Vidra::KitBufferPicture(buffer.data(), 640, 480);
    EXPECT_EQ(p.planes[0], buffer.data() + 48 * 736 + 48);
    EXPECT_EQ(p.strides[0], 736);
    EXPECT_EQ(p.planes[1], buffer.data() + 736 * 576 + 24 * 368 + 24);
    EXPECT_EQ(p.planes[2], buffer.data() + 736 * 576 + 368 * 288 + 24 * 368 + 24);
    EXPECT_EQ(p.strides[1], 368);
    EXPECT_TRUE(p.bottomUp);
    EXPECT_EQ(Vidra::KitBufferPicture(nullptr, 640, 480).planes[0], nullptr);
}
} // namespace vidra_vp6_test

namespace vidra_vp6_test
{
// The writer's all-zero key frame: every block's DC token is zero, so every block is the decoder's
// starting DC prediction: luma mid-grey, both chroma planes alike (their level set by the
// quantiser).
TEST(Vp6Kit, AllZeroKeyFrameIsFlatWithMidGreyLuma)
{
    VP6_INSTANCE inst = nullptr;
    ASSERT_EQ(VP6_StartDecoder(&inst, 16, 16), 0);
    std::vector<uint8_t> key = testsupport::Vp6KeyFrame(Vp6FrameSpec{});
    ASSERT_EQ(VP6_DecodeFrameToYUV(inst, key.data(), int(key.size()), 16, 16), 0);
    YUV_BUFFER_CONFIG c;
    VP6_GetYUVConfig(inst, &c);
    ASSERT_NE(c.YBufferStart, nullptr);
    EXPECT_EQ(c.YBuffer[0], 128);
    EXPECT_EQ(c.UBuffer[0], c.VBuffer[0]);
    EXPECT_EQ(c.UBuffer[7 * c.UVStride + 7], c.UBuffer[0]);
    // A key frame of random tokens decodes too, to a picture that is not flat.
    Vp6FrameSpec noisy;
    noisy.noiseSeed = 7;
    noisy.secondPartitionBytes = 512;
    std::vector<uint8_t> busy = testsupport::Vp6KeyFrame(noisy);
    ASSERT_EQ(VP6_DecodeFrameToYUV(inst, busy.data(), int(busy.size()), 16, 16), 0);
    VP6_GetYUVConfig(inst, &c);
    int distinct = 0;
    for (int i = 1; i < 16; ++i)
        distinct += c.YBuffer[i * c.YStride + i] != c.YBuffer[0];
    EXPECT_GT(distinct, 0);
    VP6_StopDecoder(&inst);
}
} // namespace vidra_vp6_test
