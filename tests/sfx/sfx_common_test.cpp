#include "carsfx_fixture.h"
#include "gameplay/gmessages.h"
#include "sfx/sfx_common.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using carsfxtest::PlayingReference;

void SendMiscSound(int id)
{
    MMiscSound message(id);
    message.SetPort(UCrc32("Snd"));
    message.Deliver();
}

// The common sounds object with its mixer blocks; a guard word follows the output block.
class CommonSoundsTest : public carsfxtest::CarSfxTest
{
  protected:
    void SetUp() override
    {
        CarSfxTest::SetUp();
        mCommon = new ("test: SFX_Common") SFX_Common;
        mCommon->SetOutputsPtr(mOut);
        mCommon->SetInputsPtr(mIn);
        mCommon->InitSFX();
        mSlots = LiveSlots();
    }
    void TearDown() override
    {
        delete mCommon;
        CarSfxTest::TearDown();
    }

    SFX_Common *mCommon = nullptr;
    int mOut[SndBase::kBlockWords + 1] = {};
    int mIn[SndBase::kBlockWords] = {};
    int mSlots = 0;
};

// Every id of the block raises its word; ids that scripts may post beyond it write nothing.
TEST_F(CommonSoundsTest, EveryIdOfTheBlockRaisesItsWordAndOthersAreIgnored)
{
    const int kGuard = 0x5A5A5A5A;
    mOut[SndBase::kBlockWords] = kGuard;
    for (int id : {-1, 16, 17, 1000, -100000})
        SendMiscSound(id);
    for (int w = 0; w <= SndBase::kBlockWords; ++w)
        EXPECT_EQ(mOut[w], w == SndBase::kBlockWords ? kGuard : 0) << w;
    EXPECT_EQ(LiveSlots(), mSlots);

    for (int id : {0, 5, 15})
        SendMiscSound(id);
    EXPECT_EQ(mOut[0], 32767);
    EXPECT_EQ(mOut[5], 32767);
    EXPECT_EQ(mOut[15], 32767);
    EXPECT_EQ(mOut[SndBase::kBlockWords], kGuard);
    // Ids outside 1 to 4 play nothing.
    EXPECT_EQ(LiveSlots(), mSlots);

    // The update clears the five trigger words only.
    SendMiscSound(3);
    EXPECT_EQ(mOut[3], 32767);
    mCommon->ProcessUpdate();
    EXPECT_EQ(mOut[0], 0);
    EXPECT_EQ(mOut[3], 0);
    EXPECT_EQ(mOut[5], 32767);
    EXPECT_EQ(mOut[15], 32767);
}

TEST_F(CommonSoundsTest, EachIdPlaysItsSoundWithItsData)
{
    SetInput(mIn, 0, 0xFFFF); // above full: the camera shot takes full volume
    SendMiscSound(SFX_Common::kMiscGenericFX);
    SendMiscSound(SFX_Common::kMiscCameraShot);
    SendMiscSound(SFX_Common::kMiscPursuitBreakStart);
    SendMiscSound(SFX_Common::kMiscPursuitBreakEnd);
    ASSERT_NE(mCommon->m_pUves, nullptr);
    ASSERT_NE(mCommon->m_pplexoCameraShot, nullptr);
    ASSERT_NE(mCommon->m_pPursuitBreakStart, nullptr);
    ASSERT_NE(mCommon->m_pPursuitBreakEnd, nullptr);
    EXPECT_EQ(LiveSlots(), mSlots + 8); // a record and an instance each
    const FX_UVESData &generic = mCommon->m_pUves->data;
    EXPECT_EQ(std::vector<int>(
                  {generic.iD, generic.volume, generic.width, generic.pitch_Offset, generic.intensity, generic.stop}),
              std::vector<int>(6, 0));
    const FX_CameraData &camera = mCommon->m_pplexoCameraShot->data;
    EXPECT_EQ(camera.volume, 32767);
    EXPECT_EQ(camera.iD, 0);
    EXPECT_EQ(camera.cam_whine_Volume, 0);
    EXPECT_EQ(mCommon->m_pPursuitBreakStart->data.iD, SFX_Common::kUvesPursuitBreakStart);
    EXPECT_EQ(mCommon->m_pPursuitBreakEnd->data.iD, SFX_Common::kUvesPursuitBreakEnd);
    EXPECT_EQ(mCommon->m_pPursuitBreakStart->data.volume, 0);

    // While they play, a second camera shot or generic effect is ignored (the replaced sting is
    // in TwoStingsInOneFrameLeaveTheSecond).
    auto *uves = mCommon->m_pUves;
    auto *camShot = mCommon->m_pplexoCameraShot;
    mProbe.ClearCalls();
    mProbe.WatchClass(Plexo::FX_CameraId, 2);
    mProbe.WatchClass(Plexo::FX_UVESId, 2);
    SendMiscSound(SFX_Common::kMiscGenericFX);
    SendMiscSound(SFX_Common::kMiscCameraShot);
    EXPECT_EQ(mCommon->m_pUves, uves);
    EXPECT_EQ(mCommon->m_pplexoCameraShot, camShot);
    EXPECT_EQ(mProbe.CallTexts(), std::vector<std::string>{});
    EXPECT_EQ(LiveSlots(), mSlots + 8);

    // The destructor ends every sound.
    delete mCommon;
    mCommon = nullptr;
    EXPECT_EQ(LiveSlots(), mSlots);
}

// A sound the library still plays takes the mixer's clamped volume each update; one it let go of
// is reclaimed.
TEST_F(CommonSoundsTest, PlayingSoundsFollowTheMixerAndFinishedOnesAreReclaimed)
{
    SendMiscSound(SFX_Common::kMiscCameraShot);
    SendMiscSound(SFX_Common::kMiscGenericFX);
    SendMiscSound(SFX_Common::kMiscPursuitBreakStart);
    SendMiscSound(SFX_Common::kMiscPursuitBreakEnd);
    PlayingReference camera(mCommon->m_pplexoCameraShot->mpInstance);
    PlayingReference generic(mCommon->m_pUves->mpInstance);
    PlayingReference start(mCommon->m_pPursuitBreakStart->mpInstance);
    PlayingReference end(mCommon->m_pPursuitBreakEnd->mpInstance);
    SetInput(mIn, 0, 1000);
    SetInput(mIn, 2, 2000);
    SetInput(mIn, 3, 3000);
    SetInput(mIn, 4, 0x8000 | 4000); // the mixer's volumes are 15 bits
    mCommon->ProcessUpdate();
    ASSERT_NE(mCommon->m_pplexoCameraShot, nullptr);
    EXPECT_EQ(mCommon->m_pplexoCameraShot->data.volume, 1000);
    EXPECT_EQ(mCommon->m_pUves->data.volume, 2000);
    EXPECT_EQ(mCommon->m_pPursuitBreakStart->data.volume, 3000);
    EXPECT_EQ(mCommon->m_pPursuitBreakEnd->data.volume, 4000);

    generic.End();
    end.End();
    mCommon->ProcessUpdate();
    EXPECT_EQ(mCommon->m_pUves, nullptr);
    EXPECT_EQ(mCommon->m_pPursuitBreakEnd, nullptr);
    EXPECT_NE(mCommon->m_pplexoCameraShot, nullptr);
    EXPECT_NE(mCommon->m_pPursuitBreakStart, nullptr);
    EXPECT_EQ(LiveSlots(), mSlots + 4);
    camera.End();
    start.End();
    mCommon->ProcessUpdate();
    EXPECT_EQ(LiveSlots(), mSlots);
    // Finished, a generic effect can play again.
    SendMiscSound(SFX_Common::kMiscGenericFX);
    EXPECT_NE(mCommon->m_pUves, nullptr);
}

TEST_F(CommonSoundsTest, TwoStingsInOneFrameLeaveTheSecond)
{
    mProbe.WatchClass(Plexo::FX_UVESId, 2);
    SendMiscSound(SFX_Common::kMiscPursuitBreakStart);
    SendMiscSound(SFX_Common::kMiscPursuitBreakStart);
    EXPECT_EQ(mProbe.CallTexts(),
              (std::vector<std::string>{"create FX_UVES #1", "member data FX_UVES #1: 2 0", "release FX_UVES #1",
                                        "create FX_UVES #2", "member data FX_UVES #2: 2 0"}));
}

// Without the class in any bank nothing plays, and nothing is kept.
TEST_F(CommonSoundsTest, AnUnpublishedClassPlaysNothing)
{
    Withdraw(mMainBlock);
    for (int id = 1; id <= 4; ++id)
        SendMiscSound(id);
    EXPECT_EQ(mCommon->m_pUves, nullptr);
    EXPECT_EQ(mCommon->m_pplexoCameraShot, nullptr);
    EXPECT_EQ(mCommon->m_pPursuitBreakStart, nullptr);
    EXPECT_EQ(mCommon->m_pPursuitBreakEnd, nullptr);
    EXPECT_EQ(LiveSlots(), mSlots);
    EXPECT_EQ(mOut[4], 32767);
}
} // namespace
