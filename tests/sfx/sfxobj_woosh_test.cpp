/*
 * Checks which woosh stitch a drive-by event plays, how loud and where it plays, and when its
 * sound state becomes free again. The block table is called directly; the drive-by tests then run
 * a whole manager and attach events to its state 0, while the traffic tests build single objects
 * and feed them a moving player car. The stitches are named by their index, so a playing stitch
 * can be traced back to its number. The objects read their mixer values from the fixture's input
 * array and leave triggers in its output array. Both fixtures set global pointers in SetUp and
 * have to clear or restore them in TearDown.
 */
#include "audio/audio_settings.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/dynamic_mixer.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "audio/sound_framework.h"
#include "audio/sound_framework_fixture.h"
#include "audio/stitch_playback.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxobj_woosh.h"
#include "support/car_writer.h"
#include "support/stitch_writer.h"
#include "track/world_conn.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using sndfwtest::FrameworkTest;

// Woosh stitches 0 to 86, named by their index: the fast tunnel exits (87 to 89) are missing.
constexpr int kLoadedWooshes = 87;

// IndexedStitch() gives stitch i the name i, so the name hash is the index itself. A null stitch
// becomes -1, which matches no real index.
int Index(const cStichWrapper *w)
{
    return w != nullptr ? static_cast<int>(w->StichData.NameHash) : -1;
}

// A type owns the stitches from first up to first + blocks * variants. The tree has 57 + 3 * 6 =
// 75, exactly where the tunnel entries begin, and the tunnel exits run from 84 to 89. Several
// types share one range, such as the AI car and traffic.
TEST(WooshBlocks, EachDriveByTypeHasItsBlocksOfTheWooshStitches)
{
    const struct
    {
        eDRIVE_BY_TYPE type;
        int first, blocks, variants;
    } rows[] = {
        {DRIVE_BY_UNKNOWN, 0, 3, 3},     {DRIVE_BY_TREE, 57, 3, 6},         {DRIVE_BY_LAMPPOST, 9, 3, 6},
        {DRIVE_BY_SMOKABLE, 33, 2, 6},   {DRIVE_BY_TUNNEL_IN, 75, 3, 3},    {DRIVE_BY_TUNNEL_OUT, 84, 2, 3},
        {DRIVE_BY_OVERPASS_IN, 0, 3, 3}, {DRIVE_BY_OVERPASS_OUT, 84, 2, 3}, {DRIVE_BY_AI_CAR, 45, 2, 6},
        {DRIVE_BY_TRAFFIC, 45, 2, 6},    {DRIVE_BY_BRIDGE, 0, 3, 3},        {DRIVE_BY_PRE_COL, 27, 2, 3},
        {DRIVE_BY_CAMERA_BY, 21, 1, 6},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.type);
        // The number of variants comes back in the enum type of the stitches, although it is a
        // plain count.
        STICH_WHOOSH_TYPE first = WHSH_Bridge_Slow_01;
        STICH_WHOOSH_TYPE variants = WHSH_Bridge_Slow_01;
        int blocks = 0;
        GetWooshBlockSizeParams(row.type, first, blocks, variants);
        EXPECT_EQ(first, row.first);
        EXPECT_EQ(blocks, row.blocks);
        EXPECT_EQ(variants, row.variants);
    }
    // The variants of a block take turns.
    int counter = 0;
    // Intensity 127 takes the last of the three blocks, 75 + 2 * 3 = 81. The counter is passed by
    // reference and advances with each call, so the fourth call is back at 81.
    EXPECT_EQ(Woosh::StitchIndex(DRIVE_BY_TUNNEL_IN, 127.0f, counter), 81);
    EXPECT_EQ(Woosh::StitchIndex(DRIVE_BY_TUNNEL_IN, 127.0f, counter), 82);
    EXPECT_EQ(Woosh::StitchIndex(DRIVE_BY_TUNNEL_IN, 127.0f, counter), 83);
    EXPECT_EQ(Woosh::StitchIndex(DRIVE_BY_TUNNEL_IN, 127.0f, counter), 81);
}

// The sound manager in stereo over the woosh stitches (each plays until it is deleted), with its
// drive-by manager's six states.
class WooshTest : public FrameworkTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        KRZMixShape::InitTables();
        // The sound objects find the sound manager, its mode and its settings through this global,
        // so it is set before the drive-by manager is created.
        g_pJVXSound = &mSound;
        mSound.m_eSndGameMode = SND_FREEROAM;
        mSound.m_pCurAudioSettings = &mSettings;
        testsupport::StitchContainerDesc desc;
        // Pushing the stitches in order keeps each one's place in the container equal to its name.
        for (int i = 0; i < kLoadedWooshes; ++i)
            desc.stitches.push_back(testsupport::IndexedStitch(i, STICH_TYPE_WOOSH, true));
        mStitches = std::make_unique<testsupport::LoadedStitchContainer>(mSound, desc);
        mDriveBys = new ("test: manager") CSTATEMGR_DriveBy;
        mDriveBys->Initialize(eMM_DRIVEBY);
        mDriveBys->EnterWorld(SND_FREEROAM);
        mSound.m_pStateMgr[eMM_DRIVEBY] = mDriveBys;
        mState = static_cast<CSTATE_DriveBy *>(mDriveBys->GetStateObj(0));
        mWoosh = static_cast<SFXObj_Woosh *>(mState->GetSFXObject(eDRIVEBYSFX_WOOSH));
        ASSERT_NE(mWoosh, nullptr);
        // The blocks are plain arrays of the fixture, so a test can write mixer values into mIn
        // and read triggers from mOut.
        mWoosh->SetInputsPtr(mIn);
        mWoosh->SetOutputsPtr(mOut);
    }
    void TearDown() override
    {
        mWoosh->SetInputsPtr(nullptr);
        mWoosh->SetOutputsPtr(nullptr);
        mDriveBys->ExitWorld();
        // The manager goes before the stitches, because an attached state may still hold a woosh
        // from the container.
        delete mDriveBys;
        mSound.m_pStateMgr[eMM_DRIVEBY] = nullptr;
        mStitches.reset();
        mSound.m_pCurAudioSettings = nullptr;
        g_pJVXSound = nullptr;
        FrameworkTest::TearDown();
    }

    // Drive-by state 0 plays this drive-by, its variant counter at 0.
    void Play(eDRIVE_BY_TYPE type, float closing)
    {
        // Tests call this in a loop, so the state may still be taken by the row before.
        mState->Detach();
        // The counter is static and runs on between wooshes; at 0 the stitch played is the first
        // variant of its block, which makes the expected index exact.
        SFXObj_Woosh::s_WooshCounter = 0;
        stDriveByInfo info;
        info.eDriveByType = type;
        info.ClosingVelocity = closing;
        info.vLocation = bVector3(12.0f, -3.0f, 1.0f);
        // The info is a local and ends with this call; afterwards the state works from its own
        // m_DriveByInfo.
        mState->Attach(&info);
    }

    JVXSound mSound;
    AudioSettings mSettings; // stereo
    std::unique_ptr<testsupport::LoadedStitchContainer> mStitches;
    CSTATEMGR_DriveBy *mDriveBys = nullptr;
    CSTATE_DriveBy *mState = nullptr;
    SFXObj_Woosh *mWoosh = nullptr;
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};
};

// The stitch is first + block * variants. A tree at 30 has intensity 56 and lands in the middle
// block, 57 + 6 = 63, while a pre-collision with the same 56 has only two blocks and stays in the
// first, at 27. That fits equal slices of a range up to 127. The output word is the intensity
// times 256 and stops at 32000, which is 125 * 256. In pursuit breaker mode the speed does not
// count: 45 and 10 both give 60 * 256 and the middle block.
TEST_F(WooshTest, TheWooshBlockFollowsTheClosingSpeed)
{
    const struct
    {
        const char *what;
        eDRIVE_BY_TYPE type;
        float closing;
        eSndGameMode mode;
        int stitch;    // with the variant counter at 0
        int intensity; // output word 12
        int cameraBy;  // output word 13
    } rows[] = {
        {"tree at 20", DRIVE_BY_TREE, 20.0f, SND_FREEROAM, 57, 9 * 256, 0},
        {"tree at 30", DRIVE_BY_TREE, 30.0f, SND_FREEROAM, 63, 56 * 256, 0},
        {"tree at 45", DRIVE_BY_TREE, 45.0f, SND_FREEROAM, 69, 32000, 0},
        {"tree at 80", DRIVE_BY_TREE, 80.0f, SND_FREEROAM, 69, 32000, 0},
        {"tree at 10", DRIVE_BY_TREE, 10.0f, SND_FREEROAM, 57, 0, 0},
        {"tree in pursuit breaker", DRIVE_BY_TREE, 45.0f, SND_PURSUITBREAKER, 63, 15360, 0},
        {"post in pursuit breaker", DRIVE_BY_LAMPPOST, 10.0f, SND_PURSUITBREAKER, 15, 15360, 0},
        {"overpass in: a bridge woosh", DRIVE_BY_OVERPASS_IN, 45.0f, SND_FREEROAM, 6, 32000, 0},
        {"camera-by", DRIVE_BY_CAMERA_BY, 45.0f, SND_FREEROAM, 21, 32000, 32767},
        {"pre-collision at 30", DRIVE_BY_PRE_COL, 30.0f, SND_FREEROAM, 27, 56 * 256, 0},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        mSound.m_eSndGameMode = row.mode;
        Play(row.type, row.closing);
        ASSERT_NE(mWoosh->m_pWooshStich, nullptr);
        EXPECT_EQ(Index(mWoosh->m_pWooshStich), row.stitch);
        // The stitch data has to be the container's own entry, not merely one with the same name.
        EXPECT_EQ(mWoosh->m_pStitchData, mSound.m_pSTICH_Playback->GetStich(STICH_TYPE_WOOSH, row.stitch));
        EXPECT_EQ(mOut[TRIG_WOOSH_EVENT], 32767);
        EXPECT_EQ(mOut[TRIG_WOOSH_INTENSITY], row.intensity);
        EXPECT_EQ(mOut[TRIG_WOOSH_CAMERA_BY], row.cameraBy);
        EXPECT_EQ(mIn[SndBase::kConnectedWord], 1);
        // The triggers last one frame; the intensity stays.
        mWoosh->ProcessUpdate();
        EXPECT_EQ(mOut[TRIG_WOOSH_EVENT], 0);
        EXPECT_EQ(mOut[TRIG_WOOSH_CAMERA_BY], 0);
        EXPECT_EQ(mOut[TRIG_WOOSH_INTENSITY], row.intensity);
    }
}

TEST_F(WooshTest, AWooshIsPlacedAtTheDriveByAndPlaysOnItsTypesVolume)
{
    const struct
    {
        eDRIVE_BY_TYPE type;
        int output;
    } rows[] = {
        {DRIVE_BY_TREE, 1},       {DRIVE_BY_LAMPPOST, 2},    {DRIVE_BY_SMOKABLE, 8},     {DRIVE_BY_TUNNEL_IN, 4},
        {DRIVE_BY_TUNNEL_OUT, 5}, {DRIVE_BY_OVERPASS_IN, 6}, {DRIVE_BY_OVERPASS_OUT, 7}, {DRIVE_BY_AI_CAR, 3},
        {DRIVE_BY_TRAFFIC, 1},    {DRIVE_BY_BRIDGE, 9},      {DRIVE_BY_PRE_COL, 1},      {DRIVE_BY_CAMERA_BY, 10},
    };
    // Every volume output n carries 1000 + n; the azimuth, pitch (0 cents) and reverb their own.
    for (int n = 1; n <= 10; ++n)
        WriteMixHalfword(mIn, n, 1000 + n);
    WriteMixHalfword(mIn, eAZI_WOOSH, 16384);
    WriteMixHalfword(mIn, ePCH_WOOSH, 0);
    WriteMixHalfword(mIn, eRVB_WOOSH, 2000);
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.type);
        // Closing at 30 keeps the two-block types in their first block. A tunnel exit then plays
        // stitch 84, which is loaded; at 45 it would want 87, which is not.
        Play(row.type, 30.0f);
        ASSERT_NE(mWoosh->m_pWooshStich, nullptr);
        // The position is followed by pointer into the state's own copy of the event. A drive-by
        // place does not move, hence no velocity.
        EXPECT_EQ(mWoosh->m_p3DPos->m_pV3ObjPos, &mState->m_DriveByInfo.vLocation);
        EXPECT_EQ(mWoosh->m_p3DPos->m_pV3ObjVel, nullptr);
        mWoosh->ProcessUpdate();
        EXPECT_EQ(mWoosh->m_SndParams.Vol, 1000 + row.output);
        EXPECT_EQ(mWoosh->m_SndParams.Az, 16384);
        // A pitch offset of 0 cents comes out as 4096, the value for unchanged speed.
        EXPECT_EQ(mWoosh->m_SndParams.Pitch, 4096);
        EXPECT_EQ(mWoosh->m_SndParams.RVerb, 2000);
    }
}

TEST_F(WooshTest, TheStateIsFreedWhenTheWooshEndsOrCouldNotBeHad)
{
    Play(DRIVE_BY_LAMPPOST, 30.0f);
    ASSERT_NE(mWoosh->m_pWooshStich, nullptr);
    mDriveBys->UpdateParams(0.02f);
    EXPECT_TRUE(mState->IsAttached()) << "still playing";
    // Clearing the flag stands for the sample running out; the manager notices it on its next
    // update and frees the state.
    mWoosh->m_pWooshStich->bIsPlaying = false;
    mDriveBys->UpdateParams(0.02f);
    EXPECT_FALSE(mState->IsAttached());
    EXPECT_EQ(mWoosh->m_pWooshStich, nullptr);

    // A fast tunnel exit's stitches are not loaded: nothing plays, and the state does not stay taken.
    Play(DRIVE_BY_TUNNEL_OUT, 45.0f);
    EXPECT_EQ(mWoosh->m_pWooshStich, nullptr);
    EXPECT_TRUE(mState->IsAttached());
    mDriveBys->UpdateParams(0.02f);
    EXPECT_FALSE(mState->IsAttached());
}

// ---- traffic and trucks ----

constexpr unsigned int kTrailerID = 0x7701;

// WooshType is the vehicle attribute that decides which drive-by type the car's own woosh uses.
testsupport::CarDesc Vehicle(const char *name, int wooshType)
{
    testsupport::CarDesc car(name);
    car.Set("pvehicle", "WooshType", wooshType);
    return car;
}

// A traffic car's woosh object on an attached traffic state, its car 4 m to the side of the
// player's car; the traffic car's vehicle says DRIVE_BY_TRAFFIC, the truck's DRIVE_BY_SMOKABLE.
class TrafficWooshTest : public FrameworkTest
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mVault.IsLoaded());
        FrameworkTest::SetUp();
        g_pJVXSound = &mSound;
        mSound.m_pCurAudioSettings = &mSettings;
        testsupport::StitchContainerDesc desc;
        for (int i = 0; i < kLoadedWooshes; ++i)
            desc.stitches.push_back(testsupport::IndexedStitch(i, STICH_TYPE_WOOSH, true));
        mStitches = std::make_unique<testsupport::LoadedStitchContainer>(mSound, desc);
        mPlayerState = mCars.AddState<JVXTunerCar>(0);
        mPlayerState->m_pCar = &mPlayer;
        // The woosh objects measure distance and speed against this entry, so it has to point at
        // the player's state before an object updates.
        SndCamera::m_PLayerCars[0] = mPlayerState;
        mState = mCars.AddState<JVXTrafficCar>(0);
        mState->Attach(&mCar);
        mCar.mAttributes = mVault.Vehicle("van");
        // The player faces along x, so an offset in y puts the traffic car beside it.
        mCar.mMatrix.v3 = bVector4(0.0f, 4.0f, 0.0f, 1.0f);
        mSavedServer = WorldConn::_Server;
        // The truck's trailer is looked up in the world server; the fixture's own server lets a
        // test place it. The previous one is kept and put back.
        WorldConn::_Server = &mServer;
        CARSFX_TrafficWoosh::s_WooshCounter = 0;
    }
    void TearDown() override
    {
        // The objects go first, while the state they were set up on and the stitches they may hold
        // still exist.
        mObjects.clear();
        WorldConn::_Server = mSavedServer;
        SndCamera::m_PLayerCars[0] = nullptr;
        mPlayerState->m_pCar = nullptr;
        mState->Detach();
        mStitches.reset();
        mSound.m_pCurAudioSettings = nullptr;
        g_pJVXSound = nullptr;
        FrameworkTest::TearDown();
    }

    // The objects live on the heap, so a returned reference stays valid when the vector grows and
    // ends when it is cleared. InitSFX is left to the test, because the truck's object needs its
    // controller attached before it.
    template <typename T>
    T &Make()
    {
        mObjects.emplace_back(new ("test: object") T);
        T &object = static_cast<T &>(*mObjects.back());
        object.SetObjectID(SndID::Make(eMM_TRAFFIC, 0, SndID::Index(T::s_TypeInfo.ObjectID)));
        object.SetupSFX(mState);
        object.SetInputsPtr(mIn);
        object.SetOutputsPtr(mOut);
        return object;
    }
    // The player passes along x at speed while the traffic car stands; the state's clock at t.
    void Frame(CARSFX_TrafficWoosh &woosh, float speed, float t)
    {
        mPlayer.mVel0 = bVector3(speed, 0.0f, 0.0f);
        // The spacing between wooshes is measured on this clock, not on the 0.02 s step, so a test
        // can jump ahead by whole seconds.
        mState->t_CurTime = t;
        woosh.UpdateParams(0.02f);
    }

    testsupport::CarVault mVault{{Vehicle("van", DRIVE_BY_TRAFFIC), Vehicle("rig", DRIVE_BY_SMOKABLE)}};
    JVXSound mSound;
    AudioSettings mSettings;
    std::unique_ptr<testsupport::LoadedStitchContainer> mStitches;
    sndfwtest::FixtureManager mCars;
    JVX_CarState mPlayer{Sound::CONTEXT_PLAYER}; // at the origin, facing x
    JVXTunerCar *mPlayerState = nullptr;
    JVX_CarState mCar{Sound::CONTEXT_TRAFFIC, 0x300};
    JVXTrafficCar *mState = nullptr;
    WorldConn::Server mServer;
    WorldConn::Server *mSavedServer = nullptr;
    std::vector<std::unique_ptr<SndBase>> mObjects;
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};
};

// Intensity 63 falls just inside the first of two blocks, stitches 45 to 50, and 125 into the
// second, 51 to 56. Too slow, too far away or not simulated each prevents the woosh.
TEST_F(TrafficWooshTest, APlayerPassingFastAndCloseWooshesByTheRelativeSpeed)
{
    const struct
    {
        const char *what;
        float speed; // of the player, m/s
        float side;  // m between the cars
        bool simulated;
        int first; // of the block; -1: no woosh
    } rows[] = {
        {"35 m/s: intensity 63", 35.0f, 4.0f, true, 45},
        {"60 m/s: intensity 125", 60.0f, 4.0f, true, 51},
        {"80 m/s", 80.0f, 4.0f, true, 51},
        {"10 m/s", 10.0f, 4.0f, true, -1},
        {"10 m away", 35.0f, 10.0f, true, -1},
        {"not simulated", 35.0f, 4.0f, false, -1},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row needs a new object: the clock reads 5.0 in all of them, and one that had
        // already played would still be waiting out its three seconds.
        mObjects.clear();
        auto &woosh = Make<CARSFX_TrafficWoosh>();
        woosh.InitSFX();
        mCar.mMatrix.v3 = bVector4(0.0f, row.side, 0.0f, 1.0f);
        mCar.mSimUpdating = row.simulated;
        // The output array outlives the object, so a trigger left by the last row has to be wiped.
        mOut[CARSFX_TrafficWoosh::kStartWord] = 0;
        Frame(woosh, row.speed, 5.0f);
        if (row.first < 0)
        {
            EXPECT_EQ(woosh.m_DriveByWoosh, nullptr);
            EXPECT_EQ(mOut[CARSFX_TrafficWoosh::kStartWord], 0);
            continue;
        }
        ASSERT_NE(woosh.m_DriveByWoosh, nullptr);
        // The variant counter is not reset between rows, so only the block is certain, not the
        // stitch within it.
        EXPECT_GE(Index(woosh.m_DriveByWoosh), row.first);
        EXPECT_LT(Index(woosh.m_DriveByWoosh), row.first + 6);
        EXPECT_EQ(woosh.m_DriveByWoosh->SndParams.ID, Index(woosh.m_DriveByWoosh));
        // Despite the sound of its name, the field holds the clock time at which the last woosh
        // started.
        EXPECT_EQ(woosh.tSinceLastWoosh, 5.0f);
        EXPECT_EQ(mOut[CARSFX_TrafficWoosh::kStartWord], 32767);
        woosh.ProcessUpdate();
        EXPECT_EQ(mOut[CARSFX_TrafficWoosh::kStartWord], 0);
        EXPECT_NE(woosh.m_DriveByWoosh, nullptr) << "plays on while the player is fast";
    }
    mCar.mSimUpdating = true;
}

// The three seconds count from the start of the last woosh, even if it was cut short. One started
// at 1.0 blocks the next at 3.99 and allows it at exactly 4.0.
TEST_F(TrafficWooshTest, OneCarsWooshesAreThreeSecondsApartAndEndWithTheSpeed)
{
    auto &woosh = Make<CARSFX_TrafficWoosh>();
    woosh.InitSFX();
    Frame(woosh, 35.0f, 1.0f);
    ASSERT_NE(woosh.m_DriveByWoosh, nullptr);
    // It ends early once the player is down to 10 m/s.
    mPlayer.mVel0 = bVector3(10.0f, 0.0f, 0.0f);
    // The check for a player who has become too slow is made in ProcessUpdate, which Frame() does
    // not call.
    woosh.ProcessUpdate();
    EXPECT_EQ(woosh.m_DriveByWoosh, nullptr);
    Frame(woosh, 35.0f, 3.99f);
    EXPECT_EQ(woosh.m_DriveByWoosh, nullptr) << "2.99 s after the last";
    Frame(woosh, 35.0f, 4.0f);
    ASSERT_NE(woosh.m_DriveByWoosh, nullptr);
    EXPECT_EQ(woosh.tSinceLastWoosh, 4.0f);
    // One playing woosh at a time; a sample that ended goes too.
    cStichWrapper *playing = woosh.m_DriveByWoosh;
    // Four seconds have passed since the last start, so only the woosh still playing holds back a
    // new one.
    Frame(woosh, 35.0f, 8.0f);
    EXPECT_EQ(woosh.m_DriveByWoosh, playing);
    playing->bIsPlaying = false;
    woosh.ProcessUpdate();
    EXPECT_EQ(woosh.m_DriveByWoosh, nullptr);
}

TEST_F(TrafficWooshTest, ATruckWooshesAtItsTrailerAndBigWhenThePlayerCrossesItsPath)
{
    mCar.mContext = Sound::CONTEXT_TRACTOR;
    mCar.mAttributes = mVault.Vehicle("rig");
    mCar.mTrailerID = kTrailerID;
    mCar.mMatrix.v3 = bVector4(30.0f, 0.0f, 0.0f, 1.0f); // the tractor far ahead
    auto &woosh = Make<CARSFX_TruckWoosh>();
    std::unique_ptr<SFXCTL_3DTrailerPos> trailerPos(new ("test: controller") SFXCTL_3DTrailerPos);
    EXPECT_EQ(woosh.GetController(0), SFXCTL_3DTRAILERPOS);
    EXPECT_EQ(woosh.GetController(1), -1);
    // The controller has to be attached before InitSFX, which hands it the addresses of the
    // object's trailer position and velocity.
    woosh.AttachController(trailerPos.get());
    woosh.InitSFX();
    EXPECT_EQ(trailerPos->m_pV3ObjPos, &woosh.m_vTrailerPos);
    EXPECT_EQ(trailerPos->m_pV3ObjVel, &woosh.m_vTrailerVel);

    // The trailer 5 m beside the player, the truck moving along y: across the player's path.
    mServer.LockID(kTrailerID)->matrix.v3 = bVector4(0.0f, 5.0f, 0.0f, 1.0f);
    // The player faces x and the truck moves along y, so the paths cross at a right angle. The
    // player stands still, which leaves the truck's 20 m/s as the relative speed.
    mCar.mVel0 = bVector3(0.0f, -20.0f, 0.0f);
    Frame(woosh, 0.0f, 5.0f);
    EXPECT_EQ(woosh.m_vTrailerPos.y, 5.0f);
    // The test sets no speed on the trailer itself; the value is the truck's.
    EXPECT_EQ(woosh.m_vTrailerVel.y, -20.0f);
    ASSERT_NE(woosh.m_DriveByWoosh, nullptr) << "the player is near the trailer, not the tractor";
    EXPECT_EQ(mOut[CARSFX_TrafficWoosh::kBigWooshWord], 32767);
    EXPECT_GE(Index(woosh.m_DriveByWoosh), 33) << "the truck's own woosh, a smokable's";
    EXPECT_LT(Index(woosh.m_DriveByWoosh), 45);

    // Along the player's path: an AI car's woosh.
    woosh.Detach();
    mCar.mVel0 = bVector3(-20.0f, 0.0f, 0.0f);
    Frame(woosh, 0.0f, 9.0f);
    ASSERT_NE(woosh.m_DriveByWoosh, nullptr);
    EXPECT_EQ(mOut[CARSFX_TrafficWoosh::kBigWooshWord], 0);
    // The same truck now plays from 45 to 56, so its own smokable type counts only when it crosses
    // the player's path.
    EXPECT_GE(Index(woosh.m_DriveByWoosh), 45);
    EXPECT_LT(Index(woosh.m_DriveByWoosh), 57);

    // Without a player car: a tree's.
    SndCamera::NumPlayers = 0;
    EXPECT_EQ(woosh.GetWooshSample(), DRIVE_BY_TREE);
}
} // namespace
