/*
 * Checks which stitch two car sound objects pick, how loud it plays and when they let it go. A
 * test sets wheels, velocity or a request on the shared car state, or sends a message, then calls
 * UpdateParams with a time step, which starts sounds and writes the mixer outputs in mOut.
 * ProcessUpdate follows as the second half of a frame: it sets the playing stitch's parameters,
 * drops ended stitches and clears one-frame signals. Since each stitch carries its index as its
 * name, the tests can tell from a wrapper which band of variants was chosen.
 */
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "audio/sound_stitch_loader.h"
#include "audio/stitch_playback.h"
#include "base/chunk.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "carsfx_player_fixture.h"
#include "gameplay/gmessages.h"
#include "sfx/carsfx_bottomout.h"
#include "sfx/carsfx_precolwoosh.h"
#include "support/stitch_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using carsfxtest::PlayerCarSfxTest;

// The bands the bottom-out tests expect are four wide: 81-84, 85-88, 89-92 and 93-96. Index 96 is
// the highest, so 97 stitches are needed.
constexpr int kCollisionStiches = 97;
// The woosh tests expect blocks of three, 27-29 and 30-32, so the last index needed is 32.
constexpr int kWooshStiches = 33;
// These collision stitches have no samples: they end at their first update.
constexpr int kFirstEmpty = 85;
// 85 to 88 is one whole band, so whichever of its four variants is picked, the stitch has no
// sample.
constexpr int kLastEmpty = 88;

// The car objects over a stitch player holding 97 collision and 33 woosh stitches, each named by
// its index. Samples stay queued (the player is never updated), so a stitch with a sample plays
// until it is deleted.
class StitchCarSfxTest : public PlayerCarSfxTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first because the steps below use its mSound and mCar.
        PlayerCarSfxTest::SetUp();
        testsupport::StitchContainerDesc desc;
        for (int i = 0; i < kCollisionStiches; ++i)
            desc.stitches.push_back(
                testsupport::IndexedStitch(i, STICH_TYPE_COLLISION, i < kFirstEmpty || i > kLastEmpty));
        for (int i = 0; i < kWooshStiches; ++i)
            desc.stitches.push_back(testsupport::IndexedStitch(i, STICH_TYPE_WOOSH, true));
        mStitches = std::make_unique<testsupport::LoadedStitchContainer>(*mSound, desc);
        ASSERT_EQ(mSound->m_pSTICH_Playback->GetNumStichs(STICH_TYPE_COLLISION), kCollisionStiches);
        // The car starts with all four wheels down, so a test that lifts some makes a real change
        // from ground to air.
        for (int i = 0; i < 4; ++i)
            mCar->mWheel[i].mWheelOnGround = 1;
    }
    void TearDown() override
    {
        // The objects hold wrappers of playing stitches, so they go before the container those
        // stitches came from. The pause is lifted for the test that leaves it on, and the base
        // class comes last.
        mObjects.clear();
        mStitches.reset();
        Pause(false);
        PlayerCarSfxTest::TearDown();
    }

    // The index of the stitch a wrapper plays, -1 for none.
    static int Index(const cStichWrapper *w) { return w != nullptr ? static_cast<int>(w->StichData.NameHash) : -1; }

    // Wheels 0 and 1 are the front pair, 2 and 3 the rear. Left and right pairs cut across this:
    // the right one is 1 and 2, so tests that need it set the flags directly.
    void Wheels(bool front, bool rear)
    {
        mCar->mWheel[0].mWheelOnGround = mCar->mWheel[1].mWheelOnGround = front ? 1 : 0;
        mCar->mWheel[2].mWheelOnGround = mCar->mWheel[3].mWheelOnGround = rear ? 1 : 0;
    }

    // Makes an object that lives until TearDown. The reference stays good when mObjects grows,
    // because the vector moves only the pointers. Objects made in a loop therefore pile up, each
    // keeping its stitch and still hearing messages.
    template <typename T>
    T &Object()
    {
        auto object = Make<T>({});
        T &ref = *object;
        mObjects.push_back(std::move(object));
        return ref;
    }

    std::unique_ptr<testsupport::LoadedStitchContainer> mStitches;
    // Declared after mStitches, so member destruction also drops the objects before the container.
    std::vector<std::unique_ptr<SndBase>> mObjects;
};

class BottomOutTest : public StitchCarSfxTest
{
};

// Front wheels off the ground for a time, then down again, with the given wheel force.
TEST_F(BottomOutTest, ALandingSoundsByHowLongTheFrontWheelsWereOff)
{
    // The rows close in on two limits: a hop begins to count somewhere between 0.1 and 0.13 s, and
    // the band moves from 89-92 to 93-96 between 0.69 and 0.71 s.
    const struct
    {
        float hang;
        int first; // -1: no landing
        int last;
    } cases[] = {{0.1f, -1, -1}, {0.13f, 89, 92}, {0.69f, 89, 92}, {0.71f, 93, 96}, {0.8f, 93, 96}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.hang);
        auto &bottom = Object<CARSFX_BottomOut>();
        // The output block outlives each row's object, so without this a 32767 left by one row
        // could pass for the next row's result.
        mOut[eVOL_JUMP_LANDING] = mOut[eVOL_JUMP_CAM_CRASH] = 0;
        mCar->mWheel[0].mWheelForceZ = mCar->mWheel[1].mWheelForceZ = 0.1f; // 0.2 of 0.65: intensity 78
        Wheels(true, true);
        // One update on the ground lets the object see the wheels leave; the whole hang then
        // passes in a single step.
        bottom.UpdateParams(0.01f);
        Wheels(false, true);
        bottom.UpdateParams(c.hang);
        EXPECT_EQ(bottom.m_pStichLandJump[2], nullptr);
        Wheels(true, true);
        bottom.UpdateParams(0.01f);
        const int index = Index(bottom.m_pStichLandJump[2]);
        if (c.first < 0)
        {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(mOut[eVOL_JUMP_LANDING], 0);
            continue;
        }
        EXPECT_GE(index, c.first);
        EXPECT_LE(index, c.last);
        EXPECT_EQ(mOut[eVOL_JUMP_LANDING], 32767);
        // 254 * 0.2 / 0.65 is about 78.15. The slot keeps the fraction, while the mixer word gets
        // the whole part times 256, 19968.
        EXPECT_EQ(mOut[eVOL_JUMP_CAM_CRASH], 78 * 256);
        EXPECT_NEAR(bottom.m_Intesity[2], 254.0f * 0.2f / 0.65f, 1e-3f);
        EXPECT_EQ(bottom.FrontHangTime, 0.0f);
        EXPECT_TRUE(bottom.FrontWheelsTouched);
    }
}

TEST_F(BottomOutTest, AnotherCarLandsAtFullIntensityAndRearLandingsCountToo)
{
    // This builds a new car in place of the old one, so the wheel flags from SetUp are gone;
    // Wheels sets all four again before the hop.
    mCar.emplace(Sound::CONTEXT_AIRACER);
    mState->m_pCar = &*mCar;
    auto &bottom = Object<CARSFX_BottomOut>();
    bottom.UpdateParams(0.01f);
    Wheels(true, false);
    // 0.3 s is long enough to count but well short of the 0.7 s or so that gives the player's car
    // band 93-96, so here the band comes from the intensity of 127.
    bottom.UpdateParams(0.3f);
    Wheels(true, true);
    bottom.UpdateParams(0.01f);
    EXPECT_GE(Index(bottom.m_pStichLandJump[2]), 93); // 127 is the top soft band
    EXPECT_EQ(bottom.m_Intesity[2], 127.0f);
}

TEST_F(BottomOutTest, ACarLeavingTheGroundTiltedLandsHardOnAnyPair)
{
    auto &bottom = Object<CARSFX_BottomOut>();
    bottom.UpdateParams(0.01f);
    mCar->mMatrix.v2 = {0.0f, 0.6f, 0.5f, 0.0f};
    Wheels(false, false);
    // 0.05 s is below the 0.1 s that made no landing for a level car, so a sound after this hop
    // can only come from the lean.
    bottom.UpdateParams(0.05f);
    EXPECT_TRUE(bottom.IsCarLeaningHeavily);
    // The right pair (wheels 1 and 2) comes down after a short hop: still a hard landing.
    mCar->mWheel[1].mWheelOnGround = mCar->mWheel[2].mWheelOnGround = 1;
    // Wheels 1 and 2 are one front and one rear, so neither axle is fully down.
    bottom.UpdateParams(0.01f);
    const int index = Index(bottom.m_pStichLandJump[2]);
    EXPECT_GE(index, 93);
    EXPECT_LE(index, 96);

    // Upright, the same hop plays nothing; one wheel down ends the lean.
    auto &upright = Object<CARSFX_BottomOut>();
    mCar->mMatrix.v2 = {0.0f, 0.0f, 1.0f, 0.0f};
    Wheels(true, true);
    upright.UpdateParams(0.01f);
    Wheels(false, false);
    upright.UpdateParams(0.05f);
    EXPECT_FALSE(upright.IsCarLeaningHeavily);
    mCar->mWheel[1].mWheelOnGround = mCar->mWheel[2].mWheelOnGround = 1;
    upright.UpdateParams(0.01f);
    EXPECT_EQ(upright.m_pStichLandJump[2], nullptr);
    // Set by hand, because the upright car did not get the flag when it left the ground.
    upright.IsCarLeaningHeavily = true;
    Wheels(false, false);
    mCar->mWheel[3].mWheelOnGround = 1;
    upright.UpdateParams(0.01f);
    EXPECT_FALSE(upright.IsCarLeaningHeavily);
}

TEST_F(BottomOutTest, AFourthLandingWhileThreePlayIsDropped)
{
    auto &bottom = Object<CARSFX_BottomOut>();
    // The true argument forces the hard band: by intensity alone, 10 would give 81-84. Slots fill
    // downwards, so 10 lands in slot 2, 20 in slot 1 and 30 in slot 0, and queued samples keep all
    // three taken.
    for (float f : {10.0f, 20.0f, 30.0f})
        bottom.LandJumpPlay(f, true);
    cStichWrapper *const before[] = {bottom.m_pStichLandJump[0], bottom.m_pStichLandJump[1],
                                     bottom.m_pStichLandJump[2]};
    for (cStichWrapper *w : before)
        ASSERT_NE(w, nullptr);
    EXPECT_EQ(bottom.m_Intesity[2], 10.0f); // the highest free slot first
    EXPECT_EQ(bottom.m_Intesity[0], 30.0f);
    bottom.LandJumpPlay(40.0f, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bottom.m_pStichLandJump[i], before[i]);
    EXPECT_EQ(bottom.m_Intesity[0], 30.0f);
    // The hard choice rotates through its four variants: a fourth hard landing (on another car)
    // takes the one the three before it left.
    auto &other = Object<CARSFX_BottomOut>();
    other.LandJumpPlay(40.0f, true);
    std::vector<int> hard = {Index(before[2]), Index(before[1]), Index(before[0]), Index(other.m_pStichLandJump[2])};
    // Sorted because the test assumes no starting point for the rotation, only that four hard
    // landings across two objects use each variant once.
    std::sort(hard.begin(), hard.end());
    EXPECT_EQ(hard, (std::vector<int>{93, 94, 95, 96}));
}

TEST_F(BottomOutTest, TheLandingVolumeFollowsTheBandOfItsIntensity)
{
    SetInput(mIn, eVOL_JUMP_LANDING, 20000);
    SetInput(mIn, eAZI_BOTTOMOUT, 0x4000);
    const struct
    {
        float intensity;
        int bandVolume;
        int firstStich;
    } cases[] = {{10.0f, 13000, 81}, {40.0f, 15000, 85}, {70.0f, 24000, 89}, {200.0f, 32767, 93}, {-5.0f, 13000, 81}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.intensity);
        auto &bottom = Object<CARSFX_BottomOut>();
        bottom.LandJumpPlay(c.intensity, false);
        cStichWrapper *w = bottom.m_pStichLandJump[2];
        ASSERT_NE(w, nullptr);
        EXPECT_GE(Index(w), c.firstStich);
        EXPECT_LE(Index(w), c.firstStich + 3);
        bottom.ProcessUpdate();
        // This band has no samples, so the update has already let the stitch go and there are no
        // parameters to compare.
        if (c.firstStich == kFirstEmpty)
        {
            EXPECT_EQ(bottom.m_pStichLandJump[2], nullptr); // ended on its own
            continue;
        }
        ASSERT_EQ(bottom.m_pStichLandJump[2], w);
        const int level = bottom.GetDMixOutput(eVOL_JUMP_LANDING, DMX_VOL);
        // The band volume is a fraction of 32768. A level of 20000 with band volume 13000 gives
        // 260000000 >> 15 = 7934, while 32767 leaves it almost whole at 19999.
        EXPECT_EQ(w->SndParams.Vol, level * c.bandVolume >> 15);
        EXPECT_EQ(w->SndParams.Pitch, 4096);
        EXPECT_EQ(w->SndParams.Az, bottom.GetDMixOutput(eAZI_BOTTOMOUT, DMX_AZIM));
    }
}

TEST_F(BottomOutTest, PausingEndsTheLandings)
{
    auto &bottom = Object<CARSFX_BottomOut>();
    bottom.LandJumpPlay(10.0f, false);
    bottom.BottomOutPlay(10);
    Pause(true);
    // Intensity 10 picks a stitch with a sample, which would otherwise play on, so it is the pause
    // that ends the landing. The bottom-out stitch is kept.
    bottom.ProcessUpdate();
    EXPECT_EQ(bottom.m_pStichLandJump[2], nullptr);
    EXPECT_NE(bottom.m_pBottomOut, nullptr);
}

TEST_F(BottomOutTest, ABottomOutRequestPlaysOnceAtATime)
{
    auto &bottom = Object<CARSFX_BottomOut>();
    JVXTunerCar &tuner = *mState;
    // A request is a flag and an intensity on the car state. UpdateParams takes it and clears the
    // flag; 0x12 is 18, in the lowest band.
    tuner.BottomOutPlay = true;
    tuner.BottomOutIntensity = 0x12;
    bottom.UpdateParams(0.01f);
    EXPECT_FALSE(tuner.BottomOutPlay);
    cStichWrapper *first = bottom.m_pBottomOut;
    ASSERT_NE(first, nullptr);
    EXPECT_GE(Index(first), 81);
    EXPECT_LE(Index(first), 84);
    EXPECT_EQ(mOut[eVOL_BOTTOM_OUT], 32767);

    tuner.BottomOutPlay = true;
    tuner.BottomOutIntensity = 120;
    bottom.UpdateParams(0.01f);
    EXPECT_FALSE(tuner.BottomOutPlay); // taken, though ignored
    EXPECT_EQ(bottom.m_pBottomOut, first);
    // The mixer output drops back to 0 here, though the stitch itself plays on.
    bottom.ProcessUpdate();
    EXPECT_EQ(mOut[eVOL_BOTTOM_OUT], 0);
    EXPECT_EQ(bottom.m_pBottomOut, first);

    // The crunch's band follows the intensity, clamped to 127; an ended one is let go.
    const struct
    {
        unsigned int intensity;
        int first;
    } cases[] = {{40, 85}, {70, 89}, {100000, 93}};
    for (const auto &c : cases)
    {
        auto &other = Object<CARSFX_BottomOut>();
        other.BottomOutPlay(c.intensity);
        EXPECT_GE(Index(other.m_pBottomOut), c.first) << c.intensity;
        EXPECT_LE(Index(other.m_pBottomOut), c.first + 3) << c.intensity;
        other.ProcessUpdate();
        EXPECT_EQ(other.m_pBottomOut == nullptr, c.first == kFirstEmpty) << c.intensity;
    }
}

TEST_F(BottomOutTest, OtherCarsTakeNoBottomOutRequest)
{
    mCar.emplace(Sound::CONTEXT_AIRACER);
    mState->m_pCar = &*mCar;
    auto &bottom = Object<CARSFX_BottomOut>();
    mState->BottomOutPlay = true;
    bottom.UpdateParams(0.01f);
    // The flag stays set: for this car the request is neither played nor cleared.
    EXPECT_TRUE(mState->BottomOutPlay);
    EXPECT_EQ(bottom.m_pBottomOut, nullptr);
}

class PreColWooshTest : public StitchCarSfxTest
{
  protected:
    // The number is matched in two ways: FRONT_BARRIER reports go by player, 0 being the tested
    // car, while FRONT_BARRIER_HIT goes by the car's world ID. The tests check the object straight
    // after the call, so delivery has to be immediate.
    static void Report(const char *port, int player)
    {
        MAudioReflection message(player, 5.0f, false);
        message.SetPort(UCrc32(stringhash32(port)));
        message.Deliver();
    }
    void UseWorldID(unsigned int id)
    {
        mCar.emplace(Sound::CONTEXT_PLAYER, id);
        mState->m_pCar = &*mCar;
    }
};

TEST_F(PreColWooshTest, TheWooshBlockFollowsTheSpeed)
{
    // The block changes somewhere between speeds 20 and 45: 27-29 below, 30-32 above.
    const struct
    {
        float speed;
        int first;
    } cases[] = {{45.0f, 30}, {60.0f, 30}, {20.0f, 27}, {0.0f, 27}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.speed);
        mCar->mVel0 = {0.0f, c.speed, 0.0f};
        auto &woosh = Object<CARSFX_PreColWoosh>();
        // The report arms the object at once, but the woosh starts only in UpdateParams. Objects
        // of earlier rows hear it too; they are not updated again, so they don't disturb this row.
        Report("FRONT_BARRIER", 0);
        EXPECT_TRUE(woosh.bGoingToCollide);
        woosh.UpdateParams(0.02f);
        EXPECT_EQ(mOut[eVOL_PRE_COL_WOOSH_TRIG], 32767);
        ASSERT_NE(woosh.m_pWoosh, nullptr);
        EXPECT_GE(Index(woosh.m_pWoosh), c.first);
        EXPECT_LE(Index(woosh.m_pWoosh), c.first + 2);
        // Collision stitches also have indices 27 to 32, so the index alone would not prove that a
        // woosh was picked.
        EXPECT_EQ(woosh.m_pWoosh->StichData.eStichType, STICH_TYPE_WOOSH);
        woosh.ProcessUpdate();
        // The detection lasts one frame, so a barrier still ahead must be reported again before
        // the next UpdateParams.
        EXPECT_FALSE(woosh.bBarrierDetected);
    }
}

TEST_F(PreColWooshTest, TheWooshFadesWhenReportsStopAndRestsBeforeArmingAgain)
{
    SetInput(mIn, eVOL_PRE_COL_WOOSH_VOL, 30000);
    auto &woosh = Object<CARSFX_PreColWoosh>();
    Report("FRONT_BARRIER", 1); // another car's
    EXPECT_FALSE(woosh.bBarrierDetected);
    Report("FRONT_BARRIER", 0);
    woosh.UpdateParams(0.02f);
    woosh.ProcessUpdate();
    ASSERT_NE(woosh.m_pWoosh, nullptr);
    const int full = woosh.GetDMixOutput(eVOL_PRE_COL_WOOSH_VOL, DMX_VOL);
    EXPECT_EQ(woosh.m_pWoosh->SndParams.Vol, full);

    // No report this update: the woosh fades over 130 ms and is let go.
    woosh.UpdateParams(0.02f);
    EXPECT_FALSE(woosh.bGoingToCollide);
    EXPECT_TRUE(woosh.bBailOnAll);
    EXPECT_FLOAT_EQ(woosh.mResetTime, 0.4f);
    // 0.065 s is half of the 130 ms fade, hence half the volume, within 2 percent. The next step
    // of 0.07 s brings it to 0.135 s, past the end.
    woosh.UpdateParams(0.065f);
    woosh.ProcessUpdate();
    ASSERT_NE(woosh.m_pWoosh, nullptr);
    EXPECT_NEAR(woosh.m_pWoosh->SndParams.Vol, full / 2, full / 50);
    EXPECT_EQ(mOut[eVOL_PRE_COL_WOOSH_TRIG], 0);
    woosh.UpdateParams(0.07f);
    EXPECT_EQ(woosh.m_pWoosh, nullptr);
    EXPECT_FALSE(woosh.bBailOnAll);

    // Reports while the reset time runs do not arm it.
    Report("FRONT_BARRIER", 0);
    EXPECT_FALSE(woosh.bGoingToCollide);
    woosh.ProcessUpdate();
    // With the 0.135 s of the fade, this makes 0.435 s, past the 0.4 s reset time, so the next
    // report arms again.
    woosh.UpdateParams(0.3f);
    Report("FRONT_BARRIER", 0);
    EXPECT_TRUE(woosh.bGoingToCollide);
}

TEST_F(PreColWooshTest, ArmedForAtMostFourTenthsOfASecond)
{
    auto &woosh = Object<CARSFX_PreColWoosh>();
    Report("FRONT_BARRIER", 0);
    for (int i = 0; i < 3; ++i)
    {
        woosh.UpdateParams(0.1f);
        EXPECT_TRUE(woosh.bGoingToCollide) << i;
        woosh.ProcessUpdate();
        // Sent after ProcessUpdate, which would clear it, so that the coming UpdateParams still
        // finds a barrier and only the time limit can end the arming.
        Report("FRONT_BARRIER", 0);
    }
    woosh.UpdateParams(0.15f); // reported still, but armed 0.45 s
    EXPECT_FALSE(woosh.bGoingToCollide);
    EXPECT_TRUE(woosh.bBailOnAll);
}

TEST_F(PreColWooshTest, OnlyTheOwnCarsBarrierHitBailsOut)
{
    UseWorldID(0x1234);
    auto &woosh = Object<CARSFX_PreColWoosh>();
    Report("FRONT_BARRIER", 0);
    woosh.UpdateParams(0.02f);
    ASSERT_NE(woosh.m_pWoosh, nullptr);
    Report("FRONT_BARRIER_HIT", 0x1235);
    EXPECT_TRUE(woosh.bGoingToCollide);
    EXPECT_FALSE(woosh.bBailOnAll);
    EXPECT_EQ(woosh.mResetTime, 0.0f);
    // The hit takes effect on delivery, without waiting for an UpdateParams, and starts the same
    // 0.4 s reset time as a lost barrier.
    Report("FRONT_BARRIER_HIT", 0x1234);
    EXPECT_FALSE(woosh.bGoingToCollide);
    EXPECT_TRUE(woosh.bBailOnAll);
    EXPECT_FLOAT_EQ(woosh.mResetTime, 0.4f);
}

TEST_F(PreColWooshTest, AGoneObjectHearsNoMoreReports)
{
    {
        // Made outside mObjects so that it is destroyed at the end of this block, with its woosh
        // still playing.
        auto woosh = Make<CARSFX_PreColWoosh>({});
        Report("FRONT_BARRIER", 0);
        woosh->UpdateParams(0.02f);
        ASSERT_NE(woosh->m_pWoosh, nullptr);
    }
    Report("FRONT_BARRIER", 0); // must not reach the deleted object
    Report("FRONT_BARRIER_HIT", 0);
    // The player is never updated, so a woosh its owner had not released would still be counted
    // here.
    EXPECT_EQ(cSTICH_PlayBack::NumQueued(STICH_TYPE_WOOSH), 0u); // its woosh went with it
}
} // namespace
