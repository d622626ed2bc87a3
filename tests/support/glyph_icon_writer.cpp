/*
 * Draws round icons by testing each texel's centre against a shape function, with no image files.
 * Shapes work in coordinates from -1 to 1 about the icon's centre, y growing with the row, and
 * answer only inside or outside, so edges are hard. The segment, box and ring tests are pieces
 * from which a glyph function can be put together.
 */
#include "support/glyph_icon_writer.h"

#include "support/gx_writer.h"
#include "support/render_writer.h"

#include <algorithm>
#include <cmath>

namespace testsupport
{
bool GlyphSegment(float x, float y, float ax, float ay, float bx, float by, float halfWidth)
{
    const float dx = bx - ax, dy = by - ay;
    // The clamp keeps the nearest point on the segment, which rounds its ends: for (0, 0) to (1,
    // 0), the point (1.2, 0) gives t = 1 and distance 0.2.
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) < halfWidth;
}

bool GlyphBox(float x, float y, float left, float top, float right, float bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

bool GlyphRing(float x, float y, float cx, float cy, float inner, float outer)
{
    const float r = std::hypot(x - cx, y - cy);
    return r > inner && r < outer;
}

bool GearGlyph(float x, float y)
{
    constexpr float kPi = 3.14159265f, kTooth = 2.0f * kPi / 8.0f;
    const float r = std::hypot(x, y);
    // Adding pi keeps the angle from going negative, where fmod would return negative remainders
    // and count every one as a tooth.
    const float turn = std::atan2(y, x) + kPi; // 0 to 2 pi
    // Eight teeth of 45 degrees, solid for the first half: a turn of 190 degrees leaves 10, a
    // tooth; 210 leaves 30, a gap.
    const bool tooth = std::fmod(turn, kTooth) < kTooth / 2.0f;
    return (r > 0.14f && r < 0.32f) || (tooth && r >= 0.32f && r < 0.46f);
}

TextureDesc GlyphIconTexture(const std::string &name, const uint8_t (&rgb)[3], IconGlyph glyph, int size,
                             uint32_t format)
{
    constexpr uint8_t kClear[4] = {0, 0, 0, 0};
    constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
    const uint8_t colour[4] = {rgb[0], rgb[1], rgb[2], 255};
    GXRgbaImage picture{static_cast<uint32_t>(size), static_cast<uint32_t>(size), {}};
    const float half = static_cast<float>(size) / 2.0f;
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
        {
            // The half texel makes the picture symmetric: at size 64, columns 0 and 63 map to
            // -0.984 and 0.984.
            const float x = (static_cast<float>(column) + 0.5f) / half - 1.0f;
            const float y = (static_cast<float>(row) + 0.5f) / half - 1.0f;
            const float r = std::hypot(x, y);
            // The order matters: outside the disc is clear whatever the glyph says, then the rim
            // beyond 0.9 is white, and the glyph is asked only within it.
            const uint8_t *texel = r > 1.0f ? kClear : (r > 0.9f || glyph(x, y)) ? kWhite : colour;
            picture.pixels.insert(picture.pixels.end(), texel, texel + 4);
        }
    TextureDesc texture = ImageTexture(name, picture, format);
    texture.alphaBlend = 1; // the corners show what lies behind
    return texture;
}
} // namespace testsupport
