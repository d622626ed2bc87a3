#pragma once
// The menus' icons on the synthesised disc: a disc in the entry's colour with a white rim and the
// entry's glyph in white on it, transparent round it, so that what lies behind shows between the
// icons. A glyph is a test of a point: x and y run from -1 to 1 across the disc (y down).
#include <cstdint>
#include <string>

namespace testsupport
{
struct TextureDesc;

using IconGlyph = bool (*)(float x, float y);

// Within halfWidth of the segment from (ax, ay) to (bx, by).
bool GlyphSegment(float x, float y, float ax, float ay, float bx, float by, float halfWidth);
// Inside the box, edges included.
bool GlyphBox(float x, float y, float left, float top, float right, float bottom);
// Between the radii inner and outer about (cx, cy).
bool GlyphRing(float x, float y, float cx, float cy, float inner, float outer);

// A gear of eight teeth: the options, wherever a menu offers them.
bool GearGlyph(float x, float y);

// The icon, size texels a side, in a direct format (RGBA8 by default; RGB5A3, 0x5, for a quarter
// of the memory at the cost of its colours' low bits), blended by its texels' alpha.
TextureDesc GlyphIconTexture(const std::string &name, const uint8_t (&rgb)[3], IconGlyph glyph, int size = 64,
                             uint32_t format = 0x6);
} // namespace testsupport
