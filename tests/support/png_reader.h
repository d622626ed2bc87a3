#pragma once
// Reads a PNG frame of the program (or any 8-bit PNG) into RGB pixels, so that tests can check the
// colours of screen regions. (0, 0) is the top-left pixel; alpha is dropped. A region is clipped to
// the image. Not thread-safe per object; no game memory is used.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
};

class PngImage
{
  public:
    // False, with the reason in error, for a missing or damaged file.
    bool Load(const std::string &path, std::string *error = nullptr);
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Black outside the image.
    Rgb At(int x, int y) const;
    // The rounded mean of the region; black for a region wholly outside the image.
    Rgb Mean(int x, int y, int w, int h) const;
    // The largest difference of one channel of one pixel between the two images over the region;
    // -1 when the images differ in size.
    int MaxDifference(const PngImage &other, int x, int y, int w, int h) const;
    // Narrows the region to the image's own pixels; false when none is left.
    bool Clip(int &x, int &y, int &w, int &h) const;

  private:

    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mRgb;
};

// One region check: "X,Y,W,H=R,G,B~TOL" holds when every channel of the region's mean is within TOL
// of the colour; "X,Y,W,H!=R,G,B~TOL" when some channel of the mean differs by more than TOL;
// "X,Y,W,H^R,G,B~TOL>N" when the region's rows from the first to the last that hold a pixel of
// the colour (within TOL in every channel) are more than N: how tall a text of that colour is. The
// report names the region, its mean and the outcome; false also for a check that does not parse.
bool CheckPngRegion(const PngImage &image, const std::string &check, std::string *report);

// Writes RGB pixels (3 bytes a pixel, rows top to bottom) as a PNG; for tests of the reader.
bool WritePngRgb(const std::string &path, int width, int height, const std::vector<uint8_t> &rgb);

} // namespace testsupport
