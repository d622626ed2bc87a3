// The program's PNG frames read back by the tests' PNG reader, and the region checks the program
// tests make with it.
#include "host/gx_png.h"
#include "support/png_reader.h"

#include <cstdio>
#include <unistd.h>

namespace
{

// A 40 x 20 frame: the left half red, the right half a blue ramp, one white pixel at (5, 3).
std::string WriteFrame(const char *name)
{
    std::vector<uint8_t> rgba(40 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
        {
            uint8_t *p = &rgba[(y * 40 + x) * 4];
            p[0] = x < 20 ? 200 : 0;
            p[1] = 0;
            p[2] = x < 20 ? 0 : static_cast<uint8_t>((x - 20) * 10);
            p[3] = 255;
        }
    uint8_t *white = &rgba[(3 * 40 + 5) * 4];
    white[0] = white[1] = white[2] = 255;
    std::string path = testing::TempDir() + name + std::to_string(getpid()) + ".png";
    std::string error;
    EXPECT_TRUE(HostPNGWrite(path, 40, 20, rgba.data(), &error)) << error;
    return path;
}

TEST(PngReader, ReadsTheProgramsFramesPixelForPixel)
{
    std::string path = WriteFrame("png_read");
    testsupport::PngImage image;
    std::string error;
    ASSERT_TRUE(image.Load(path, &error)) << error;
    EXPECT_EQ(image.Width(), 40);
    EXPECT_EQ(image.Height(), 20);
    testsupport::Rgb white = image.At(5, 3), red = image.At(6, 3), ramp = image.At(39, 0);
    EXPECT_EQ(white.r + white.g + white.b, 3 * 255);
    EXPECT_EQ(red.r, 200);
    EXPECT_EQ(red.g, 0);
    EXPECT_EQ(ramp.b, 190);
    EXPECT_EQ(image.At(-1, 0).r, 0);
    EXPECT_EQ(image.At(40, 0).r, 0);
    // The ramp's columns 20..39 average (0 + 190) / 2 = 95; a region past the edge is clipped.
    EXPECT_EQ(image.Mean(20, 0, 20, 20).b, 95);
    EXPECT_EQ(image.Mean(30, 0, 100, 20).b, 145);
    EXPECT_EQ(image.MaxDifference(image, 0, 0, 40, 20), 0);
    std::remove(path.c_str());
}

TEST(PngReader, RefusesMissingAndDamagedFiles)
{
    testsupport::PngImage image;
    std::string error;
    EXPECT_FALSE(image.Load(testing::TempDir() + "no_such_frame.png", &error));
    EXPECT_NE(error.find("no_such_frame.png"), std::string::npos);
    std::string path = WriteFrame("png_cut");
    ASSERT_EQ(truncate(path.c_str(), 60), 0);
    EXPECT_FALSE(image.Load(path, &error));
    EXPECT_EQ(image.Width(), 0);
    std::remove(path.c_str());
}

TEST(PngReader, ComparesRegionsOfTwoFrames)
{
    std::vector<uint8_t> a(8 * 8 * 3, 100), b = a;
    b[(2 * 8 + 6) * 3 + 1] = 130; // pixel (6, 2), green
    std::string pa = testing::TempDir() + "png_a" + std::to_string(getpid()) + ".png";
    std::string pb = testing::TempDir() + "png_b" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(testsupport::WritePngRgb(pa, 8, 8, a));
    ASSERT_TRUE(testsupport::WritePngRgb(pb, 8, 8, b));
    testsupport::PngImage ia, ib, small;
    ASSERT_TRUE(ia.Load(pa));
    ASSERT_TRUE(ib.Load(pb));
    EXPECT_EQ(ia.MaxDifference(ib, 0, 0, 6, 8), 0);
    EXPECT_EQ(ia.MaxDifference(ib, 6, 2, 1, 1), 30);
    EXPECT_EQ(ia.MaxDifference(ib, 0, 0, 8, 8), 30);
    ASSERT_TRUE(testsupport::WritePngRgb(pb, 4, 8, std::vector<uint8_t>(4 * 8 * 3)));
    ASSERT_TRUE(small.Load(pb));
    EXPECT_EQ(ia.MaxDifference(small, 0, 0, 4, 4), -1);
    std::remove(pa.c_str());
    std::remove(pb.c_str());
}

TEST(PngReader, RegionChecks)
{
    std::string path = WriteFrame("png_check");
    testsupport::PngImage image;
    ASSERT_TRUE(image.Load(path));
    struct Case
    {
        const char *check;
        bool holds;
    };
    const Case cases[] = {
        {"0,5,20,15=200,0,0~0", true},     // the red half below the white pixel
        {"0,5,20,15=195,0,0~4", false},    // off by 5, allowed 4
        {"0,5,20,15=195,0,0~5", true},     // off by 5, allowed 5
        {"0,5,20,15!=200,0,0~10", false},  // it is that colour
        {"20,0,20,20!=0,0,0~20", true},    // the ramp's mean blue 95 is not black
        {"20,0,20,20!=0,0,95~0", false},   // exactly the mean
        {"0,0,20,20", false},              // no colour
        {"0,0,0,20=0,0,0~0", false},       // an empty region
        {"0,0,20,20=0,0,0~0 junk", false}, // trailing text
        {"0,0,20,20<0,0,0~0", false},      // no such comparison
        {"0,0,40,20^200,0,0~0>19", true},  // the red half's 20 rows
        {"0,0,40,20^200,0,0~0>20", false}, // not over 20
        {"0,0,40,20^255,255,255~0>0", true},  // the white pixel's one row
        {"0,4,40,16^255,255,255~0>0", false}, // below it: none
        {"0,0,40,20^0,0,190~0>19", true},     // the ramp's last column on every row
        {"0,0,40,20^0,0,190~0>19 x", false},  // trailing text
        {"0,20,40,10^0,0,0~0>0", false},      // below the frame: nothing, not black
    };
    for (const Case &c : cases)
    {
        std::string report;
        EXPECT_EQ(testsupport::CheckPngRegion(image, c.check, &report), c.holds) << c.check << ": " << report;
        EXPECT_FALSE(report.empty()) << c.check;
    }
    std::remove(path.c_str());
}

} // namespace
