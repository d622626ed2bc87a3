#include "audio/mix_shape.h"
#include "carsfx_player_fixture.h"
#include "sfx/carsfx_turbo.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxctl_shifting.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace carsfx_turbo_test
{
constexpr float kFrame = 1.0f / 64.0f; // exact in binary: ramps end on a known frame

// The turbo of the "street" collection (full spool level, charge time 10, leak 0.5 a frame,
// blow-offs 20000 and 32767) with its controllers made by hand; every mixer level full.
class TurboSfxTest : public carsfxtest::PlayerCarSfxTest
{
  protected:
    void SetUp() override
    {
        PlayerCarSfxTest::SetUp();
        mEngineCtl.reset(new ("test: engine") SFXCTL_Engine);
        mShiftCtl.reset(new ("test: shift") SFXCTL_Shifting);
        mCarPos.reset(new ("test: car position") SFXCTL_3DCarPos);
        for (int n : {eVOL_TURBO_SPOOLING, eVOL_TURBO_BLOWOFF1, eVOL_TURBO_BLOWOFF2})
            SetInput(mIn, n, 32767);
        mState->PhysRPM = 3000.0f;
    }
    void TearDown() override
    {
        if (mPlaying != nullptr)
            mPlaying->End();
        mPlaying.reset();
        mTurbo.reset();
        mEngineCtl.reset();
        mShiftCtl.reset();
        mCarPos.reset();
        PlayerCarSfxTest::TearDown();
    }
    void MakeTurbo()
    {
        mTurbo = Make<CARSFX_Turbo>({mShiftCtl.get(), mEngineCtl.get(), mCarPos.get()});
        ASSERT_EQ(mTurbo->m_pEngineCtl, mEngineCtl.get());
        ASSERT_EQ(mTurbo->m_pShiftingCtl, mShiftCtl.get());
        ASSERT_EQ(mTurbo->m_p3DCarPosCtl, mCarPos.get());
    }
    void Frame(float torque, int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            mEngineCtl->m_fEng_Trq = torque;
            mTurbo->UpdateParams(kFrame);
            mTurbo->ProcessUpdate();
        }
    }
    // Spools from charge to a blow-off; the library holds the blow-off while it plays.
    void BlowOffFrom(float charge)
    {
        Frame(100.0f);
        mTurbo->SpoolCharge = charge;
        Frame(0.0f);
        ASSERT_EQ(mTurbo->eTurboState, SFXTURBO_BLOWOFF);
        ASSERT_NE(mTurbo->m_pTurboBlowoffControl, nullptr);
        mPlaying = std::make_unique<carsfxtest::PlayingReference>(mTurbo->m_pTurboBlowoffControl->mpInstance);
    }

    std::unique_ptr<SFXCTL_Engine> mEngineCtl;
    std::unique_ptr<SFXCTL_Shifting> mShiftCtl;
    std::unique_ptr<SFXCTL_3DCarPos> mCarPos;
    std::unique_ptr<CARSFX_Turbo> mTurbo;
    std::unique_ptr<carsfxtest::PlayingReference> mPlaying;
};

TEST_F(TurboSfxTest, TheDefaultCollectionLeavesTheObjectSilent)
{
    WatchAll();
    UseTurbo("default");
    const int before = LiveSlots();
    MakeTurbo();
    EXPECT_FALSE(mTurbo->IsEnabled());
    Frame(100.0f, 30);
    Frame(0.0f, 5);
    EXPECT_EQ(Created("FX_TURBO_01"), 0);
    EXPECT_EQ(LiveSlots(), before);
    EXPECT_EQ(mTurbo->SpoolCharge, 0.0f);
}

TEST_F(TurboSfxTest, TheSpoolRunsFromTheStartAndFollowsTheCharge)
{
    WatchAll();
    MakeTurbo();
    ASSERT_TRUE(mTurbo->IsEnabled());
    EXPECT_EQ(Created("FX_TURBO_01"), 1);
    EXPECT_EQ(LastSent("FX_TURBO_01"), (std::vector<int>{0, 0, 0, 0, 0, 3000}));
    mState->PhysTRQ = 50.0f;
    Frame(50.0f, 4); // 0.5 a frame
    EXPECT_EQ(mTurbo->eTurboState, SFXTURBO_SPOOLING);
    const std::vector<int> sent = LastSent("FX_TURBO_01");
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[1], 32766);    // full level from the mixer and the collection
    EXPECT_NEAR(sent[2], 204, 1); // 20 % of the charge
    EXPECT_EQ(sent[4], 512);      // the torque
    EXPECT_EQ(Created("FX_TURBO_01"), 1);
    // Torque at the threshold neither charges nor blows off; the charge leaks.
    Frame(20.0f, 2);
    EXPECT_EQ(mTurbo->eTurboState, SFXTURBO_SPOOLING);
    EXPECT_NEAR(mTurbo->SpoolCharge, 1.0f, 1e-4f);
}

TEST_F(TurboSfxTest, LowRPMCapsTheCharge)
{
    MakeTurbo();
    const struct
    {
        float rpm;
        float percent;
    } rows[] = {{600.0f, 0.4f}, {1000.0f, 0.4f}, {1050.0f, 0.7f}, {1100.0f, 1.0f}, {6000.0f, 1.0f}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.rpm);
        mTurbo->ResetSpool();
        mState->PhysRPM = row.rpm;
        Frame(100.0f, 15); // 1 a frame: more than the full charge
        EXPECT_NEAR(mTurbo->SpoolPercent, row.percent, 1e-5f);
    }
}

TEST_F(TurboSfxTest, AFullChargeDucksTheSpoolBetweenOneAndThreeSecondsLater)
{
    WatchAll();
    MakeTurbo();
    Frame(100.0f, 11); // full
    ASSERT_TRUE(mTurbo->bReachedPeak);
    Frame(100.0f, 60); // under 1 s at the peak: the duck's first entry, a hair below full
    EXPECT_EQ(LastSent("FX_TURBO_01").at(1), 32765);
    Frame(100.0f, 64); // 2 s
    const int midway = LastSent("FX_TURBO_01").at(1);
    EXPECT_LT(midway, 32000);
    Frame(100.0f, 70); // past 3 s
    const int ducked = LastSent("FX_TURBO_01").at(1);
    EXPECT_LT(ducked, midway);
    EXPECT_NEAR(ducked / 32767.0, 0.5875, 0.005);
    EXPECT_EQ(ducked, static_cast<int>((32767LL * ((32767LL * g_nArrayCosTable[307]) >> 15)) >> 15));
    // Leaving the peak restores the full level.
    mState->PhysRPM = 1000.0f;
    Frame(100.0f);
    EXPECT_FALSE(mTurbo->bReachedPeak);
    EXPECT_EQ(mTurbo->vol_Spool, 32767);
    EXPECT_EQ(LastSent("FX_TURBO_01").at(1), 32766);
}

TEST_F(TurboSfxTest, TheBlowOffIsTheSmallOneUpTo75PercentOfTheCharge)
{
    WatchAll();
    MakeTurbo();
    BlowOffFrom(8.0f); // the frame's leak leaves 7.5
    EXPECT_FLOAT_EQ(mTurbo->SpoolPercent, 0.0f) << "the blow-off empties the charge";
    EXPECT_EQ(mTurbo->BlowoffID, 1);
    EXPECT_EQ(mTurbo->BlowoffVol, 15000);
    EXPECT_EQ(mTurbo->m_pTurboBlowoffControl->data.pSI, 768);
    Frame(0.0f);
    EXPECT_EQ(mTurbo->m_pTurboBlowoffControl->data.volume, (32767 * 15000) >> 15);
    // A spool that collapses again while one plays asks for nothing more.
    Frame(100.0f);
    Frame(0.0f);
    EXPECT_EQ(Created("FX_TURBO_01"), 2);
}

// The spool holds at a torque of 20 and blows off below it.
TEST_F(TurboSfxTest, TheSpoolBlowsOffBelowATorqueOf20)
{
    MakeTurbo();
    Frame(100.0f);
    ASSERT_EQ(mTurbo->eTurboState, SFXTURBO_SPOOLING);
    Frame(20.0f);
    EXPECT_EQ(mTurbo->eTurboState, SFXTURBO_SPOOLING);
    Frame(19.0f);
    EXPECT_EQ(mTurbo->eTurboState, SFXTURBO_BLOWOFF);
}

TEST_F(TurboSfxTest, AboveThreeQuartersTheBlowOffIsOneOfTheBigOnes)
{
    MakeTurbo();
    std::set<int> ids;
    for (int i = 0; i < 24; ++i)
    {
        SCOPED_TRACE(i);
        BlowOffFrom(8.0f + 0.1f);
        ids.insert(mTurbo->BlowoffID);
        EXPECT_NEAR(mTurbo->BlowoffVol, 32767 * 0.76, 1.0); // the big blow-off's level at 76 %
        mPlaying->End();
        mPlaying.reset();
        Frame(0.0f); // released by the library: done
        ASSERT_EQ(mTurbo->eTurboState, SFXTURBO_NONE);
        ASSERT_EQ(mTurbo->m_pTurboBlowoffControl, nullptr);
    }
    EXPECT_EQ(ids, (std::set<int>{2, 3}));
}

TEST_F(TurboSfxTest, BackOnTheThrottleOutsideAShiftCutsTheBlowOffIn150ms)
{
    MakeTurbo();
    BlowOffFrom(9.0f);
    mState->fTrottle = 50.0f;
    mShiftCtl->eShiftState = SHFT_UP_ENGAGING;
    Frame(0.0f, 12);
    ASSERT_NE(mTurbo->m_pTurboBlowoffControl, nullptr) << "a shift keeps it";
    const int full = mTurbo->m_pTurboBlowoffControl->data.volume;
    EXPECT_GT(full, 0);
    mShiftCtl->eShiftState = SHFT_NONE;
    Frame(0.0f);    // the cut starts
    Frame(0.0f, 9); // 141 ms
    ASSERT_NE(mTurbo->m_pTurboBlowoffControl, nullptr);
    EXPECT_GT(mTurbo->m_pTurboBlowoffControl->data.volume, 0);
    EXPECT_LT(mTurbo->m_pTurboBlowoffControl->data.volume, full / 10);
    const int live = LiveSlots();
    Frame(0.0f); // 156 ms
    EXPECT_EQ(mTurbo->m_pTurboBlowoffControl, nullptr);
    EXPECT_EQ(LiveSlots(), live - 1) << "the record goes; the library still holds the instance";
    Frame(0.0f);
    EXPECT_EQ(mTurbo->eTurboState, SFXTURBO_NONE);
}

TEST_F(TurboSfxTest, WithoutAChargeTimeThereIsNoBoost)
{
    UseTurbo("bare");
    MakeTurbo();
    Frame(100.0f, 5);
    EXPECT_EQ(mTurbo->SpoolPercent, 0.0f);
    EXPECT_EQ(mTurbo->m_pTurboSplControl->data.pSI, 0);
    Frame(0.0f);
    ASSERT_NE(mTurbo->m_pTurboBlowoffControl, nullptr);
    EXPECT_EQ(mTurbo->BlowoffID, 1);
    EXPECT_EQ(mTurbo->BlowoffVol, 0);
    EXPECT_EQ(mTurbo->m_pTurboBlowoffControl->data.pSI, 0);
}

TEST_F(TurboSfxTest, DetachReleasesBothSoundsAndDisables)
{
    const int before = LiveSlots();
    MakeTurbo();
    BlowOffFrom(9.0f);
    mPlaying->End();
    mPlaying.reset();
    mTurbo->Detach();
    EXPECT_FALSE(mTurbo->IsEnabled());
    EXPECT_EQ(LiveSlots(), before);
    Frame(100.0f, 3);
    EXPECT_EQ(mTurbo->m_pTurboSplControl, nullptr);
}
} // namespace carsfx_turbo_test
