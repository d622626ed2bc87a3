/*
 * Drives a fountain's and a truck's sound objects through construction, updates and teardown, and
 * checks what they hand to the sound library. Fixtures build an object on a state that the test
 * fills in. Mixer values go in through the shared input block, and an update turns them into
 * effect data. The fountain tests read the logged member data back. The truck tests need effects
 * that stay alive between frames, so a helper keeps references on them until the test lets go.
 */
#include "audio/car_state.h"
#include "audio/drive_by_triggers.h"
#include "audio/sound_state.h"
#include "carsfx_traffic_fixture.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxobj_world.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// A fountain's environment state and its position controller.
class WorldObjectTest : public carsfxtest::StreetSfxTest
{
  protected:
    void SetUp() override
    {
        StreetSfxTest::SetUp();
        // Nine data words are watched, so the vectors compared with Last("ENV_STATIC") below have
        // nine entries.
        ASSERT_TRUE(mProbe.WatchClass(Plexo::ENV_STATICId, 9));
        mState.reset(new ("test: world state") CSTATE_WorldObject);
        mState->m_eStateType = eMM_ENVIRONMENT;
        mPos.SetupSFX(mState.get());
    }
    void TearDown() override
    {
        // The object was made on mState, so it goes before the state does.
        mObject.reset();
        mState.reset();
        StreetSfxTest::TearDown();
    }

    std::unique_ptr<CSTATE_WorldObject> mState;
    SFXCTL_3DFountainPos mPos;
    std::unique_ptr<SFXObj_WorldObject> mObject;
};

TEST_F(WorldObjectTest, ASourcePlaysItsTypeUpTo50AtItsPosition)
{
    const struct
    {
        // The type is held to 0..50 on its way to the library: 60 is sent as 50 and -3 as 0, while
        // 4 and 50 pass unchanged.
        int type, id;
    } rows[] = {{WORLDOBJECT_FOUNTAIN, 4}, {50, 50}, {60, 50}, {-3, 0}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.type);
        WorldObject source(10.0f, 20.0f, 1.0f, static_cast<WORLDOBJECT_TYPES>(row.type));
        mState->mSndAttachment = &source;
        mObject = Make<SFXObj_WorldObject>(mState.get(), {&mPos});
        // No mixer input is set yet, so volume, pitch and azimuth (words 1 to 3) are 0, while the
        // cut-off in word 5 already stands at 25000.
        EXPECT_EQ(Last("ENV_STATIC"), (std::vector<int>{row.id, 0, 0, 0, 0, 25000, 0, 32767, 0}));
        // Compares addresses: the controller points at the source's own position, so the source
        // must outlive the attachment.
        EXPECT_EQ(mPos.m_pV3ObjPos, source.GetPosition());
        EXPECT_EQ(mPos.m_pV3ObjVel, nullptr);
        // source ends with this loop pass, so the object goes and the state's pointer is cleared
        // before the next row builds its own.
        mObject.reset();
        mState->mSndAttachment = nullptr;
    }
}

TEST_F(WorldObjectTest, TheMixerSetsVolumePitchAzimuthAndCutOffUntilTheDetach)
{
    WorldObject source(10.0f, 20.0f, 1.0f, WORLDOBJECT_FOUNTAIN);
    mState->mSndAttachment = &source;
    mObject = Make<SFXObj_WorldObject>(mState.get(), {&mPos});
    EXPECT_EQ(mObject->GetController(0), SFXCTL_3DENVIROOBJPOS);
    // -1 marks the end of the controller list: this object asks for one controller.
    EXPECT_EQ(mObject->GetController(1), -1);
    SetInput(mIn, eVOL_WORLDOBJ_FOUNTAIN, 20000);
    SetInput(mIn, ePCH_WORLDOBJ, -300);
    SetInput(mIn, eAZI_WORLDOBJ, 0xC000);
    const struct
    {
        // The cut-off has a ceiling of 25000: 12000 is sent as it is, 30000 is cut to 25000.
        int cutOff, sent;
    } rows[] = {{12000, 12000}, {30000, 25000}};
    for (const auto &row : rows)
    {
        SetInput(mIn, eFREQ_WORLDOBJ, row.cutOff);
        mObject->ProcessUpdate();
        // The expected pitch is looked up from the unsigned 16-bit pattern of the cents: -300
        // becomes 65236.
        const int pitch = KRZMixShape::GetIntPitchMultFromCents(static_cast<int16_t>(-300) & 0xFFFF);
        EXPECT_EQ(Last("ENV_STATIC"), (std::vector<int>{4, 20000, pitch, 0xC000, 0, row.sent, 0, 32767, 0}));
    }

    const int live = LiveSlots();
    mObject->Detach();
    EXPECT_EQ(mObject->m_pplexoSFX, nullptr);
    // Detaching gives back two live slots and also clears the position pointer in the controller.
    EXPECT_EQ(LiveSlots(), live - 2);
    EXPECT_EQ(mPos.m_pV3ObjPos, nullptr);
    // The count is taken after the detach, so the next check shows that a detached object's update
    // sends nothing.
    const int sends = Sent("ENV_STATIC");
    mObject->ProcessUpdate();
    EXPECT_EQ(Sent("ENV_STATIC"), sends);

    // A state without a source sounds nothing.
    mState->mSndAttachment = nullptr;
    mObject->InitSFX();
    EXPECT_EQ(mObject->m_pplexoSFX, nullptr);
}

// Holds two references on every FX_TRUCK_FX instance from its construction, as the sound library
// does while an effect plays; End lets them go, as when the effect has played out.
class HeldTruckEffects
{
  public:
    HeldTruckEffects()
    {
        Plexo::System::Lock();
        // The subscription is tried once the handle is bound. If either step fails, mSubscribed
        // stays false and the destructor skips the unsubscribe.
        if (mHandle.SetFast(&Plexo::FX_TRUCK_FXId) == Plexo::RESULT_OK)
            mSubscribed = Plexo::Class::SubscribeConstructorFast(&mHandle, &mClient) == Plexo::RESULT_OK;
        Plexo::System::Unlock();
    }
    ~HeldTruckEffects()
    {
        // The instances hold pointers to clients inside mHeld, so these are withdrawn before the
        // deque is destroyed.
        End();
        if (mSubscribed)
            Plexo::Class::UnsubscribeConstructor(&mHandle, &mClient);
    }
    // The library keeps the address of mClient, which itself carries this, so a copy would leave
    // those pointers aimed at the wrong object.
    HeldTruckEffects(const HeldTruckEffects &) = delete;
    HeldTruckEffects &operator=(const HeldTruckEffects &) = delete;

    bool IsReady() const { return mSubscribed; }
    // Counts effects since construction, ended ones included, because End keeps the entries.
    int Made() const { return static_cast<int>(mHeld.size()); }
    int LastID() const { return mLastID; }
    void End()
    {
        for (Held &held : mHeld)
            if (held.instance != nullptr)
            {
                held.instance->UnsubscribeDestructor(&held.clients[0]);
                held.instance->UnsubscribeDestructor(&held.clients[1]);
                // Once both clients are withdrawn the instance may be gone. Nulling it makes a
                // second End, such as the destructor's, skip it.
                held.instance = nullptr;
            }
    }

  private:
    struct Held
    {
        Plexo::Class *instance = nullptr;
        Plexo::ClassDestructorClient clients[2] = {};
    };
    static void OnConstruct(Plexo::Class *instance, Plexo::Parameter *data, void *self)
    {
        auto *me = static_cast<HeldTruckEffects *>(self);
        me->mLastID = data != nullptr ? data[0].iVal : -1;
        // A deque keeps its elements in place when it grows at the end. A vector could move them
        // and break the client addresses given to the library.
        Held &held = me->mHeld.emplace_back();
        held.instance = instance;
        for (Plexo::ClassDestructorClient &client : held.clients)
        {
            // The callback does nothing; it is the subscription itself that holds the reference.
            client.pClientFunc = &OnDestroyed;
            instance->SubscribeDestructorFast(&client);
        }
    }
    static void OnDestroyed(Plexo::Class *, void *) {}

    Plexo::ClassHandle mHandle{};
    Plexo::ClassConstructorClient mClient{{nullptr, nullptr}, &OnConstruct, this};
    std::deque<Held> mHeld;
    int mLastID = -1;
    bool mSubscribed = false;
};

// A truck's effects object on a truck state; the test drives the car state.
class TruckFXTest : public carsfxtest::StreetSfxTest
{
  protected:
    void SetUp() override
    {
        StreetSfxTest::SetUp();
        mTruck.reset(new ("test: truck") JVXTruck);
        mTruck->m_eStateType = eMM_TRUCK;
        mTruckCar.emplace(Sound::CONTEXT_TRACTOR, 0x500u);
        mTruck->m_pCar = &*mTruckCar;
        mObject = Make<SFXObj_TruckFX>(mTruck.get());
    }
    void TearDown() override
    {
        mObject.reset();
        // The state's pointer is cleared before mTruckCar is destroyed.
        mTruck->m_pCar = nullptr;
        mTruck.reset();
        mTruckCar.reset();
        StreetSfxTest::TearDown();
    }
    // One update at mph with the brake, hand brake and gear-change flag given.
    void Frame(float mph, float brake = 0.0f, float eBrake = 0.0f, int shifting = 0)
    {
        // Velocity is stored in metres per second, so mph is divided by 2.23699: 2 mph becomes
        // about 0.89.
        mTruckCar->mVel0 = bVector3(mph / 2.23699f, 0.0f, 0.0f);
        mTruckCar->mBrake = brake;
        mTruckCar->mEBrake = eBrake;
        mTruckCar->mDriveline.mGearShiftFlag = shifting;
        mObject->UpdateParams(0.1f);
        mObject->ProcessUpdate();
    }

    std::unique_ptr<JVXTruck> mTruck;
    std::optional<JVX_CarState> mTruckCar;
    std::unique_ptr<SFXObj_TruckFX> mObject;
};

TEST_F(TruckFXTest, OneBrakeHissPerStopReArmedWhenTheTruckMovesOff)
{
    // Game memory: the registry keeps its clients in 32-bit links.
    auto owned = std::make_unique<HeldTruckEffects>();
    HeldTruckEffects &held = *owned;
    ASSERT_TRUE(held.IsReady());
    Frame(2.0f);
    EXPECT_EQ(held.Made(), 0);
    Frame(0.5f, 0.8f);
    ASSERT_EQ(held.Made(), 1);
    // A hiss has ID 0 or 1 and a gear-change puff 2 to 5, so the ID tells the two apart. Either
    // hiss ID is accepted.
    EXPECT_GE(held.LastID(), 0);
    EXPECT_LE(held.LastID(), 1);
    EXPECT_TRUE(mObject->m_bStopped);
    held.End();
    Frame(0.5f, 0.8f);
    EXPECT_EQ(mObject->m_pTruckFX, nullptr) << "played out: released";
    for (int i = 0; i < 5; ++i)
        Frame(0.0f, 0.8f);
    EXPECT_EQ(held.Made(), 1) << "holding still plays no more";

    const struct
    {
        const char *what;
        // The brake must be above 0.5 to hiss: 0.8 does, exactly 0.5 does not. For the hand brake
        // 0.1 is enough.
        float brake, eBrake;
        int hisses;
    } rows[] = {{"brake above half", 0.8f, 0.0f, 1},
                {"brake at half", 0.5f, 0.0f, 0},
                {"hand brake", 0.0f, 0.1f, 1},
                {"rolling to a stop", 0.0f, 0.0f, 0}};
    for (const auto &row : rows)
    {
        const int before = held.Made();
        Frame(3.0f);
        EXPECT_FALSE(mObject->m_bStopped) << row.what << ": re-armed by moving off";
        Frame(0.5f, row.brake, row.eBrake);
        EXPECT_EQ(held.Made() - before, row.hisses) << row.what;
        held.End();
        // One more frame after End lets the object release the finished effect, so the next row
        // starts with none.
        Frame(0.0f);
    }
}

TEST_F(TruckFXTest, NoAirPuffWhileAHissPlaysAndTheEffectFollowsTheMixer)
{
    // Game memory: the registry keeps its clients in 32-bit links.
    auto owned = std::make_unique<HeldTruckEffects>();
    HeldTruckEffects &held = *owned;
    ASSERT_TRUE(held.IsReady());
    Frame(2.0f);
    Frame(0.5f, 0.8f);
    ASSERT_EQ(held.Made(), 1);
    SetInput(mIn, eVOL_TRUCKSOUNDS, 15000);
    SetInput(mIn, eAZI_TRUCKSOUNDS, 0x2000);
    SetInput(mIn, ePCH_TRUCKSOUNDS, 1200);
    Frame(0.0f, 0.0f, 0.0f, 1);
    EXPECT_EQ(held.Made(), 1) << "a gear change while the hiss plays";
    // Refers to data inside the playing effect, so it is read before End and the following frame
    // release it.
    const FX_TRUCK_FXStruct &data = mObject->m_pTruckFX->data;
    EXPECT_EQ(data.volume, 15000);
    EXPECT_EQ(data.azimuth, 0x2000);
    // Unlike ENV_STATIC, which gets the multiplier itself, this effect gets its distance from
    // 4096.
    EXPECT_EQ(data.pitch_OFFSET, KRZMixShape::GetIntPitchMultFromCents(1200) - 4096);
    EXPECT_EQ(data.loPass, 25000);
    EXPECT_EQ(data.fX_Dry, 32767);

    held.End();
    Frame(0.0f);
    EXPECT_EQ(mObject->m_pTruckFX, nullptr);
    Frame(0.0f, 0.0f, 0.0f, 1);
    // Asserted because the azimuth check below dereferences m_pTruckFX, which is null when no
    // effect is held.
    ASSERT_EQ(held.Made(), 2);
    EXPECT_GE(held.LastID(), 2);
    EXPECT_LE(held.LastID(), 5);
    EXPECT_EQ(mObject->m_pTruckFX->data.azimuth, 0x2000) << "placed from the mixer at its start";
}

TEST_F(TruckFXTest, AnEffectNotPlayingAtOnceIsDroppedAndTheUpdateForgetsTheSpeed)
{
    // No HeldTruckEffects here: with nothing holding a reference, an effect is dropped within the
    // frame that makes it, and the slot count must come back to this value.
    const int live = LiveSlots();
    Frame(10.0f);
    Frame(30.0f, 0.0f, 0.0f, 1);
    EXPECT_EQ(mObject->m_pTruckFX, nullptr);
    EXPECT_EQ(LiveSlots(), live);
    // The 30 mph frame dropped its effect, so the speed stays at the 10 mph of the frame before.
    EXPECT_FLOAT_EQ(mObject->m_fSpeed, 10.0f) << "the dropped update remembers nothing";

    Frame(0.5f, 0.8f);
    EXPECT_EQ(mObject->m_pTruckFX, nullptr);
    EXPECT_FALSE(mObject->m_bStopped) << "a dropped hiss leaves the stop armed";
    EXPECT_FLOAT_EQ(mObject->m_fSpeed, 10.0f);
}
} // namespace
