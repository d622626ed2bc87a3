/*
 * Runs one gearbox sound object through single audio frames and checks which sounds it starts,
 * which numbers reach the sound library and when the instances go away. The fixture owns the
 * object and its three controllers and keeps the mixer inputs at full, so expected volumes come
 * down to fixed-point arithmetic. A test sets engine state and request flags, runs a frame, then
 * reads the object's members or the words the probe recorded. Tests that read recorded words call
 * WatchAll before their first frame.
 */
#include "audio/mix_shape.h"
#include "carsfx_player_fixture.h"
#include "sfx/carsfx_shift.h"
#include "sfx/sfxctl_accel.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxctl_shifting.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The gearbox object with its three controllers made by hand; each test raises the shift
// controller's requests itself and clears them after the frame, as the controller does.
class ShiftSfxTest : public carsfxtest::PlayerCarSfxTest
{
  protected:
    void SetUp() override
    {
        PlayerCarSfxTest::SetUp();
        mShiftCtl.reset(new ("test: shift") SFXCTL_Shifting);
        mAccelCtl.reset(new ("test: accel") SFXCTL_AccelTrans);
        mCarPos.reset(new ("test: car position") SFXCTL_3DCarPos);
        // The sound object gets plain pointers and the fixture keeps ownership. The asserts below
        // end the setup early if a controller landed in the wrong slot, because the tests steer
        // the object through these three.
        mShift = Make<CARSFX_Shift>({mShiftCtl.get(), mAccelCtl.get(), mCarPos.get()});
        ASSERT_EQ(mShift->m_pShiftCtl, mShiftCtl.get());
        ASSERT_EQ(mShift->m_pAccelTransCtl, mAccelCtl.get());
        ASSERT_EQ(mShift->m_p3DCarPosCtl, mCarPos.get());
        // At a full input of 32767 one mixing step of the form (level x 32767) >> 15 takes off
        // just 1, so 30000 becomes 29999 and the sound's own level stays readable in the expected
        // values.
        for (int n : {eVOL_SHIFTING_UP, eVOL_SHIFTING_DOWN, eVOL_SHIFTING_ENGAGE, eVOL_SHIFTING_DISENGAGE,
                      eVOL_SHIFTING_ON, eVOL_SHIFTING_OFF, eVOL_WHINE, eVOL_BRAKEPEDAL_HIT})
            SetInput(mIn, n, 32767);
        SetInput(mIn, eAZI_SHIFTING_AZI, 0xFFFF);
    }
    void TearDown() override
    {
        // The sound object goes first because it still holds pointers to the controllers deleted
        // after it.
        mShift.reset();
        mShiftCtl.reset();
        mAccelCtl.reset();
        mCarPos.reset();
        PlayerCarSfxTest::TearDown();
    }
    // One frame with request flag raised.
    void Frame(bool SFXCTL_Shifting::*flag = nullptr)
    {
        // A null flag runs a plain frame, which is how tests let time pass without a new request.
        if (flag != nullptr)
            mShiftCtl.get()->*flag = true;
        mShift->UpdateParams(1.0f / 60.0f);
        mShift->ProcessUpdate();
        mShift->UpdateMixerOutputs();
        // The brake and whine flags describe a state that lasts, so they stay raised until the
        // test lowers them. The others are one-off requests; left raised, they would ask for a new
        // sound on the next frame.
        if (flag != nullptr && flag != &SFXCTL_Shifting::m_bBrakePedalMashed &&
            flag != &SFXCTL_Shifting::m_bShouldBeWhining)
            mShiftCtl.get()->*flag = false;
    }

    // Members are destroyed in reverse order of declaration, so keeping mShift last lets it go
    // before its controllers even without TearDown.
    std::unique_ptr<SFXCTL_Shifting> mShiftCtl;
    std::unique_ptr<SFXCTL_AccelTrans> mAccelCtl;
    std::unique_ptr<SFXCTL_3DCarPos> mCarPos;
    std::unique_ptr<CARSFX_Shift> mShift;
};

TEST_F(ShiftSfxTest, ClutchSweetenersPlayFrom7000RPMOnly)
{
    WatchAll();
    const struct
    {
        float rpm;
        bool plays;
    } rows[] = {{6999.0f, false}, {7000.0f, true}, {9500.0f, true}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.rpm);
        // Calls are cleared for each row so that the count of created sweeteners covers this row's
        // two frames alone.
        mProbe.ClearCalls();
        mState->PhysRPM = row.rpm;
        // RPM_AtShift still holds the previous row's value here. In the 7000 row that is 6999, so
        // the disengage sound has to be gated by PhysRPM for the row to pass.
        Frame(&SFXCTL_Shifting::m_bNeed_DisengageSnd);
        mShiftCtl->RPM_AtShift = row.rpm;
        Frame(&SFXCTL_Shifting::m_bNeed_EngageSnd);
        EXPECT_EQ(Created("CAR_SWTN"), row.plays ? 2 : 0);
        EXPECT_EQ(mShift->m_Disengage != nullptr, row.plays);
    }
    // The attack slope is full from 7000 RPM: 30000 of sweetener level at full mixer level. The
    // last one sent is the engage sweetener (id 1) of the 120-class car, clamped to class 100.
    const std::vector<int> sent = LastSent("CAR_SWTN");
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0], 1);
    EXPECT_EQ(sent[1], 100);
    EXPECT_EQ(sent[2], 9500);
    // Two truncating steps lead here: 30000 x 32767 >> 15 is 29999, then 32767 x 29999 >> 15 is
    // 29998.
    EXPECT_EQ(sent[3], 29998);
    EXPECT_EQ(sent[4], 65535);
}

TEST_F(ShiftSfxTest, ThrottleSweetenersFollowTheAttackSlopeAndStayWithinFullLevel)
{
    WatchAll();
    mShiftCtl->RPM_AtShift = 4000.0f; // the slope's low end: 26000
    Frame(&SFXCTL_Shifting::m_bNeed_AccelSnd);
    ASSERT_NE(mShift->m_AccelSnd, nullptr);
    EXPECT_EQ(mShift->m_AccelSnd->data.id, 1);
    // Worked through, 30000 x 26000 >> 15 is 23803 and 32767 x 23803 >> 15 is 23802. The brackets
    // matter, since each shift drops its own fraction.
    EXPECT_EQ(mShift->m_AccelSnd->data.vOL, (32767 * ((30000 * 26000) >> 15)) >> 15);
    // A sweetener level above full with the mixer at full is sent as full, never above.
    mState->mEngineInfo = Attrib::Gen::engineaudio(Find("engineaudio", "loud"));
    mShiftCtl->RPM_AtShift = 7000.0f;
    Frame(&SFXCTL_Shifting::m_bNeed_DeccelSnd);
    ASSERT_NE(mShift->m_DeccelSnd, nullptr);
    EXPECT_EQ(mShift->m_DeccelSnd->data.id, 0);
    EXPECT_EQ(LastSent("CAR_SWTN").at(3), 32767);
}

TEST_F(ShiftSfxTest, SweetenersGoOnceTheLibraryLetsGo)
{
    mState->PhysRPM = 8000.0f;
    Frame(&SFXCTL_Shifting::m_bNeed_DisengageSnd);
    ASSERT_NE(mShift->m_Disengage, nullptr);
    // Stands in for the library still using the instance. Without this reference the next plain
    // frame would release the sweetener, and the "still playing" check would fail.
    carsfxtest::PlayingReference playing(mShift->m_Disengage->mpInstance);
    Frame();
    EXPECT_NE(mShift->m_Disengage, nullptr) << "still playing";
    playing.End();
    // Counted after the playing reference has ended but before the frame that lets go, so the
    // difference belongs to that frame.
    const int live = LiveSlots();
    Frame();
    EXPECT_EQ(mShift->m_Disengage, nullptr);
    EXPECT_EQ(LiveSlots(), live - 2); // the record and the instance
}

TEST_F(ShiftSfxTest, TheClunksRPMWeightRunsOverTheCosineTable)
{
    // The range runs from 1500 RPM at entry 460 to 8000 RPM at entry 0, and values outside are
    // held to the ends. The 1500.9 row pins down that a fraction of an RPM does not move the
    // entry.
    const struct
    {
        float rpm;
        int entry;
    } rows[] = {{0.0f, 460}, {1500.0f, 460}, {1500.9f, 460}, {8000.0f, 0}, {12000.0f, 0}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.rpm);
        EXPECT_EQ(CARSFX_Shift::ShiftRPMWeight(row.rpm), g_nArrayCosTable[row.entry]);
    }
    EXPECT_EQ(g_nArrayCosTable[0], 32767);
    // 4750 is the midpoint of 1500 and 8000. The bounds demand a weight strictly between the two
    // ends without fixing which entry is used.
    EXPECT_GT(CARSFX_Shift::ShiftRPMWeight(4750.0f), g_nArrayCosTable[460]);
    EXPECT_LT(CARSFX_Shift::ShiftRPMWeight(4750.0f), 32767);
}

TEST_F(ShiftSfxTest, TheClunkIsUpOrDownByTheShiftStageAndReplacesTheLastOne)
{
    WatchAll();
    mState->PhysRPM = 8000.0f;
    mState->m_PovType = 0;
    mShiftCtl->eShiftState = SHFT_UP_DISENGAGE;
    Frame(&SFXCTL_Shifting::m_bNeed_ShiftGearSnd);
    // The volume in the next check loses 1 at each of two steps: 32767 x 32767 >> 15 is 32766, and
    // 32767 x 32766 >> 15 is 32765.
    EXPECT_EQ(mOut[eVOL_SHIFTING_UP_TRIG], 32767);
    // Up: full pattern level, full weight, full mixer level.
    EXPECT_EQ(LastSent("FX_SHIFTING_01"), (std::vector<int>{SORQ_SHIFTING_UP, 32765, 4096, 65535, 0, 1}));
    // Taken while the first clunk exists, so an equal count after the second one proves a
    // replacement and not an addition.
    const int live = LiveSlots();

    mState->PhysRPM = 1000.0f;
    mState->m_PovType = 3;
    mShiftCtl->eShiftState = SHFT_DOWN_DISENGAGE;
    Frame(&SFXCTL_Shifting::m_bNeed_ShiftGearSnd);
    EXPECT_EQ(mOut[eVOL_SHIFTING_UP_TRIG], 0);
    // 1000 RPM lies below the range, so the weight is the one at its low end. The downshift's
    // pattern level is 16384, half of full, and is weighted before the mixer level is applied.
    const int w = g_nArrayCosTable[460];
    const int down = static_cast<int>((32767LL * ((16384LL * w) >> 15)) >> 15);
    EXPECT_EQ(LastSent("FX_SHIFTING_01"), (std::vector<int>{SORQ_SHIFTING_DOWN, down, 4096, 65535, 0, 0}));
    EXPECT_EQ(LiveSlots(), live) << "the earlier clunk was released";
    EXPECT_EQ(Created("FX_SHIFTING_01"), 2);
}

TEST_F(ShiftSfxTest, OneBrakeThumpWhileTheFlagHolds)
{
    WatchAll();
    // Frame leaves this flag raised, so the object sees one long press over five frames and must
    // start a single thump. Lowering the flag for a frame drops the thump and arms the next one.
    for (int i = 0; i < 5; ++i)
        Frame(&SFXCTL_Shifting::m_bBrakePedalMashed);
    EXPECT_EQ(Created("FX_SHIFTING_01"), 1);
    ASSERT_NE(mShift->m_BrakePedal, nullptr);
    EXPECT_EQ(mShift->m_BrakePedal->data.id, SORQ_BREAKING);
    EXPECT_EQ(mShift->m_BrakePedal->data.volume, 32767);
    mShiftCtl->m_bBrakePedalMashed = false;
    Frame();
    EXPECT_EQ(mShift->m_BrakePedal, nullptr);
    Frame(&SFXCTL_Shifting::m_bBrakePedalMashed);
    EXPECT_EQ(Created("FX_SHIFTING_01"), 2);
}

TEST_F(ShiftSfxTest, TheReverseWhineFollowsRPMAndStopsWithTheFlag)
{
    WatchAll();
    mState->PhysRPM = 4000.0f; // half of the car's 8000
    Frame(&SFXCTL_Shifting::m_bShouldBeWhining);
    ASSERT_NE(mShift->m_Whine, nullptr);
    std::vector<int> sent = LastSent("CAR_WHINE");
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[1], 4000);
    // 4000 of 8000 RPM gives 32767 / 2 = 16383.5, truncated. The RPM word and the level have
    // separate limits: at 12000 RPM the first stops at 10000 and the second at 32767.
    EXPECT_EQ(sent[2], 16383);
    EXPECT_EQ(sent[3], 65535);
    EXPECT_EQ(sent[6], 25000);
    EXPECT_EQ(sent[8], 32767);
    mState->PhysRPM = 12000.0f; // past the maximum: full, never above
    Frame(&SFXCTL_Shifting::m_bShouldBeWhining);
    sent = LastSent("CAR_WHINE");
    EXPECT_EQ(sent[1], 10000);
    EXPECT_EQ(sent[2], 32767);
    EXPECT_EQ(Created("CAR_WHINE"), 1);
    // A maximum of zero must not be divided by; the level has to come out as 0 while the instance
    // stays.
    mCar->mMaxRPM = 0.0f; // no range: silent
    Frame(&SFXCTL_Shifting::m_bShouldBeWhining);
    EXPECT_EQ(LastSent("CAR_WHINE")[2], 0);
    mShiftCtl->m_bShouldBeWhining = false;
    Frame();
    EXPECT_EQ(mShift->m_Whine, nullptr);
}

TEST_F(ShiftSfxTest, PausedEverySoundIsHeldSilentUntilTheNextUpdateWritesIt)
{
    WatchAll();
    mState->PhysRPM = 8000.0f;
    mShiftCtl->RPM_AtShift = 8000.0f;
    mShiftCtl->m_bShouldBeWhining = mShiftCtl->m_bBrakePedalMashed = true;
    for (bool SFXCTL_Shifting::*flag :
         {&SFXCTL_Shifting::m_bNeed_ShiftGearSnd, &SFXCTL_Shifting::m_bNeed_DisengageSnd,
          &SFXCTL_Shifting::m_bNeed_EngageSnd, &SFXCTL_Shifting::m_bNeed_AccelSnd, &SFXCTL_Shifting::m_bNeed_DeccelSnd})
        mShiftCtl.get()->*flag = true;
    // UpdateParams is called alone so that all seven sounds exist before ProcessUpdate has touched
    // them. Frame would run the later steps as well.
    mShift->UpdateParams(0.0f);
    std::vector<Plexo::Class *> held;
    for (auto *r : {mShift->m_Disengage, mShift->m_Engage, mShift->m_AccelSnd, mShift->m_DeccelSnd})
        held.push_back(r->mpInstance);
    // These references keep the four sweeteners alive through the following updates, so their
    // records can still be read after the pause.
    std::vector<std::unique_ptr<carsfxtest::PlayingReference>> playing;
    for (Plexo::Class *c : held)
        playing.push_back(std::make_unique<carsfxtest::PlayingReference>(c));
    EXPECT_GT(mShift->m_Whine->data.vOL, 0);

    Pause(true);
    mShift->ProcessUpdate();
    for (auto *r : {mShift->m_Disengage, mShift->m_Engage, mShift->m_AccelSnd, mShift->m_DeccelSnd})
        EXPECT_EQ(r->data.vOL, 0);
    EXPECT_EQ(mShift->m_ShiftGear->data.volume, 0);
    EXPECT_EQ(mShift->m_BrakePedal->data.volume, 0);
    EXPECT_EQ(mShift->m_Whine->data.vOL, 0);
    EXPECT_EQ(LastSent("CAR_WHINE").at(2), 0) << "the silence reaches the library";
    EXPECT_EQ(LastSent("FX_SHIFTING_01").at(1), 0);

    Pause(false);
    // With the requests lowered the next update starts nothing new, and the whine level seen below
    // comes from the sound that was silenced.
    for (bool SFXCTL_Shifting::*flag :
         {&SFXCTL_Shifting::m_bNeed_ShiftGearSnd, &SFXCTL_Shifting::m_bNeed_DisengageSnd,
          &SFXCTL_Shifting::m_bNeed_EngageSnd, &SFXCTL_Shifting::m_bNeed_AccelSnd, &SFXCTL_Shifting::m_bNeed_DeccelSnd})
        mShiftCtl.get()->*flag = false;
    mShift->UpdateParams(1.0f / 60.0f);
    EXPECT_GT(mShift->m_Whine->data.vOL, 0);
    EXPECT_GT(LastSent("CAR_WHINE").at(2), 0);
    for (auto &p : playing)
        p->End();
}

TEST_F(ShiftSfxTest, DestroyReleasesEveryInstance)
{
    const int before = LiveSlots();
    mState->PhysRPM = 8000.0f;
    mShiftCtl->m_bShouldBeWhining = mShiftCtl->m_bBrakePedalMashed = true;
    Frame(&SFXCTL_Shifting::m_bNeed_DisengageSnd);
    // Three sounds exist, the disengage sweetener, the whine and the brake thump, and each takes
    // two slots, one for its record and one for its instance.
    EXPECT_EQ(LiveSlots(), before + 6);
    mShift->Destroy();
    EXPECT_EQ(LiveSlots(), before);
    EXPECT_EQ(mShift->m_Whine, nullptr);
    EXPECT_EQ(mShift->m_BrakePedal, nullptr);
    EXPECT_EQ(mShift->m_Disengage, nullptr);
}
} // namespace
