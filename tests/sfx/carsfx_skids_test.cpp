/*
 * Tests the tyre skid sound and the engine sputter sound of a player car against the real sound
 * library. The fixture builds a small attribute database with surfaces and one engine, publishes
 * the sound classes and owns the car state. MakeSkids and MakeChatter then wire up one object in a
 * fixed order: setup, controllers, mixer blocks, start. Tests change the car, the wheels or the
 * mixer inputs, step the object and compare the words sent, along with the levels written back to
 * the mixer block. Both drift flags are globals, saved and restored around each test.
 */
#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "camera/cubic_camera_mover.h"
#include "carsfx_fixture.h"
#include "carsfx_probe_log.h"
#include "sfx/carsfx_skids.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxctl_shifting.h"
#include "sfx/sfxctl_wheel.h"
#include "sim/sim_surface.h"
#include "support/vault_writer.h"
#include "track/world_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using carsfxtest::CountCalls;
using carsfxtest::LastMemberData;

// A player car state over the real sound library with surfaces that carry skid types ("asphalt"
// 2, "gravel" 4, "ice" 9, "grass" none) and an engine description (CarID 120, Vol_Sputters 40000),
// the banks' FX_SKID, CAR_Sputter and CAR_SputOutput published.
class TyreAndSputterTest : public carsfxtest::CarSfxTest
{
  protected:
    void SetUp() override
    {
        CarSfxTest::SetUp();
        // The tables are needed by the pitch conversion the tests compare against, so they are
        // built before any sound object exists.
        KRZMixShape::InitTables();
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        schema.Class("simsurface").Field("Aud_Skid_Type", "int");
        schema.Class("engineaudio")
            .LayoutSize(Attrib::Gen::engineaudio::GetLayoutSize())
            .Field("CarID", "int")
            .Field("Vol_Sputters", "int");
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("simsurface").ExportClass("engineaudio");
        db.Collection("simsurface", "null");
        db.Collection("simsurface", "unknown");
        // Grass has no skid type on purpose; it must later be sent as 0. Ice gets 9 so that the
        // upper limit of 5 can be seen at work.
        db.Collection("simsurface", "grass");
        db.Collection("simsurface", "asphalt").Set("Aud_Skid_Type", 2);
        db.Collection("simsurface", "gravel").Set("Aud_Skid_Type", 4);
        db.Collection("simsurface", "ice").Set("Aud_Skid_Type", 9);
        // Both values lie beyond what the sound class accepts: a CarID of 120 is sent as 100, and
        // a volume level of 40000 can push the product past 32767.
        db.Collection("engineaudio", "v8").Set("CarID", 120).Set("Vol_Sputters", 40000);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);
        // The surface system starts once the database is loaded, and TearDown stops it before the
        // database goes.
        SimSurface::InitSystem();
        Publish(mSkidBlock, "MAIN", {"FX_SKID"});
        Publish(mSputterBlock, "ENGINE", {"CAR_Sputter", "CAR_SputOutput"});
        // The word counts, 22 and 11, set how much of each send is recorded and match the sizes
        // checked in the tests.
        mProbe.WatchClass(Plexo::FX_SKIDId, 22);
        mProbe.WatchClass(Plexo::CAR_SputterId, 11);

        mState.reset(new ("test: state") JVXTunerCar);
        mState->m_eStateType = eMM_PLAYERCAR;
        mCar.emplace(Sound::CONTEXT_PLAYER);
        mState->m_pCar = &*mCar;
        mState->mEngineInfo = Attrib::Gen::engineaudio(
            Attrib::FindCollection(Attrib::StringToKey("engineaudio"), Attrib::StringToKey("v8")));
        mWheel.reset(new ("test: wheel") SFXCTL_Wheel);
        mWheel->SetupSFX(mState.get());
        mSavedRace = TheRaceParameters.bDriftRaceFlag;
        mSavedTweak = g_tweakIsDriftRace;
        // Forgets the calls made during setup, so a count of 1 after MakeChatter means the send
        // made by its start.
        mProbe.ClearCalls();
    }
    void TearDown() override
    {
        // The sound objects and the wheel controller were set up with this car state, so they are
        // deleted before it.
        mSkids.reset();
        mChatter.reset();
        mWheel.reset();
        mState->m_pCar = nullptr;
        mState.reset();
        TheRaceParameters.bDriftRaceFlag = mSavedRace;
        g_tweakIsDriftRace = mSavedTweak;
        Withdraw(mSkidBlock);
        Withdraw(mSputterBlock);
        // The handles are globals that were filled from the published blocks. They are reset so
        // the next test does not start with handles to withdrawn classes.
        Plexo::gFX_SKIDHandle = Plexo::gCAR_SputterHandle = Plexo::gCAR_SputOutputHandle = Plexo::ClassHandle{};
        SimSurface::ShutdownSystem();
        mLoader.reset();
        CarSfxTest::TearDown();
    }
    static SimSurface Surface(const char *name) { return SimSurface(Attrib::StringToKey(name)); }

    // A player skids object with its wheel controller and both side controllers, started.
    void MakeSkids()
    {
        mSkids.reset(new ("test: skids") CARSFX_Skids);
        mSkids->SetupSFX(mState.get());
        // The object names the controllers it wants by index, and -1 ends the list. Each is
        // attached by its type, so the order of the list does not matter here.
        for (int i = 0; mSkids->GetController(i) >= 0; ++i)
        {
            const int type = mSkids->GetController(i);
            mSkids->AttachController(type == SFXCTL_WHEEL          ? static_cast<SFXCTL *>(mWheel.get())
                                     : type == SFXCTL_3DRIGHTWHEEL ? static_cast<SFXCTL *>(&mRightPos)
                                                                   : static_cast<SFXCTL *>(&mLeftPos));
        }
        mSkids->SetInputsPtr(mIn);
        mSkids->SetOutputsPtr(mOut);
        // Starting comes last because it already creates the instance and sends data, using the
        // controllers and mixer blocks set above.
        mSkids->InitSFX();
    }
    std::vector<int> SkidFrame()
    {
        mSkids->ProcessUpdate();
        // Writes the levels the mixer reads, which tests look up in mOut after the call. The
        // returned words are the last ones sent in either step.
        mSkids->UpdateMixerOutputs();
        return LastMemberData(mProbe, "FX_SKID");
    }
    void MakeChatter()
    {
        mChatter.reset(new ("test: chatter") CARSFX_SparkChatter);
        mChatter->SetupSFX(mState.get());
        mChatter->AttachController(&mShifting);
        mChatter->SetInputsPtr(mIn);
        mChatter->SetOutputsPtr(mOut);
        mChatter->InitSFX();
    }

    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::vector<uint8_t> mSkidBlock;
    std::vector<uint8_t> mSputterBlock;
    std::unique_ptr<JVXTunerCar> mState;
    std::optional<JVX_CarState> mCar;
    std::unique_ptr<SFXCTL_Wheel> mWheel;
    SFXCTL_3DLeftWheelPos mLeftPos;
    SFXCTL_3DRightWheelPos mRightPos;
    SFXCTL_Shifting mShifting;
    std::unique_ptr<CARSFX_Skids> mSkids;
    std::unique_ptr<CARSFX_SparkChatter> mChatter;
    // Both blocks start at zero, so a word a test has not set reads as 0.
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};
    bool mSavedRace = false;
    bool mSavedTweak = false;
};

TEST_F(TyreAndSputterTest, SkidsAskForTheWheelsAndPlaceEachSideAtItsWheelPoint)
{
    MakeSkids();
    EXPECT_EQ(mSkids->GetController(0), SFXCTL_WHEEL);
    EXPECT_EQ(mSkids->GetController(1), SFXCTL_3DRIGHTWHEEL);
    EXPECT_EQ(mSkids->GetController(2), SFXCTL_3DLEFTWHEEL);
    EXPECT_EQ(mSkids->GetController(3), -1);
    // The controller holds the address of the wheel's own point and not a copy, so it follows the
    // wheel without being told. The wheel must therefore outlive its use.
    EXPECT_EQ(mRightPos.m_pV3ObjPos, &mWheel->v3NewPosRight);
    EXPECT_EQ(mLeftPos.m_pV3ObjPos, &mWheel->v3NewPosLeft);
    EXPECT_EQ(mRightPos.m_pV3ObjVel, nullptr);

    CARSFX_TrafficSkids traffic;
    // The traffic variant asks for the wheel controller alone and so gets no separate left and
    // right placement.
    EXPECT_EQ(traffic.GetController(0), SFXCTL_WHEEL);
    EXPECT_EQ(traffic.GetController(1), -1);
}

TEST_F(TyreAndSputterTest, TheSkidTypeFollowsTheDriftFlagsAtEachStart)
{
    const struct
    {
        bool race, tweak;
        int type;
    } rows[] = {{false, false, 0}, {true, false, 1}, {false, true, 1}, {true, true, 1}};
    // Either flag alone is enough for type 1. A new object is made for each row because the type
    // is chosen when the object starts.
    for (const auto &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.race << row.tweak);
        TheRaceParameters.bDriftRaceFlag = row.race;
        g_tweakIsDriftRace = row.tweak;
        MakeSkids();
        EXPECT_EQ(mSkids->SkidType, row.type);
        const std::vector<int> sent = LastMemberData(mProbe, "FX_SKID");
        ASSERT_EQ(sent.size(), 22u);
        EXPECT_EQ(sent[4], row.type);
        EXPECT_EQ(sent[18], 25000);
        EXPECT_EQ(sent[20], 32767);
        EXPECT_TRUE(mSkids->IsEnabled());
    }
    // Restarted without a detach: still one instance.
    const int live = LiveSlots();
    // Starting twice must reuse or replace the instance; an equal slot count rules out a second
    // one left behind.
    mSkids->InitSFX();
    EXPECT_EQ(LiveSlots(), live);
    mSkids->Detach();
    EXPECT_EQ(mSkids->m_pSkidControl, nullptr);
    EXPECT_EQ(LiveSlots(), live - 2);
}

TEST_F(TyreAndSputterTest, SkidsSendMixerLevelsSurfaceSpeedSteerAndSaturatedSlip)
{
    MakeSkids();
    SetInput(mIn, eVOL_SKIDS_LEFT_FWD, 1000);
    SetInput(mIn, eVOL_SKIDS_LEFT_SIDE, 2000);
    SetInput(mIn, eVOL_SKIDS_LEFT_BACK, 3000);
    SetInput(mIn, eVOL_SKIDS_REVERB, 4000);
    SetInput(mIn, eAZI_SKIDS_LEFT, 0x8000);
    // A distinctive value on an input the sound should ignore: if it were read, 7777 would turn up
    // in place of one of the left-side levels.
    SetInput(mIn, 0, 7777); // a right-side input, not read
    mCar->mVel0 = {30.0f, 0.0f, 0.0f};
    mCar->mUndersteer = 2000.0f;
    mCar->mOversteer = -5.0f;
    mWheel->LeftSideTerrain = Surface("asphalt");
    mWheel->RightSideTerrain = Surface("gravel");
    // Wheels 0 and 1 share a slip beyond the limit and wheels 2 and 3 differ, so the first pair
    // tests the clamp and the second the averaging.
    const bVector2 slip[4] = {{2000.0f, -2000.0f}, {2000.0f, -2000.0f}, {100.0f, 51.0f}, {300.0f, 0.0f}};
    for (int i = 0; i < 4; ++i)
    {
        mWheel->m_NormWheelSlip[i] = slip[i];
        mWheel->m_fLoad[i] = 600.0f;
    }
    std::vector<int> sent = SkidFrame();
    ASSERT_EQ(sent.size(), 22u);
    EXPECT_EQ(sent[0], 1000);
    EXPECT_EQ(sent[1], 2000);
    EXPECT_EQ(sent[2], 3000);
    EXPECT_EQ(sent[21], 4000);
    EXPECT_EQ(sent[3], 0x8000);
    EXPECT_EQ(sent[5], KRZMixShape::GetIntPitchMultFromCents(0));
    // 30 m/s is about 67.1 mph, and the fraction is dropped.
    EXPECT_EQ(sent[7], 67); // 30 m/s in mph, truncated
    // Understeer of 2000 is held at 1023, and the negative oversteer sent in the next word is
    // raised to 0.
    EXPECT_EQ(sent[9], 1023);
    EXPECT_EQ(sent[10], 0);
    EXPECT_EQ(sent[11], 4) << "the larger side";
    EXPECT_EQ(sent[12], 1023);
    EXPECT_EQ(sent[13], -1023);
    EXPECT_EQ(sent[14], 600);
    // The average of 100 and 300 from wheels 2 and 3.
    EXPECT_EQ(sent[15], 200);
    EXPECT_EQ(sent[16], 25); // (51 + 0) / 2 truncated
    EXPECT_EQ(sent[17], 600);
    // 32736 is 32 x 1023, the highest slip level. Words 0 and 2 get there in a single update,
    // unlike words 1 and 3, which climb in steps.
    EXPECT_EQ(mOut[0], 32736);
    EXPECT_EQ(mOut[2], 32736);

    // A car past 1000 mph sends 1000.
    mCar->mVel0 = {500.0f, 0.0f, 0.0f};
    // 500 m/s is roughly 1118 mph, so this reaches the limit.
    EXPECT_EQ(SkidFrame()[7], 1000);
    mCar->mVel0 = {30.0f, 0.0f, 0.0f};

    // Surfaces: one above the range, and none with a skid type.
    mWheel->RightSideTerrain = Surface("ice");
    EXPECT_EQ(SkidFrame()[11], 5);
    mWheel->LeftSideTerrain = mWheel->RightSideTerrain = Surface("grass");
    EXPECT_EQ(SkidFrame()[11], 0);

    // All four wheels in the air: no slip and no load, the rest still sent.
    mWheel->LeftSideTouchingGround = mWheel->RightSideTouchingGround = false;
    sent = SkidFrame();
    for (int i = 12; i <= 17; ++i)
        EXPECT_EQ(sent[i], 0) << i;
    EXPECT_EQ(sent[0], 1000);
    EXPECT_EQ(sent[7], 67);
    EXPECT_EQ(sent[9], 1023);

    // Either side on the ground is enough for the slip and load.
    for (const bool left : {true, false})
    {
        mWheel->LeftSideTouchingGround = left;
        mWheel->RightSideTouchingGround = !left;
        sent = SkidFrame();
        EXPECT_EQ(sent[12], 1023) << (left ? "left" : "right") << " side down";
        EXPECT_EQ(sent[14], 600) << (left ? "left" : "right") << " side down";
        EXPECT_EQ(sent[17], 600) << (left ? "left" : "right") << " side down";
    }
}

TEST_F(TyreAndSputterTest, TheSideLevelRisesIn66UpdatesAndTheOverallIn11)
{
    MakeSkids();
    // All slip is in the second component, so word 0 must stay at 0 while the sideways level
    // climbs.
    for (int i = 0; i < 4; ++i)
        mWheel->m_NormWheelSlip[i] = {0.0f, 1023.0f}; // 32 x 1023 = 32736, all sideways
    int sideAt = 0;
    int overallAt = 0;
    // Eighty updates leave room beyond the expected 66. A stored 0 means "not reached yet", so
    // each variable keeps the first update at which its level was full.
    for (int n = 1; n <= 80; ++n)
    {
        SkidFrame();
        if (sideAt == 0 && mOut[1] == 32736)
            sideAt = n;
        if (overallAt == 0 && mOut[3] == 32736)
            overallAt = n;
    }
    // The side level moves by 500 an update: 65 steps give 32500, still short of 32736, and the
    // 66th is cut off at the target.
    EXPECT_EQ(sideAt, 66);
    // The overall level moves by 3000 an update, so ten steps reach 30000 and the eleventh reaches
    // the target.
    EXPECT_EQ(overallAt, 11);
    EXPECT_EQ(mOut[0], 0);

    // And back down at the same rates.
    for (int i = 0; i < 4; ++i)
        mWheel->m_NormWheelSlip[i] = {0.0f, 0.0f};
    SkidFrame();
    // One update after the slip ends the levels are 32236 and 29736, so neither drops straight to
    // silence.
    EXPECT_EQ(mOut[1], 32736 - 500);
    EXPECT_EQ(mOut[3], 32736 - 3000);
}

TEST_F(TyreAndSputterTest, SputterMemberDataAsTheEngineAndMixerGiveThem)
{
    MakeChatter();
    EXPECT_EQ(mChatter->m_UGL, mState->GetEngineUpgradeLevel());
    // The object points at the state's own engine description, so the state has to outlive it.
    EXPECT_EQ(mChatter->m_pSweetnersData, &mState->mEngineInfo);
    EXPECT_FALSE(mChatter->IsEnabled()) << "started but never enabled";
    std::vector<int> sent = LastMemberData(mProbe, "CAR_Sputter");
    ASSERT_EQ(sent.size(), 11u);
    EXPECT_EQ(sent[0], 100) << "CarID 120 held to the class range";
    EXPECT_EQ(sent[1], mChatter->m_CarID);
    // Until the first update, just the class and the id are filled in.
    for (int i = 2; i < 11; ++i)
        EXPECT_EQ(sent[i], 0) << i;

    CARSFX_SparkChatter other;
    // The id is what ties a sputter output to its car, so two objects sharing one would react to
    // each other's sounds.
    EXPECT_NE(other.m_CarID, mChatter->m_CarID) << "each object its own id";

    mState->PhysRPM = 12000.0f;
    mState->PhysTRQ = 50.0f;
    mState->bIsAccelerating = true;
    // Set together with acceleration: words 9 and 10 are expected to be 1 for this pair and 0 once
    // both are turned off, so the test does not tell the two apart.
    mShifting.eShiftState = SHFT_UP_DISENGAGE;
    SetInput(mIn, eAZI_SPARKCHATTER, 0xFFFF);
    SetInput(mIn, eVOL_SPARKCHATTER_MAIN, 32767);
    // Data is sent although the object is not enabled, so sending here does not depend on that
    // state.
    mChatter->ProcessUpdate();
    sent = LastMemberData(mProbe, "CAR_Sputter");
    EXPECT_EQ(sent[2], 10000);
    // The product is 39998 before the limit is applied.
    EXPECT_EQ(sent[3], 32767) << "32767 x 40000 >> 15 held to the volume range";
    EXPECT_EQ(sent[4], 0xFFFF);
    EXPECT_EQ(sent[7], 512);
    EXPECT_EQ(sent[9], 1);
    EXPECT_EQ(sent[10], 1);

    mState->PhysTRQ = 200.0f;
    mState->bIsAccelerating = false;
    mShifting.eShiftState = SHFT_NONE;
    SetInput(mIn, eVOL_SPARKCHATTER_MAIN, 8192);
    mChatter->ProcessUpdate();
    sent = LastMemberData(mProbe, "CAR_Sputter");
    // 8192 x 40000 >> 15 is exactly 10000, a value below the limit that shows the plain scaling.
    EXPECT_EQ(sent[3], 10000);
    EXPECT_EQ(sent[7], 1024);
    EXPECT_EQ(sent[9], 0);
    EXPECT_EQ(sent[10], 0);
}

TEST_F(TyreAndSputterTest, ABackFireRequestInLowGearsIsATriggerOfOneUpdate)
{
    MakeChatter();
    // The request is a flag in the car state that the sound clears when it acts on it. While it
    // cannot act, the flag has to survive.
    mState->PlayBackFire = true;
    mState->CurGear = G_NEUTRAL;
    mChatter->UpdateParams(1.0f / 60.0f);
    // The single send is the one made at start; a second would mean the request was played too
    // early.
    EXPECT_EQ(CountCalls(mProbe, "member data CAR_Sputter"), 1) << "not enabled: the request waits";
    EXPECT_TRUE(mState->PlayBackFire);

    mChatter->Enable();
    mChatter->UpdateParams(1.0f / 60.0f);
    EXPECT_EQ(LastMemberData(mProbe, "CAR_Sputter")[8], 1);
    EXPECT_FALSE(mState->PlayBackFire);
    // The ordinary update sends the word as 0 again, which makes the back-fire a pulse and not a
    // lasting state.
    mChatter->ProcessUpdate();
    EXPECT_EQ(LastMemberData(mProbe, "CAR_Sputter")[8], 0);

    mState->PlayBackFire = true;
    // Two gears above first. The request is neither played nor dropped, so it is still pending
    // when the car returns to first gear below.
    mState->CurGear = G_FIRST + 2;
    const int sends = CountCalls(mProbe, "member data CAR_Sputter");
    mChatter->UpdateParams(1.0f / 60.0f);
    EXPECT_EQ(CountCalls(mProbe, "member data CAR_Sputter"), sends) << "no back-fire in a higher gear";
    EXPECT_TRUE(mState->PlayBackFire);

    mState->CurGear = G_FIRST;
    mChatter->UpdateParams(1.0f / 60.0f);
    EXPECT_EQ(LastMemberData(mProbe, "CAR_Sputter")[8], 1) << "first gear back-fires as neutral does";
    EXPECT_FALSE(mState->PlayBackFire);
}

TEST_F(TyreAndSputterTest, AnOutputOfThisCarReportsItsVolumeToTheMixer)
{
    MakeChatter();
    // A marker value: it survives the call only if the word is left unwritten when there is no
    // blip.
    mOut[0] = 1234;
    mChatter->UpdateMixerOutputs();
    EXPECT_EQ(mOut[0], 1234) << "no blip: word 0 keeps its value";
    EXPECT_EQ(mOut[2], 0);

    // The constructor client, once subscribed, follows only this car's output.
    CARSFX_SparkChatter::SparkChatOutputInstance &clients = mChatter->SparkChatOutputClients;
    // The handle is filled by hand and the client subscribed here, so the instances created next
    // are announced to it.
    Plexo::gCAR_SputOutputHandle.Set(&Plexo::CAR_SputOutputId);
    ASSERT_EQ(Plexo::Class::SubscribeConstructorFast(&Plexo::gCAR_SputOutputHandle, &clients.CreateClient), 0);
    // An id one higher than ours stands for another car's output, which must not be picked up.
    CAR_SputOutputStruct otherCar{9000, 0, mChatter->m_CarID + 1};
    Plexo::Class *other = nullptr;
    Plexo::Class::CreateInstance(&Plexo::gCAR_SputOutputHandle, &otherCar, &other);
    EXPECT_EQ(clients.m_pOutput, nullptr);
    CAR_SputOutputStruct ours{7000, 0, mChatter->m_CarID};
    Plexo::Class *output = nullptr;
    Plexo::Class::CreateInstance(&Plexo::gCAR_SputOutputHandle, &ours, &output);
    // Checked straight after creation, so the client has to be told during the CreateInstance call
    // and take the volume with it.
    EXPECT_EQ(clients.m_pOutput, output);
    EXPECT_EQ(mChatter->BlipVol, 7000);
    ours.volume = 5000;
    // A later change to the output must reach the client as well, not just the values it was
    // created with.
    output->SetMemberData(&ours);
    EXPECT_EQ(mChatter->BlipVol, 5000);
    mChatter->UpdateMixerOutputs();
    EXPECT_EQ(mOut[0], 5000);
    // Word 2 tells the mixer that a blip is playing: 0 before any output was followed, full while
    // one is.
    EXPECT_EQ(mOut[2], 32767);

    // The output ends: the clients let go of it, so it is freed.
    const int live = LiveSlots();
    output->Release();
    EXPECT_EQ(clients.m_pOutput, nullptr);
    // One slot comes back and not two, since the data struct is a local variable of this test.
    EXPECT_EQ(LiveSlots(), live - 1);
    // The other car's output was never held by the client, so the test releases it itself.
    other->Release();
}
} // namespace
