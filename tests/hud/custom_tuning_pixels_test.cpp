// The tuning screen drawn headless from the disc's "Pause_Performance_Tuning.fng": a slider's right
// bar fills rightwards from the middle as its value rises, its left bar leftwards as it falls, and
// a slider that cannot be tuned stays empty; read back from the EFB.
#include "host/gx_png.h"
#include "host/mtx.h"
#include "hud/custom_tuning_screen.h"
#include "profile/fe_career_record.h"
#include "profile/fe_database_entry.h"
#include "render/pixel_shading.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "support/fe_render_rig.h"
#include "support/gx_draw_fixture.h"
#include "support/hud_disc_writer.h"
#include "support/string_pool_hold.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/feng.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/fe_screen_hashes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace custom_tuning_pixels_test
{
using namespace testsupport;
using T = TuningLayout;

class TuningPixels : public GXDrawPixels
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
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(HudRaceTexturePack()));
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
        savedDatabase = FEDatabase;
        FEDatabase = &database;
        database.FEGameMode = 0;
        // The quick race's car, its chassis upgraded: steering, handling and ride height tune.
        FEPlayerCarDB &stable = database.GetUserProfile(0)->PlayersCarStable;
        FECarRecord *car = stable.CreateNewCarRecord();
        record = stable.CreateNewCustomizationRecord();
        ASSERT_TRUE(car != nullptr && record != nullptr);
        record->Default();
        record->InstalledPhysics.Part[Physics::Upgrades::PUT_CHASSIS] = 1;
        car->Customization = record->Handle;
        database.GetQuickRaceSettings(11)->SelectedCar[0] = car->Handle;
        rig->AddPackage(CustomTuningScreen::kPackage, PausePerformanceTuningPackage().Write());
        feng->PushNoControlPackage(CustomTuningScreen::kPackage, 102);
        data = ScreenConstructorData{CustomTuningScreen::kPackage, feng->FindPackage(CustomTuningScreen::kPackage), 0};
        ASSERT_NE(data.pPackage, nullptr);
        screen = std::make_unique<CustomTuningScreen>(&data);
        loaded = true;
    }
    void TearDown() override
    {
        if (loaded)
        {
            screen.reset();
            FEDatabase = savedDatabase;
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

    void Press(uint32_t pad, int times)
    {
        for (int i = 0; i < times; ++i)
            screen->NotificationMessage(pad, nullptr, 0, 0);
    }
    void Draw()
    {
        HostGXClearEFB();
        rig->Step(1, 0);
        efb = ReadEFB();
    }
    // Whether the pixel is the colour, within 40 in each channel.
    bool Is(int x, int y, const uint8_t rgb[3])
    {
        const u8 *p = At(efb, x, y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(static_cast<int>(p[c]) - rgb[c]) > 40)
                return false;
        return true;
    }
    // The middle of row n's left or right fill at full length, and of its bases.
    static int FillY(int row)
    {
        return 240 + static_cast<int>(T::kFirstRowY + (row - 1) * T::kRowStep + T::kBarHeight * 0.5f);
    }
    static int LeftX() { return 320 + static_cast<int>(T::kMiddleX + 2.0f - T::kBarLength * 0.5f); }
    static int RightX() { return 320 + static_cast<int>(T::kMiddleX + 2.0f + T::kBarLength * 0.5f); }
    bool LeftFilled(int row) { return Is(LeftX(), FillY(row), T::kLeftFillRGB); }
    bool RightFilled(int row) { return Is(RightX(), FillY(row), T::kRightFillRGB); }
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
    cFrontendDatabase database;
    cFrontendDatabase *savedDatabase = nullptr;
    ScreenConstructorData data;
    std::unique_ptr<CustomTuningScreen> screen;
    FECustomizationRecord *record = nullptr;
    std::vector<u8> efb;
    bool loaded = false;
};

TEST_F(TuningPixels, TheBarsFillFromTheMiddleByTheValue)
{
    Draw();
    EXPECT_FALSE(LeftFilled(1));
    EXPECT_FALSE(RightFilled(1)) << "neutral: both bars empty";
    // The bases lie under the fills, a little wider above and below, and nothing grey below them.
    for (int dy : {0, -static_cast<int>(T::kBarHeight * 0.5f + T::kBaseMargin) + 1,
                   static_cast<int>(T::kBarHeight * 0.5f + T::kBaseMargin) - 1})
    {
        EXPECT_TRUE(Is(RightX(), FillY(1) + dy, T::kBaseRGB)) << "the right bar's base at " << dy;
        EXPECT_TRUE(Is(LeftX(), FillY(1) + dy, T::kBaseRGB)) << "the left bar's base at " << dy;
    }
    EXPECT_FALSE(Is(RightX(), FillY(1) + 12, T::kBaseRGB)) << "no base below the bar";
    SaveOnFailure("tuning_neutral");

    Press(FE_MSG_PAD_RIGHT, 5);
    Draw();
    EXPECT_TRUE(RightFilled(1));
    EXPECT_FALSE(LeftFilled(1));
    SaveOnFailure("tuning_top");

    Press(FE_MSG_PAD_LEFT, 10);
    Draw();
    EXPECT_TRUE(LeftFilled(1)) << "the left bar grows leftwards";
    EXPECT_FALSE(RightFilled(1));
    SaveOnFailure("tuning_bottom");

    // Brakes are not upgraded: the row takes no value.
    screen->SetOption(screen->GetWidget(3));
    Press(FE_MSG_PAD_RIGHT, 5);
    Draw();
    EXPECT_FALSE(RightFilled(3));
    EXPECT_TRUE(LeftFilled(1)) << "the first row keeps its value";
    SaveOnFailure("tuning_brakes");
}

// A focused row the car cannot tune is lit like any other; flipping the setting redraws it grey
// with the rest, and it is lit again, while the rows without the focus stay grey.
TEST_F(TuningPixels, AFlipKeepsTheFocusedRowLit)
{
    const uint32_t kFocus = FEHashUpper("FOCUS");
    const auto playing = [](int row) {
        FEObject *name = FEngFindObject(CustomTuningScreen::kPackage,
                                        FEHashUpper(("OPTION_NAME_" + std::to_string(row)).c_str()));
        return name != nullptr && name->pCurrentScript != nullptr ? name->pCurrentScript->ID : 0u;
    };
    Draw();
    screen->SetOption(screen->GetWidget(3)); // brakes: not upgraded
    Draw();
    ASSERT_EQ(playing(3), kFocus);
    for (uint32_t trigger : {0xD9FEEC59u, 0x5073EF13u}) // "PAD_RTRIGGER", "PAD_LTRIGGER"
    {
        screen->NotificationMessage(trigger, nullptr, 0, 0);
        Draw();
        EXPECT_EQ(playing(3), kFocus) << std::hex << trigger;
        EXPECT_EQ(playing(5), FE_SCRIPT_GREY) << "aerodynamics, not upgraded nor focused";
        EXPECT_NE(playing(1), kFocus) << "steering";
    }
}

// The screen opens with the first row focused and lit once its package's init has unfocused every
// row, whether or not the car can tune it (steering tunes with the chassis).
TEST_F(TuningPixels, TheOpeningFocusIsLitAfterTheInit)
{
    const uint32_t kFocus = FEHashUpper("FOCUS");
    for (int chassis : {1, 0})
    {
        record->InstalledPhysics.Part[Physics::Upgrades::PUT_CHASSIS] = chassis;
        screen.reset();
        screen = std::make_unique<CustomTuningScreen>(&data);
        Draw();
        screen->NotificationMessage(0x35F8620Bu, nullptr, 0, 0); // "INIT_COMPLETE"
        Draw();
        FEObject *name = FEngFindObject(CustomTuningScreen::kPackage, FEHashUpper("OPTION_NAME_1"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->pCurrentScript != nullptr ? name->pCurrentScript->ID : 0u, kFocus) << "chassis " << chassis;
        FEObject *brakes = FEngFindObject(CustomTuningScreen::kPackage, FEHashUpper("OPTION_NAME_3"));
        ASSERT_NE(brakes, nullptr);
        EXPECT_EQ(brakes->pCurrentScript != nullptr ? brakes->pCurrentScript->ID : 0u, FE_SCRIPT_GREY)
            << "brakes, not upgraded nor focused";
    }
}
} // namespace custom_tuning_pixels_test
