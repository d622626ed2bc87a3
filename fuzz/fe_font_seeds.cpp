// Seeds: a font of boxes from the space with kerning pairs and a glyph beyond the run, a font
// named with a language suffix whose glyphs have per-glyph kern lists, and the sample font with
// its shape.
#include "seeds.h"
#include "support/font_chunk_writer.h"

namespace fe_font_seeds
{
using testsupport::FontChunkWriter;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    FontChunkWriter boxes;
    boxes.font.lineHeight = 20;
    boxes.font.glyphs = testsupport::BoxGlyphs(32, '^', 10, 16, 10);
    boxes.font.glyphs['V' - 32].numKern = 1;
    boxes.font.kerns = {{'A', -2, 'V'}};
    boxes.font.glyphs.push_back(testsupport::GlyphSpec{0x2122});
    seeds.push_back(boxes.Data());

    FontChunkWriter lists;
    lists.fontName = "TITLE_GERMAN";
    lists.font.lineHeight = 12;
    lists.font.glyphKernLists = true;
    lists.font.glyphs = {{'A', 2, 0}, {'T', 1, 2}, {'V', 0, 0}, {'o', 0, 0}};
    lists.font.kerns = {{'V', -2, 0}, {'T', -1, 0}, {'o', -3, 0}};
    seeds.push_back(lists.Data());

    FontChunkWriter sample;
    std::vector<uint8_t> data = sample.Data();
    std::vector<uint8_t> font = testsupport::WriteSampleFont(false);
    data.resize(512);
    data.insert(data.end(), font.begin(), font.end());
    seeds.push_back(data);
}

fuzz::SeedRegistration reg("fe_font", &WriteSeeds);
} // namespace fe_font_seeds
