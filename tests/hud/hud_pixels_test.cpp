// One HUD frame drawn headless: the race HUD's package with its textures, the tachometer element
// turning its needle by the rpm, read back from the EFB and checked by pixels along the needle.
#include "base/string_hash.h"
#include "host/gx_png.h"
#include "host/mtx.h"
#include "hud/hud_gauges.h"
#include "render/pixel_shading.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/fe_render_rig.h"
#include "support/gx_draw_fixture.h"
#include "support/hud_disc_writer.h"
#include "support/string_pool_hold.h"
#include "ui/feng.h"
#include "ui/feng_chunk_loaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace hud_pixels_test
{
using namespace testsupport;
using L = HudLayout;

class HudPixels : public GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        if (IsSkipped())
            return;
        Mtx44 ortho;
        C_MTXOrtho(ortho, 0, 480, 0, 640, 0, -100000.0f);
        GXSetProjection(ortho, GX_ORTHOGRAPHIC);
        eInitTextures();
        stringPool.Open();
        TexturePackDesc pack = HudCustomTexturePack(0);
        pack.textures.push_back(HudRaceTexturePack().textures[0]);
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        ASSERT_NE(GetTextureInfo(bStringHash("TACH_NEEDLE_00"), 0, 0), nullptr);
        fontBytes = HudFontChunk();
        ASSERT_EQ(LoaderFEngFont(FontChunk()), 1);
        vsVtxAttrFmt(0);
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
        pTexPrev = nullptr;
        rig = std::make_unique<FERenderRig>();
        feng = std::make_unique<cFEng>(rig.get());
        rig->Serve(feng->mFEng);
        saved = cFEng::mInstance;
        cFEng::mInstance = feng.get();
        rig->AddPackage(L::kPackage, HudSingleRacePackage().Write());
        feng->PushNoControlPackage(L::kPackage, 102);
        loaded = true;
    }
    void TearDown() override
    {
        if (loaded)
        {
            tach.reset();
            cFEng::mInstance = saved;
            feng.reset();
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

    // The tachometer at rpm of a 7500-rpm car (the 8000 scale), drawn.
    void DrawAt(float rpm)
    {
        FEngSetAllObjectsInPackageVisibility(L::kPackage, false);
        if (!tach)
            tach = std::make_unique<Tachometer>(&owner, L::kPackage, 0);
        tach->Toggle(Tachometer::kMask);
        tach->SetRevLimiter(7000.0f, 7500.0f);
        tach->SetRpm(rpm);
        tach->Update(nullptr);
        rig->Step(1, 0);
        efb = ReadEFB();
    }
    // Whether the pixel is the needle's red.
    bool Needle(int x, int y)
    {
        const u8 *p = At(efb, x, y);
        return p[0] > 180 && p[1] < 90 && p[2] < 90;
    }
    // The pixel r out from the dial's centre at the angle (degrees, clockwise from the right).
    bool NeedleAlong(float degrees, float r)
    {
        const float a = degrees * 3.14159265f / 180.0f;
        const float cx = 320.0f + L::kTachX, cy = 240.0f + L::kTachY;
        return Needle(static_cast<int>(cx + std::cos(a) * r), static_cast<int>(cy + std::sin(a) * r));
    }
    void SaveOnFailure(const std::string &name)
    {
        if (!HasFailure())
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
    std::unique_ptr<cFEng> feng;
    cFEng *saved = nullptr;
    UTL::COM::Object owner{4};
    std::unique_ptr<Tachometer> tach;
    std::vector<u8> efb;
    bool loaded = false;
};

TEST_F(HudPixels, TheNeedleLightsThePixelsAlongItsAngleAtEachRpm)
{
    // 0 rpm: 66 degrees; 8000 rpm (full scale): 294 degrees, the other diagonal. The needle points
    // one way only: the opposite side of the centre is not lit.
    DrawAt(0.0f);
    for (float r : {20.0f, 50.0f})
    {
        EXPECT_TRUE(NeedleAlong(66.0f, r)) << r;
        EXPECT_FALSE(NeedleAlong(66.0f + 180.0f, r)) << r;
        EXPECT_FALSE(NeedleAlong(294.0f, r)) << r;
    }
    // Right of the centre, where the sweep leaves a gap: the pale face, then the rim's blue.
    const u8 *face = At(efb, 320 + static_cast<int>(L::kTachX) + 60, 240 + static_cast<int>(L::kTachY));
    EXPECT_GT(face[0], 180) << "the dial's pale face around the needle";
    const u8 *rim = At(efb, 320 + static_cast<int>(L::kTachX) + 76, 240 + static_cast<int>(L::kTachY));
    EXPECT_GT(rim[2], 150) << "the dial's blue rim";
    EXPECT_LT(rim[0], 100) << "the dial's blue rim";
    SaveOnFailure("hud_needle_0");
    DrawAt(8000.0f);
    for (float r : {20.0f, 50.0f})
    {
        EXPECT_TRUE(NeedleAlong(294.0f, r)) << r;
        EXPECT_FALSE(NeedleAlong(294.0f - 180.0f, r)) << r;
        EXPECT_FALSE(NeedleAlong(66.0f, r)) << r;
    }
    SaveOnFailure("hud_needle_8000");
    // Half scale: 180 degrees, pointing left.
    DrawAt(4000.0f);
    for (float r : {20.0f, 50.0f})
    {
        EXPECT_TRUE(NeedleAlong(180.0f, r)) << r;
        EXPECT_FALSE(NeedleAlong(0.0f, r)) << r;
    }
    SaveOnFailure("hud_needle_4000");
}

TEST_F(HudPixels, TheGearLetterIsBlackOnTheDialsFace)
{
    DrawAt(2000.0f);
    // The letter's box right of the centre: dark strokes on the pale face, none of the rim's blue.
    const int left = 320 + static_cast<int>(L::kTachX + L::kGearDX), top = 240 + static_cast<int>(L::kTachY + L::kGearDY);
    int dark = 0, pale = 0;
    for (int y = top; y < top + 16; ++y)
        for (int x = left - 4; x < left + 12; ++x)
        {
            const u8 *p = At(efb, x, y);
            dark += p[0] < 90 && p[1] < 90 && p[2] < 90 ? 1 : 0;
            pale += p[0] > 180 && p[1] > 180 && p[2] > 180 ? 1 : 0;
        }
    EXPECT_GT(dark, 4) << "the letter's black strokes";
    EXPECT_GT(pale, 100) << "the face around the letter";
    SaveOnFailure("hud_gear_letter");
}
} // namespace hud_pixels_test
