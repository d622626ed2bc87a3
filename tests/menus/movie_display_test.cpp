/*
 * Draws pictures through the movie display and compares the pixels read back from the EFB with
 * colours worked out on the CPU. The usual path hands a Vidra::FRAME to PlatSetFirstMovieFrame,
 * calls GCDrawMovie, reads the result with ReadEFB and ends the movie with PlatFinishMovie. The
 * pictures are either painted by hand or decoded from MAD and VP6 streams the tests write
 * themselves. The display is reached through the global gGCVD, and a frame only points at its
 * planes, so whatever owns the planes has to live until the movie is finished.
 */
#include "menus/movie_gc.h"

#include "host/vd_movie.h"
#include "menus/vidra_mad.h"
#include "menus/vidra_vp6_codec.h"
#include "support/gx_draw_fixture.h"
#include "support/movie_writer.h"
#include "support/vidra_memory.h"
#include "support/vp6_writer.h"

#include <gtest/gtest.h>

// These are C headers without linkage guards of their own; included bare, their functions would
// get C++ names and fail to link.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace movie_display_test
{
struct Ycc
{
    uint8_t y, cb, cr;
};

// The conversion the display promises, clamped.
std::array<int, 3> Rgb(Ycc c)
{
    // Luma is taken at full range, with no offset, and chroma is centred on 128. For {100, 128,
    // 220} cb is 0 and cr is 92, so red is 100 + 128.98 = 229, green is 100 - 65.70 = 34 and blue
    // stays 100.
    double y = c.y, cb = c.cb - 128.0, cr = c.cr - 128.0;
    double rgb[3] = {y + 1.402 * cr, y - 0.34410 * cb - 0.71410 * cr, y + 1.772 * cb};
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[i] = int(std::lround(std::clamp(rgb[i], 0.0, 255.0)));
    return out;
}

// A 32 x 32 picture of four quadrants, top and bottom different, stored in planes of its own with
// padded strides (the display reads rows where they lie).
struct QuadrantPicture
{
    static constexpr int kSize = 32;
    // Eight bytes wider than a row, and four wider in the chroma planes, so a display that took
    // the width for the stride would shear the picture.
    static constexpr int kStride = 40;
    // Indexed by 2 for the lower half plus 1 for the right half. The upper two are greys that
    // differ in luma alone; the lower two bring in chroma.
    Ycc quadrant[4] = {{128, 128, 128}, {200, 128, 128}, {100, 128, 220}, {50, 255, 255}}; // TL TR BL BR
    // A frame built by Frame() points into these vectors, so the picture must outlive it, and a
    // second Frame() call rewrites the texels under the first.
    std::vector<uint8_t> planes[3];

    Vidra::FRAME Frame(bool bottomUp)
    {
        for (int p = 0; p < 3; ++p)
        {
            int n = p ? kSize / 2 : kSize, stride = p ? kStride / 2 : kStride;
            // The padding stays 0 in all three planes. Read as texels it would convert to a green
            // of about 135, which no quadrant has, so a stray read shows up.
            planes[p].assign(size_t(stride) * n, 0);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    int row = bottomUp ? n - 1 - y : y; // storage row of picture row y
                    // The quadrant is chosen by picture row and only the storage row is flipped,
                    // so both orders describe the same picture. With n = 32, picture row 20 and
                    // column 5 give index 2, bottom left, stored in row 20 or, bottom-up, in row
                    // 11.
                    const Ycc &q = quadrant[(y >= n / 2 ? 2 : 0) + (x >= n / 2 ? 1 : 0)];
                    planes[p][size_t(row) * stride + x] = p == 0 ? q.y : (p == 1 ? q.cb : q.cr);
                }
        }
        Vidra::FRAME f;
        for (int p = 0; p < 3; ++p)
        {
            f.m_Picture.planes[p] = planes[p].data();
            f.m_Picture.strides[p] = p ? kStride / 2 : kStride;
        }
        f.m_Picture.width = f.m_Picture.height = kSize;
        f.m_Picture.bottomUp = bottomUp;
        return f;
    }
};

class MovieDisplay : public testsupport::GXDrawPixels
{
  protected:
    void TearDown() override
    {
        // Ends the movie a test may have left behind when an ASSERT returned early, and does so
        // before the base fixture is torn down. It also runs after tests that already finished
        // theirs, so a repeated call must do no harm.
        PlatFinishMovie();
        GXDrawPixels::TearDown();
    }
    // Two steps per channel leave room for rounding in the draw. Alpha must be exactly 255: the
    // cleared EFB has alpha 0, so this tells a drawn black pixel from one never drawn.
    static void ExpectNear(const u8 *px, std::array<int, 3> rgb, const char *where)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(int(px[i]), rgb[i], 2) << where << " channel " << i;
        EXPECT_EQ(px[3], 255) << where;
    }
};

TEST_F(MovieDisplay, QuadrantsDrawUprightInBothRowOrdersWithTheConversionClamped)
{
    for (bool bottomUp : {false, true})
    {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        Reset();
        QuadrantPicture pic;
        Vidra::FRAME frame = pic.Frame(bottomUp);
        PlatSetFirstMovieFrame(nullptr, &frame, bottomUp);
        ASSERT_NE(gGCVD, nullptr);
        // Compared as a difference, so draws made by earlier tests do not matter.
        u32 before = HostMovieDisplayDraws();
        GCDrawMovie();
        EXPECT_EQ(HostMovieDisplayDraws(), before + 1);
        std::vector<u8> efb = ReadEFB();
        // The four points are the quadrants' centres. Pixel 160 of 640 falls at texel 8 of 32, far
        // from the border at 16 where filtering would mix two colours.
        ExpectNear(At(efb, 160, 120), Rgb(pic.quadrant[0]), "top left");
        ExpectNear(At(efb, 480, 120), Rgb(pic.quadrant[1]), "top right");
        ExpectNear(At(efb, 160, 360), Rgb(pic.quadrant[2]), "bottom left");
        ExpectNear(At(efb, 480, 360), Rgb(pic.quadrant[3]), "bottom right");
        // Mid-grey stays grey; the saturated quadrant's green and blue clamp.
        EXPECT_EQ(At(efb, 160, 120)[0], 128);
        // Exact values are possible because the unclamped green is about -84 and the blue about
        // 275, too far out for a small error to bring back into range.
        EXPECT_EQ(At(efb, 480, 360)[1], 0);
        EXPECT_EQ(At(efb, 480, 360)[2], 255);
        // The whole screen is covered, corners too.
        ExpectNear(At(efb, 0, 0), Rgb(pic.quadrant[0]), "corner");
        ExpectNear(At(efb, 639, 479), Rgb(pic.quadrant[3]), "corner");
        PlatFinishMovie();
        EXPECT_EQ(gGCVD, nullptr);
    }
}

// A draw leaves its combiner program current; a reset deletes it while current, so it goes once
// the movie uses its own. The movie's draw binds no gone program back, and the GL reports no error.
TEST_F(MovieDisplay, AProgramDeletedWhileCurrentIsNotBoundAgain)
{
    Rect(0, 0, 64, 64, -1, GXColor{255, 0, 0, 255});
    std::vector<u8> efb = ReadEFB();
    // Shows that the rectangle really was drawn; otherwise the test could pass without a program
    // having been current at the reset.
    ASSERT_EQ(At(efb, 32, 32)[0], 255);
    Reset();
    QuadrantPicture pic;
    Vidra::FRAME frame = pic.Frame(false);
    PlatSetFirstMovieFrame(nullptr, &frame, false);
    GCDrawMovie();
    efb = ReadEFB();
    ExpectNear(At(efb, 160, 120), Rgb(pic.quadrant[0]), "top left");
    PlatFinishMovie();
}

TEST_F(MovieDisplay, FrameWithoutPixelDataDrawsNothing)
{
    QuadrantPicture pic;
    Vidra::FRAME frame = pic.Frame(false);
    PlatSetFirstMovieFrame(nullptr, &frame, false);
    Vidra::FRAME empty;
    // Only the size is set, so the display has to judge by the missing planes and not by the
    // dimensions. The good frame set before it must not be drawn in its place either.
    empty.m_Picture.width = empty.m_Picture.height = 32;
    PlatSetMovieFrame(&empty);
    u32 before = HostMovieDisplayDraws();
    GCDrawMovie();
    EXPECT_EQ(HostMovieDisplayDraws(), before);
    std::vector<u8> efb = ReadEFB();
    EXPECT_EQ(At(efb, 320, 240)[3], 0); // still the cleared EFB
    PlatFinishMovie();
    GCDrawMovie(); // no movie: nothing
    EXPECT_EQ(HostMovieDisplayDraws(), before);
}

TEST_F(MovieDisplay, DecodedMadAndVp6FramesDrawTheirPlanes)
{
    // Declared outside both blocks so that it is destroyed after the decoders and feeds that live
    // inside them.
    testsupport::VidraTestMemory memory;
    {
        testsupport::VidraChunkFeed feed;
        testsupport::MadBitstreamWriter b;
        // Four luma blocks, then one Cb and one Cr, make up a 16 x 16 macroblock. Each value comes
        // out as an offset from 128: 60 gives luma 188 in the top half, -40 gives 88 in the bottom
        // half, 30 gives Cb 158 and -20 gives Cr 108.
        const int dcs[6] = {60, 60, -40, -40, 30, -20};
        for (int j = 0; j < 6; ++j)
            b.Block(dcs[j]);
        testsupport::MovieFileWriter w;
        w.Chunk("MADk", testsupport::MadPayload(16, 16, 2184, 1, b.Finish()));
        feed.Add(w.Data());
        Vidra::CODEC_IDATA idata = feed.IData();
        Vidra::DECODER decoder(&idata);
        decoder.ChooseCodec(Vidra::MAD_CODEC_create(), feed.Take());
        Vidra::FRAME *f = decoder.GetFrame(0);
        ASSERT_NE(f, nullptr);
        PlatSetFirstMovieFrame(nullptr, f, false);
        GCDrawMovie();
        std::vector<u8> efb = ReadEFB();
        // EFB rows 60 and 420 are picture rows 2 and 14 of 16, well inside the upper and lower
        // blocks, so a flipped picture would swap the two results.
        ExpectNear(At(efb, 320, 60), Rgb({188, 158, 108}), "MAD top");
        ExpectNear(At(efb, 320, 420), Rgb({88, 158, 108}), "MAD bottom");
        // The display is finished before the frame goes back to the decoder, so it never holds a
        // picture that has been released.
        PlatFinishMovie();
        decoder.ReleaseFrame(f);
    }
    {
        testsupport::VidraChunkFeed feed;
        testsupport::MovieFileWriter w;
        w.Head(32, 32, 30, 1);
        feed.Add(w.Data());
        testsupport::Vp6FrameSpec spec;
        // Two macroblocks of 16 each way, matching the 32 x 32 in the header chunk.
        spec.mbCols = spec.mbRows = 2;
        testsupport::MovieFileWriter k;
        k.Vp6Frame(true, testsupport::Vp6KeyFrame(spec));
        feed.Add(k.Data());
        Vidra::CODEC_IDATA idata = feed.IData();
        Vidra::DECODER decoder(&idata);
        decoder.ChooseCodec(Vidra::VP6_CODEC_create(), feed.Take());
        Vidra::FRAME *f = decoder.GetFrame(0);
        ASSERT_NE(f, nullptr);
        ASSERT_NE(f->m_Picture.planes[0], nullptr);
        const Vidra::PICTURE &p = f->m_Picture;
        // The wanted colour is read from the decoder's own planes, so this part checks the display
        // and not the decoder. The EFB's centre pixel blends neighbouring texels, so the check
        // counts on a picture that is even around its middle.
        Ycc centre{p.planes[0][16 * p.strides[0] + 16], p.planes[1][8 * p.strides[1] + 8],
                   p.planes[2][8 * p.strides[2] + 8]};
        PlatSetFirstMovieFrame(nullptr, f, true);
        GCDrawMovie();
        std::vector<u8> efb = ReadEFB();
        ExpectNear(At(efb, 320, 240), Rgb(centre), "VP6 centre");
        PlatFinishMovie();
        decoder.ReleaseFrame(f);
    }
}
// libavcodec's "vp6f" decode of one frame, its planes one after the other, top row first as
// libavcodec's rows run (data[0] is the top row whatever the sign of the line size); empty when
// the frame does not decode.
std::vector<uint8_t> DecodeVp6Directly(const std::vector<uint8_t> &frame, int width, int height)
{
    std::vector<uint8_t> out;
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_VP6F);
    AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *picture = av_frame_alloc();
    std::vector<uint8_t> input(frame);
    // libavcodec's readers may run past the end of the data, so it asks for zeroed padding there.
    // The packet's size below still gives the true length.
    input.resize(frame.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    if (context && packet && picture)
    {
        context->width = context->coded_width = width;
        context->height = context->coded_height = height;
        packet->data = input.data();
        packet->size = int(frame.size());
        // The chain stops at the first failure and leaves the result empty, which callers detect
        // by its size.
        if (avcodec_open2(context, codec, nullptr) == 0 && avcodec_send_packet(context, packet) == 0 &&
            avcodec_receive_frame(context, picture) == 0)
            for (int plane = 0; plane < 3; ++plane)
            {
                const int n = plane == 0 ? width : width / 2, rows = plane == 0 ? height : height / 2;
                for (int y = 0; y < rows; ++y)
                {
                    // The line size can be negative, so the offset is signed. Only n bytes are
                    // copied, leaving out any edge padding; a 32 x 32 frame gives 1024 + 256 + 256
                    // = 1536 bytes.
                    const uint8_t *row = picture->data[plane] + ptrdiff_t(y) * picture->linesize[plane];
                    out.insert(out.end(), row, row + n);
                }
            }
    }
    // All three calls accept a null pointer, so they can run whichever allocation failed.
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return out;
}

// A VP6 key frame of random tokens: libavcodec's own decode, the adapter's picture and the drawn
// picture match texel by texel, the right way up (a flip would read other rows of the noise).
TEST_F(MovieDisplay, DecodedVp6NoiseFrameDrawsUpright)
{
    testsupport::VidraTestMemory memory;
    testsupport::VidraChunkFeed feed;
    testsupport::MovieFileWriter w;
    w.Head(32, 32, 30, 1);
    feed.Add(w.Data());
    testsupport::Vp6FrameSpec spec;
    spec.mbCols = spec.mbRows = 2;
    spec.noiseSeed = 11;
    spec.secondPartitionBytes = 2048;
    const std::vector<uint8_t> frame = testsupport::Vp6KeyFrame(spec);
    testsupport::MovieFileWriter k;
    k.Vp6Frame(true, frame);
    feed.Add(k.Data());
    Vidra::CODEC_IDATA idata = feed.IData();
    Vidra::DECODER decoder(&idata);
    decoder.ChooseCodec(Vidra::VP6_CODEC_create(), feed.Take());
    Vidra::FRAME *f = decoder.GetFrame(0);
    ASSERT_NE(f, nullptr);
    const Vidra::PICTURE &p = f->m_Picture;
    ASSERT_NE(p.planes[0], nullptr);
    // The adapter's picture, read top row first, is libavcodec's own decode of the frame.
    const std::vector<uint8_t> direct = DecodeVp6Directly(frame, 32, 32);
    // Guards the indexing below, since a failed decode returns an empty vector.
    ASSERT_EQ(direct.size(), size_t(32 * 32 + 2 * 16 * 16));
    // The counter at runs on across planes, which start at 0, 1024 and 1280 in the packed copy.
    for (int plane = 0, at = 0; plane < 3; ++plane)
    {
        const int n = plane == 0 ? 32 : 16;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x, ++at)
                ASSERT_EQ(p.planes[plane][(p.bottomUp ? n - 1 - y : y) * p.strides[plane] + x], direct[size_t(at)])
                    << "plane " << plane << " at " << x << "," << y;
    }
    PlatSetFirstMovieFrame(nullptr, f, true);
    GCDrawMovie();
    std::vector<u8> efb = ReadEFB();
    // GL's linear filter over a plane (picture rows top first) at the EFB pixel's centre.
    auto sample = [&](int plane, int n, int ex, int ey) {
        // Texel centres lie at half positions. For n = 32, pixel 320 gives 15.525, a mix of texels
        // 15 and 16; pixel 3 gives -0.325, where floor yields -1 and a plain cast would yield 0.
        // The clamp below then repeats the edge texel.
        double x = (ex + 0.5) / 640.0 * n - 0.5, y = (ey + 0.5) / 480.0 * n - 0.5;
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        double fx = x - x0, fy = y - y0, sum = 0;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
            {
                int cx = std::clamp(x0 + dx, 0, n - 1), cy = std::clamp(y0 + dy, 0, n - 1);
                int row = p.bottomUp ? n - 1 - cy : cy;
                sum += p.planes[plane][row * p.strides[plane] + cx] * (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            }
        return sum;
    };
    // Counts how many of 11 rows begin with the same luma as their mirror row; too many matches
    // would let a flip go unseen.
    int checked = 0, flatRows = 0;
    for (int ty = 0; ty < 32; ty += 3)
        flatRows += p.planes[0][ty * p.strides[0]] == p.planes[0][(31 - ty) * p.strides[0]];
    // The steps are no multiple of a luma texel's 20 x 15 pixels, so the 208 points fall at
    // varying places between texels.
    for (int ey = 5; ey < 480; ey += 37)
        for (int ex = 3; ex < 640; ex += 41)
        {
            // Each plane is filtered first and converted afterwards, with the clamp last;
            // converting texels before filtering would give other colours wherever clamping
            // applies.
            double y = sample(0, 32, ex, ey), cb = sample(1, 16, ex, ey) - 128, cr = sample(2, 16, ex, ey) - 128;
            double want[3] = {y + 1.402 * cr, y - 0.34410 * cb - 0.71410 * cr, y + 1.772 * cb};
            const u8 *got = At(efb, ex, ey);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(int(got[i]), std::clamp(want[i], 0.0, 255.0), 4) << ex << "," << ey << " channel " << i;
            ++checked;
        }
    EXPECT_GT(checked, 100);
    EXPECT_LT(flatRows, 8); // the noise differs between top and bottom rows
    PlatFinishMovie();
    decoder.ReleaseFrame(f);
}
} // namespace movie_display_test
