/*
 * Decodes PNG frames to packed RGB through libpng's simplified API and judges text-form checks on
 * screen regions. Load fills the size and pixels that At reads; Mean and MaxDifference clip their
 * region first, then walk it through At. CheckPngRegion parses a check and compares a mean colour,
 * or hands checks holding a '^' to CheckPngHeight, which measures matching rows. WritePngRgb goes
 * the other way, from bytes to a file.
 */
#include "support/png_reader.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace testsupport
{

bool PngImage::Load(const std::string &path, std::string *error)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    // Cleared before anything can fail, so a failed Load leaves a 0 x 0 image whose pixels all
    // read black, not the previous frame.
    mWidth = mHeight = 0;
    mRgb.clear();
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        if (error)
            *error = path + ": " + image.message;
        return false;
    }
    // Must come between the two read calls: the first fills in the file's own format, and this one
    // sets both the conversion done by the second and the bytes per pixel that PNG_IMAGE_SIZE
    // counts.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        if (error)
            *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    mWidth = static_cast<int>(image.width);
    mHeight = static_cast<int>(image.height);
    mRgb = std::move(pixels);
    return true;
}

Rgb PngImage::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return {};
    // Rows are packed without padding, three bytes a pixel: in an image 640 wide, (2, 1) starts at
    // byte (640 + 2) * 3 = 1926.
    const uint8_t *p = &mRgb[(static_cast<size_t>(y) * mWidth + x) * 3];
    return {p[0], p[1], p[2]};
}

bool PngImage::Clip(int &x, int &y, int &w, int &h) const
{
    // The far edges are taken before x and y move, or a region starting outside would keep its
    // full width: x = -5, w = 10 gives x1 = 5, then x = 0 and w = 5.
    int x1 = std::min(x + w, mWidth), y1 = std::min(y + h, mHeight);
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = x1 - x;
    h = y1 - y;
    return w > 0 && h > 0;
}

Rgb PngImage::Mean(int x, int y, int w, int h) const
{
    if (!Clip(x, y, w, h))
        return {};
    long long sum[3] = {};
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
        {
            Rgb c = At(i, j);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
        }
    long long n = static_cast<long long>(w) * h;
    // Adding half the count rounds to nearest: two pixels summing to 3 give (3 + 1) / 2 = 2. Clip
    // has already ensured that n is above zero.
    return {static_cast<int>((sum[0] + n / 2) / n), static_cast<int>((sum[1] + n / 2) / n),
            static_cast<int>((sum[2] + n / 2) / n)};
}

int PngImage::MaxDifference(const PngImage &other, int x, int y, int w, int h) const
{
    if (other.mWidth != mWidth || other.mHeight != mHeight)
        return -1;
    // The sizes are equal by now, so clipping to this image also fits the other. An empty region
    // counts as no difference.
    if (!Clip(x, y, w, h))
        return 0;
    int worst = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
        {
            Rgb a = At(i, j), b = other.At(i, j);
            worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    return worst;
}

namespace
{
// "X,Y,W,H^R,G,B~TOL>N": the rows from the region's first to its last holding a pixel within TOL
// of the colour in every channel number more than N.
bool CheckPngHeight(const PngImage &image, const std::string &check, std::string *report)
{
    int x, y, w, h, r, g, b, tol, rows, used = 0;
    // %n is not counted among the nine conversions; it stores the characters consumed, so
    // comparing it with the length rejects trailing text.
    const bool parsed = std::sscanf(check.c_str(), "%d,%d,%d,%d^%d,%d,%d~%d>%d%n", &x, &y, &w, &h, &r, &g, &b, &tol,
                                    &rows, &used) == 9 &&
                        used == static_cast<int>(check.size()) && w > 0 && h > 0 && tol >= 0;
    if (!parsed)
    {
        if (report)
            *report = "\"" + check + "\" is not X,Y,W,H^R,G,B~TOL>N";
        return false;
    }
    // Only the frame's own pixels count: outside it At reads black, which a dark colour would match.
    int cx = x, cy = y, cw = w, ch = h;
    const bool inFrame = image.Clip(cx, cy, cw, ch);
    int first = -1, last = -1;
    for (int j = 0; inFrame && j < ch; ++j)
        for (int i = 0; i < cw; ++i)
        {
            const Rgb p = image.At(cx + i, cy + j);
            if (std::max({std::abs(p.r - r), std::abs(p.g - g), std::abs(p.b - b)}) <= tol)
            {
                // Rows are relative to the clipped top. Gaps between matches count towards the
                // height: matches in rows 3 and 9 alone give 7.
                first = first < 0 ? j : first;
                last = j;
                break;
            }
        }
    const int height = first < 0 ? 0 : last - first + 1;
    const bool holds = height > rows;
    if (report)
    {
        char text[200];
        std::snprintf(text, sizeof text, "region %d,%d %dx%d: (%d, %d, %d) by %d over %d rows, must be over %d: %s", x,
                      y, w, h, r, g, b, tol, height, rows, holds ? "holds" : "FAILS");
        *report = text;
    }
    return holds;
}
} // namespace

bool CheckPngRegion(const PngImage &image, const std::string &check, std::string *report)
{
    if (check.find('^') != std::string::npos)
        return CheckPngHeight(image, check, report);
    int x, y, w, h, r, g, b, tol, used = 0;
    char op[3] = {};
    // The set takes at most two characters, which op holds with its terminator. It also lets "=="
    // or "!" through, so the operator is checked again below.
    bool parsed = std::sscanf(check.c_str(), "%d,%d,%d,%d%2[!=]%d,%d,%d~%d%n", &x, &y, &w, &h, op, &r, &g, &b,
                              &tol, &used) == 9 &&
                  used == static_cast<int>(check.size()) && w > 0 && h > 0 && tol >= 0;
    bool differ = parsed && std::string(op) == "!=";
    if (!parsed || (!differ && std::string(op) != "="))
    {
        if (report)
            *report = "\"" + check + "\" is not X,Y,W,H=R,G,B~TOL or X,Y,W,H!=R,G,B~TOL";
        return false;
    }
    Rgb m = image.Mean(x, y, w, h);
    int worst = std::max({std::abs(m.r - r), std::abs(m.g - g), std::abs(m.b - b)});
    // The two forms are exact opposites: mean (100, 50, 20) against (98, 50, 25) has a worst
    // channel of 5, so with TOL 4 "=" fails and "!=" holds.
    bool holds = differ ? worst > tol : worst <= tol;
    if (report)
    {
        char text[200];
        std::snprintf(text, sizeof text, "region %d,%d %dx%d: mean (%d, %d, %d), %s (%d, %d, %d) by %d: %s", x, y, w, h,
                      m.r, m.g, m.b, differ ? "must differ from" : "must match", r, g, b, tol,
                      holds ? "holds" : "FAILS");
        *report = text;
    }
    return holds;
}

bool WritePngRgb(const std::string &path, int width, int height, const std::vector<uint8_t> &rgb)
{
    // libpng gets only a pointer and trusts the dimensions, so the buffer must hold exactly width
    // * height * 3 bytes.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3)
        return false;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

} // namespace testsupport
