/*
 * Drives a player car's road-noise object over surfaces from a small test vault and checks what
 * reaches the sound library, read back from the probe's log. Drive records a crossing in the wheel
 * controller and the car's wheels, Frame runs one update on it, and Settle makes previous equal
 * current so that the next update sees no crossing. Instances are numbered in order of creation
 * and the two wet layers come first, so the first surface loop is number 3. Expected levels follow
 * integer arithmetic, in which scaling a positive level by 32767 with a shift of 15 takes one off.
 */
#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "audio/sound_control.h"
#include "audio/sound_stitch_loader.h"
#include "audio/stitch_playback.h"
#include "carsfx_fixture.h"
#include "carsfx_probe_log.h"
#include "sfx/carsfx_road_noise.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxctl_wheel.h"
#include "sim/sim_surface.h"
#include "support/stitch_writer.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using carsfxtest::CountCalls;

// A player car state over the real sound library with surfaces that name road-noise loops and
// transitions, the banks' FX_ROADNOISE and FX_ROADNOISE_TRANS published and watched, and the
// mixer's inputs all at full.
class RoadNoiseTest : public carsfxtest::CarSfxTest
{
  protected:
    // The vault has to be loaded before SimSurface::InitSystem, and the classes published before
    // MakeNoise starts the wet layers.
    void SetUp() override
    {
        CarSfxTest::SetUp();
        KRZMixShape::InitTables();
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        schema.Class("simsurface")
            .Field("Aud_Roadnoise_LOOP", "int")
            .Field("Aud_RoadNoise_TransON", "int")
            .Field("Aud_RoadNoise_TransOFF", "int");
        schema.Class("aud_stitch_loop").Field("stitch", "int").Field("overlap", "int");
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("simsurface").ExportClass("aud_stitch_loop");
        // Stitch 1 is the second one LoadStitches writes, counting from 0; it has three samples,
        // which is the number the stitched-loop test expects to be created.
        db.Collection("aud_stitch_loop", "#4B41DEC8").Set("stitch", 1).Set("overlap", 500);
        db.Collection("simsurface", "rumble").Set("Aud_Roadnoise_LOOP", 8).Set("Aud_RoadNoise_TransON", -1);
        db.Collection("simsurface", "null").Set("Aud_RoadNoise_TransOFF", -1);
        db.Collection("simsurface", "unknown");
        // Two surfaces share loop 5, so a test can cross from one to the other and see that the
        // running loop is kept.
        for (const char *name : {"asphalt", "asphalt2"})
            db.Collection("simsurface", name)
                .Set("Aud_Roadnoise_LOOP", 5)
                .Set("Aud_RoadNoise_TransON", -1)
                .Set("Aud_RoadNoise_TransOFF", -1);
        db.Collection("simsurface", "gravel"); // every attribute missing: gravel loop, curb-on
        // Arriving on the curb has no sound of its own, -1, while leaving it has sound 1, the
        // curb-off transition.
        db.Collection("simsurface", "curb")
            .Set("Aud_Roadnoise_LOOP", 1)
            .Set("Aud_RoadNoise_TransON", -1)
            .Set("Aud_RoadNoise_TransOFF", 1);
        // The 4 forbids a transition outright. That differs from -1, which means no arrival sound
        // and lets the leaving sound of the previous surface play instead.
        db.Collection("simsurface", "grass").Set("Aud_Roadnoise_LOOP", 2).Set("Aud_RoadNoise_TransON", 4);
        db.Collection("simsurface", "void").Set("Aud_Roadnoise_LOOP", -1).Set("Aud_RoadNoise_TransON", -1);
        db.Collection("simsurface", "#D929E923").Set("Aud_Roadnoise_LOOP", 7);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);
        SimSurface::InitSystem();
        Publish(mBlock, "MAIN", {"FX_ROADNOISE", "FX_ROADNOISE_TRANS"});
        mProbe.WatchClass(Plexo::FX_ROADNOISEId, 11);
        mProbe.WatchClass(Plexo::FX_ROADNOISE_TRANSId, 11);

        mState.reset(new ("test: state") JVXTunerCar);
        mState->m_eStateType = eMM_PLAYERCAR;
        mCar.emplace(Sound::CONTEXT_PLAYER);
        mState->m_pCar = &*mCar;
        mWheel.reset(new ("test: wheel") SFXCTL_Wheel);
        mWheel->SetupSFX(mState.get());
        // Inputs 0 and 1 get 0x4000 instead of full, and the tests find that value again as word 3
        // of the left side's loop and transitions.
        for (int n = 0; n < 16; ++n)
            SetInput(mIn, n, n <= 1 ? 0x4000 : 32767);
        g_ActiveCtlStates = 0;
        mProbe.ClearCalls();
    }
    void TearDown() override
    {
        // The object goes first, while the controllers attached to it and the state it was set up
        // on still exist.
        mNoise.reset();
        // Deleting a null pointer does nothing, so this also suits a test that did not call
        // LoadStitches.
        delete mSound->m_pSTICH_Playback;
        mSound->m_pSTICH_Playback = nullptr;
        Withdraw(mStitchBlock);
        Plexo::gSORQ_StichCollisionHandle = Plexo::ClassHandle{};
        mWheel.reset();
        mState->m_pCar = nullptr;
        mState.reset();
        g_ActiveCtlStates = 0;
        Withdraw(mBlock);
        Plexo::gFX_ROADNOISEHandle = Plexo::gFX_ROADNOISE_TRANSHandle = Plexo::ClassHandle{};
        // The surfaces are shut down while the vault that describes them is still loaded.
        SimSurface::ShutdownSystem();
        mLoader.reset();
        CarSfxTest::TearDown();
    }
    // A surface by name, or by key for "#" and 8 hex digits.
    static SimSurface Surface(const char *name)
    {
        // "#D929E923" becomes the key 0xD929E923 directly, while "asphalt" is hashed; std::stoul
        // throws when no hex digits follow the mark.
        const unsigned int key =
            name[0] == '#' ? static_cast<unsigned int>(std::stoul(name + 1, nullptr, 16)) : Attrib::StringToKey(name);
        return SimSurface(key);
    }

    void MakeNoise(bool withWheel = true)
    {
        mNoise.reset(new ("test: road noise") CARSFX_RoadNoise);
        mNoise->SetupSFX(mState.get());
        // The object lists the controller types it wants and ends the list with a negative one. A
        // type other than the wheel or the right position gets the left position, so a new type
        // needs its own case here.
        for (int i = 0; mNoise->GetController(i) >= 0; ++i)
        {
            const int type = mNoise->GetController(i);
            SFXCTL *c = type == SFXCTL_WHEEL          ? (withWheel ? static_cast<SFXCTL *>(mWheel.get()) : nullptr)
                        : type == SFXCTL_3DRIGHTWHEEL ? static_cast<SFXCTL *>(&mRightPos)
                                                      : static_cast<SFXCTL *>(&mLeftPos);
            // A wheel left out on purpose is not attached at all, and InitSFX below then leaves
            // the object disabled.
            if (c != nullptr)
                mNoise->AttachController(c);
        }
        mNoise->SetInputsPtr(mIn);
        mNoise->SetOutputsPtr(mOut);
        mNoise->InitSFX();
    }
    // A velocity the car reads as exactly mph miles per hour.
    static float VelocityForMPH(float mph)
    {
        float v = mph / 2.23699f;
        // Dividing by 2.23699 and multiplying again need not give back the same float, and a
        // product just under 60 could truncate to a different level. So v moves to the
        // neighbouring float, up when the product is too small and down otherwise, for at most 64
        // steps.
        for (int i = 0; i < 64 && Sound::ExactLength(bVector3{v, 0.0f, 0.0f}) * 2.23699f != mph; ++i)
            v = std::nextafter(v, Sound::ExactLength(bVector3{v, 0.0f, 0.0f}) * 2.23699f < mph ? 1e9f : 0.0f);
        return v;
    }
    // Both sides of the wheel controller (and the car's wheels) move onto surface name.
    void Drive(int side, const char *name)
    {
        // One call moves one side: 0 is the left with wheels 0 and 3, 1 the right with wheels 1
        // and 2. The old surface has to be saved before the new one is set, as the difference
        // between them is the crossing.
        SimSurface &now = side == 0 ? mWheel->LeftSideTerrain : mWheel->RightSideTerrain;
        SimSurface &before = side == 0 ? mWheel->PrevLeftSideTerrain : mWheel->PrevRightSideTerrain;
        before = now;
        now = Surface(name);
        const int wheels[2][2] = {{0, 3}, {1, 2}};
        for (int w : wheels[side])
        {
            mCar->mWheel[w].mPrevTerrainType = mCar->mWheel[w].mTerrainType;
            mCar->mWheel[w].mTerrainType = Surface(name);
        }
    }
    // The next update with nothing crossing.
    void Settle()
    {
        mWheel->PrevLeftSideTerrain = mWheel->LeftSideTerrain;
        mWheel->PrevRightSideTerrain = mWheel->RightSideTerrain;
        for (Sound::Wheel &w : mCar->mWheel)
        {
            // The blown state is settled too, or a wheel that was spiked once would count as newly
            // spiked in each later update.
            w.mPrevTerrainType = w.mTerrainType;
            w.mPrevBlownState = w.mBlownState;
        }
    }
    void Frame()
    {
        mNoise->UpdateParams(1.0f / 60.0f);
        mNoise->ProcessUpdate();
    }
    // The words of the last member data the library got for instance number of class name.
    std::vector<int> Sent(const std::string &name, int number) const
    {
        // The colon closes the number, so that asking for instance 1 does not also match instance
        // 10.
        const std::string head = "member data " + name + " #" + std::to_string(number) + ":";
        std::vector<int> words;
        for (const std::string &text : mProbe.CallTexts())
        {
            if (text.rfind(head, 0) != 0)
                continue;
            // Each later match replaces the words of the one before, which leaves the last message
            // sent.
            words.clear();
            std::istringstream in(text.substr(head.size()));
            for (int w; in >> w;)
                words.push_back(w);
        }
        return words;
    }

    // The stitch playback with two collision stitches loaded (the second of 3 samples), the
    // stitch classes published and watched.
    void LoadStitches()
    {
        mSound->m_pSTICH_Playback = new ("test: STICH_PlayBack") cSTICH_PlayBack;
        Publish(mStitchBlock, "STITCH", {"SORQ_StichCollision", "SORQ_StichWoosh", "SORQ_StichStatic"});
        mProbe.WatchClass(Plexo::SORQ_StichCollisionId, 10);
        testsupport::StitchContainerDesc desc;
        // The sample counts differ, so the number of instances created tells which of the two
        // stitches was played.
        for (int samples : {1, 3})
        {
            testsupport::StitchDesc stitch;
            stitch.type = STICH_TYPE_COLLISION;
            for (int i = 0; i < samples; ++i)
            {
                testsupport::StitchSampleDesc sample;
                sample.sample = static_cast<uint8_t>(i);
                sample.type = STICH_TYPE_COLLISION;
                stitch.samples.push_back(sample);
            }
            desc.stitches.push_back(stitch);
        }
        const std::vector<uint8_t> bytes = testsupport::WriteStitchContainer(desc);
        // The bytes are copied into 32-bit words so that the chunk header is aligned. The size is
        // rounded up, 10 bytes taking 3 words, and the member keeps the container in memory after
        // this helper returns.
        mContainer.assign(bytes.size() / 4 + 1, 0u);
        memcpy(mContainer.data(), bytes.data(), bytes.size());
        ASSERT_EQ(LoaderSoundStichs(reinterpret_cast<bChunk *>(mContainer.data())), 1);
    }

    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::vector<uint8_t> mBlock;
    std::vector<uint8_t> mStitchBlock;
    std::vector<uint32_t> mContainer;
    std::unique_ptr<JVXTunerCar> mState;
    std::optional<JVX_CarState> mCar;
    std::unique_ptr<SFXCTL_Wheel> mWheel;
    SFXCTL_3DLeftWheelPos mLeftPos;
    SFXCTL_3DRightWheelPos mRightPos;
    std::unique_ptr<CARSFX_RoadNoise> mNoise;
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};
};

TEST_F(RoadNoiseTest, StartsAWetLayerPerSideAndPlacesTheSidesAtTheWheelPoints)
{
    MakeNoise();
    EXPECT_TRUE(mNoise->IsEnabled());
    EXPECT_EQ(mIn[SndBase::kConnectedWord], 1);
    EXPECT_EQ(mLeftPos.m_pV3ObjPos, &mWheel->v3NewPosLeft);
    EXPECT_EQ(mRightPos.m_pV3ObjPos, &mWheel->v3NewPosRight);
    EXPECT_EQ(mLeftPos.m_pV3ObjVel, nullptr);
    EXPECT_EQ(CountCalls(mProbe, "create FX_ROADNOISE #"), 2);
    const std::vector<int> wet = Sent("FX_ROADNOISE", 1);
    EXPECT_EQ(wet, (std::vector<int>{4, 0, 0, 0, 0, 0, 0, 25000, 0, 32767, 0}));
    EXPECT_EQ(mNoise->LoopID[0], FXROADNOISE_LOOP_NONE);

    // Restarted: still one layer per side; destroyed: everything let go.
    const int live = LiveSlots();
    // The slot count was taken with the object running, so an equal count after a second InitSFX
    // shows that the old layers were let go and not just overwritten.
    mNoise->InitSFX();
    EXPECT_EQ(LiveSlots(), live);
    mNoise->Detach();
    // Two releases come from the restart, which drops the first pair of wet layers, and two from
    // Detach, which drops the second.
    EXPECT_EQ(CountCalls(mProbe, "release FX_ROADNOISE #"), 4);
    EXPECT_EQ(LiveSlots(), live - 4);
}

TEST_F(RoadNoiseTest, WithoutAWheelControllerTheObjectIsSilent)
{
    MakeNoise(false);
    EXPECT_FALSE(mNoise->IsEnabled());
    Drive(0, "asphalt");
    Frame();
    // Without " #" the prefix matches FX_ROADNOISE_TRANS as well, so this rules out wet layers,
    // loops and transitions alike.
    EXPECT_EQ(CountCalls(mProbe, "create FX_ROADNOISE"), 0);
}

TEST_F(RoadNoiseTest, SpeedSetsLevelAndPitchAndTheBoostsAreCapped)
{
    MakeNoise();
    const struct
    {
        // At 30 mph the base is 13999 and 2400. A traction of 0.2 on each of a side's two wheels
        // adds 0.4 x 0.5 x 0.1 = 0.02 to the level, 13999 x 1.02 = 14278, and 0.03 to the pitch,
        // 2400 x 1.03 = 2472. At 100 mph with both boosts at their caps the pitch would pass 6000
        // and is held there.
        float mph, slip, traction;
        int level, pitch;
    } rows[] = {
        {0.0f, 0.0f, 0.0f, 0, 1500},
        {100.0f, 0.0f, 0.0f, 32000, 4500}, // the base, 32499, is above the cap already
        {60.0f, 0.0f, 0.0f, 27999, 3300},
        {60.0f, 10.0f, 0.0f, 30798, 3630}, // slip x 0.01 on both
        {100.0f, 1000.0f, 4.0f, 32000, 6000},
        {200.0f, 0.0f, 0.0f, 17999, 4500},
        {125.0f, 0.0f, 0.0f, 28499, 4500}, // half way from 100 to 150 mph
        {30.0f, 1000.0f, 0.0f, 16098, 2880}, // the slip's caps, 0.15 and 0.2, below the level's
        {30.0f, 0.0f, 0.2f, 14278, 2472},    // a side's traction (two wheels) x 0.5 x 0.1 and x 0.15
        {30.0f, 0.0f, 4.0f, 15398, 2760},    // the traction's caps, 0.1 and 0.15
    };
    // The graph gives 32500 and the scaling makes it 32499. The other levels lose one in the same
    // way, hence 27999 at 60 mph.
    EXPECT_EQ((static_cast<int>(RoadNoiseVolGraph.GetValue(100.0f)) * 32767) >> 15, 32499);
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.mph);
        mCar->mVel0 = {VelocityForMPH(row.mph), 0.0f, 0.0f};
        // The left slip lies along x and the right along y, yet both sides must come out equal:
        // the length of the slip counts, not its direction.
        mWheel->m_bvTotalLeftWheelSlip = {row.slip, 0.0f};
        mWheel->m_bvTotalRightWheelSlip = {0.0f, row.slip};
        for (float &t : mWheel->m_fWheelTractionMag)
            t = row.traction;
        // Called directly, so the levels are checked before any surface, mixer input or ground
        // contact is applied to them.
        mNoise->GenerateRoadNoise();
        EXPECT_EQ(mNoise->m_nLTRoadNoiseVol, row.level);
        EXPECT_EQ(mNoise->m_nRTRoadNoiseVol, row.level);
        EXPECT_EQ(mNoise->m_nLTRoadNoisePitch, row.pitch);
        EXPECT_EQ(mNoise->m_nRTRoadNoisePitch, row.pitch);
    }
}

TEST_F(RoadNoiseTest, ASurfaceChangeSwapsTheLoopAndRaisesTheTrigger)
{
    MakeNoise();
    mCar->mVel0 = {VelocityForMPH(60.0f), 0.0f, 0.0f};
    SetInput(mIn, eVOL_ROADNOISE_ASHPHALT, 16384);
    Drive(0, "asphalt");
    Frame();
    EXPECT_EQ(mOut[eTRIG_ROADNOISE_TRANSITION], 32767);
    EXPECT_EQ(mNoise->LoopID[0], FXROADNOISE_LOOP_ASHPHALT00);
    EXPECT_EQ(mNoise->LoopID[1], FXROADNOISE_LOOP_NONE);
    // Numbers 1 and 2 are the wet layers made by InitSFX, so the asphalt loop is number 3.
    ASSERT_EQ(CountCalls(mProbe, "create FX_ROADNOISE #3"), 1);
    std::vector<int> loop = Sent("FX_ROADNOISE", 3);
    ASSERT_EQ(loop.size(), 11u);
    EXPECT_EQ(loop[0], 5);
    EXPECT_EQ(loop[1], 13999) << "27999 at half the asphalt level";
    EXPECT_EQ(loop[2], 3300);
    EXPECT_EQ(loop[3], 0x4000);
    EXPECT_EQ(loop[5], 0);
    EXPECT_EQ(loop[10], 32767);
    // The wet layer: the wet-road input over 24000 of the level.
    EXPECT_EQ(Sent("FX_ROADNOISE", 1)[1], (((27999 * 24000) >> 15) * 32767) >> 15);

    // Another surface with the same loop keeps it; the trigger lasts one update.
    Settle();
    Drive(0, "asphalt2");
    Frame();
    EXPECT_EQ(mOut[eTRIG_ROADNOISE_TRANSITION], 0);
    EXPECT_EQ(CountCalls(mProbe, "create FX_ROADNOISE #"), 3);

    // The left side in the air: the loop runs on at level 0.
    Settle();
    // The loop is muted but not released, so it need not be created again when the wheels come
    // back down.
    mWheel->LeftSideTouchingGround = false;
    Frame();
    EXPECT_EQ(Sent("FX_ROADNOISE", 3)[1], 0);
    EXPECT_EQ(CountCalls(mProbe, "release FX_ROADNOISE #3"), 0);

    // A surface without a loop silences the side; the marked surface sets the secondary noise.
    mWheel->LeftSideTouchingGround = true;
    Drive(0, "void");
    Frame();
    EXPECT_EQ(CountCalls(mProbe, "release FX_ROADNOISE #3"), 1);
    EXPECT_EQ(mNoise->m_pRoadNoiseControl[0], nullptr);
    Settle();
    // Number 3 was released on the surface without a loop, so this loop is a new instance, number
    // 4.
    Drive(0, "#D929E923");
    Frame();
    loop = Sent("FX_ROADNOISE", 4);
    ASSERT_EQ(loop.size(), 11u);
    EXPECT_EQ(loop[0], FXROADNOISE_LOOP_METAL);
    EXPECT_EQ(loop[5], 1);
}

TEST_F(RoadNoiseTest, TransitionsFollowTheSurfacesUnlessEitherSaysDontPlay)
{
    MakeNoise();
    mCar->mVel0 = {VelocityForMPH(60.0f), 0.0f, 0.0f};
    SetInput(mIn, eVOL_ROADNOISE_TRANSITION, 16384);
    // Returns the number of transitions created since the test began, not just by this crossing;
    // an unchanged count therefore means that the crossing was silent.
    const auto cross = [this](const char *name)
    {
        Drive(0, name);
        Frame();
        Settle();
        return CountCalls(mProbe, "create FX_ROADNOISE_TRANS");
    };
    EXPECT_EQ(cross("asphalt"), 0) << "neither a leaving nor an arriving sound";
    EXPECT_EQ(cross("curb"), 0);

    // Off the curb: no arrival sound on asphalt, so the curb's leaving sound.
    ASSERT_EQ(cross("asphalt"), 1);
    std::vector<int> t = Sent("FX_ROADNOISE_TRANS", 1);
    ASSERT_EQ(t.size(), 11u);
    EXPECT_EQ(t[0], FXROADNOISE_TRANSITION_CURBOFF);
    // The 15500 becomes 15499 at full scale, and the half-open transition input brings it to 7749.
    EXPECT_EQ(t[1], (16384 * ((15500 * 32767) >> 15)) >> 15);
    EXPECT_EQ(t[2], 4400);
    EXPECT_EQ(t[3], 0x4000);
    EXPECT_EQ(t[4], 1);
    EXPECT_EQ(mNoise->TransitionVol[0], t[1]);

    // Onto a surface without attributes: its arrival reads as curb-on, and replaces the last one.
    ASSERT_EQ(cross("gravel"), 2);
    EXPECT_EQ(Sent("FX_ROADNOISE_TRANS", 2)[0], FXROADNOISE_TRANSITION_CURBON);
    EXPECT_EQ(CountCalls(mProbe, "release FX_ROADNOISE_TRANS #1"), 1) << "one transition per side at a time";

    // Grass says not to play, though gravel's leaving sound would.
    EXPECT_EQ(cross("grass"), 2);
    // In the air nothing plays.
    mWheel->LeftSideTouchingGround = false;
    // Gravel's arrival would sound on the ground, as it did above. Settle then uses the crossing
    // up, so it does not play later when the side lands.
    EXPECT_EQ(cross("gravel"), 2);

    // The pitch rises from 3600 at 12 mph to 4400 at 60.
    mWheel->LeftSideTouchingGround = true;
    // Half way from 12 to 60 mph is 36, which gives 3600 + 800 / 2 = 4000; 5 and 80 lie outside
    // the range and take its end values. Asphalt and gravel alternate so that each crossing has a
    // sound, leaving or arriving.
    const struct
    {
        float mph;
        const char *onto;
        int pitch;
    } speeds[] = {{5.0f, "asphalt", 3600}, {36.0f, "gravel", 4000}, {80.0f, "asphalt", 4400}};
    // Two transitions exist already. The running count is also the number of the newest instance,
    // so Sent below reads the one just made.
    int played = 2;
    for (const auto &row : speeds)
    {
        mCar->mVel0 = {VelocityForMPH(row.mph), 0.0f, 0.0f};
        ASSERT_EQ(cross(row.onto), ++played) << row.mph;
        EXPECT_EQ(Sent("FX_ROADNOISE_TRANS", played)[2], row.pitch) << row.mph;
    }
}

TEST_F(RoadNoiseTest, ASpikeStripUnderBothLeftWheelsPlaysOneSpikeForTheLeft)
{
    MakeNoise();
    SetInput(mIn, eVOL_ROADNOISE_SPIKE, 32767);
    // State 1 is a spiked tyre. The previous states stay at 0, so both wheels change in the same
    // update and still have to share one sound.
    mCar->mWheel[0].mBlownState = mCar->mWheel[3].mBlownState = 1;
    Frame();
    ASSERT_EQ(CountCalls(mProbe, "create FX_ROADNOISE_TRANS"), 1);
    std::vector<int> t = Sent("FX_ROADNOISE_TRANS", 1);
    EXPECT_EQ(t[0], FXROADNOISE_TRANSITION_SPIKESTRIP);
    EXPECT_EQ(t[1], (32767 * ((26000 * 32767) >> 15)) >> 15);
    EXPECT_EQ(t[3], 0x4000);
    EXPECT_EQ(mNoise->m_pTransition[1], nullptr);

    // Still spiked next update: nothing new; then blown on the right.
    Settle();
    Frame();
    EXPECT_EQ(CountCalls(mProbe, "create FX_ROADNOISE_TRANS"), 1);
    // Wheel 2 is on the right and state 2 is a blown tyre; the left side is already settled, so
    // the one new instance belongs to the right.
    mCar->mWheel[2].mBlownState = 2;
    Frame();
    ASSERT_EQ(CountCalls(mProbe, "create FX_ROADNOISE_TRANS"), 2);
    EXPECT_EQ(Sent("FX_ROADNOISE_TRANS", 2)[0], FXROADNOISE_TRANSITION_BLOWN);
    // A full level passes through two scalings and loses one in each: 32767, 32766, 32765.
    EXPECT_EQ(Sent("FX_ROADNOISE_TRANS", 2)[1], (32767 * ((32767 * 32767) >> 15)) >> 15);
}

TEST_F(RoadNoiseTest, APlayingTransitionIsSilencedWhilePaused)
{
    MakeNoise();
    mCar->mWheel[0].mBlownState = 1;
    Frame();
    ASSERT_NE(mNoise->m_pTransition[0], nullptr);
    // Without this the spike would count as new again in the paused update, and the test would not
    // be looking at a transition already playing.
    Settle();
    g_ActiveCtlStates = 1u << SNDSTATE_PAUSE;
    Frame();
    const std::vector<int> t = Sent("FX_ROADNOISE_TRANS", 1);
    EXPECT_EQ(t[1], 0);
    // The paused transition is sent a fixed pitch of 4096 along with level 0, and instance 1 is
    // still the one receiving it.
    EXPECT_EQ(t[2], 4096);
}
TEST_F(RoadNoiseTest, TheStitchedSurfacePlaysTheStitchedLoopAtTheSideLevel)
{
    LoadStitches();
    MakeNoise();
    mCar->mVel0 = {VelocityForMPH(60.0f), 0.0f, 0.0f};
    SetInput(mIn, eVOL_ROADNOISE_STITCH_LOOP, 16384);
    Drive(0, "rumble");
    Frame();
    ASSERT_NE(mNoise->m_pStitchLoopControl[0], nullptr);
    EXPECT_EQ(mNoise->m_pRoadNoiseControl[0], nullptr);
    EXPECT_EQ(mNoise->LoopID[0], FXROADNOISE_LOOP_STITCH_LOOP);
    // Frame only starts the stitched loop; its samples are created when the stitch playback has
    // its own update.
    mSound->m_pSTICH_Playback->Update(1.0f / 60.0f);
    EXPECT_EQ(CountCalls(mProbe, "create SORQ_StichCollision #"), 3) << "the loop's stitch, three samples";

    // The samples follow the side's level through the loop's updates.
    Settle();
    Frame();
    const std::vector<int> sample = carsfxtest::LastMemberData(mProbe, "SORQ_StichCollision");
    ASSERT_EQ(sample.size(), 10u);
    // The side's 27999 at half the stitch-loop input is 13999, and the sample's full volume scales
    // that to 13998.
    EXPECT_EQ(sample[2], (32767 * ((27999 * 16384) >> 15)) >> 15);

    // Off the stitched surface onto one without a loop: the stitch goes with it.
    Drive(0, "void");
    Frame();
    EXPECT_EQ(mNoise->m_pStitchLoopControl[0], nullptr);
    // The three samples created above are released together with the loop that played them.
    EXPECT_EQ(CountCalls(mProbe, "release SORQ_StichCollision #"), 3);
}
} // namespace
