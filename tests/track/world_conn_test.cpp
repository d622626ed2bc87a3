/*
 * Drives the WorldConn body and effect services with scripted simulation clients and checks the
 * bodies, references and sounds that result. The fixture builds an attribute pack in memory, loads
 * it, and registers a factory whose sound events write to a SoundLog. A test opens a service
 * through a SimClientFake, calls UpdateServices to have the client's answers taken in, and reads
 * the log or the referenced body. Simulation and render axes differ: simulation (x, y, z) is
 * render (z, -x, y), and packets use the first while results use the second. The orientation and
 * intensity maths are tested without the fixture.
 */
#include "track/world_conn.h"

#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "audio/audio_event.h"
#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_mover.h"
#include "physics/world_conn_body.h"
#include "render/eview.h"
#include "sim/world_conn_effect.h"
#include "support/sim_client_fake.h"
#include "support/vault_writer.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testsupport::AttribValue;
using testsupport::SimClientFake;

namespace
{
// Half a second a step, so an acceleration is twice the change in velocity.
constexpr float kDt = 0.5f;

// What the test's sound events saw; the events go on Release, the log stays.
struct SoundLog
{
    struct Event
    {
        Sound::AudioEventParams params;
        // One entry for each Update call; the values the event was made with stay in params.
        std::vector<Sound::AudioEventParams> updates;
        bool released = false;
    };
    std::vector<Event> events;
    // Counts refused creations too, which leave no entry in events.
    unsigned int attempts = 0;
    bool refuse = false;
};
// The factory calls a plain function that has no other way to reach the log. Set it before a sound
// can be made, and clear it after the last event is released.
SoundLog *gSounds = nullptr;

class RecordingEvent : public Sound::AudioEvent
{
  public:
    // Keeps an index and not a pointer, because events is a vector and may move its entries when
    // another sound is added.
    explicit RecordingEvent(unsigned int index) : mIndex(index) {}
    void Update(const bVector3 &position, const bVector3 &direction, const bVector3 &velocity,
                float intensity) override
    {
        // An update carries no attributes or object ids, so those fields are left null and zero in
        // the log.
        gSounds->events[mIndex].updates.push_back({position, direction, velocity, intensity, nullptr, 0, 0});
    }
    // The event owns itself: it is made with new and deletes itself here, so nobody may use it
    // after Release.
    void Release() override
    {
        gSounds->events[mIndex].released = true;
        delete this;
    }

  private:
    unsigned int mIndex;
};

Sound::AudioEvent *CreateRecording(const Sound::AudioEventParams &params)
{
    // Counted before the refusal, so a test can tell a failed attempt from none at all.
    ++gSounds->attempts;
    if (gSounds->refuse)
        return nullptr;
    gSounds->events.push_back({params, {}, false});
    return new RecordingEvent(static_cast<unsigned int>(gSounds->events.size() - 1));
}

using AudioFactory = UTL::COM::Factory<const Sound::AudioEventParams &, Sound::AudioEvent, unsigned int>;

uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

// Makes three effects over the same six impact sounds, differing in what they leave out: fx_full
// has everything the sound tests need, fx_linear no curve, and fx_default_only next to no sides.
std::vector<uint8_t> BuildPack()
{
    testsupport::VaultSchema schema;
    schema.AddCommonTypes();
    schema.Type("UMath::Vector4", 16);
    testsupport::ClassDesc &fx = schema.Class("effects");
    fx.Field("emittergroup", "Attrib::RefSpec")
        .Field("EmitterQuadratic", "UMath::Vector4")
        .Field("AudioQuadratic", "UMath::Vector4")
        .Field("InheritVelocity", "float")
        .Field("VisualCullDist", "float")
        .Field("AudioCullDist", "float");
    for (const char *side : {"AudioFX_DEFAULT", "AudioFX_FRONT", "AudioFX_REAR", "AudioFX_TOP", "AudioFX_BOTTOM",
                             "AudioFX_SIDE"})
        fx.Field(side, "Attrib::RefSpec");
    fx.LayoutSize(16);
    schema.Class("audioimpact").Field("Volume", "float");
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("effects").ExportClass("audioimpact");
    for (const char *side : {"default", "front", "rear", "top", "bottom", "side"})
        db.Collection("audioimpact", side).Set("Volume", 1.0f);
    // The return type is spelt out as a reference; plain deduction would hand back a copy, and the
    // values set after sides(...) would miss the collection in db.
    auto sides = [](testsupport::CollectionDesc &c) -> testsupport::CollectionDesc & {
        return c.Set("AudioFX_DEFAULT", AttribValue::Ref("audioimpact", "default"))
            .Set("AudioFX_FRONT", AttribValue::Ref("audioimpact", "front"))
            .Set("AudioFX_REAR", AttribValue::Ref("audioimpact", "rear"))
            .Set("AudioFX_TOP", AttribValue::Ref("audioimpact", "top"))
            .Set("AudioFX_BOTTOM", AttribValue::Ref("audioimpact", "bottom"))
            .Set("AudioFX_SIDE", AttribValue::Ref("audioimpact", "side"));
    };
    sides(db.Collection("effects", "fx_full"))
        .Set("AudioQuadratic", AttribValue::Of(UMath::Vector4{0.0f, 1.0f, 0.0f, 0.0f}))
        .Set("InheritVelocity", 0.5f)
        .Set("VisualCullDist", 100.0f)
        .Set("AudioCullDist", 100.0f);
    // No quadratics: continuous effects stay quiet, one-shots take the magnitude itself.
    sides(db.Collection("effects", "fx_linear")).Set("VisualCullDist", 100.0f).Set("AudioCullDist", 100.0f);
    // Two kinds of gap: a front that is set but leads nowhere, and other sides that are not set at
    // all. Both have to end at the default.
    db.Collection("effects", "fx_default_only")
        .Set("AudioFX_DEFAULT", AttribValue::Ref("audioimpact", "default"))
        .Set("AudioFX_FRONT", AttribValue::Ref("audioimpact", "#00000000"));
    return testsupport::BuildVaultPack(schema, {db});
}

class WorldConnTest : public testing::Test
{
  protected:
    // The view table is saved before its entries are changed. The pack is loaded before any test
    // looks up an effect, and gSounds is set before the factory can be called.
    void SetUp() override
    {
        views.Save();
        WorldConn::InitServices();
        pack = BuildPack();
        loader = std::make_unique<testsupport::PackLoader>(pack);
        ASSERT_NE(loader->Load("db"), nullptr);
        gSounds = &sounds;
        audio = std::make_unique<AudioFactory::Prototype>(Key("audioimpact"), &CreateRecording);
        eViews[EVIEW_PLAYER1].Active = 1;
        eViews[EVIEW_PLAYER1].pCamera = &Player1Camera;
        eViews[EVIEW_PLAYER2].Active = 0;
        // The sounds hear from the camera of the view's current mover.
        mover = std::make_unique<CameraMover>(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
        // The camera outlives a test, so a listener moved away by an earlier one has to be brought
        // back.
        Listen(bVector3(0.0f, 0.0f, 0.0f));
    }
    // The clients go first: closing an effect releases its sound, which still writes through
    // gSounds, and needs the services running. The attribute pack goes after the services that use
    // its collections.
    void TearDown() override
    {
        bodyClient.reset();
        effectClient.reset();
        audio.reset();
        mover.reset();
        gSounds = nullptr;
        WorldConn::RestoreServices();
        loader.reset();
        views.Restore();
    }
    static void Listen(const bVector3 &at) { *Player1Camera.GetPosition() = at; }
    static const Attrib::Collection *Effect(const char *name) { return Attrib::FindCollection(Key("effects"), Key(name)); }
    // Looks straight into the server's map without taking a reference, so checking a body does not
    // keep it alive. Null means that no body has this id.
    static const WorldConn::Server::Body *Body(unsigned int id)
    {
        auto it = WorldConn::_Server->mBodies.find(id);
        return it != WorldConn::_Server->mBodies.end() ? it->second : nullptr;
    }
    // Takes simulation axes; the translation sits in the last row, v3.
    static UMath::Matrix4 At(float x, float y, float z)
    {
        UMath::Matrix4 m = UMath::Matrix4::kIdentity;
        m.v3 = UMath::Vector4{x, y, z, 1.0f};
        return m;
    }
    // A body client for world id id whose answers move it as *matrix and *velocity say.
    void OpenBody(unsigned int id, const UMath::Matrix4 *matrix, const UMath::Vector3 *velocity)
    {
        bodyClient = std::make_unique<SimClientFake>();
        bodyClient->Script(WorldConn::Pkt_Body_Service::SType(), [matrix, velocity](Sim::Packet &p) {
            auto &state = static_cast<WorldConn::Pkt_Body_Service &>(p);
            state.mMatrix = *matrix;
            state.mVelocity = *velocity;
        });
        WorldConn::Pkt_Body_Open open(*matrix, id);
        ASSERT_NE(bodyClient->Open(open), nullptr);
    }

    testsupport::ViewTableState views;
    std::unique_ptr<CameraMover> mover;
    std::vector<uint8_t> pack;
    std::unique_ptr<testsupport::PackLoader> loader;
    SoundLog sounds;
    std::unique_ptr<AudioFactory::Prototype> audio;
    std::unique_ptr<SimClientFake> bodyClient;
    std::unique_ptr<SimClientFake> effectClient;
};

void ExpectVector(const bVector3 &v, float x, float y, float z, const char *what)
{
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

TEST_F(WorldConnTest, ReferencesKeepABodyUntilTheLastGoes)
{
    // Counts Reference objects, not bodies, so the one for id 0 is included although it locks
    // nothing.
    const int before = WorldConn::world_refcount;
    auto a = std::make_unique<WorldConn::Reference>(5u);
    auto b = std::make_unique<WorldConn::Reference>(5u);
    WorldConn::Reference c(6u);
    WorldConn::Reference none(0u);
    EXPECT_EQ(WorldConn::world_refcount, before + 4);
    EXPECT_FALSE(none.IsLocked());
    EXPECT_EQ(none.GetMatrix(), nullptr);
    ASSERT_TRUE(a->IsLocked());
    // Both references to id 5 see the one shared matrix, which is how a send reaches every holder.
    EXPECT_EQ(a->GetMatrix(), b->GetMatrix());
    EXPECT_EQ(Body(5)->refcount, 2);

    // A send moves the referenced body: (1, 2, 3) in simulation axes is (3, -1, 2) here.
    WorldConn::Pkt_Body_Send move(At(1.0f, 2.0f, 3.0f), 5u);
    EXPECT_EQ(Sim::SendService(UCrc32(), &move), 0);
    ExpectVector(*reinterpret_cast<const bVector3 *>(&(*a->GetMatrix())[3]), 3.0f, -1.0f, 2.0f, "sent body");

    c.Set(5u); // the switch leaves body 6 and keeps body 5's values
    // c was the only holder of body 6, so switching away frees it at once.
    EXPECT_EQ(Body(6), nullptr);
    EXPECT_EQ(Body(5)->refcount, 3);
    EXPECT_EQ(c.GetMatrix(), a->GetMatrix());
    ExpectVector(*reinterpret_cast<const bVector3 *>(&(*c.GetMatrix())[3]), 3.0f, -1.0f, 2.0f, "after switch");
    c.Set(0u);
    EXPECT_FALSE(c.IsLocked());

    a.reset();
    ASSERT_NE(Body(5), nullptr);
    b.reset();
    EXPECT_EQ(Body(5), nullptr);
    // c and none still exist, though neither holds a body any more.
    EXPECT_EQ(WorldConn::world_refcount, before + 2);

    // Nobody references body 7: the send makes and frees it.
    WorldConn::Pkt_Body_Send lonely(At(1.0f, 0.0f, 0.0f), 7u);
    Sim::SendService(UCrc32(), &lonely);
    // The send holds the body just while it handles the packet; with no other holder the count
    // falls to zero and the map is empty again.
    EXPECT_EQ(WorldConn::_Server->NumBodies(), 0u);
}

TEST_F(WorldConnTest, AccelerationNeedsTwoAnswersInARow)
{
    UMath::Matrix4 matrix = At(0.0f, 0.0f, 0.0f);
    UMath::Vector3 velocity = {1.0f, 0.0f, 0.0f};
    OpenBody(9u, &matrix, &velocity);
    // A second holder besides the client, so the body can still be read after the client closes.
    WorldConn::Reference car(9u);

    WorldConn::UpdateServices(kDt);
    ExpectVector(*car.GetVelocity(), 0.0f, -1.0f, 0.0f, "velocity in render axes");
    // There is no earlier velocity to compare with, so the result is zero and not a jump from
    // rest.
    ExpectVector(*car.GetAcceleration(), 0.0f, 0.0f, 0.0f, "first answer");
    velocity = {3.0f, 0.0f, 0.0f};
    WorldConn::UpdateServices(kDt);
    // (3 - 1) / 0.5 = 4 along simulation x, which is -4 along render y.
    ExpectVector(*car.GetAcceleration(), 0.0f, -4.0f, 0.0f, "second answer");

    bodyClient->SetAnswering(false);
    WorldConn::UpdateServices(kDt);
    ExpectVector(*car.GetAcceleration(), 0.0f, 0.0f, 0.0f, "gap");
    // The gap clears the body's time, which marks the next answer as a first one again.
    EXPECT_EQ(Body(9)->time, 0.0f);
    bodyClient->SetAnswering(true);
    velocity = {5.0f, 0.0f, 0.0f};
    WorldConn::UpdateServices(kDt);
    // Measured against the 3 from before the gap, this would have been -4.
    ExpectVector(*car.GetAcceleration(), 0.0f, 0.0f, 0.0f, "first answer after the gap");
    velocity = {4.0f, 0.0f, 0.0f};
    WorldConn::UpdateServices(kDt);
    // (4 - 5) / 0.5 = -2 along simulation x, so +2 in render y.
    ExpectVector(*car.GetAcceleration(), 0.0f, 2.0f, 0.0f, "second answer after the gap");

    bodyClient.reset(); // closing the service drops its lock
    EXPECT_EQ(Body(9)->refcount, 1);
}

struct ChoiceCase
{
    const char *label;
    bVector3 direction;
    const char *expected;
};

TEST_F(WorldConnTest, AudioAttributesFollowTheDirectionInTheOwnersFrame)
{
    const Attrib::Gen::effects full(Effect("fx_full"));
    bMatrix4 identity;
    bIdentity(&identity);
    // The direction points against the side it picks: -x gives front and -z gives top. The limit
    // is strict, so exactly -0.707 is not front; the choice then goes on to z, where -0.708 is
    // past the limit and gives top, while 0 leaves side.
    const ChoiceCase cases[] = {
        {"front", bVector3(-1.0f, 0.0f, 0.0f), "front"},
        {"rear", bVector3(1.0f, 0.0f, 0.0f), "rear"},
        {"top", bVector3(0.0f, 0.0f, -1.0f), "top"},
        {"bottom", bVector3(0.0f, 0.0f, 1.0f), "bottom"},
        {"side", bVector3(0.0f, 1.0f, 0.0f), "side"},
        {"exactly -0.707 forward, up below", bVector3(-0.707f, 0.0f, -0.708f), "top"},
        {"exactly -0.707 forward, level", bVector3(-0.707f, 0.707f, 0.0f), "side"},
    };
    for (const ChoiceCase &c : cases)
        EXPECT_EQ(ChooseAudioAttributes(full, &identity, &c.direction).GetCollectionKey(), Key(c.expected)) << c.label;

    const bVector3 front(-1.0f, 0.0f, 0.0f);
    // Without a matrix or a direction there is no side to work out, so the default is taken.
    EXPECT_EQ(ChooseAudioAttributes(full, nullptr, &front).GetCollectionKey(), Key("default"));
    EXPECT_EQ(ChooseAudioAttributes(full, &identity, nullptr).GetCollectionKey(), Key("default"));
    const Attrib::Gen::effects sparse(Effect("fx_default_only"));
    EXPECT_EQ(ChooseAudioAttributes(sparse, &identity, &front).GetCollectionKey(), Key("default")); // empty front
    const bVector3 up(0.0f, 0.0f, 1.0f);
    // Up would pick the bottom, as in the table above, and the missing field falls back to the
    // default.
    EXPECT_EQ(ChooseAudioAttributes(sparse, &identity, &up).GetCollectionKey(), Key("default")); // no bottom
}

TEST_F(WorldConnTest, UntrackedEffectKeepsItsPlaceButInheritsVelocity)
{
    UMath::Matrix4 ownerMatrix = At(10.0f, 0.0f, 0.0f); // render (0, -10, 0)
    UMath::Vector3 ownerVelocity = {2.0f, 0.0f, 0.0f};  // render (0, -2, 0)
    OpenBody(11u, &ownerMatrix, &ownerVelocity);
    // Run once before the effect exists, so the owner already has its velocity when the effect is
    // first served.
    WorldConn::UpdateServices(kDt);

    // Captured by reference below, so flipping it changes what the next answer says.
    bool tracking = false;
    effectClient = std::make_unique<SimClientFake>();
    effectClient->Script(WorldConn::Pkt_Effect_Service::SType(), [&tracking](Sim::Packet &p) {
        auto &state = static_cast<WorldConn::Pkt_Effect_Service &>(p);
        state.mPosition = {0.0f, 0.0f, 1.0f}; // render (1, 0, 0)
        state.mTracking = tracking;
        state.mMagnitude = {0.0f, 0.5f, 0.0f}; // strength 0.5 straight up
    });
    WorldConn::Pkt_Effect_Open open(Effect("fx_full"), 11u, nullptr, nullptr, 4u);
    ASSERT_NE(effectClient->Open(open), nullptr);

    WorldConn::UpdateServices(kDt);
    ASSERT_EQ(sounds.events.size(), 1u);
    // Refers into the events vector, so it must not be used once a second sound has been added
    // further down.
    const Sound::AudioEventParams &made = sounds.events[0].params;
    ExpectVector(made.mPosition, 1.0f, 0.0f, 0.0f, "untracked position");
    // InheritVelocity of 0.5 times the owner's -2. It applies even though the position is not tied
    // to the owner.
    ExpectVector(made.mVelocity, 0.0f, -1.0f, 0.0f, "half the owner's velocity");
    ExpectVector(made.mDirection, 0.0f, 0.0f, 1.0f, "direction");
    EXPECT_FLOAT_EQ(made.mIntensity, 0.5f);
    EXPECT_EQ(made.mObject, 11u);
    EXPECT_EQ(made.mOtherObject, 4u);
    ASSERT_NE(made.mAttributes, nullptr);
    EXPECT_EQ(made.mAttributes, Attrib::FindCollection(Key("audioimpact"), Key("bottom"))); // up in the owner's frame

    tracking = true;
    WorldConn::UpdateServices(kDt);
    // The sound already playing is moved, not made again.
    ASSERT_EQ(sounds.events[0].updates.size(), 1u);
    // Tracking adds the owner's place: (1, 0, 0) and (0, -10, 0).
    ExpectVector(sounds.events[0].updates[0].mPosition, 1.0f, -10.0f, 0.0f, "tracked position");

    effectClient->SetAnswering(false); // paused: the sound goes
    WorldConn::UpdateServices(kDt);
    EXPECT_TRUE(sounds.events[0].released);
    effectClient->SetAnswering(true); // and comes back with the owner
    WorldConn::UpdateServices(kDt);
    // A pause ends the sound for good; coming back makes a new event, unlike a failed creation,
    // which is not tried again.
    ASSERT_EQ(sounds.events.size(), 2u);
    EXPECT_FALSE(sounds.events[1].released);
    effectClient.reset();
    EXPECT_TRUE(sounds.events[1].released);
}

TEST_F(WorldConnTest, FailedSoundIsNeverRetriedAndFarSoundsStop)
{
    effectClient = std::make_unique<SimClientFake>();
    effectClient->Script(WorldConn::Pkt_Effect_Service::SType(), [](Sim::Packet &p) {
        static_cast<WorldConn::Pkt_Effect_Service &>(p).mMagnitude = {0.0f, 0.0f, 2.0f};
    });
    WorldConn::Pkt_Effect_Open open(Effect("fx_full"), 0u, nullptr, nullptr, 0u);
    ASSERT_NE(effectClient->Open(open), nullptr);
    sounds.refuse = true;
    WorldConn::UpdateServices(kDt);
    sounds.refuse = false;
    WorldConn::UpdateServices(kDt);
    // The second update could have succeeded, yet the effect made no new attempt.
    EXPECT_EQ(sounds.attempts, 1u);
    EXPECT_TRUE(sounds.events.empty());
    // The failure belongs to the open effect, so a fresh one is needed to hear anything. The
    // refused attempt logged no event, hence index 0 below.
    effectClient.reset();

    effectClient = std::make_unique<SimClientFake>();
    effectClient->Script(WorldConn::Pkt_Effect_Service::SType(), [](Sim::Packet &p) {
        static_cast<WorldConn::Pkt_Effect_Service &>(p).mMagnitude = {0.0f, 0.0f, 2.0f};
    });
    ASSERT_NE(effectClient->Open(open), nullptr);
    WorldConn::UpdateServices(kDt);
    ASSERT_EQ(sounds.events.size(), 1u);
    // The curve turns the magnitude of 2 into 2, and the result is held at 1.
    EXPECT_FLOAT_EQ(sounds.events[0].params.mIntensity, 1.0f); // clamped
    Listen(bVector3(0.0f, 200.0f, 0.0f));                      // past AudioCullDist
    WorldConn::UpdateServices(kDt);
    EXPECT_TRUE(sounds.events[0].released);
}

TEST_F(WorldConnTest, OneShotSoundsPlayOutOnTheirOwn)
{
    // Without an owner there is no frame to choose a side in, so the default attributes are
    // expected below.
    WorldConn::Pkt_Effect_Send send(UMath::Vector3{0.0f, 0.0f, 3.0f}, 0u, UMath::Vector3{0.0f, 0.25f, 0.0f},
                                    Effect("fx_linear"), nullptr, nullptr, 8u);
    EXPECT_EQ(Sim::SendService(UCrc32(), &send), 0);
    ASSERT_EQ(sounds.events.size(), 1u);
    // Released straight after it is made, as no service stays open to update or stop it.
    EXPECT_TRUE(sounds.events[0].released);
    EXPECT_FLOAT_EQ(sounds.events[0].params.mIntensity, 0.25f); // no quadratic: the magnitude itself
    ExpectVector(sounds.events[0].params.mPosition, 3.0f, 0.0f, 0.0f, "one-shot position");
    ASSERT_NE(sounds.events[0].params.mAttributes, nullptr);
    EXPECT_EQ(sounds.events[0].params.mAttributes, Attrib::FindCollection(Key("audioimpact"), Key("default")));
    EXPECT_EQ(sounds.events[0].params.mOtherObject, 8u);

    // The listener is now 497 away, beyond the cull distance of 100, so the same packet makes no
    // sound.
    Listen(bVector3(500.0f, 0.0f, 0.0f)); // far for both
    Sim::SendService(UCrc32(), &send);
    WorldConn::Pkt_Effect_Send none(UMath::Vector3{0.0f, 0.0f, 0.0f}, 0u, UMath::Vector3{0.0f, 1.0f, 0.0f}, nullptr,
                                    nullptr, nullptr, 0u);
    // Back at the origin, so distance cannot be what silences the next two sends: one has no
    // effect collection, the other no magnitude.
    Listen(bVector3(0.0f, 0.0f, 0.0f));
    Sim::SendService(UCrc32(), &none);
    WorldConn::Pkt_Effect_Send still(UMath::Vector3{0.0f, 0.0f, 0.0f}, 0u, UMath::Vector3{0.0f, 0.0f, 0.0f},
                                     Effect("fx_linear"), nullptr, nullptr, 0u);
    Sim::SendService(UCrc32(), &still); // no strength: nothing to play
    EXPECT_EQ(sounds.attempts, 1u);
}

struct OrientCase
{
    const char *label;
    bVector3 up;
    bVector3 direction;
};

TEST(WorldConnMaths, OrientationTurnsUpOntoTheDirection)
{
    // The same and opposite directions are the awkward cases: their cross product with up is zero
    // and gives no axis to turn about. The opposite one is tried along two axes, so that a fixed
    // substitute axis cannot happen to work.
    const OrientCase cases[] = {
        {"same", bVector3(0, 0, 1), bVector3(0, 0, 1)},
        {"render down", bVector3(0, 0, 1), bVector3(0, 0, -1)},
        {"simulation down", bVector3(0, 1, 0), bVector3(0, -1, 0)},
        {"sideways", bVector3(0, 0, 1), bVector3(1, 0, 0)},
        {"slanted", bVector3(0, 1, 0), bVector3(0.6f, 0.8f, 0)},
    };
    for (const OrientCase &c : cases)
    {
        bMatrix4 m;
        WorldConn::OrientUpTo(c.up, c.direction, m);
        bVector3 turned;
        bMulMatrix(&turned, &m, &c.up);
        ExpectVector(turned, c.direction.x, c.direction.y, c.direction.z, c.label);
        // The last row has to be zero, so that the matrix turns without moving anything.
        ExpectVector(*reinterpret_cast<const bVector3 *>(&m[3]), 0, 0, 0, c.label);
    }
}

TEST(WorldConnMaths, IntensityIsACubicClampedToOne)
{
    // The vector holds the constant, linear, square and cubic coefficients in that order: 0.5 + 1
    // * 0.25 = 0.75.
    EXPECT_FLOAT_EQ(WorldConn::QuadraticIntensity(UMath::Vector4{0.5f, 1.0f, 0.0f, 0.0f}, 0.25f), 0.75f);
    EXPECT_FLOAT_EQ(WorldConn::QuadraticIntensity(UMath::Vector4{0.0f, 0.0f, 0.0f, 1.0f}, 0.5f), 0.125f);
    // 3 squared is 9, held at 1.
    EXPECT_FLOAT_EQ(WorldConn::QuadraticIntensity(UMath::Vector4{0.0f, 0.0f, 1.0f, 0.0f}, 3.0f), 1.0f);
    // -1 + 0.5 = -0.5, so the lower end is held at 0 as well.
    EXPECT_FLOAT_EQ(WorldConn::QuadraticIntensity(UMath::Vector4{-1.0f, 0.5f, 0.0f, 0.0f}, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(WorldConn::QuadraticIntensity(UMath::Vector4{0.0f, 0.0f, 0.0f, 0.0f}, 5.0f), 0.0f);
}
} // namespace
