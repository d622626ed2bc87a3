/*
 * Drives a traffic car's engine loop and horn by hand and compares the words they send, read back
 * from the probe's log, with worked values. Mixer levels go in through mIn, each update turns them
 * into member data for FX_TRAFFIC or ENV_STATIC, and the horn's own request to the mixer comes
 * back in mOut. Both objects take their position from the one controller mPos, and the horn also
 * reads player 1's car. The horn depends on globals too: the drag-race flags, the sound's random
 * seed and the time of the last honk by any car, which each new horn sets back to zero.
 */
#include "audio/jvx_sound.h"
#include "base/bmath.h"
#include "carsfx_traffic_fixture.h"
#include "sfx/carsfx_traffic.h"
#include "sfx/sfxctl_position.h"
#include "track/world_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// ENV_STATIC words: iD, vOLUME, pITCH, aZIMUTH, tYPE, loPass, hiPass, fX_Dry, fX_Wet.
constexpr int kHornVolume = 1;
// FX_TRAFFIC words: id, volume, pitch_OFFSET, azimuth, range, lo-pass, hi-pass, dry, wet.
constexpr int kEngineVolume = 1;
constexpr int kEnginePitch = 2;
constexpr int kEngineAzimuth = 3;
constexpr int kEngineRange = 4;

class TrafficSfxTest : public carsfxtest::StreetSfxTest
{
  protected:
    // The watches come after the base SetUp and before an object is made, because a start already
    // sends member data that the tests read. Both classes are nine words long.
    void SetUp() override
    {
        StreetSfxTest::SetUp();
        ASSERT_TRUE(mProbe.WatchClass(Plexo::FX_TRAFFICId, 9));
        ASSERT_TRUE(mProbe.WatchClass(Plexo::ENV_STATICId, 9));
        // These globals outlive a test, so their values are kept here and put back in TearDown.
        mSavedDrag = TheRaceParameters.bDragRaceFlag;
        mSavedTweak = g_tweakIsDragRace;
        mSavedSeed = SoundRandomSeed;
    }
    void TearDown() override
    {
        // The horn and the engine go first: they were set up on the traffic state, and the base
        // TearDown destroys that state and its car and withdraws the banks.
        mHorn.reset();
        mEngine.reset();
        TheRaceParameters.bDragRaceFlag = mSavedDrag;
        g_tweakIsDragRace = mSavedTweak;
        SoundRandomSeed = mSavedSeed;
        StreetSfxTest::TearDown();
    }

    // The player d m from the traffic car (at the origin, heading +x) at angle degrees from its
    // heading, driving at speed m/s.
    void PlacePlayer(float d, float degrees, float speed = 20.0f)
    {
        const float a = degrees * 3.14159265f / 180.0f;
        // Angles turn from +x towards +y: 15 m at 90 degrees puts the player at about (0, 15, 0).
        mPlayerCar->mMatrix.v3 = bVector4(d * std::cos(a), d * std::sin(a), 0.0f, 1.0f);
        mPlayerCar->mFWSpeed = speed;
    }
    void MakeHorn()
    {
        // Making a horn zeroes g_LastTrafficHonkTime, so a test that wants another value must set
        // it after this call. The old horn, if there is one, is destroyed only once the new one is
        // attached.
        mHorn = Make<CARSFX_TrafficHorn>(mTraffic.get(), {&mPos});
        SetInput(mIn, eVOL_TRAFFIC_HORN, 20000);
    }
    // One audio frame of the horn at state time t += dt.
    void HornFrame(float dt)
    {
        // The clock moves before the update, so a honk that starts in this frame is stamped with
        // the new time: 6.0 and a dt of 0.01 give 6.01.
        mTraffic->t_CurTime += dt;
        mHorn->UpdateParams(dt);
        mHorn->UpdateMixerOutputs();
        mHorn->ProcessUpdate();
    }
    // A seed whose next draw of JVXSound::Random(1.0) is below (or not below) the honk chance.
    static unsigned int SeedDrawing(bool below)
    {
        // The first draw is the seed itself over 2^31: seeds spread over the whole range find
        // either side at once (counting up from 1 took 644 million seeds to reach 0.3).
        for (unsigned int i = 1;; ++i)
        {
            // The multiplier is odd, so the product, wrapping at 32 bits, meets each seed once
            // before it repeats.
            const unsigned int seed = i * 0x9E3779B1u;
            // bRandom advances the seed it is given. The trial draw uses a copy, and the caller
            // gets the seed from before the draw, so the horn's next draw is the one tested here.
            unsigned int copy = seed;
            if ((bRandom(1.0f, &copy) < CARSFX_TrafficHorn::kHonkChance) == below)
                return seed;
        }
    }

    SFXCTL_3DTrafficPos mPos;
    std::unique_ptr<CARSFX_TrafficHorn> mHorn;
    std::unique_ptr<CARSFX_TrafficEngine> mEngine;
    bool mSavedDrag = false;
    bool mSavedTweak = false;
    unsigned int mSavedSeed = 0;
};

TEST_F(TrafficSfxTest, TheEngineStartsWithItsTypeUpTo15AndFollowsTheCar)
{
    const struct
    {
        const char *vehicle;
        int id;
    } rows[] = {{"sedan", 15}, {"van", 3}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.vehicle);
        // emplace builds the new car state in the optional's own storage, so the pointer in
        // mTraffic->m_pCar still holds its address.
        mCar.emplace(Vehicle(row.vehicle), Sound::CONTEXT_TRAFFIC, 0x200u, nullptr);
        // On the second row the first engine is destroyed after the new one has attached, so the
        // checks below also show that its end leaves mPos bound to the car.
        mEngine = Make<CARSFX_TrafficEngine>(mTraffic.get(), {&mPos});
        EXPECT_EQ(Last("FX_TRAFFIC"), (std::vector<int>{row.id, 0, 0, 0, 0, 25000, 0, 32767, 0}));
        EXPECT_EQ(mEngine->m_p3DCarPosCtl, &mPos);
        EXPECT_EQ(mPos.m_pV3ObjPos, reinterpret_cast<bVector3 *>(&mCar->mMatrix.v3));
        EXPECT_EQ(mPos.m_pV3ObjDir, reinterpret_cast<const bVector3 *>(&mCar->mMatrix.v0));
        EXPECT_EQ(mPos.m_pV3ObjVel, &mCar->mVel0);
        EXPECT_GT(mEngine->refCnt, 1);
    }
    EXPECT_EQ(mEngine->GetController(0), SFXCTL_3DTRAFFIC_POS);
    EXPECT_EQ(mEngine->GetController(1), -1);

    // A second start without a detach keeps one loop; the detach lets it and the car go.
    const int live = LiveSlots();
    mEngine->InitSFX();
    EXPECT_EQ(LiveSlots(), live);
    mEngine->Detach();
    EXPECT_EQ(mEngine->m_pplexoTranfficEng, nullptr);
    EXPECT_EQ(LiveSlots(), live - 2);
    EXPECT_EQ(mPos.m_pV3ObjPos, nullptr);
    EXPECT_EQ(mPos.m_pV3ObjVel, nullptr);
}

// The rows fit a slope of about 16.36 per m/s: 20 gives 327 and 62 gives 1014, while 63 would give
// about 1030 and is held at 1023.
TEST_F(TrafficSfxTest, TheEngineRangeFollowsTheSpeedUpTo1023)
{
    mEngine = Make<CARSFX_TrafficEngine>(mTraffic.get(), {&mPos});
    SetInput(mIn, eVOL_TRAFFIC_ENG_MAIN, 12345);
    SetInput(mIn, eAZI_TRAFFIC_ENG, 0x4000);
    SetInput(mIn, ePCH_TRAFFIC_ENG, 1200);
    const struct
    {
        float speed; // m/s
        int range;
    } rows[] = {{0.0f, 0}, {20.0f, 327}, {62.0f, 1014}, {63.0f, 1023}, {100.0f, 1023}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.speed);
        // The velocity lies across the heading, so the range must come from the length of the
        // vector and not from its forward part.
        mCar->mVel0 = bVector3(0.0f, row.speed, 0.0f);
        mEngine->ProcessUpdate();
        const std::vector<int> sent = Last("FX_TRAFFIC");
        ASSERT_EQ(sent.size(), 9u);
        EXPECT_EQ(sent[kEngineRange], row.range);
        EXPECT_EQ(sent[kEngineVolume], 12345);
        EXPECT_EQ(sent[kEngineAzimuth], 0x4000);
        // The engine's pitch word is an offset: the multiplier less 4096, so a multiplier of 4096
        // is sent as 0. The horn sends the multiplier itself.
        EXPECT_EQ(sent[kEnginePitch], KRZMixShape::GetIntPitchMultFromCents(1200) - 4096);
    }
}

TEST_F(TrafficSfxTest, AnUnsimulatedCarSilencesItsEngineAndADetachedStateSendsNothing)
{
    mEngine = Make<CARSFX_TrafficEngine>(mTraffic.get(), {&mPos});
    SetInput(mIn, eVOL_TRAFFIC_ENG_MAIN, 12345);
    SetInput(mIn, eAZI_TRAFFIC_ENG, 0x4000);
    mCar->mVel0 = bVector3(20.0f, 0.0f, 0.0f);
    mEngine->ProcessUpdate();
    mCar->mSimUpdating = false;
    // At 63 m/s a recomputed range would be 1023, so the 327 expected below proves that the old
    // one was kept.
    mCar->mVel0 = bVector3(63.0f, 0.0f, 0.0f);
    mEngine->ProcessUpdate();
    const std::vector<int> sent = Last("FX_TRAFFIC");
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[kEngineVolume], 0);
    EXPECT_EQ(sent[kEngineAzimuth], 0);
    EXPECT_EQ(sent[kEngineRange], 327) << "the range of the last simulated update";
    EXPECT_NE(mEngine->m_pplexoTranfficEng, nullptr) << "silenced, not released";

    mTraffic->bIsAttached = false;
    const int sends = Sent("FX_TRAFFIC");
    mEngine->ProcessUpdate();
    EXPECT_EQ(Sent("FX_TRAFFIC"), sends);
}

// The rows bracket each limit. Normally the front reach ends between 20 and 25 m and its cone
// between 35 and 45 degrees off the heading, the rear reach ends between 8 and 10 m, and at 2 m
// the direction does not matter. In a drag race the sides count, up to between 110 and 120
// degrees, and 8 m behind no longer does. Either drag flag is enough.
TEST_F(TrafficSfxTest, TheHornGeometryDecidesWhetherAPlayerIsInRange)
{
    MakeHorn();
    const struct
    {
        const char *what;
        float d, degrees;
        bool drag, tweak, in;
    } rows[] = {
        {"2 m behind", 2.0f, 180.0f, false, false, true},
        {"2 m beside", 2.0f, 90.0f, false, false, true},
        {"25 m ahead", 25.0f, 0.0f, false, false, false},
        {"25 m ahead, drag race", 25.0f, 0.0f, true, false, false},
        {"20 m ahead", 20.0f, 0.0f, false, false, true},
        {"15 m ahead", 15.0f, 0.0f, false, false, true},
        {"15 m, 35 degrees off ahead", 15.0f, 35.0f, false, false, true},
        {"15 m, 45 degrees off ahead", 15.0f, 45.0f, false, false, false},
        {"15 m behind", 15.0f, 180.0f, false, false, false},
        {"10 m behind", 10.0f, 180.0f, false, false, false},
        {"8 m behind", 8.0f, 180.0f, false, false, true},
        {"8 m, 35 degrees off behind", 8.0f, 145.0f, false, false, true},
        {"5 m beside", 5.0f, 90.0f, false, false, false},
        {"5 m beside, drag race", 5.0f, 90.0f, true, false, true},
        {"5 m beside, drag-race switch", 5.0f, 90.0f, false, true, true},
        {"5 m at 110 degrees, drag race", 5.0f, 110.0f, true, false, true},
        {"5 m at 120 degrees, drag race", 5.0f, 120.0f, true, false, false},
        {"8 m behind, drag race", 8.0f, 180.0f, true, false, false},
    };
    for (const auto &row : rows)
    {
        TheRaceParameters.bDragRaceFlag = row.drag;
        g_tweakIsDragRace = row.tweak;
        PlacePlayer(row.d, row.degrees);
        EXPECT_EQ(mHorn->IsPlayerCarInRange(0), row.in) << row.what;
    }
    // Without a player car, or for a player index out of range, no one is.
    PlacePlayer(5.0f, 0.0f);
    // Player 1 stands close ahead, so these refusals come from the index and not from the
    // distance.
    EXPECT_FALSE(mHorn->IsPlayerCarInRange(1));
    EXPECT_FALSE(mHorn->IsPlayerCarInRange(2));
}

TEST_F(TrafficSfxTest, AHonkNeedsASimulatedCarAFastPlayerInRangeAndThreeQuietSeconds)
{
    const struct
    {
        const char *what;
        float time, speed;
        bool simulated;
        int players;
        bool honks;
    } rows[] = {
        {"fast player", 6.0f, 10.5f, true, 1, true},         {"player at 10 m/s", 6.0f, 10.0f, true, 1, false},
        {"car not simulated", 6.0f, 20.0f, false, 1, false}, {"within 3 s of the start", 2.95f, 20.0f, true, 1, false},
        {"no player counted", 6.0f, 20.0f, true, 0, false},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        // A fresh horn for each row drops any honk or rest of the row before. It also zeroes the
        // global honk time, so at 6 s the five-second spacing is over and no random draw can upset
        // the result.
        MakeHorn();
        mProbe.ClearCalls();
        mCar->mSimUpdating = row.simulated;
        SndCamera::NumPlayers = row.players;
        PlacePlayer(12.0f, 0.0f, row.speed);
        mTraffic->t_CurTime = row.time - 0.01f;
        HornFrame(0.01f);
        EXPECT_EQ(mHorn->IsHonking(), row.honks);
        // The horn asks the mixer for full level in mOut; what it plays is the level the mixer
        // gives back in mIn, 20000 here.
        EXPECT_EQ(mOut[eVOL_TRAFFIC_HORN], row.honks ? 32767 : 0);
        EXPECT_EQ(Created("ENV_STATIC"), row.honks ? 1 : 0);
        // Both are put back inside the loop because the honk after it needs a counted player and a
        // simulated car.
        SndCamera::NumPlayers = 1;
        mCar->mSimUpdating = true;
    }
    // The honk that played: type 51 plays as 50, open filter, from the mixer's horn volume.
    MakeHorn();
    PlacePlayer(12.0f, 0.0f, 20.0f);
    mTraffic->t_CurTime = 6.0f;
    HornFrame(0.01f);
    ASSERT_TRUE(mHorn->IsHonking());
    const int unchanged = KRZMixShape::GetIntPitchMultFromCents(0);
    EXPECT_EQ(Last("ENV_STATIC"), (std::vector<int>{50, 20000, unchanged, 0, 0, 25000, 0, 32767, 0}));
    EXPECT_FLOAT_EQ(mHorn->tHornBegin, 6.01f);
    EXPECT_FLOAT_EQ(g_LastTrafficHonkTime, 6.01f);
    // The duration is 1.2 s plus a draw below 2.8 s.
    EXPECT_GE(mHorn->HornDuration, 1.2f);
    EXPECT_LT(mHorn->HornDuration, 4.0f);
}

TEST_F(TrafficSfxTest, AHonkLastsItsDurationFadesOutAndRestsThreeSeconds)
{
    MakeHorn();
    PlacePlayer(12.0f, 0.0f, 20.0f);
    mTraffic->t_CurTime = 6.0f;
    HornFrame(0.05f);
    ASSERT_TRUE(mHorn->IsHonking());
    const float end = mHorn->tHornBegin + mHorn->HornDuration;
    // Stops one frame short of the end, so each frame in the loop still falls inside the honk and
    // the next one crosses its end.
    while (mTraffic->t_CurTime + 0.05f < end)
    {
        HornFrame(0.05f);
        ASSERT_FALSE(mHorn->IsEndingHonk);
        ASSERT_EQ(Last("ENV_STATIC")[kHornVolume], 20000);
    }
    HornFrame(0.05f);
    EXPECT_TRUE(mHorn->IsEndingHonk);
    const float fadeStart = mTraffic->t_CurTime;
    int previous = 20000;
    while (mHorn->IsHonking())
    {
        HornFrame(0.05f);
        // Also ends the test if the fade never finishes, which would otherwise loop forever.
        ASSERT_LT(mTraffic->t_CurTime - fadeStart, 0.3f);
        if (!mHorn->IsHonking())
            break;
        const int volume = Last("ENV_STATIC")[kHornVolume];
        EXPECT_LT(volume, previous);
        previous = volume;
    }
    EXPECT_NEAR(mTraffic->t_CurTime - fadeStart, 0.15f, 0.051f) << "a 150-ms fade";
    EXPECT_EQ(Released("ENV_STATIC"), 1);
    EXPECT_EQ(mOut[eVOL_TRAFFIC_HORN], 0);
    const float ended = mTraffic->t_CurTime;
    // Despite its name, the field holds the time at which the horn ended, not the time elapsed
    // since.
    EXPECT_FLOAT_EQ(mHorn->tSinceLastHorn, ended);
    EXPECT_FALSE(mHorn->SND_PlayingHonk);

    while (mTraffic->t_CurTime + 0.05f <= ended + 3.0f)
    {
        HornFrame(0.05f);
        ASSERT_FALSE(mHorn->IsHonking()) << "3 s of rest after a honk";
    }
    // Past the global spacing too, so that the next honk does not hang on the 30 % draw (a short
    // honk ends its rest inside the spacing).
    HornFrame(std::max(0.1f, g_LastTrafficHonkTime + 5.01f - mTraffic->t_CurTime));
    // For example, a 1.2 s honk begun at 6.05 has faded and rested by about 10.5, but the spacing
    // runs to 11.05, so the frame above jumps to 11.06. After a long honk the spacing is already
    // over and the step is 0.1 s.
    EXPECT_TRUE(mHorn->IsHonking());
}

TEST_F(TrafficSfxTest, WithinTheGlobalSpacingTheDrawDecidesAndARefusalWaitsThreeSeconds)
{
    MakeHorn();
    PlacePlayer(12.0f, 0.0f, 20.0f);
    g_LastTrafficHonkTime = 3.5f; // another car honked: no honk without the draw before 8.5 s
    // The first frame lands at 4.01, past the three quiet seconds at the start but before 8.5, so
    // only the draw can allow a honk.
    mTraffic->t_CurTime = 4.0f;
    SoundRandomSeed = SeedDrawing(false);
    unsigned int expected = SoundRandomSeed;
    bRandom(1.0f, &expected);
    HornFrame(0.01f);
    EXPECT_FALSE(mHorn->IsHonking());
    EXPECT_FLOAT_EQ(mHorn->tSinceLastAttemptedToHonk, 4.01f);
    EXPECT_EQ(SoundRandomSeed, expected) << "one draw of the sound's own generator";

    SoundRandomSeed = SeedDrawing(true);
    const unsigned int seed = SoundRandomSeed;
    // Reaches 6.91, 2.9 s after the refusal. The seed would now allow a honk, so silence and an
    // untouched seed show that no draw was made.
    HornFrame(2.9f);
    EXPECT_FALSE(mHorn->IsHonking());
    EXPECT_EQ(SoundRandomSeed, seed) << "no attempt within 3 s of a refusal";
    // Reaches 7.11, 3.1 s after the refusal and still inside the spacing, so this honk comes from
    // the draw.
    HornFrame(0.2f);
    ASSERT_TRUE(mHorn->IsHonking());
    // Replays the horn's two draws in order, first the chance and then the duration. A further
    // draw, or the other order, would break both checks below.
    unsigned int copy = seed;
    bRandom(1.0f, &copy);
    const float duration = bRandom(2.8f, &copy) + 1.2f;
    EXPECT_FLOAT_EQ(mHorn->HornDuration, duration);
    EXPECT_EQ(SoundRandomSeed, copy);
}

TEST_F(TrafficSfxTest, EveryNewHornRestartsTheGlobalSpacingAndTheTruckHornAsksForNoController)
{
    g_LastTrafficHonkTime = 42.0f;
    // Constructing the horn is enough to zero the global time; it is never attached to a state.
    CARSFX_TruckHorn truck;
    EXPECT_EQ(g_LastTrafficHonkTime, 0.0f);
    EXPECT_EQ(truck.GetController(0), -1);
    g_LastTrafficHonkTime = 42.0f;
    MakeHorn();
    EXPECT_EQ(g_LastTrafficHonkTime, 0.0f);
    EXPECT_EQ(mHorn->GetController(0), SFXCTL_3DTRAFFIC_POS);
    EXPECT_EQ(mHorn->GetController(1), -1);
    EXPECT_EQ(mHorn->m_p3DCarPosCtl, &mPos);
    // Nothing asks for a honk: the driver's request does nothing.
    mHorn->StartHonkHorn();
    EXPECT_FALSE(mHorn->IsHonking());
}
} // namespace
