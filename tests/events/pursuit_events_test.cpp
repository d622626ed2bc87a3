// The pursuit, infraction, milestone and route-guidance events: the speed breaker's sound, HUD and
// collision-mass switch, the infraction and milestone reports, bailing and the cop-manager messages.
#include "events/pursuit_events.h"

#include "audio/jvx_sound.h"
#include "base/message_system.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "gameplay/gmilestone.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "hud/post_race_pursuit_screen.h"
#include "main/event_queue.h"
#include "physics/irbvehicle.h"
#include "sim/sim_fakes.h"
#include "speech/sound_ai.h"
#include "support/message_hud.h"
#include "support/pursuit_fake.h"
#include "ui/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A HUD with the infraction and generic-message elements; every call is one line of the log.
class LogHud : public IHud, public UTL::COM::Object, public IInfractions, public IGenericMessage
{
  public:
    // The 2 matches the two interface bases that are given this object.
    LogHud() : UTL::COM::Object(2), IInfractions(this), IGenericMessage(this) {}
    void JoyEnable() override {}
    UTL::COM::Object *GetCOMObject() const override { return const_cast<LogHud *>(this); }
    void FadeAll(bool in) override { log.push_back(in ? "fade in" : "fade out"); }
    void RequestInfraction(const char *text) override { log.push_back(std::string("infraction ") + text); }
    void RequestGenericMessageZoomOut(unsigned int) override {}
    // With the getter below it reports an idle message element, whatever was requested before, so
    // an earlier message leaves its trace in the log alone.
    bool IsGenericMessageShowing() const override { return false; }
    GenericMessage_Priority GetCurrentGenericMessagePriority() const override { return GenericMessage_Priority_None; }
    bool RequestGenericMessage(const char *text, bool, unsigned int script, unsigned int, unsigned int,
                               GenericMessage_Priority priority) override
    {
        // Large enough: the fixed text takes 18 characters, the script 8 and an int at most 11,
        // which makes 37 and the terminator.
        char tail[48];
        std::snprintf(tail, sizeof(tail), " script %08X priority %d", script, static_cast<int>(priority));
        log.push_back(std::string("message ") + text + tail);
        return true;
    }
    std::vector<std::string> log;
};

// The player's car: a 1500 kg body whose collision mass is followed.
class BreakerCar : public UTL::COM::Object,
                   public simtest::FakeISimable,
                   public simtest::FakeIRigidBody,
                   public IRBVehicle
{
  public:
    BreakerCar() : UTL::COM::Object(3), FakeISimable(this), FakeIRigidBody(this), IRBVehicle(this) {}
    IRigidBody *GetRigidBody() override { return this; }
    const IRigidBody *GetRigidBody() const override { return this; }
    float GetMass() const override { return 1500.0f; }
    // Keeps each call rather than the last value, so a repeated switch shows as an extra entry
    // even when the mass is the same.
    void SetCollisionMass(float mass) override { masses.push_back(mass); }
    void SetCollisionCOG(const UMath::Vector3 &) override {}
    void EnableObjectCollisions(bool) override {}
    void SetInvulnerability(eInvulnerablitiy, float) override {}
    eInvulnerablitiy GetInvulnerability() const override { return static_cast<eInvulnerablitiy>(0); }
    void SetPlayerReactions(const Attrib::Gen::collisionreactions &) override {}
    // There is no object to return a reference to, so a call ends the test program instead of
    // going on with a bad reference.
    const Attrib::Gen::collisionreactions &GetPlayerReactions() const override { std::abort(); }
    std::vector<float> masses;
};

class BailingPursuit : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    BailingPursuit() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
    void BailPursuit() override { ++bails; }
    int bails = 0;
};

// Message handlers are plain functions, so what they hear is kept at file level and emptied in
// SetUp.
std::vector<int> gSounds;
void HearMiscSound(const MMiscSound &message)
{
    gSounds.push_back(message.GetSoundID());
}

struct Breaker
{
    UMath::Vector3 at;
    float duration, radius;
};
std::vector<Breaker> gBreakers;
void HearBreaker(const MBreakerStopCops &message)
{
    gBreakers.push_back({message.GetInitialPos(), message.GetDuration(), message.GetRadius()});
}
std::vector<bool> gAutoSpawn;
void HearAutoSpawn(const MSetCopAutoSpawnMode &message)
{
    gAutoSpawn.push_back(message.GetAutoSpawnMode());
}

class PursuitEventsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        EventManager::Init();
        // The breaker state outlives a test. Left on, it would make the next test's first start
        // look like a repeat, which is ignored.
        PursuitEvents::gBreaker = {false, SND_STREETRACE};
        g_pJVXSound = &sound;
        // Saved before Texts can replace the global table, so that TearDown has something to put
        // back.
        mSavedRecords = RecordTable;
        mSavedCount = NumStringRecords;
        gSounds.clear();
        gBreakers.clear();
        gAutoSpawn.clear();
        PostRacePursuitScreen::mPursuitData.ClearData();
    }
    void TearDown() override
    {
        // Runs what is still queued while the sound object and the test's string table are in
        // place.
        EventManager::RunEvents();
        PursuitEvents::gBreaker = {false, SND_STREETRACE};
        g_pJVXSound = nullptr;
        // RecordTable may point into mRecords, which dies with the fixture, so the earlier table
        // has to be back before that.
        RecordTable = mSavedRecords;
        NumStringRecords = mSavedCount;
        PostRacePursuitScreen::mPursuitData.ClearData();
    }

    // Installs a string table with these labels (the stand-in label among them as "default").
    void Texts(std::vector<StringRecord> records)
    {
        records.push_back({kMissingStringLabel, "default"});
        // Puts the table in ascending hash order, so callers may list labels freely: 0x50F83C6C
        // goes before 0x6DF08AFF even when it is given second.
        std::sort(records.begin(), records.end(),
                  [](const StringRecord &a, const StringRecord &b) { return a.Hash < b.Hash; });
        // The records move into the member first, since the global pointer must refer to storage
        // that outlives this call.
        mRecords = std::move(records);
        RecordTable = mRecords.data();
        NumStringRecords = static_cast<int>(mRecords.size());
    }

    JVXSound sound;
    BreakerCar car;
    LogHud hud;

  private:
    std::vector<StringRecord> mRecords;
    StringRecord *mSavedRecords = nullptr;
    int mSavedCount = 0;
};
} // namespace

TEST_F(PursuitEventsTest, TheSameBreakerStateAgainChangesNothingAndTheEndRestoresTheEarlierSoundMode)
{
    testsupport::HudPlayer player(&hud, &car);
    sound.m_eSndGameMode = SND_FREEROAM;

    // Acts in its constructor: the checks follow with no RunEvents between.
    new EPursuitBreaker(1);
    EXPECT_EQ(sound.m_eSndGameMode, SND_PURSUITBREAKER);
    EXPECT_EQ(sound.m_prevSndGameMode, SND_FREEROAM);
    EXPECT_EQ(hud.log, std::vector<std::string>{"fade out"});
    // Twice the body's 1500 kg.
    EXPECT_EQ(car.masses, std::vector<float>{3000.0f});

    // Were the second begin to act, it would save the breaker's own mode and the end would keep it.
    new EPursuitBreaker(1);
    EXPECT_EQ(hud.log.size(), 1u);
    EXPECT_EQ(car.masses.size(), 1u);

    new EPursuitBreaker(0);
    EXPECT_EQ(sound.m_eSndGameMode, SND_FREEROAM);
    EXPECT_EQ(sound.m_prevSndGameMode, SND_PURSUITBREAKER);
    EXPECT_EQ(hud.log, (std::vector<std::string>{"fade out", "fade in"}));
    // The end passes 0, not the 1500 kg of the body.
    EXPECT_EQ(car.masses, (std::vector<float>{3000.0f, 0.0f}));

    new EPursuitBreaker(0);
    // Had the second end acted, it would have swapped the two modes again and left free roam here.
    EXPECT_EQ(sound.m_prevSndGameMode, SND_PURSUITBREAKER);
    EXPECT_EQ(car.masses.size(), 2u);
}

TEST_F(PursuitEventsTest, WithoutALocalPlayerTheBreakerStillSwapsTheSoundMode)
{
    sound.m_eSndGameMode = SND_DRAGRACE;
    new EPursuitBreaker(1);
    EXPECT_EQ(sound.m_eSndGameMode, SND_PURSUITBREAKER);
    EXPECT_EQ(sound.m_prevSndGameMode, SND_DRAGRACE);
    // The state must be recorded even with no player; otherwise the end below would count as a
    // repeat and the breaker's mode would stay.
    EXPECT_TRUE(PursuitEvents::gBreaker.on);
    new EPursuitBreaker(0);
    EXPECT_EQ(sound.m_eSndGameMode, SND_DRAGRACE);
}

TEST_F(PursuitEventsTest, AnInfractionShowsItsLabelsTextAndSoundsItsValue)
{
    Texts({{0x6DF08AFFu, "racing"}, {0x50F83C6Cu, "off road"}});
    testsupport::HudPlayer player(&hud, &car);
    // The key is kept so that the handler can be removed at the end and does not hear later tests'
    // messages.
    const auto key = Vexil::Handler(&HearMiscSound)._AddToPort(UCrc32("Infraction"));
    const struct
    {
        int infraction;
        const char *text;
    } cases[] = {{2, "racing"}, {128, "off road"}, {3, "default"}, {0, "default"}};
    for (const auto &c : cases)
    {
        hud.log.clear();
        gSounds.clear();
        new EReportInfraction(c.infraction);
        EXPECT_TRUE(gSounds.empty()) << "acts at the drain";
        EventManager::RunEvents();
        EXPECT_EQ(hud.log, std::vector<std::string>{std::string("infraction ") + c.text}) << c.infraction;
        EXPECT_EQ(gSounds, std::vector<int>{c.infraction});
    }
    Vexil::Handler::Destroy(key);
}

TEST_F(PursuitEventsTest, InfractionLabelsAreThoseOfSingleBits)
{
    // Indexed by bit number: bit 1 is the value 2 and has the label 0x6DF08AFF, which the previous
    // test shows as "racing".
    const unsigned int labels[] = {0x1F87313Au, 0x6DF08AFFu, 0x21857819u, 0x66432B02u,
                                   0x3E1B41F3u, 0x98AC2BAEu, 0xC03AA693u, 0x50F83C6Cu};
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(PursuitEvents::InfractionTextLabel(1 << bit), labels[bit]) << bit;
    // 256 is the first bit past the eight labels, and -1 has all bits set; neither has a label, so
    // the result is 0.
    EXPECT_EQ(PursuitEvents::InfractionTextLabel(256), 0u);
    EXPECT_EQ(PursuitEvents::InfractionTextLabel(-1), 0u);
}

TEST_F(PursuitEventsTest, AnInfractionWithoutALocalPlayerIsNeitherShownNorSounded)
{
    const auto key = Vexil::Handler(&HearMiscSound)._AddToPort(UCrc32("Infraction"));
    // A single bit with a label of its own, so the silence comes from the missing player and not
    // from the value.
    new EReportInfraction(1);
    EventManager::RunEvents();
    EXPECT_TRUE(gSounds.empty());
    Vexil::Handler::Destroy(key);
}

TEST_F(PursuitEventsTest, AMilestoneAtStakeIsListedWithOrWithoutAHud)
{
    Texts({{PursuitEvents::kMilestoneAtStakeLabel, "At stake"}});
    GMilestone first, second;
    {
        // The inner scope ends this player before the one without a HUD is set up.
        testsupport::HudPlayer player(&hud, &car);
        new EReportMilestoneAtStake(&first);
        ASSERT_EQ(hud.log.size(), 1u);
        // The header of an unknown milestone type falls back to the stand-in text.
        EXPECT_EQ(hud.log[0], "message At stake\ndefault script 8AB83EDB priority 4");
    }
    testsupport::HudPlayer bare(nullptr, &car);
    new EReportMilestoneAtStake(&second);
    // Adds no entry: the count below stays at 2.
    new EReportMilestoneAtStake(nullptr);
    const PursuitData &data = PostRacePursuitScreen::mPursuitData;
    ASSERT_EQ(data.GetNumMilestones(), 2);
    EXPECT_EQ(data.GetMilestone(0), &first);
    EXPECT_EQ(data.GetMilestone(1), &second);
}

TEST_F(PursuitEventsTest, BailingWithBothFlagsOffDoesNothing)
{
    // Held by pointer because the test destroys it partway, to show bailing without it.
    auto speech = std::unique_ptr<SoundAI>(new SoundAI());
    // Two pursuits at once, to show that the event reaches both and not just the first.
    BailingPursuit a, b;
    new EBailPursuit(0, 0);
    EventManager::RunEvents();
    EXPECT_EQ(speech->mFocus, SoundAI::kPursuitFlow);
    EXPECT_EQ(a.bails + b.bails, 0);

    // The first flag moves the speech focus alone, the second further down bails the pursuits
    // alone.
    new EBailPursuit(1, 0);
    EventManager::RunEvents();
    EXPECT_EQ(speech->mFocus, SoundAI::kTerminal);
    EXPECT_EQ(a.bails + b.bails, 0);

    new EBailPursuit(0, 1);
    EventManager::RunEvents();
    EXPECT_EQ(a.bails, 1);
    EXPECT_EQ(b.bails, 1);

    speech.reset();
    new EBailPursuit(1, 1); // no speech activity: the pursuits still bail
    EventManager::RunEvents();
    EXPECT_EQ(a.bails, 2);
}

TEST_F(PursuitEventsTest, TheBreakerZoneIsPostedAndTheAutoSpawnModeDelivered)
{
    const auto breaker = Vexil::Handler(&HearBreaker)._AddToPort(UCrc32("AICopManager"));
    // Both handlers listen on the same port and are told apart by message type.
    const auto spawn = Vexil::Handler(&HearAutoSpawn)._AddToPort(UCrc32("AICopManager"));
    // The radius comes first and the duration second, so the distinct values 12 and 8 would reveal
    // a swap. The message keeps x, y and z of the vector.
    new EBreakerStopCops(12.0f, 8.0f, UMath::Vector4{1.0f, 2.0f, 3.0f, 1.0f});
    new ESetCopAutoSpawnMode(5);
    EventManager::RunEvents();
    ASSERT_EQ(gBreakers.size(), 1u);
    EXPECT_EQ(gBreakers[0].at.x, 1.0f);
    EXPECT_EQ(gBreakers[0].at.y, 2.0f);
    EXPECT_EQ(gBreakers[0].at.z, 3.0f);
    EXPECT_EQ(gBreakers[0].duration, 8.0f);
    EXPECT_EQ(gBreakers[0].radius, 12.0f);
    // The mode is given as a number but delivered as a bool, so 5 arrives as true.
    EXPECT_EQ(gAutoSpawn, std::vector<bool>{true});
    Vexil::Handler::Destroy(breaker);
    Vexil::Handler::Destroy(spawn);
}

TEST_F(PursuitEventsTest, ALostRouteIsToldAtTheHighestPriority)
{
    Texts({{PursuitEvents::kGPSLostLabel, "Route lost"}});
    testsupport::HudPlayer player(&hud, &car);
    new EGPSLost();
    EXPECT_TRUE(hud.log.empty());
    EventManager::RunEvents();
    // Priority 5 is one above the 4 of the milestone message.
    EXPECT_EQ(hud.log, std::vector<std::string>{"message Route lost script 5230FAF6 priority 5"});
    new EGPSFinished();
    EventManager::RunEvents();
    // The end of guidance adds no message: the log still holds just the lost route.
    EXPECT_EQ(hud.log.size(), 1u);
}
