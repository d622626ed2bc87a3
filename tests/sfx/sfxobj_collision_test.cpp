/*
 * Attaches hand-made collision events to a collision state and checks what the sound object does
 * with them: the mixer channels it picks, the stitch parameters, the trigger words, the scrape
 * data and the sweetener moments. Start replaces the state's event; Frame then runs UpdateParams
 * and, if the state is still attached, ProcessUpdate. Two plain int blocks stand in for the mixer:
 * the tests set levels in mIn and read the object's words from mOut. Messages arrive in two
 * file-wide vectors through handlers registered in SetUp and destroyed in TearDown.
 */
#include "attrib/attrib_key.h"
#include "audio/car_state.h"
#include "audio/collision_event.h"
#include "audio/mix_shape.h"
#include "audio/sound_state.h"
#include "audio/stitch_playback.h"
#include "cars/car_loader_entry.h"
#include "carsfx_fixture.h"
#include "carsfx_probe_log.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "main/event_queue.h"
#include "sfx/sfxctl_position.h"
#include "sfx/sfxobj_collision.h"
#include "support/event_queue.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace sfxobj_collision_test
{
using carsfxtest::CountCalls;
using carsfxtest::LastMemberData;
using testsupport::AttribValue;

// Two distinct ids, so a test can tell which side of the collision a message or moment names.
// AddCar uses the same values as world ids to place the matching cars.
constexpr unsigned int kActor = 0x51;
constexpr unsigned int kActee = 0x77;

// A sweetener element as the vault holds it: a collection reference and a threshold.
struct SweetenerRecord
{
    uint32_t classKey;
    uint32_t collectionKey;
    uint32_t cache;
    uint8_t threshold;
    // Rounds the record up to 16 bytes explicitly, so the empty braces in BuildVault zero these
    // bytes too.
    uint8_t pad[3];
};
// The schema is told the size of CollisionStream while the elements are written from
// SweetenerRecord, so the two must agree. The check covers the size only, not the order of the
// fields.
static_assert(sizeof(SweetenerRecord) == sizeof(CollisionStream));

// File-wide because the handlers are plain functions with no fixture to write to. SetUp empties
// both vectors, so no test sees messages from the one before.
std::vector<unsigned int> gMoments;
std::vector<int> gBarrierHits;
void OnMoment(const MGamePlayMoment &m);
void OnMoment(const MGamePlayMoment &m)
{
    // The key alone tells which sweetener was chosen, since each threshold has its own collection
    // name.
    gMoments.push_back(m.GetAttribKey());
}
void OnBarrierHit(const MAudioReflection &m);
void OnBarrierHit(const MAudioReflection &m)
{
    // The tests compare this number with kActor, the id of the event's actor.
    gBarrierHits.push_back(m.GetPlayerNum());
}

// One collision state with its object and both position controllers, mixer blocks, the stitch
// player, the banks' FX_Scrape published, and an audioimpact collection "sweet" whose sweeteners
// have thresholds {100, 40, 0} (moments "m100", "m40", "m0").
class CollisionObjectTest : public carsfxtest::CarSfxTest
{
  protected:
    void SetUp() override
    {
        CarSfxTest::SetUp();
        KRZMixShape::InitTables();
        EventManager::Init();
        Withdraw(mMainBlock);
        // The published list has to include FX_Scrape, because the scrape test reads that class
        // back through the probe.
        Publish(mMainBlock, "MAIN", {"FX_Camera", "FX_UVES", "FX_Scrape"});
        // Nine words is the length of the FX_Scrape data that the scrape test compares.
        mProbe.WatchClass(Plexo::FX_ScrapeId, 9);
        mSound->m_pSTICH_Playback = new ("test: STICH_PlayBack") cSTICH_PlayBack;
        BuildVault();

        mState = new ("test: collision state") CSTATE_Collision;
        mObject = new ("test: collision") SFXObj_Collision;
        mColPos = new ("test: col pos") SFXCTL_3DColPos;
        mScrapePos = new ("test: scrape pos") SFXCTL_3DScrapePos;
        mState->m_eStateType = eMM_COLLISION;
        // The lists are linked by hand: the object heads one, and the two position controllers are
        // chained in the other.
        mState->m_pHeadSFXObj = mObject;
        mState->m_pHeadSFXCTL = mColPos;
        mColPos->m_pNextSFX = mScrapePos;
        mObject->SetupSFX(mState);
        // A negative answer from GetController ends the list of controllers the object wants.
        // Index 0 gets the collision position and a later index the scrape position.
        for (int i = 0; mObject->GetController(i) >= 0; ++i)
            mObject->AttachController(i == 0 ? static_cast<SFXCTL *>(mColPos) : static_cast<SFXCTL *>(mScrapePos));
        mObject->SetInputsPtr(mIn);
        mObject->SetOutputsPtr(mOut);
        // A stitch without samples can start and then finish on its first update, so a test
        // reaches the end of an impact without any audio data.
        mStich = SND_Stich{};
        mStich.eStichType = STICH_TYPE_COLLISION;
        gMoments.clear();
        gBarrierHits.clear();
        mMomentHandler = Vexil::Handler(&OnMoment)._AddToPort(UCrc32("MomentStrm"));
        mBarrierHandler = Vexil::Handler(&OnBarrierHit)._AddToPort(UCrc32("FRONT_BARRIER_HIT"));
        // Drops the calls made during setup, so what the probe counts comes from the test itself.
        mProbe.ClearCalls();
    }
    void TearDown() override
    {
        // The handlers go first, so nothing sent while the state detaches is recorded. The state
        // is detached and deleted while the cars and the stitch player still exist.
        Vexil::Handler::Destroy(mMomentHandler);
        Vexil::Handler::Destroy(mBarrierHandler);
        mState->Detach();
        delete mState;
        mCars.clear();
        delete mSound->m_pSTICH_Playback;
        mSound->m_pSTICH_Playback = nullptr;
        EventManager::Reset();
        mLoader.reset();
        // The handle is global and would otherwise outlast the blocks published for this test.
        Plexo::gFX_ScrapeHandle = Plexo::ClassHandle{};
        CarSfxTest::TearDown();
    }

    void BuildVault()
    {
        testsupport::VaultSchema schema;
        schema.AddCommonTypes().Type("CollisionStream", sizeof(CollisionStream));
        schema.Class("audioimpact").Array("StreamSweetner", "CollisionStream");
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("audioimpact");
        std::vector<AttribValue> elements;
        // Thresholds run from high to low because the first one at or below the intensity wins. In
        // the opposite order 0 would come first and match every impact.
        for (uint8_t threshold : {100, 40, 0})
        {
            const std::string name = "m" + std::to_string(threshold);
            // The second key names a collection that is not created here. The tests only compare
            // the key that arrives with the moment.
            elements.push_back(AttribValue::Of(SweetenerRecord{
                Attrib::StringToKey("audioimpact"), Attrib::StringToKey(name.c_str()), 0, threshold, {}}));
        }
        db.Collection("audioimpact", "sweet").SetArray("StreamSweetner", elements);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);
    }

    // An event of these flags at (1, 2, 3); an impact plays mStich unless noStitch.
    Sound::CollisionEvent *Event(unsigned int description, int intensity = 60, bool noStitch = false)
    {
        Sound::AudioEventParams params{};
        params.mPosition = bVector3(1.0f, 2.0f, 3.0f);
        params.mVelocity = bVector3(0.0f, 4.0f, 0.0f);
        // The second argument is true for an impact and false once the scrape flag is set.
        auto *event = new Sound::CollisionEvent(params, (description & Sound::kCollideScrape) == 0);
        event->Description = description;
        event->Intensity = intensity;
        event->mActor = kActor;
        event->mActee = kActee;
        // 1 << 15 is full volume: the mixer's level passes through unchanged.
        event->mVolume = 1 << 15;
        event->ImpactStich = noStitch ? nullptr : &mStich;
        // A scrape begins in contact and lasts until a test clears this flag. An impact ends with
        // its stitch instead.
        event->mActive = (description & Sound::kCollideScrape) != 0;
        return event;
    }
    void Start(Sound::CollisionEvent *event)
    {
        // Letting go of an event still held allows one test to run several events through the same
        // object.
        if (mState->IsAttached())
            mState->Detach();
        mState->Attach(event);
    }
    void Frame(float dt = 1.0f / 60.0f)
    {
        // The step is given both to the state and as an argument, so the two agree whichever one
        // is read.
        mState->t_DeltaTime = dt;
        mObject->UpdateParams(dt);
        // UpdateParams can end the event and detach the state, which leaves nothing to process.
        if (mState->IsAttached())
            mObject->ProcessUpdate();
    }
    void AddCar(unsigned int worldID, Sound::Context context) { mCars.emplace_back(context, worldID); }

    std::unique_ptr<testsupport::PackLoader> mLoader;
    CSTATE_Collision *mState = nullptr;
    SFXObj_Collision *mObject = nullptr;
    SFXCTL_3DColPos *mColPos = nullptr;
    SFXCTL_3DScrapePos *mScrapePos = nullptr;
    SND_Stich mStich{};
    // A deque keeps its elements in place when one is added at the end, so the address of an
    // earlier car stays valid. A vector could move them.
    std::deque<JVX_CarState> mCars;
    Vexil::_h_HHANDLER__ *mMomentHandler = nullptr;
    Vexil::_h_HHANDLER__ *mBarrierHandler = nullptr;
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};
};

TEST_F(CollisionObjectTest, DescriptionChoosesTheMixerChannels)
{
    // The flags are bits that combine: 0x10 | 0x4 gives volume channel 8, and adding 0x80 turns it
    // into 7. Rows without 0x2 share azimuth 0, pitch 16 and reverb 13.
    const struct
    {
        unsigned int description;
        int vol, azim, pitch, reverb;
    } cases[] = {
        {0x10 | 0x4 | 0x80, 7, 0, 16, 13}, // car into a wall head on
        {0x10 | 0x4, 8, 0, 16, 13},        // the same, not with the front
        {0x412, 10, 2, 17, 13},            // event, car, smokable: keeps the collision reverb
        {0x2, 11, 2, 17, 14},
        {0x10 | 0x40, 6, 0, 16, 13},
        {0x10 | 0x20, 5, 0, 16, 13},
        {0x10 | 0x100 | 0x80, 4, 0, 16, 13},
        {0x10 | 0x80, 3, 0, 16, 13},
    };
    for (const auto &c : cases)
    {
        // The channels are chosen while the event is attached; no update runs before the checks.
        Start(Event(c.description));
        EXPECT_EQ(mObject->VolSlot, c.vol) << std::hex << c.description;
        EXPECT_EQ(mObject->AzimSlot, c.azim) << std::hex << c.description;
        EXPECT_EQ(mObject->PitchSlot, c.pitch) << std::hex << c.description;
        EXPECT_EQ(mObject->ReverbSlot, c.reverb) << std::hex << c.description;
    }
}

TEST_F(CollisionObjectTest, AnImpactFlaggedOnlyAsThePlayersKeepsThePreviousChannel)
{
    // The flag 0x1 alone selects no volume channel, so this first check sees the one a new object
    // starts with. After the event with 0x10 | 0x100, the same flag leaves the car side channel
    // standing.
    Start(Event(0x1));
    EXPECT_EQ(mObject->VolSlot, eVOL_COLLISION_WORLD_WALL_FRONT);
    Start(Event(0x10 | 0x100));
    Start(Event(0x1));
    EXPECT_EQ(mObject->VolSlot, eVOL_COLLISION_CAR_SIDE);
}

TEST_F(CollisionObjectTest, ImpactPlaysItsChannelAtTheFirstAzimuthAndFreesTheStateWhenDone)
{
    Sound::CollisionEvent *event = Event(0x10 | 0x4);
    // Half of full volume: the level of 30000 set below must come out as 30000 * 16384 / 32768 =
    // 15000.
    event->mVolume = 1 << 14;
    Start(event);
    ASSERT_NE(mObject->m_pCollisionStich, nullptr);
    // The controllers hold pointers into the object, so they see its later positions without being
    // attached again.
    EXPECT_EQ(mColPos->m_pV3ObjPos, &mObject->vCollisionPos);
    EXPECT_EQ(mScrapePos->m_pV3ObjPos, &mObject->vScrapePos);
    EXPECT_EQ(mColPos->m_pV3ObjVel, &mObject->vVelocity);
    EXPECT_FLOAT_EQ(mObject->vCollisionPos.y, 2.0f);
    EXPECT_EQ(mIn[SndBase::kConnectedWord], 1);
    SetInput(mIn, eVOL_COLLISION_WORLD_WALL_SIDE, 30000);
    // A different level on the channel that should not be read. Had it been picked, the volume
    // would be 500 and not 15000.
    SetInput(mIn, eVOL_COLLISION_WORLD_WALL_FRONT, 1000);
    SetInput(mIn, eVRB_COLLISION_RVRB_COL, 1234);
    SetInput(mIn, eAZI_COLLISION_COL_AZIM, 0x4000);
    SetInput(mIn, ePCH_COLLISION_COL_PITCH, 0); // no cents: unchanged
    // A stitch of no samples plays until its first update.
    mObject->UpdateParams(0.0f);
    EXPECT_TRUE(mState->IsAttached());
    mObject->ProcessUpdate();
    const SND_Params &p = mObject->m_pCollisionStich->SndParams;
    EXPECT_EQ(p.Vol, 15000); // the mixer's level at the event's half volume
    EXPECT_EQ(p.RVerb, 1234);
    EXPECT_EQ(p.Az, 0x4000);
    // 4096 is a pitch ratio of one, which is what zero cents gives.
    EXPECT_EQ(p.Pitch, 4096);
    EXPECT_FALSE(mObject->m_pCollisionStich->IsPlaying());
    // The stitch has stopped but is still held, as the checks above rely on. The next frame
    // notices the end and frees the state.
    Frame();
    EXPECT_FALSE(mState->IsAttached());
    EXPECT_EQ(mState->m_pCollisionEvent, nullptr);
    EXPECT_EQ(mObject->m_pCollisionStich, nullptr);
    EXPECT_EQ(mObject->m_pCollisionEvent, nullptr);
}

TEST_F(CollisionObjectTest, AzimuthIsTheFirstUpdatesAndLevelsAreClamped)
{
    Start(Event(0x10 | 0x4 | 0x80));
    // Twice full volume would turn 30000 into 60000, so the result has to stop at 32767.
    mObject->m_pCollisionEvent->mVolume = 1 << 16; // an event louder than full
    SetInput(mIn, eAZI_COLLISION_COL_AZIM, 0x1000);
    SetInput(mIn, eVOL_COLLISION_WORLD_WALL_FRONT, 30000);
    mObject->ProcessUpdate();
    // The azimuth input changes after the first update, yet the stitch must keep 0x1000 when it is
    // updated again.
    SetInput(mIn, eAZI_COLLISION_COL_AZIM, 0x8000);
    // Keep the stitch playing to see the second update's parameters.
    mObject->m_pCollisionStich->bIsPlaying = true;
    mObject->ProcessUpdate();
    EXPECT_EQ(mObject->m_pCollisionStich->SndParams.Az, 0x1000);
    EXPECT_EQ(mObject->m_pCollisionStich->SndParams.Vol, 32767);
}

TEST_F(CollisionObjectTest, AnImpactWithNothingToPlayFreesItsStateAtOnce)
{
    Start(Event(0x10 | 0x4, 60, true));
    EXPECT_EQ(mObject->m_pCollisionStich, nullptr);
    // With no stitch there is no end of playback to wait for, so a single frame frees the state
    // and leaves the world trigger at 0.
    Frame();
    EXPECT_FALSE(mState->IsAttached());
    EXPECT_EQ(mOut[eSFXOUT_COLLISIONS_TRIG_WORLD], 0);
}

TEST_F(CollisionObjectTest, FirstUpdateRaisesTheKindsTrigger)
{
    const struct
    {
        unsigned int description;
        int word;
        bool barrier;
    } cases[] = {
        {0x8 | 0x10, eSFXOUT_COLLISIONS_TRIG_CAR, false},
        {0x2 | 0x10, eSFXOUT_COLLISIONS_TRIG_SMOKE, false},
        {0x10, eSFXOUT_COLLISIONS_TRIG_WORLD, true},
    };
    for (const auto &c : cases)
    {
        gBarrierHits.clear();
        Start(Event(c.description, 9));
        mObject->UpdateParams(0.0f);
        // The three kinds of trigger are words 0 to 2. The two that do not belong to the row must
        // read 0, even where the row before raised one of them.
        for (int w : {0, 1, 2})
            EXPECT_EQ(mOut[w], w == c.word ? 32767 : 0) << std::hex << c.description << " word " << w;
        // The intensity goes out times 255, so 9 becomes 2295.
        EXPECT_EQ(mOut[eSFXOUT_COLLISIONS_INTENSITY], 9 * 255);
        EXPECT_EQ(gBarrierHits, c.barrier ? std::vector<int>{kActor} : std::vector<int>{}) << std::hex << c.description;
        mObject->ProcessUpdate();
        // The empty stitch has just finished. Marking it as playing keeps the impact alive, so the
        // next update shows the trigger dropping and no second barrier message.
        mObject->m_pCollisionStich->bIsPlaying = true;
        mObject->UpdateParams(0.0f);
        EXPECT_EQ(mOut[c.word], 0) << "one frame only";
        EXPECT_EQ(gBarrierHits.size(), c.barrier ? 1u : 0u);
    }
}

TEST_F(CollisionObjectTest, SweetenerTakesTheFirstThresholdAtMostTheIntensity)
{
    AddCar(kActor, Sound::CONTEXT_PLAYER);
    AddCar(kActee, Sound::CONTEXT_COP);
    // An intensity of 50 passes over the threshold 100 and stops at 40, so the moment must be
    // "m40".
    Sound::CollisionEvent *event = Event(0x400 | 0x10, 50);
    event->mAudioFX = Attrib::StringToKey("sweet");
    Start(event);
    const std::vector<const ::Event *> queued = testsupport::QueuedEvents("EMomentStrm");
    ASSERT_EQ(queued.size(), 1u);
    const auto *moment = static_cast<const EMomentStrm *>(queued[0]);
    EXPECT_EQ(moment->fhSimable, kActee); // the car that is not the player's
    // The event lies at (1, 2, 3) and the moment carries (-2, 3, 1), which is -y, z, x.
    EXPECT_FLOAT_EQ(moment->fPosition.x, -2.0f);
    EXPECT_FLOAT_EQ(moment->fPosition.y, 3.0f);
    EXPECT_FLOAT_EQ(moment->fPosition.z, 1.0f);
    // Attaching only queues the moment; running the queue delivers it to OnMoment.
    EventManager::RunEvents();
    EXPECT_EQ(gMoments, std::vector<unsigned int>{Attrib::StringToKey("m40")});

    // Under every threshold but the last, or a player's world contact: the same rule.
    event = Event(0x1 | 0x8, 0);
    event->mAudioFX = Attrib::StringToKey("sweet");
    Start(event);
    EventManager::RunEvents();
    // An intensity of 0 still meets the last threshold, 0, so this list has a sweetener for the
    // weakest impact too.
    EXPECT_EQ(gMoments.back(), Attrib::StringToKey("m0"));
    // Neither an event nor the player's world contact: none.
    event = Event(0x8 | 0x10, 120);
    event->mAudioFX = Attrib::StringToKey("sweet");
    Start(event);
    // The two earlier moments have already been run off the queue, so a count of zero speaks for
    // this event alone.
    EXPECT_EQ(testsupport::CountQueuedEvents("EMomentStrm"), 0);
}

TEST_F(CollisionObjectTest, NoSweetenerWhileWorldDataStreams)
{
    Sound::CollisionEvent *event = Event(0x400, 120);
    event->mAudioFX = Attrib::StringToKey("sweet");
    const int saved = TheCarLoader.LoadingInProgress;
    // The choice of a sweetener is made during the attach, so the flag is needed only around
    // Start. It is global and is put back straight after.
    TheCarLoader.LoadingInProgress = 1;
    Start(event);
    TheCarLoader.LoadingInProgress = saved;
    EXPECT_EQ(testsupport::CountQueuedEvents("EMomentStrm"), 0);
    // Running the queue as well shows that the moment was dropped, not kept until loading ends.
    EventManager::RunEvents();
    EXPECT_TRUE(gMoments.empty());
    // An unknown collection has no sweeteners.
    event = Event(0x400, 120);
    event->mAudioFX = Attrib::StringToKey("nothing");
    Start(event);
    EXPECT_EQ(testsupport::CountQueuedEvents("EMomentStrm"), 0);
}

TEST_F(CollisionObjectTest, ScrapeFollowsTheContactThenFadesForAQuarterSecond)
{
    Sound::CollisionEvent *event = Event(0x200 | 0x1 | 0x10 | 0x4, 200);
    Start(event);
    ASSERT_NE(mObject->m_pplexoScrape, nullptr);
    EXPECT_EQ(mObject->m_pCollisionStich, nullptr);
    // Data committed at the attach, before any mixer input is read: volume, pitch, azimuth and
    // reverb are still 0.
    EXPECT_EQ(LastMemberData(mProbe, "FX_Scrape"), (std::vector<int>{0, 0, 0, 0, 0, 25000, 0, 32767, 0}));
    SetInput(mIn, eVOL_COLLISION_SCRAPE, 20000);
    // 2400 cents is a ratio of four, 4 * 4096 = 16384, but the pitch word stops at 9000.
    SetInput(mIn, ePCH_COLLISION_SCRAPE_PITCH, 2400); // two octaves up: clamped
    SetInput(mIn, eAZI_COLLISION_SCRAPE_AZIM, 0x9000);
    SetInput(mIn, eVRB_COLLISION_RVRB_SCRAPE, 500);
    // The contact point moves after the attach, so the object has to read it again in the frame
    // and not keep the starting point (1, 2, 3).
    event->CurrentContactPoint = bVector3(5.0f, 6.0f, 7.0f);
    Frame();
    EXPECT_FLOAT_EQ(mObject->vScrapePos.x, 5.0f);
    EXPECT_EQ(mOut[eSFXOUT_COLLISIONS_TRIG_WORLD], 0) << "a scrape raises no trigger";
    const std::vector<int> active = {20000, 9000, 0x9000, 0, 127, 25000, 0, 32767, 500};
    EXPECT_EQ(LastMemberData(mProbe, "FX_Scrape"), active);
    Frame();
    // The player's car against a wall tells the woosh on every update.
    EXPECT_EQ(gBarrierHits, (std::vector<int>{kActor, kActor}));

    event->mActive = false;
    // A level that would show up if the fading scrape committed its data again. The commit count
    // must not change until the state is freed.
    SetInput(mIn, eVOL_COLLISION_SCRAPE, 1);
    const int commits = CountCalls(mProbe, "member data FX_Scrape");
    // 0.0625 is exact in binary, so four steps make exactly 0.25. The state is still attached at
    // that point, and only the fifth step goes past the limit.
    for (int i = 0; i < 4; ++i) // 0.25 s
    {
        Frame(0.0625f);
        ASSERT_TRUE(mState->IsAttached()) << i;
    }
    EXPECT_EQ(CountCalls(mProbe, "member data FX_Scrape"), commits);
    Frame(0.0625f);
    EXPECT_FALSE(mState->IsAttached());
    EXPECT_EQ(mObject->m_pplexoScrape, nullptr);
    EXPECT_EQ(mObject->m_pCollisionEvent, nullptr);
}

TEST_F(CollisionObjectTest, PausedScrapeDoesNotFade)
{
    Sound::CollisionEvent *event = Event(0x200 | 0x10, 20);
    Start(event);
    event->mActive = false;
    // A step of zero adds nothing to the fade time, so even a hundred frames after the contact
    // ended leave the scrape attached.
    for (int i = 0; i < 100; ++i)
        Frame(0.0f);
    EXPECT_TRUE(mState->IsAttached());
    EXPECT_TRUE(gBarrierHits.empty()) << "not the player's wall scrape";
}
} // namespace sfxobj_collision_test
