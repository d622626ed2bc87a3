// Written packages drawn headless: the UI engine's render traversal into the rendering back end,
// through the renderer's front-end batch, onto the EFB, read back and checked by pixels. A failing
// test leaves the frame as a PNG in the test's temporary folder.
#include "base/chunk.h"
#include "base/string_hash.h"
#include "host/gx_png.h"
#include "host/mtx.h"
#include "render/pixel_shading.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/fe_render_rig.h"
#include "support/fng_writer.h"
#include "support/font_chunk_writer.h"
#include "support/gx_draw_fixture.h"
#include "support/render_writer.h"
#include "support/string_pool_hold.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace feng_render_pixels_test
{
using namespace testsupport;

constexpr uint32_t kInit = 0x001744B3;

std::vector<uint8_t> Red(int, int)
{
    return {255, 0, 0, 255};
}
std::vector<uint8_t> White(int, int)
{
    return {255, 255, 255, 255};
}
// Opaque black on the left half (the base shows), clear on the right (nothing shows).
std::vector<uint8_t> LeftHalf(int x, int)
{
    return x < 16 ? std::vector<uint8_t>{0, 0, 0, 255} : std::vector<uint8_t>{0, 0, 0, 0};
}

std::vector<uint32_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint32_t> words;
    for (float v : values)
        words.push_back(FngFloatBits(v));
    return words;
}

// The shared record's words: colour (b, g, r, a), pivot 0, position, no turn, size.
std::vector<uint32_t> ObjWords(uint32_t b, uint32_t g, uint32_t r, uint32_t a, float x, float y, float w, float h)
{
    std::vector<uint32_t> words = {b, g, r, a};
    for (uint32_t f : Floats({0, 0, 0, x, y, 1, 0, 0, 0, 1, w, h, 1}))
        words.push_back(f);
    return words;
}

FngObject Object(uint32_t type, uint32_t guid, std::vector<uint32_t> data, std::optional<uint32_t> parent = {})
{
    FngObject object;
    object.type = type;
    object.guid = guid;
    object.parent = parent;
    object.data = std::move(data);
    object.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
    return object;
}

FngObject ImageObject(uint32_t guid, uint16_t resource, std::vector<uint32_t> data, std::optional<uint32_t> parent = {})
{
    FngObject image = Object(1, guid, std::move(data), parent);
    image.resourceIndex = resource;
    for (uint32_t f : Floats({0, 0, 1, 1}))
        image.data.push_back(f);
    return image;
}

class FERenderPixels : public GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        if (IsSkipped())
            return;
        // The front end's projection: 640 x 480 from the top left, depth 0 to 100000 in front.
        Mtx44 ortho;
        C_MTXOrtho(ortho, 0, 480, 0, 640, 0, -100000.0f);
        GXSetProjection(ortho, GX_ORTHOGRAPHIC);
        eInitTextures();
        stringPool.Open();
        TexturePackDesc pack;
        pack.name = "FEPIXELS";
        pack.filename = "FRONTEND\\FEPIXELS.BIN";
        pack.textures = {PictureTexture("FE_RED", 32, 32, Red), PictureTexture("FE_MASK", 32, 32, LeftHalf),
                         PictureTexture("FONT_BOX", 256, 32, White)};
        pack.textures[1].alphaUsage = 2;
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        ASSERT_NE(GetTextureInfo(bStringHash("FE_RED"), 0, 0), nullptr);
        FontChunkWriter font;
        font.fontName = "BOX";
        font.textureName = "FONT_BOX";
        font.font.lineHeight = 16;
        font.font.glyphs = BoxGlyphs(32, 'Z', 10, 16, 16); // 10-pixel boxes, 6-pixel gaps
        fontBytes = font.Chunk();
        ASSERT_EQ(LoaderFEngFont(FontChunk()), 1);
        vsVtxAttrFmt(0);
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
        pTexPrev = nullptr; // the fixture reset the texture state behind the bind cache
        loaded = true;
    }
    void TearDown() override
    {
        if (loaded)
        {
            rig.reset();
            UnloaderFEngFont(FontChunk());
            textures.reset();
            stringPool.Close();
            vsReset(0);
            psReset(RESET_OPTION_DEFAULT);
        }
        GXDrawPixels::TearDown();
    }
    bChunk *FontChunk() { return reinterpret_cast<bChunk *>(fontBytes.data() + 8); }

    // Pushes the package and draws one frame through the back end.
    std::vector<u8> Draw(FngPackage package)
    {
        rig = std::make_unique<FERenderRig>();
        rig->AddPackage(package.name, package.Write());
        EXPECT_NE(rig->Push(package.name, 1), nullptr);
        rig->Step(1, 0);
        efb = ReadEFB();
        return efb;
    }
    // The pixel within tol of (r, g, b) in every channel.
    void Expect(int x, int y, int r, int g, int b, int tol = 12)
    {
        const u8 *p = At(efb, x, y);
        const bool near = std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
        EXPECT_TRUE(near) << "(" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
                          << ", expected " << r << "," << g << "," << b;
        if (!near)
            failed = true;
    }
    void SaveOnFailure(const std::string &name)
    {
        if (!failed && !HasFailure())
            return;
        const std::string path = testing::TempDir() + name + ".png";
        std::string error;
        if (HostPNGWrite(path, kHostEFBWidth, kHostEFBHeight, efb.data(), &error))
            ADD_FAILURE() << "the frame is in " << path;
    }

    SharedStringPoolHold stringPool;
    std::unique_ptr<LoadedChunks> textures;
    std::vector<uint8_t> fontBytes;
    std::unique_ptr<FERenderRig> rig;
    std::vector<u8> efb;
    bool loaded = false;
    bool failed = false;
};

TEST_F(FERenderPixels, SolidImageFillsItsRectangleAndAGroupHalvesItsChild)
{
    FngPackage package;
    package.name = "PIXELS";
    package.resources = {{1, "FE_RED", 1, 0}};
    // A 100 x 60 red image left of the centre: x 170..270, y 210..270 on the screen.
    package.objects.push_back(ImageObject(1, 0, ObjWords(255, 255, 255, 255, -100, 0, 100, 60)));
    // A group at half colour (opaque) 150 right, holding a 40 x 40 image: x 450..490, y 220..260.
    package.objects.push_back(Object(5, 2, ObjWords(128, 128, 128, 255, 150, 0, 1, 1)));
    package.objects.push_back(ImageObject(3, 0, ObjWords(255, 255, 255, 255, 0, 0, 40, 40), 2));
    Draw(package);
    Expect(220, 240, 255, 0, 0);
    Expect(170, 210, 255, 0, 0); // the first pixels inside
    Expect(269, 269, 255, 0, 0);
    Expect(169, 240, 0, 0, 0); // the first pixels outside
    Expect(270, 240, 0, 0, 0);
    Expect(220, 209, 0, 0, 0);
    Expect(220, 270, 0, 0, 0);
    Expect(470, 240, 128, 0, 0);
    Expect(450, 220, 128, 0, 0);
    Expect(449, 240, 0, 0, 0);
    Expect(490, 240, 0, 0, 0);
    Expect(320, 240, 0, 0, 0);
    SaveOnFailure("fe_render_solid_image");
}

TEST_F(FERenderPixels, CentredStringLightsTheColumnsItsMetricsGive)
{
    FngPackage package;
    package.name = "TEXT";
    package.resources = {{1, "BOX", 2, 0}};
    FngObject text = Object(2, 1, ObjWords(255, 255, 255, 255, 0, 0, 1, 1));
    text.resourceIndex = 0;
    text.tags = {fng::StringBufferLength(16), fng::StringText(u"AAA"), fng::StringFormat(0x01)};
    package.objects.push_back(text);
    Draw(package);
    // Three advances of 16 centred: the line starts at -24 (x 296); boxes 296..306, 312..322,
    // 328..338, rows 240..256.
    for (int x : {296, 305, 312, 321, 328, 337})
        Expect(x, 248, 255, 255, 255);
    for (int x : {295, 306, 311, 322, 327, 338, 344})
        Expect(x, 248, 0, 0, 0);
    Expect(300, 239, 0, 0, 0);
    Expect(300, 255, 255, 255, 255);
    Expect(300, 256, 0, 0, 0);
    SaveOnFailure("fe_render_centred_string");
}

TEST_F(FERenderPixels, MultiImageShowsWhereItsTurnedMaskIsOpaque)
{
    FngPackage package;
    package.name = "MASKED";
    package.resources = {{1, "FE_RED", 1, 0}};
    // Two 64 x 64 red multi-images with the half mask: unturned at x -100, turned a quarter at +100.
    const float turns[2] = {0.0f, 90.0f};
    for (int i = 0; i < 2; ++i)
    {
        FngObject multi = ImageObject(uint32_t(i + 1), 0, ObjWords(255, 255, 255, 255, i ? 100.0f : -100.0f, 0, 64, 64));
        multi.type = 12;
        for (uint32_t f : Floats({0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0.5f, 0.5f, turns[i]}))
            multi.data.push_back(f);
        multi.tags = {fng::MultiTexture(1, bStringHash("FE_MASK"))};
        package.objects.push_back(multi);
    }
    Draw(package);
    // Unturned: x 188..252, the left half (188..220) shows.
    Expect(200, 240, 128, 0, 0, 24);
    Expect(218, 260, 128, 0, 0, 24);
    Expect(222, 260, 0, 0, 0);
    Expect(240, 240, 0, 0, 0);
    // A quarter turn: the mask's left half lies along the top (y 208..240) of x 388..452.
    Expect(420, 220, 128, 0, 0, 24);
    Expect(420, 260, 0, 0, 0);
    Expect(440, 238, 128, 0, 0, 24);
    Expect(440, 242, 0, 0, 0);
    Expect(400, 220, 128, 0, 0, 24);
    Expect(440, 220, 128, 0, 0, 24);
    SaveOnFailure("fe_render_rotated_mask");
}
} // namespace feng_render_pixels_test
