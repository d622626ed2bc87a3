/*
 * Checks the words a helicopter sound object commits to FX_Helicopter when its controller's
 * readings and the mixer inputs are set by hand. MakeHeli builds the object with or without that
 * controller, and Frame runs UpdateParams, then ProcessUpdate, and returns the last data sent.
 * Readings and inputs stay in the fixture between frames, so a test changes only what it is about.
 */
#include "audio/car_state.h"
#include "audio/sound_state.h"
#include "carsfx_traffic_fixture.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxobj_helicopter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace sfxobj_helicopter_test
{
// FX_Helicopter words, in order.
enum
{
    // Each name is an index into the vector that Frame returns, so the order must follow the
    // class's words.
    kID,
    kPitch,
    kStop,
    kVolume,
    kAzimuth,
    kSpeed,
    kDistance,
    kLowPass,
    kHiPass,
    kDry,
    kWet,
    kRotation,
};

// A helicopter state on a simulated helicopter, its controller's readings set by the test.
class HeliSoundTest : public carsfxtest::StreetSfxTest
{
  protected:
    void SetUp() override
    {
        StreetSfxTest::SetUp();
        // Twelve words, one for each name in the enum above.
        ASSERT_TRUE(mProbe.WatchClass(Plexo::FX_HelicopterId, 12));
        mState.reset(new ("test: heli state") CSTATE_Helicopter);
        mState->m_eStateType = eMM_HELICOPTER;
        mHeliCtl.SetupSFX(mState.get());
        mHeliCtl.m_pHeliState = &mHeli;
        // The fractions show that readings are cut, not rounded: 60.7 must be sent as 60.
        mHeliCtl.m_fspeed = 300.5f;
        mHeliCtl.m_fdist = 60.7f;
        mHeliCtl.m_Rotation = 700;
    }
    void TearDown() override
    {
        // The object goes before the state it was made on, and both before the base fixture is
        // taken down.
        mObject.reset();
        mState.reset();
        StreetSfxTest::TearDown();
    }
    void MakeHeli(bool withController = true)
    {
        if (withController)
            mObject = Make<SFXObj_Helicopter>(mState.get(), {&mHeliCtl});
        else
            mObject = Make<SFXObj_Helicopter>(mState.get());
        SetInput(mIn, HELI_VOLUME, 25000);
    }
    std::vector<int> Frame()
    {
        mObject->UpdateParams(0.1f);
        mObject->ProcessUpdate();
        return Last("FX_Helicopter");
    }

    std::unique_ptr<CSTATE_Helicopter> mState;
    JVX_HeliState mHeli{0x400u};
    SFXCTL_Helicopter mHeliCtl;
    std::unique_ptr<SFXObj_Helicopter> mObject;
};

TEST_F(HeliSoundTest, TheRotorStartsFilteredAndTakesTheControllersAndMixersValues)
{
    MakeHeli();
    EXPECT_EQ(mObject->m_pHeliCtl, &mHeliCtl);
    EXPECT_EQ(mObject->GetController(0), SFXCTL_HELICOPTER);
    EXPECT_EQ(mObject->GetController(1), -1);
    EXPECT_EQ(Last("FX_Helicopter"), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 16000, 0, 0, 0, 0}));
    EXPECT_EQ(mIn[SndBase::kConnectedWord], 1);

    SetInput(mIn, HELI_AZIMUTH, 0x1000);
    SetInput(mIn, HELI_PITCH, 600);
    const std::vector<int> sent = Frame();
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(sent[kSpeed], 300);
    EXPECT_EQ(sent[kDistance], 60);
    EXPECT_EQ(sent[kRotation], 700);
    EXPECT_EQ(sent[kAzimuth], 0x1000);
    EXPECT_EQ(sent[kVolume], 25000);
    EXPECT_EQ(sent[kDry], 25000);
    EXPECT_EQ(sent[kLowPass], 16000);
    // The multiplier goes out whole, its 4096 unity included.
    EXPECT_EQ(sent[kPitch], std::min(KRZMixShape::GetIntPitchMultFromCents(600), 8192));

    // These values pass their limits: speed 5000 is sent as 1024 and rotation 4000 as 1023. 6000
    // cents is five octaves, a ratio of 32, but the pitch stops at 8192, twice unity.
    mHeliCtl.m_fspeed = 5000.0f;
    mHeliCtl.m_Rotation = 4000;
    SetInput(mIn, HELI_PITCH, 6000);
    const std::vector<int> high = Frame();
    EXPECT_EQ(high[kSpeed], 1024);
    EXPECT_EQ(high[kRotation], 1023);
    EXPECT_EQ(high[kPitch], 8192);
}

TEST_F(HeliSoundTest, AHelicopterInTheRearHalfIsSentANegativeDistance)
{
    MakeHeli();
    // A full turn is 65536, so the rear half lies strictly between 16384 and 49152, and both
    // borders still count as front. The distance is limited to 100 before its sign is set: 250 in
    // the rear becomes -100.
    const struct
    {
        int azimuth;
        float distance;
        int sent;
    } rows[] = {
        {0, 60.0f, 60},     {32768, 60.0f, -60}, {16384, 60.0f, 60},    {16385, 60.0f, -60}, {49151, 60.0f, -60},
        {49152, 60.0f, 60}, {0, 250.0f, 100},    {32768, 250.0f, -100}, {32768, 0.0f, 0},
    };
    for (const auto &row : rows)
    {
        SetInput(mIn, HELI_AZIMUTH, row.azimuth);
        mHeliCtl.m_fdist = row.distance;
        EXPECT_EQ(Frame()[kDistance], row.sent) << "azimuth " << row.azimuth << ", " << row.distance;
    }
}

TEST_F(HeliSoundTest, AnUnsimulatedOrUncontrolledHelicopterIsSilentButStillCommitted)
{
    MakeHeli();
    Frame();
    mHeli.mSimUpdating = false;
    // A new reading that must not get through: while the helicopter is not simulated, the distance
    // sent stays at 60.
    mHeliCtl.m_fdist = 10.0f;
    const int before = Sent("FX_Helicopter");
    const std::vector<int> quiet = Frame();
    EXPECT_EQ(Sent("FX_Helicopter"), before + 1);
    EXPECT_EQ(quiet[kVolume], 0);
    EXPECT_EQ(quiet[kDry], 0);
    EXPECT_EQ(quiet[kDistance], 60) << "the rest as last sent";
    EXPECT_EQ(quiet[kSpeed], 300);

    MakeHeli(false);
    // Without a controller the data is still committed in every frame, with the volume at 0.
    for (int i = 0; i < 3; ++i)
    {
        const int sends = Sent("FX_Helicopter");
        const std::vector<int> sent = Frame();
        EXPECT_EQ(Sent("FX_Helicopter"), sends + 1);
        EXPECT_EQ(sent[kVolume], 0);
    }
    // Counted just before the detach, so the drop of two is what this object held.
    const int live = LiveSlots();
    mObject->Detach();
    EXPECT_EQ(mObject->m_pPlexoHeli, nullptr);
    EXPECT_EQ(LiveSlots(), live - 2);
}
} // namespace sfxobj_helicopter_test
