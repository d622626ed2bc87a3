/*
 * Drives the player car's nitrous sound through its hiss, its purge and the pitch boost, one fixed
 * time step at a time. UpdateParams reads the car's flags, makes the sound objects and writes the
 * trigger words in mOut; ProcessUpdate sends the mixer's levels and lets go of sounds that have
 * ended. A PlayingReference stands in for the library holding an instance while it sounds, so
 * ending it is how a test finishes a sound. The tests use the two calls separately where the state
 * between them matters.
 */
#include "carsfx_player_fixture.h"
#include "sfx/carsfx_nitrous.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxctl_shifting.h"
#include "support/nis_fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// 50 ms for each frame, so four frames make 200 ms and twenty make one second.
constexpr float kFrame = 0.05f;

// The player car's nitrous with its controllers made by hand; mixer levels full, the purge at
// 20000, a pitch of an octave up and a cut-off above the class's range.
class NitrousSfxTest : public carsfxtest::PlayerCarSfxTest
{
  protected:
    void SetUp() override
    {
        PlayerCarSfxTest::SetUp();
        mShiftCtl.reset(new ("test: shift") SFXCTL_Shifting);
        mCarPos.reset(new ("test: car position") SFXCTL_3DCarPos);
        SetInput(mIn, eVOL_NITROUS_MAIN, 32767);
        SetInput(mIn, eVOL_NITROUS_PURGE, 20000);
        SetInput(mIn, ePCH_NITROUS_PCH, 1200); // cents
        // Above the 25000 that the hiss accepts, so the clamp can be seen in what is sent.
        SetInput(mIn, eFLT_NITROUS_FLTR, 30000);
        SetInput(mIn, eAZI_NITROUS_AZ, 0x4000);
        mNitrous = Make<CARSFX_Nitrous>({mShiftCtl.get(), mCarPos.get()});
        // Both controllers must have found their members, as the tests run the sound with them
        // attached.
        ASSERT_EQ(mNitrous->m_pShiftCtl, mShiftCtl.get());
        ASSERT_EQ(mNitrous->m_p3DCarPosCtl, mCarPos.get());
        ASSERT_TRUE(mNitrous->IsEnabled());
    }
    void TearDown() override
    {
        // The reference is ended before the nitrous is destroyed. A test may have ended it
        // already, so this can be the second End on the same reference.
        if (mPlaying != nullptr)
            mPlaying->End();
        mPlaying.reset();
        mNitrous.reset();
        mShiftCtl.reset();
        mCarPos.reset();
        PlayerCarSfxTest::TearDown();
    }
    void Frame(bool nos, int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            // The flag is written for each frame, so a test that wants it held or cleared says so
            // through nos.
            mCar->mEngine.mNOSFlag = nos ? 1 : 0;
            mNitrous->UpdateParams(kFrame);
            mNitrous->ProcessUpdate();
        }
    }
    // A frame that engages nitrous; the library holds the hiss while it plays.
    void Engage()
    {
        mCar->mEngine.mNOSFlag = 1;
        mNitrous->UpdateParams(kFrame);
        ASSERT_NE(mNitrous->m_NitrousControl, nullptr);
        // Taken between the two calls: before UpdateParams there is no instance to hold, and from
        // ProcessUpdate on the hiss has to count as playing.
        mPlaying = std::make_unique<carsfxtest::PlayingReference>(mNitrous->m_NitrousControl->mpInstance);
        mNitrous->ProcessUpdate();
    }

    std::unique_ptr<SFXCTL_Shifting> mShiftCtl;
    std::unique_ptr<SFXCTL_3DCarPos> mCarPos;
    std::unique_ptr<CARSFX_Nitrous> mNitrous;
    std::unique_ptr<carsfxtest::PlayingReference> mPlaying;
};

TEST_F(NitrousSfxTest, TwoHundredMillisecondsOfBoostLeaveHalfWhichFallsOverASecond)
{
    Engage();
    Frame(true, 3);
    Frame(false); // 200 ms after the start
    // The boost rises by 1 in 400 ms, so 200 ms gives 0.5. From there it falls in a straight line
    // over one second: ten frames, or 500 ms, leave 0.25 and ten more leave 0.
    EXPECT_NEAR(mNitrous->GetNOSPitchBoost(), 0.5f, 1e-4f);
    Frame(false, 10);
    EXPECT_NEAR(mNitrous->GetNOSPitchBoost(), 0.25f, 1e-4f);
    Frame(false, 10);
    EXPECT_EQ(mNitrous->GetNOSPitchBoost(), 0.0f);
    // A full rise reaches 1 in 400 ms.
    Frame(true, 9);
    EXPECT_EQ(mNitrous->GetNOSPitchBoost(), 1.0f);
}

TEST_F(NitrousSfxTest, TheHissIsSentTheMixersLevelsWithinTheClassRanges)
{
    WatchAll();
    Frame(true);
    EXPECT_EQ(mNitrous->eNitrousState, SFX_NITROUS_ON);
    EXPECT_EQ(mOut[CARSFX_Nitrous::kNitrousOnWord], 32767);
    // As made: id 0, the mixer's level and azimuth, no pitch yet, the filters open.
    const std::vector<std::string> calls = mProbe.CallTexts();
    // Takes the first message to instance #1, which is the data it was made with; LastSent below
    // gives the latest. Calling rfind with position 0 makes this a test of how the text begins.
    const auto made = std::find_if(calls.begin(), calls.end(),
                                   [](const std::string &t) { return t.rfind("member data FX_NITROUS #1:", 0) == 0; });
    ASSERT_NE(made, calls.end());
    EXPECT_EQ(*made, "member data FX_NITROUS #1: 0 32767 16384 0 0 25000 0 32767 0");
    // Each frame: the mixer's pitch (an octave up) and its cut-off clamped to the class's range.
    EXPECT_EQ(LastSent("FX_NITROUS"), (std::vector<int>{0, 32767, 0x4000, 0, 8192, 25000, 0, 32767, 0}));
    SetInput(mIn, ePCH_NITROUS_PCH, 0x7FFF);
    Frame(true);
    EXPECT_EQ(LastSent("FX_NITROUS").at(4), 16384);
    Frame(false);
    EXPECT_EQ(mOut[CARSFX_Nitrous::kNitrousOnWord], 0);
    EXPECT_EQ(LastSent("FX_NITROUS").at(3), 1) << "asked to stop";
    EXPECT_EQ(mNitrous->eNitrousState, SFX_NITROUS_NONE);
}

TEST_F(NitrousSfxTest, AStoppedHissIsKeptUntilTheLibraryLetsGo)
{
    Engage();
    Frame(false);
    ASSERT_NE(mNitrous->m_NitrousControl, nullptr);
    EXPECT_EQ(mNitrous->m_NitrousControl->data.nIT_STOP, 1);
    Frame(false, 3);
    EXPECT_NE(mNitrous->m_NitrousControl, nullptr);
    mPlaying->End();
    // Counted after End, so the drop of two is the work of the next frame: the control record and
    // its instance.
    const int live = LiveSlots();
    Frame(false);
    EXPECT_EQ(mNitrous->m_NitrousControl, nullptr);
    EXPECT_EQ(LiveSlots(), live - 2);
}

TEST_F(NitrousSfxTest, ReEngagingWhileTheHissStopsReplacesIt)
{
    Engage();
    Frame(false);
    ASSERT_NE(mNitrous->m_NitrousControl, nullptr);
    Plexo::Class *stopping = mNitrous->m_NitrousControl->mpInstance;
    // Moved aside because Engage assigns a new reference to mPlaying, and the old hiss must still
    // be held while its replacement starts.
    std::unique_ptr<carsfxtest::PlayingReference> old = std::move(mPlaying);
    const int live = LiveSlots();
    Engage();
    EXPECT_NE(mNitrous->m_NitrousControl->mpInstance, stopping);
    old->End();
    EXPECT_EQ(LiveSlots(), live) << "a new record and instance; the old record gone, its instance let go";
    EXPECT_EQ(mNitrous->m_NitrousControl->data.nIT_STOP, 0);
    EXPECT_EQ(mOut[CARSFX_Nitrous::kNitrousOnWord], 32767);
}

TEST_F(NitrousSfxTest, TheEmptyFlagPlaysOnePurgeAndWaitsWhileItPlays)
{
    mCar->mNosEmptyFlag = true;
    // Called without ProcessUpdate so that the purge can be seen as it was made, silent and with
    // open filters, before the mixer's 20000 reaches it.
    mNitrous->UpdateParams(kFrame);
    EXPECT_FALSE(mCar->mNosEmptyFlag) << "consumed";
    EXPECT_EQ(mOut[CARSFX_Nitrous::kPurgeOnWord], 32767);
    ASSERT_NE(mNitrous->m_NitrousPurge, nullptr);
    // A copy, since ProcessUpdate changes the purge's data in place and the values it was made
    // with would be lost.
    const FX_PURGEData made = mNitrous->m_NitrousPurge->data;
    EXPECT_EQ(made.pURGE_volume, 0);
    EXPECT_EQ(made.filter_Effects_LoPass, 25000);
    EXPECT_EQ(made.filter_Effects_Dry_FX, 32767);
    carsfxtest::PlayingReference purge(mNitrous->m_NitrousPurge->mpInstance);
    mNitrous->ProcessUpdate();
    const FX_PURGEData &playing = mNitrous->m_NitrousPurge->data;
    EXPECT_EQ(playing.pURGE_volume, 20000);
    EXPECT_EQ(playing.pURGE_azimuth, 0x4000);
    // The same 1200 cents give 4096 here and 8192 in the hiss: the two sounds scale their pitch
    // differently.
    EXPECT_EQ(playing.pURGE_pitch, 4096);
    mCar->mNosEmptyFlag = true;
    Frame(false, 3);
    EXPECT_TRUE(mCar->mNosEmptyFlag) << "left pending while a purge plays";
    purge.End();
    // UpdateParams runs first and still finds the old purge, so the flag stays pending;
    // ProcessUpdate then lets the purge go, and the next UpdateParams can answer the flag.
    Frame(false); // the purge ends
    EXPECT_EQ(mNitrous->m_NitrousPurge, nullptr);
    mNitrous->UpdateParams(kFrame);
    EXPECT_FALSE(mCar->mNosEmptyFlag);
    EXPECT_NE(mNitrous->m_NitrousPurge, nullptr);
}

TEST_F(NitrousSfxTest, TriggersReadZeroDuringACutScene)
{
    {
        // The cut scene plays for as long as this object lives, so the closing brace ends it.
        nistest::PlayingNISFake scene;
        Engage();
        EXPECT_EQ(mOut[CARSFX_Nitrous::kNitrousOnWord], 0);
        mCar->mNosEmptyFlag = true;
        mNitrous->UpdateParams(kFrame);
        EXPECT_EQ(mOut[CARSFX_Nitrous::kPurgeOnWord], 0);
        // Filled with a non-zero value first, so the zeros below prove that ProcessUpdate writes
        // the words itself and does not merely leave them alone.
        mOut[CARSFX_Nitrous::kNitrousOnWord] = mOut[CARSFX_Nitrous::kPurgeOnWord] = 32767;
        mNitrous->ProcessUpdate();
        EXPECT_EQ(mOut[CARSFX_Nitrous::kNitrousOnWord], 0);
        EXPECT_EQ(mOut[CARSFX_Nitrous::kPurgeOnWord], 0);
        EXPECT_EQ(mNitrous->m_NitrousControl->data.nIT_volume, 32767) << "the hiss itself plays";
    }
    mPlaying->End();
    Frame(false, 2); // the hiss and the purge end
    // With the scene over and the old purge gone, the same flag gives the full trigger value
    // again.
    mCar->mNosEmptyFlag = true;
    Frame(false);
    EXPECT_EQ(mOut[CARSFX_Nitrous::kPurgeOnWord], 32767);
}

TEST_F(NitrousSfxTest, ObjectsOfOtherManagersNeverReact)
{
    // The ID now names another manager, and that is enough to stop both sounds. The empty flag is
    // not consumed either, so it remains for whoever should answer it.
    mNitrous->SetObjectID(SndID::Make(eMM_AIRACECAR, 0, eCARSFX_NITRO));
    mCar->mNosEmptyFlag = true;
    Frame(true, 3);
    EXPECT_EQ(mNitrous->m_NitrousControl, nullptr);
    EXPECT_EQ(mNitrous->m_NitrousPurge, nullptr);
    EXPECT_TRUE(mCar->mNosEmptyFlag);
}
} // namespace
