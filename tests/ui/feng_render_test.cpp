/*
 * Puts front-end objects built in memory through cFEngRender and checks the quads that come out,
 * without drawing a pixel. RenderObject turns an object's data into quads, as a rule caches them,
 * and sends them to the batch, where a recorder takes them for the tests to read. Render contexts
 * carry a group's matrix and colour to its children, so a group is registered before they are
 * drawn. The renderer, its slot pools and a few globals outlive each test, which is why clean-up
 * and restoring matter here. The last two tests call helper functions directly.
 */
#include "ui/feng_render.h"

#include "base/chunk.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "menus/movie_player.h"
#include "render/texture.h"
#include "support/fe_render_rig.h"
#include "support/font_chunk_writer.h"
#include "support/gx_writer.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "ui/fe_hash.h"
#include "ui/fe_string.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_font.h"
#include "ui/language.h"
#include "fe_object_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace feng_render_test
{
using namespace testsupport;
using fe_builder::MakeObject;

TextureDesc FlatTexture(const std::string &name, uint16_t width, uint16_t height)
{
    GXRgbaImage picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(size_t(width) * height * 4, 255);
    TextureDesc t;
    t.name = name;
    t.format = 0x5; // RGB5A3
    t.width = width;
    t.height = height;
    t.image = GXEncodeLevel(t.format, picture);
    return t;
}

// Textures by name hash, the box font "BODY" (glyphs 10 wide advancing 10, line height 20) on its
// texture, and a recorder in place of the renderer's batch.
class FERenderBackEnd : public testing::Test
{
  protected:
    void SetUp() override
    {
        eInitTextures();
        stringPool.Open();
        TexturePackDesc pack;
        pack.name = "FERENDER";
        pack.filename = "FRONTEND\\FERENDER.BIN";
        pack.textures = {FlatTexture("FE_TEX100", 100, 60), FlatTexture("FE_MASK", 32, 32),
                         FlatTexture("FONT_BODY", 256, 32)};
        // The pack goes in before the font because the font's texture, FONT_BODY, is in it; the
        // check on pTextureInfo below shows that the link was made.
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        tex100 = GetTextureInfo(bStringHash("FE_TEX100"), 0, 0);
        mask = GetTextureInfo(bStringHash("FE_MASK"), 0, 0);
        ASSERT_TRUE(tex100 && mask);
        FontChunkWriter font;
        font.fontName = "BODY";
        font.textureName = "FONT_BODY";
        font.font.lineHeight = 20;
        // Width and advance are both 10, so the glyphs touch and a line of n letters spans exactly
        // 10n. The string tests rely on this.
        font.font.glyphs = BoxGlyphs(32, '^', 10, 16, 10);
        fontBytes = font.Chunk();
        ASSERT_EQ(LoaderFEngFont(FontChunk()), 1);
        body = FindFont(FEHashUpper("BODY"));
        ASSERT_TRUE(body && body->pTextureInfo);
        // The counters belong to the shared renderer, and the cache and movie tests expect exact
        // totals, so each test starts from zero.
        cFEngRender::Get()->ClearAddedCount();
    }
    void TearDown() override
    {
        for (FEObject *object : objects)
        {
            // Cached quads sit in pools that outlive the test, so they are given back while the
            // object still exists. Leftovers would take slots from later tests, and the overflow
            // test starts by requiring that there is no overflow pool. The call is also made for
            // objects with nothing cached, such as movies.
            cFEngRender::Get()->RemoveCachedRender(object);
            delete object;
        }
        // TearDown runs even when an ASSERT ended SetUp early; the bytes are empty if that
        // happened at the texture check, before a font was loaded.
        if (!fontBytes.empty())
            UnloaderFEngFont(FontChunk());
        textures.reset();
        stringPool.Close();
    }
    bChunk *FontChunk() { return reinterpret_cast<bChunk *>(fontBytes.data() + 8); }

    // Data is the record behind pData and sets its size. It must suit the object type, since pData
    // is read through unchecked casts. A null texture gives handle 0. The fixture owns the result:
    // TearDown deletes it.
    template <class T, class Data>
    T *Make(FEObjType type, const char *texture, FEVector3 pos, FEVector3 size, uint32_t argb = 0xFFFFFFFFu)
    {
        T *object = MakeObject<T>(sizeof(Data));
        object->Type = type;
        object->Handle = texture ? bStringHash(texture) : 0;
        Data *data = reinterpret_cast<Data *>(object->pData);
        data->Col = FEColor(argb);
        data->Pos = pos;
        data->Size = size;
        objects.push_back(object);
        return object;
    }
    FEImage *Image(FEVector3 pos, FEVector3 size, uint32_t argb = 0xFFFFFFFFu)
    {
        FEImage *image = Make<FEImage, FEImageData>(FE_Image, "FE_TEX100", pos, size, argb);
        auto *data = reinterpret_cast<FEImageData *>(image->pData);
        data->UpperLeft = {0.0f, 0.0f};
        data->LowerRight = {1.0f, 1.0f};
        return image;
    }
    FEString *String(const std::u16string &text, uint32_t format = 0, uint32_t maxWidth = 0)
    {
        FEString *string = Make<FEString, FEObjData>(FE_String, nullptr, {0, 0, 1}, {1, 1, 1});
        string->Handle = FEHashUpper("BODY");
        string->Flags |= FEOBJ_CODE_TEXT;
        string->SetString(reinterpret_cast<const uint16_t *>(text.c_str()));
        string->Format = format;
        string->MaxWidth = maxWidth;
        return string;
    }
    // The context is the slot this group fills for its children; the parent is the slot it hangs
    // from itself, 0 for none. A child joins by setting its RenderContext to the group's context
    // number.
    FEGroup *Group(uint16_t context, uint16_t parent, FEVector3 pos, uint32_t argb)
    {
        FEGroup *group = Make<FEGroup, FEObjData>(FE_Group, nullptr, pos, {1, 1, 1}, argb);
        group->RenderContext = parent;
        cFEngRender::Get()->GenerateRenderContext(context, group);
        return group;
    }
    // The horizontal extent of what was drawn.
    void Span(float *left, float *right) const
    {
        *left = 1e9f;
        *right = -1e9f;
        // With nothing drawn, right - left stays at -2e9, which matches no expected width.
        for (const FEBatchRecorder::Drawn &d : recorder.drawn)
            for (const bVector3 &v : d.poly.Vertices)
            {
                *left = std::fmin(*left, v.x);
                *right = std::fmax(*right, v.x);
            }
    }

    SharedStringPoolHold stringPool;
    std::unique_ptr<LoadedChunks> textures;
    std::vector<uint8_t> fontBytes;
    TextureInfo *tex100 = nullptr;
    TextureInfo *mask = nullptr;
    FEngFont *body = nullptr;
    std::vector<FEObject *> objects;
    FEBatchRecorder recorder;
    // Declared after the recorder, so it is set up later and destroyed first, while the recorder
    // still exists.
    FEBatchSinkScope scope{&recorder};
};

TEST_F(FERenderBackEnd, ImageIsOneQuadInScreenSpaceWithThePaddedTextureFraction)
{
    FEImage *image = Image({0, 0, 1}, {100, 60, 1});
    cFEngRender::Get()->RenderObject(image, nullptr);
    ASSERT_EQ(recorder.drawn.size(), 1u);
    EXPECT_EQ(recorder.declared, std::vector<int>{1});
    EXPECT_EQ(recorder.outsideBatch, 0);
    const FEBatchRecorder::Drawn &d = recorder.drawn[0];
    EXPECT_EQ(d.texture, tex100);
    EXPECT_EQ(d.mask, nullptr);
    // Centred on the screen: (320, 240) is the UI origin.
    const float corners[4][2] = {{270, 210}, {370, 210}, {370, 270}, {270, 270}};
    // The 100 x 60 picture is padded to 128 x 64, the next powers of two, so its far edges lie at
    // 0.78125 and 0.9375. Coordinates of 1 would bring the padding into the quad.
    const float uvs[4][2] = {{0, 0}, {100.0f / 128, 0}, {100.0f / 128, 60.0f / 64}, {0, 60.0f / 64}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(d.poly.Vertices[i].x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(d.poly.Vertices[i].y, corners[i][1]) << i;
        EXPECT_FLOAT_EQ(d.poly.Vertices[i].z, 1.0f) << i;
        EXPECT_FLOAT_EQ(d.poly.UVs[i][0], uvs[i][0]) << i;
        EXPECT_FLOAT_EQ(d.poly.UVs[i][1], uvs[i][1]) << i;
        EXPECT_EQ(d.poly.Colours[i], 0x7F7F7F7Fu) << "255 halves to 127";
    }
    EXPECT_EQ(d.poly.flags, 1);
    EXPECT_EQ(d.poly.Flailer, 1);
}

TEST_F(FERenderBackEnd, MatrixScalesThenTurnsAboutThePivotThenMoves)
{
    FEImage *image = Image({5, 5, 3}, {20, 10, 1});
    FEObjData *data = image->GetObjData();
    data->Pivot = {10, 0, 0};
    // A quaternion holds the sine and cosine of half the angle: for 90 degrees both are sqrt(0.5),
    // in z and w.
    const float half = std::sqrt(0.5f);
    data->Rot = {0, 0, half, half}; // a quarter turn: (x, y) becomes (-y, x)
    cFEngRender::Get()->RenderObject(image, nullptr);
    ASSERT_EQ(recorder.drawn.size(), 1u);
    const ePoly &p = recorder.drawn[0].poly;
    // Top-left (-10, -5) -> pivot (-20, -5) -> turned (5, -20) -> back (15, -20) -> moved (20, -15).
    EXPECT_NEAR(p.Vertices[0].x, 340.0f, 1e-4f);
    EXPECT_NEAR(p.Vertices[0].y, 225.0f, 1e-4f);
    EXPECT_NEAR(p.Vertices[1].x, 340.0f, 1e-4f); // top-right (10, -5) -> (20, 5)
    EXPECT_NEAR(p.Vertices[1].y, 245.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.Vertices[1].z, 1.0f) << "the depth is set back after the transform";
}

TEST_F(FERenderBackEnd, GroupModulatesChildColoursButNotCornerColours)
{
    Group(1, 0, {100, 0, 0}, 0x80808080u);
    Group(2, 1, {0, 50, 0}, 0x80808080u);
    FEImage *image = Image({0, 0, 1}, {10, 10, 1}, 0xFFFFC864u); // a 255, r 255, g 200, b 100
    image->RenderContext = 1;
    FEImage *nested = Image({0, 0, 1}, {10, 10, 1});
    nested->RenderContext = 2;
    // Its own colour is opaque black: if that or the group's half colour were multiplied in, the
    // corners would not come out as written.
    auto *cbv = Make<FEColoredImage, FEColoredImageData>(FE_ColoredImage, "FE_TEX100", {0, 0, 1}, {10, 10, 1},
                                                          0xFF000000u);
    cbv->RenderContext = 1;
    auto *cbvData = reinterpret_cast<FEColoredImageData *>(cbv->pData);
    const uint32_t corners[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
    for (int i = 0; i < 4; ++i)
        cbvData->VertexColors[i] = FEColor(corners[i]);
    for (FEObject *object : {static_cast<FEObject *>(image), static_cast<FEObject *>(nested),
                             static_cast<FEObject *>(cbv)})
        cFEngRender::Get()->RenderObject(object, nullptr);
    ASSERT_EQ(recorder.drawn.size(), 3u);
    // (c x 128 + 128) >> 8, then halved: 255 -> 128 -> 64, 200 -> 100 -> 50, 100 -> 50 -> 25.
    EXPECT_EQ(recorder.drawn[0].poly.Colours[0], 0x40321940u);
    EXPECT_FLOAT_EQ(recorder.drawn[0].poly.Vertices[0].x, 415.0f) << "moved with the group";
    // Two groups at half: 255 -> 128 -> 64, halved 32; their offsets add.
    EXPECT_EQ(recorder.drawn[1].poly.Colours[2], 0x20202020u);
    // The outer group gives x, 320 + 100 - 5, and the inner one y in the next check, 240 + 50 - 5.
    EXPECT_FLOAT_EQ(recorder.drawn[1].poly.Vertices[0].x, 415.0f);
    EXPECT_FLOAT_EQ(recorder.drawn[1].poly.Vertices[0].y, 285.0f);
    // Corners go in as ARGB and come out as RGBA, each channel halved: 0x80FFFFFF becomes
    // 0x7F7F7F40.
    const uint32_t packed[4] = {0x7F00007Fu, 0x007F007Fu, 0x00007F7Fu, 0x7F7F7F40u};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(recorder.drawn[2].poly.Colours[i], packed[i]) << "corner " << i << " as written";
}

TEST_F(FERenderBackEnd, ContextsOutsideTheTableAreNotKept)
{
    FEGroup *group = Make<FEGroup, FEObjData>(FE_Group, nullptr, {100, 0, 0}, {1, 1, 1}, 0x80808080u);
    // This is the first index past the end of the table. The call has to drop the group rather
    // than write beyond the last slot.
    cFEngRender::Get()->GenerateRenderContext(cFEngRender::kNumRenderContexts, group);
    FEMatrix4 m;
    EXPECT_FALSE(cFEngRender::Get()->GetContextMatrix(cFEngRender::kNumRenderContexts, m));
    EXPECT_EQ(cFEngRender::Get()->GetRenderContext(cFEngRender::kNumRenderContexts), nullptr);
    FEImage *image = Image({0, 0, 1}, {10, 10, 1});
    image->RenderContext = cFEngRender::kNumRenderContexts;
    cFEngRender::Get()->RenderObject(image, nullptr);
    ASSERT_EQ(recorder.drawn.size(), 1u);
    // Had the group applied, the corner would be at 415 and the colour 0x40404040.
    EXPECT_FLOAT_EQ(recorder.drawn[0].poly.Vertices[0].x, 315.0f) << "drawn without a group";
    EXPECT_EQ(recorder.drawn[0].poly.Colours[0], 0x7F7F7F7Fu);
}

TEST_F(FERenderBackEnd, LongStringIsSqueezedUnlessItWraps)
{
    const struct
    {
        uint32_t format;
        uint32_t maxWidth;
        float width;
    } cases[] = {
        {0, 50, 50.0f},                          // 100 wide into 50
        {_FESTRING_FORMAT_WORDWRAP, 50, 100.0f}, // wraps instead (one word: one line)
        {0, 0, 100.0f},                          // no maximum width
        {0, 150, 100.0f},                        // fits
    };
    for (const auto &c : cases)
    {
        recorder.Clear();
        FEString *string = String(u"ABCDEFGHIJ", c.format, c.maxWidth);
        cFEngRender::Get()->RenderObject(string, nullptr);
        ASSERT_EQ(recorder.drawn.size(), 10u);
        float left, right;
        Span(&left, &right);
        // The line starts at the origin, x 320, and is squeezed from the right: in the first case
        // its end moves from 420 to 370.
        EXPECT_FLOAT_EQ(left, 320.0f) << c.format << " " << c.maxWidth;
        EXPECT_FLOAT_EQ(right - left, c.width) << c.format << " " << c.maxWidth;
        EXPECT_EQ(recorder.drawn[0].texture, body->pTextureInfo);
        EXPECT_EQ(recorder.declared.back(), 10);
    }
}

TEST_F(FERenderBackEnd, KoreanAndChineseDoubleTheOneFont)
{
    const unsigned int ownHash = body->FontHash;
    const eLanguages saved = CurrentLanguage;
    // Two letters are 20 wide, or 40 when doubled. Doubling takes both conditions: Korean or
    // Chinese, and a font with this one hash. The last three rows each break one of them.
    const struct
    {
        eLanguages language;
        uint32_t fontHash;
        float width;
    } cases[] = {
        {eLANGUAGE_KOREAN, 0x9583AA1Au, 40.0f},  {eLANGUAGE_CHINESE, 0x9583AA1Au, 40.0f},
        {eLANGUAGE_ENGLISH, 0x9583AA1Au, 20.0f}, {eLANGUAGE_JAPANESE, 0x9583AA1Au, 20.0f},
        {eLANGUAGE_KOREAN, ownHash, 20.0f},
    };
    for (const auto &c : cases)
    {
        recorder.Clear();
        CurrentLanguage = c.language;
        // The loaded font poses as the tested one. The string's handle must change with it, or the
        // lookup finds no font and nothing is drawn.
        body->FontHash = c.fontHash;
        FEString *string = String(u"AB");
        string->Handle = c.fontHash;
        cFEngRender::Get()->RenderObject(string, nullptr);
        float left, right;
        Span(&left, &right);
        EXPECT_FLOAT_EQ(right - left, c.width) << c.language;
    }
    // Both outlive the test body: the language is global, and the font is unloaded in TearDown.
    // The loop uses EXPECT only, as a failed ASSERT would return before these lines.
    CurrentLanguage = saved;
    body->FontHash = ownHash;
}

TEST_F(FERenderBackEnd, StringWithoutItsFontDrawsNothing)
{
    FEString *string = String(u"AB");
    string->Handle = FEHashUpper("NO_SUCH_FONT");
    cFEngRender::Get()->RenderObject(string, nullptr);
    EXPECT_TRUE(recorder.drawn.empty());
}

TEST_F(FERenderBackEnd, CacheIsDrawnUntilTheObjectIsDirty)
{
    FEImage *image = Image({0, 0, 1}, {10, 10, 1});
    cFEngRender *render = cFEngRender::Get();
    render->RenderObject(image, nullptr);
    image->GetObjData()->Pos.x = 100.0f; // not dirty: the cache still shows the old place
    render->RenderObject(image, nullptr);
    EXPECT_EQ(render->GetNumRebuiltSinceClear(), 1);
    EXPECT_EQ(render->GetNumRedrawnSinceClear(), 1);
    ASSERT_EQ(recorder.drawn.size(), 2u);
    EXPECT_FLOAT_EQ(recorder.drawn[1].poly.Vertices[0].x, 315.0f);
    ASSERT_NE(image->Cached, nullptr);
    EXPECT_EQ(image->Cached->mulNumTimesRendered, 2u);

    // Writing Pos alone changes nothing on screen; the flag is what makes the renderer read the
    // data again. The corner then moves to 320 + 100 - 5 = 415.
    image->Flags |= FF_Dirty;
    render->RenderObject(image, nullptr);
    EXPECT_EQ(render->GetNumRebuiltSinceClear(), 2);
    ASSERT_EQ(recorder.drawn.size(), 3u);
    EXPECT_FLOAT_EQ(recorder.drawn[2].poly.Vertices[0].x, 415.0f);
    EXPECT_EQ(image->Cached->mPolyCount, 1u) << "emptied before it was filled again";
    EXPECT_EQ(image->Cached->mulNumTimesRendered, 1u);

    // The cached quad is still there and up to date, yet this flag alone keeps it from being
    // drawn.
    image->Flags = (image->Flags & ~FF_Dirty) | FEOBJ_NOT_ON_PLATFORM;
    render->RenderObject(image, nullptr);
    EXPECT_EQ(recorder.drawn.size(), 3u) << "never drawn on this platform";
}

TEST_F(FERenderBackEnd, MovieIsRebuiltEveryFrameAndCachesNothing)
{
    FEMovie *movie = Make<FEMovie, FEObjData>(FE_Movie, nullptr, {0, 0, 1}, {640, 480, 1});
    MoviePlayer *saved = gMoviePlayer;
    MoviePlayer player;
    gMoviePlayer = &player;
    cFEngRender *render = cFEngRender::Get();
    for (int frame = 0; frame < 3; ++frame)
    {
        // Cleared each time, so the check below proves that RenderObject itself sets it again,
        // which forces a rebuild on the next frame.
        movie->Flags &= ~FF_Dirty;
        render->RenderObject(movie, nullptr);
        EXPECT_NE(movie->Flags & FF_Dirty, 0u) << frame;
    }
    // Put back before player, a local, goes out of scope and leaves the global dangling.
    gMoviePlayer = saved;
    EXPECT_EQ(render->GetNumRebuiltSinceClear(), 3);
    EXPECT_EQ(render->GetNumRedrawnSinceClear(), 0);
    EXPECT_EQ(movie->Cached, nullptr);
    EXPECT_TRUE(recorder.drawn.empty()) << "a movie draws through the movie display, not in quads";
}

TEST_F(FERenderBackEnd, OverflowPoolComesWhenThePolygonPoolIsFullAndGoesWhenEmpty)
{
    ASSERT_NE(FERenderEPolySlotPool, nullptr);
    ASSERT_EQ(FERenderEPolySlotPoolOverflow, nullptr);
    // Counted rather than taken as 840, so slots already in use do not upset the sum. Each plain
    // image takes one slot.
    const int room = FERenderEPolySlotPool->CountFreeSlots();
    std::vector<FEImage *> images;
    for (int i = 0; i < room; ++i)
        images.push_back(Image({0, 0, 1}, {1, 1, 1}));
    for (FEImage *image : images)
        cFEngRender::Get()->RenderObject(image, nullptr);
    EXPECT_EQ(FERenderEPolySlotPoolOverflow, nullptr) << "the main pool holds exactly its slots";
    FEImage *extra[2] = {Image({0, 0, 1}, {1, 1, 1}), Image({0, 0, 1}, {1, 1, 1})};
    for (FEImage *image : extra)
        cFEngRender::Get()->RenderObject(image, nullptr);
    ASSERT_NE(FERenderEPolySlotPoolOverflow, nullptr);
    EXPECT_EQ(FERenderEPolySlotPoolOverflow->CountAllocatedSlots(), 2);
    EXPECT_EQ(FERenderEPolySlotPool->CountTotalSlots(), 840) << "the main pool does not grow";
    EXPECT_EQ(FERenderEPolySlotPoolOverflow->NumSlots, 512);
    EXPECT_EQ(FERenderObjectSlotPool->NumSlots, 384);
    EXPECT_EQ(recorder.drawn.size(), size_t(room) + 2) << "nothing dropped";
    cFEngRender::Get()->RemoveCachedRender(extra[0]);
    EXPECT_NE(FERenderEPolySlotPoolOverflow, nullptr) << "one polygon still there";
    // This frees a slot in the main pool, but the quad left in the overflow pool is not moved
    // there, so that pool stays.
    cFEngRender::Get()->RemoveCachedRender(images[0]);
    EXPECT_NE(FERenderEPolySlotPoolOverflow, nullptr);
    cFEngRender::Get()->RemoveCachedRender(extra[1]);
    EXPECT_EQ(FERenderEPolySlotPoolOverflow, nullptr) << "deleted with its last polygon";
    EXPECT_EQ(extra[1]->Cached, nullptr);
}

TEST_F(FERenderBackEnd, MultiImageTurnsItsMaskCoordinates)
{
    // A 32 x 32 texture needs no padding, so the coordinates reach the quad unscaled and the table
    // can use plain 0 and 1.
    auto *multi = Make<FEMultiImage, FEMultiImageData>(FE_MultiImage, "FE_MASK", {0, 0, 1}, {32, 32, 1});
    multi->hTexture[0] = bStringHash("FE_MASK");
    auto *data = reinterpret_cast<FEMultiImageData *>(multi->pData);
    data->UpperLeft = {0, 0};
    data->LowerRight = {1, 1};
    data->TopLeftUV[0] = {0, 0};
    data->BottomRightUV[0] = {1, 1};
    // At 90 degrees, corner (0, 0) lies (-0.5, -0.5) from the pivot, turns to (-0.5, 0.5) and
    // lands on (0, 1). Turning the coordinates this way makes the picture appear turned the other
    // way: the mask's left edge ends up along the top.
    const struct
    {
        float degrees;
        float uv[4][2];
    } cases[] = {
        {0.0f, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {90.0f, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
        {180.0f, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
    };
    for (const auto &c : cases)
    {
        recorder.Clear();
        data->PivotRot = {0.5f, 0.5f, c.degrees};
        // Without this the quad cached at 0 degrees would be drawn again for the other two angles.
        multi->Flags |= FF_Dirty;
        cFEngRender::Get()->RenderObject(multi, nullptr);
        ASSERT_EQ(recorder.drawn.size(), 1u);
        const FEBatchRecorder::Drawn &d = recorder.drawn[0];
        EXPECT_EQ(d.poly.flags, 5);
        EXPECT_EQ(d.mask, mask);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(d.poly.UVsMask[i][0], c.uv[i][0], 1e-3f) << c.degrees << " corner " << i;
            EXPECT_NEAR(d.poly.UVsMask[i][1], c.uv[i][1], 1e-3f) << c.degrees << " corner " << i;
        }
    }
}

TEST(FERenderHelpers, NextPowerOfTwoIsAtLeastTwo)
{
    // 0 stays 0, 1 rises to 2, and a power of two from 2 up is kept. 60 and 100 are the picture
    // sides behind the 64 and 128 of the first image test.
    const unsigned int cases[][2] = {{0, 0}, {1, 2}, {2, 2}, {3, 4}, {60, 64}, {100, 128}, {128, 128}, {129, 256}};
    for (const auto &c : cases)
        EXPECT_EQ(next_power_of_2(c[0]), c[1]) << c[0];
}

TEST(FERenderHelpers, RotateUvsTurnsAboutTheOffsetCentre)
{
    // A quarter turn about a point 2 to the right of the centre of the unit-square corners.
    bVector2 uvs[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // The angle is in radians, and a positive one takes (x, y) to (y, -x). The offset is added to
    // the corners' centre: (2, 2) plus (2, 0) puts the turning point at (4, 2).
    rotate_uvs(uvs, 3.14159265f / 2.0f, 2.0f, 0.0f);
    // Corner (0, 0): (-4, -2) from the turning point; turned (-2, 4); back at (2, 6).
    EXPECT_NEAR(uvs[0].x, 2.0f, 1e-3f);
    EXPECT_NEAR(uvs[0].y, 6.0f, 1e-3f);
    EXPECT_NEAR(uvs[2].x, 6.0f, 1e-3f); // (0, 2) -> (2, 0) -> (6, 2)
    EXPECT_NEAR(uvs[2].y, 2.0f, 1e-3f);
}
} // namespace feng_render_test
