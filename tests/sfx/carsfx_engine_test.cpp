#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "carsfx_fixture.h"
#include "sfx/carsfx_engine.h"
#include "sfx/sfx_controllers.h"
#include "sfx/sfxctl_engine.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
using testsupport::AttribValue;

// A Sorq engine made on its own on a player-car state whose car has the "v8" engine (MinRPM 600,
// MaxRPM 9600, CarID 120), with its engine and car-position controllers made by hand.
class SorqEngineTest : public carsfxtest::CarSfxTest
{
  protected:
    void SetUp() override
    {
        CarSfxTest::SetUp();
        KRZMixShape::InitTables();
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        carsfxtest::DescribeEngineAudio(schema);
        testsupport::VaultDesc db("db");
        db.ExportDatabase();
        db.ExportClass("engineaudio");
        db.Collection("engineaudio", "v8").Set("MinRPM", 600.0f).Set("MaxRPM", 9600.0f).Set("CarID", 120);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);

        mState.reset(new ("test: state") JVXTunerCar);
        mState->m_eStateType = eMM_PLAYERCAR;
        mCar.emplace(Sound::CONTEXT_PLAYER);
        mState->m_pCar = &*mCar;
        mState->mEngineInfo = Attrib::Gen::engineaudio(
            Attrib::FindCollection(Attrib::StringToKey("engineaudio"), Attrib::StringToKey("v8")));
        mEngineCtl.reset(new ("test: engine") SFXCTL_Engine);
        mCarPos.reset(new ("test: car position") SFXCTL_3DCarPos);
        mEngine.reset(new ("test: sorq") CARSFX_SORQEngine);
        mEngine->SetupSFX(mState.get());
        mEngine->AttachController(mEngineCtl.get());
        mEngine->AttachController(mCarPos.get());
        ASSERT_EQ(mEngine->m_pEngineCtl, mEngineCtl.get());
        ASSERT_EQ(mEngine->m_p3DCarPosCtl, mCarPos.get());
        mEngine->SetInputsPtr(mIn);
        mEngine->SetOutputsPtr(mOut);
        mProbe.WatchClass(Plexo::CARId, 3);
        Attach();
        ASSERT_NE(mEngine->m_pplexoCarCtrl, nullptr) << "no bank to wait for: the engine starts at attach";
    }
    void TearDown() override
    {
        mEngine.reset();
        mEngineCtl.reset();
        mCarPos.reset();
        mState->m_pCar = nullptr;
        mState.reset();
        mLoader.reset();
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        CarSfxTest::TearDown();
    }
    // As the car state attaches it: the engine asks for its banks (it has none to wait for).
    void Attach() { mEngine->SetupLoadData(); }
    // One engine frame with the engine controller's results set; the values sent.
    const CARData &Frame(float rpm, float torque = 0.0f, int engineVol = 32767, int rotation = 0)
    {
        static const CARData kNone{};
        SFXCTL_Engine &ctl = *mEngine->m_pEngineCtl;
        ctl.m_fEng_RPM = rpm;
        ctl.m_fEng_Trq = torque;
        ctl.m_iEngineVol = engineVol;
        ctl.m_Rotation = rotation;
        mEngine->ProcessUpdate();
        return mEngine->m_pplexoCarCtrl != nullptr ? mEngine->m_pplexoCarCtrl->data : kNone;
    }

    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::unique_ptr<JVXTunerCar> mState;
    std::unique_ptr<SFXCTL_Engine> mEngineCtl;
    std::unique_ptr<SFXCTL_3DCarPos> mCarPos;
    std::unique_ptr<CARSFX_SORQEngine> mEngine;
    std::optional<JVX_CarState> mCar;
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};
};

TEST_F(SorqEngineTest, TheAudioRPMRangeStretchesOntoTheCarsOwn)
{
    const struct
    {
        float audio;
        int sent;
    } rows[] = {
        {1000.0f, 600},                  // the audio minimum is the car's MinRPM
        {10000.0f, 9600},                // the audio maximum its MaxRPM
        {5500.0f, 5100},  {500.0f, 100}, // below the audio minimum: below MinRPM
        {0.0f, 0},                       // -400 is clamped
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.audio);
        EXPECT_EQ(Frame(row.audio).rPM, row.sent);
    }
    EXPECT_FLOAT_EQ(mEngine->MapRPM(0.0f), -400.0f);
}

TEST_F(SorqEngineTest, SixEnginesGetSixPitchOffsetsAndTheSeventhRepeatsTheFirst)
{
    std::vector<int> offsets;
    for (int i = 0; i < 7; ++i)
    {
        auto engine = std::unique_ptr<CARSFX_SORQEngine>(new ("test: engine") CARSFX_SORQEngine);
        offsets.push_back(engine->m_iAIPitchOffset);
    }
    const std::set<int> six(offsets.begin(), offsets.begin() + 6);
    EXPECT_EQ(six, (std::set<int>{-1500, -1000, -500, 0, 500, 1000}));
    EXPECT_EQ(offsets[6], offsets[0]);
    // Successive engines step by 500.
    EXPECT_TRUE(offsets[1] - offsets[0] == 500 || offsets[1] - offsets[0] == -2500);
}

// What the engine sends: the instance made for the car's class (clamped) with main-memory banks
// off, then each frame the mixer's and the controller's values within the class's ranges.
TEST_F(SorqEngineTest, SendsTheMixersAndControllersValuesClampedToTheirRanges)
{
    const CARData &made = mEngine->m_pplexoCarCtrl->data;
    EXPECT_EQ(made.car_class, 99);
    EXPECT_EQ(made.sPU_or_EE, 0);
    EXPECT_EQ(made.rPM, 0);

    SetInput(mIn, eENGINE_IN_ENGINE_VOL, 20000);
    SetInput(mIn, eENGINE_IN_AZIMUTH, 0xFFFF);
    SetInput(mIn, eENGINE_IN_PITCH, 0); // no change
    const CARData &car = Frame(1000.0f, 50.0f, 32767, 300);
    EXPECT_EQ(mOut[CARSFX_EngineBase::kSorqEngineVolumeWord], 20000);
    EXPECT_EQ(car.vOL_ENG, -12769); // 20000 of full, in the class's attenuation
    EXPECT_EQ(car.vOL_EXH, car.vOL_ENG);
    EXPECT_EQ(car.cOMMON_PARAMETERS_PITCH_OFFSET, mEngine->m_iAIPitchOffset);
    EXPECT_EQ(car.cOMMON_PARAMETERS_AZIMUTH, 65535);
    EXPECT_EQ(car.tORQUE, 512);
    EXPECT_EQ(car.cOMMON_PARAMETERS_ROTATION, 300);
    // The frame's values are sent to the playing instance.
    ASSERT_FALSE(mProbe.CallTexts().empty());
    EXPECT_EQ(mProbe.CallTexts().back(), "member data CAR #1: 99 600 0");

    SetInput(mIn, eENGINE_IN_PITCH, 2400); // two octaves up
    Frame(1000.0f, 200.0f, 0, 5000);
    EXPECT_EQ(car.vOL_ENG, -32767); // the controller's level silences it
    EXPECT_EQ(car.cOMMON_PARAMETERS_PITCH_OFFSET, 16383);
    EXPECT_EQ(car.tORQUE, 1024);
    EXPECT_EQ(car.cOMMON_PARAMETERS_ROTATION, 1024);
    Frame(1000.0f, -10.0f, 0, -5);
    EXPECT_EQ(car.tORQUE, 0);
    EXPECT_EQ(car.cOMMON_PARAMETERS_ROTATION, 0);
    // The mixer's largest pitch (a map's data) and a runaway controller stay in range.
    SetInput(mIn, eENGINE_IN_PITCH, 0x7FFF);
    Frame(1.0e12f, 1.0e30f);
    EXPECT_EQ(car.cOMMON_PARAMETERS_PITCH_OFFSET, 16383);
    EXPECT_EQ(car.rPM, 10000);
    EXPECT_EQ(car.tORQUE, 1024);
}

TEST_F(SorqEngineTest, DetachReleasesTheInstanceAndTheNextAttachMakesItAgain)
{
    const int playing = LiveSlots();
    mEngine->Detach();
    EXPECT_EQ(mEngine->m_pplexoCarCtrl, nullptr);
    EXPECT_EQ(LiveSlots(), playing - 2); // the record and the instance
    Frame(3000.0f);                      // nothing to drive
    Attach();
    EXPECT_NE(mEngine->m_pplexoCarCtrl, nullptr);
    EXPECT_EQ(LiveSlots(), playing);

    // Without the class in a bank the engine stays silent.
    mEngine->Detach();
    Withdraw(mEngineBlock);
    Attach();
    EXPECT_EQ(mEngine->m_pplexoCarCtrl, nullptr);
    EXPECT_EQ(LiveSlots(), playing - 2);
    Frame(3000.0f);
}
} // namespace
