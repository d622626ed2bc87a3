// citydrive_png_probe FILE CHECK...: checks the colours of regions of a PNG frame. Each CHECK is
// X,Y,W,H=R,G,B~TOL (the region's mean colour within TOL in every channel), X,Y,W,H!=R,G,B~TOL
// (some channel of the mean further than TOL) or X,Y,W,H^R,G,B~TOL>N (the rows from the first to
// the last holding a pixel of the colour within TOL are more than N). Prints one line a check; exits 1 when one fails.
// citydrive_png_probe FILE --text X,Y,W,H OUT: the region cut out for the text reader, as a grey PNG
// of dark text on a light ground, stretched to the full range and scaled up.
// citydrive_png_probe FILE --text-black X,Y,W,H OUT: the same, cut to black text on white at a level
// well inside the text's side of the ground.
#include "support/png_reader.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kTextScale = 4, kTextBorder = 12;
constexpr float kTextCut = 0.35f; // of the ground's level: black below it

int CutTextRegion(const testsupport::PngImage &image, const char *region, const char *out, bool black)
{
    int x = 0, y = 0, w = 0, h = 0;
    char end = 0;
    if (std::sscanf(region, "%d,%d,%d,%d%c", &x, &y, &w, &h, &end) != 4 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
    {
        std::fprintf(stderr, "citydrive_png_probe: text region \"%s\" is not X,Y,W,H\n", region);
        return 2;
    }
    std::vector<int> grey(size_t(w) * h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const testsupport::Rgb p = image.At(x + i, y + j);
            grey[size_t(j) * w + i] = (p.r * 299 + p.g * 587 + p.b * 114) / 1000;
        }
    std::vector<int> sorted = grey;
    std::sort(sorted.begin(), sorted.end());
    const int low = sorted.front(), high = sorted.back(), ground = sorted[sorted.size() / 2];
    const int groundAt = static_cast<int>(std::find(grey.begin(), grey.end(), ground) - grey.begin());
    const bool lightText = ground - low < high - ground; // the ground is the most of the region
    const int span = std::max(1, high - low);
    auto level = [&](int i, int j) {
        const int v = grey[size_t(std::clamp(j, 0, h - 1)) * w + std::clamp(i, 0, w - 1)];
        const int stretched = (v - low) * 255 / span;
        return lightText ? 255 - stretched : stretched;
    };
    // The ground's own lines and shading (the sky's grid, a wall's bricks) go white with the
    // ground, which a lone glyph on a busy ground needs to be read as one.
    const float cut = kTextCut * static_cast<float>(level(groundAt % w, groundAt / w));
    const int outW = w * kTextScale + 2 * kTextBorder, outH = h * kTextScale + 2 * kTextBorder;
    std::vector<uint8_t> rgb(size_t(outW) * outH * 3, 255);
    for (int j = 0; j < h * kTextScale; ++j)
        for (int i = 0; i < w * kTextScale; ++i)
        {
            // Bilinear between pixel centres, so the letters' edges stay smooth.
            const float fx = (i + 0.5f) / kTextScale - 0.5f, fy = (j + 0.5f) / kTextScale - 0.5f;
            const int ix = static_cast<int>(fx < 0 ? -1 : fx), iy = static_cast<int>(fy < 0 ? -1 : fy);
            const float ax = fx - ix, ay = fy - iy;
            const float v = (1 - ay) * ((1 - ax) * level(ix, iy) + ax * level(ix + 1, iy)) +
                            ay * ((1 - ax) * level(ix, iy + 1) + ax * level(ix + 1, iy + 1));
            const size_t at = (size_t(j + kTextBorder) * outW + i + kTextBorder) * 3;
            const float grey = black ? (v < cut ? 0.0f : 255.0f) : v;
            rgb[at] = rgb[at + 1] = rgb[at + 2] = static_cast<uint8_t>(std::clamp(grey + 0.5f, 0.0f, 255.0f));
        }
    if (!testsupport::WritePngRgb(out, outW, outH, rgb))
    {
        std::fprintf(stderr, "citydrive_png_probe: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc >= 3 ? argv[2] : "";
    const bool text = mode == "--text" || mode == "--text-black";
    if (argc < 3 || (text && argc != 5))
    {
        std::fprintf(stderr, "usage: citydrive_png_probe FILE X,Y,W,H=R,G,B~TOL|X,Y,W,H!=R,G,B~TOL|X,Y,W,H^R,G,B~TOL>N...\n"
                             "       citydrive_png_probe FILE --text|--text-black X,Y,W,H OUT.png\n");
        return 2;
    }
    testsupport::PngImage image;
    std::string error;
    if (!image.Load(argv[1], &error))
    {
        std::fprintf(stderr, "citydrive_png_probe: %s\n", error.c_str());
        return 1;
    }
    if (text)
        return CutTextRegion(image, argv[3], argv[4], mode == "--text-black");
    int failed = 0;
    for (int i = 2; i < argc; ++i)
    {
        std::string report;
        bool holds = testsupport::CheckPngRegion(image, argv[i], &report);
        std::printf("%s: %s\n", argv[1], report.c_str());
        failed += holds ? 0 : 1;
    }
    return failed ? 1 : 0;
}
