// Fonts as the front end holds them: a buffer of exactly the file's size, 4-byte aligned, used in
// place. A font that Font::Check accepts must stay inside its buffer for every glyph search and
// every kerning pair, and its shape block for every element walk.
#include "core/tern_font.h"
#include "core/tern_shape.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Codes tried per font: every glyph's own code and its neighbours, bounded for speed.
constexpr unsigned kMaxGlyphs = 256;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    // malloc: exactly sized for the sanitizer; fonts hold offsets, no pointers.
    auto *bytes = static_cast<unsigned char *>(malloc(size ? size : 1));
    memcpy(bytes, data, size);
    const auto *font = reinterpret_cast<const TernFontOld::Font *>(bytes);
    if (font->Check(static_cast<uint32_t>(size), nullptr))
    {
        unsigned count = font->mNum < kMaxGlyphs ? font->mNum : kMaxGlyphs;
        const TernFontOld::Glyph *glyphs = font->GetGlyphs();
        int sum = 0;
        for (unsigned i = 0; i < count; ++i)
        {
            const TernFontOld::Glyph *g = font->FindGlyph(glyphs[i].mUnicode);
            sum += font->FindGlyph(static_cast<uint16_t>(glyphs[i].mUnicode + 1)) != nullptr;
            for (unsigned j = 0; j < count; ++j)
                sum += font->GetKern(g ? g : &glyphs[i], glyphs[j].mUnicode);
        }
        if (font->mShape != 0)
        {
            auto *shape = reinterpret_cast<TernShape::Shape *>(bytes + font->mShape);
            for (int kind = 1; kind <= 0x100; kind <<= 1)
                if (TernShape::ShapeElement *e = shape->GetElement(kind))
                    sum += static_cast<int>(e->mDataSize & 1);
        }
        if (sum == 0x7FFFFFFF)
            abort();
    }
    // The same bytes taken as a shape block on its own.
    if ((reinterpret_cast<uintptr_t>(bytes) & 3) == 0 &&
        TernShape::CheckShapeBlock(bytes, static_cast<uint32_t>(size), nullptr))
    {
        auto *shape = reinterpret_cast<TernShape::Shape *>(bytes);
        TernShape::ShapeElement *e = shape->GetTexture();
        if (e && e->GetData() && e->mDataSize > 0)
            (void)*static_cast<volatile unsigned char *>(e->GetData());
    }
    free(bytes);
    return 0;
}
