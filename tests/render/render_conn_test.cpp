/*
 * Checks the packets that link simulation objects to their render side, and the services that pull
 * and drop them. Packet tests build packets directly and look at part bits, class hashes, type
 * records, sizes and the presets left when nobody answers. Service tests use a fake simulation
 * client that can be scripted, silenced and asked how many requests it received; an update asks
 * each open prop connection for fresh data, and the answer shapes its model. The services work on
 * global lists, so set-up has to come before use.
 */
#include "render/render_conn.h"

#include "cars/car_part_names.h"
#include "cars/smackable_render_conn.h"
#include "render/models.h"
#include "render/spark_effects.h"
#include "support/sim_client_fake.h"
#include "track/world_conn.h"
#include "track/world_model.h"

#include <gtest/gtest.h>

#include <memory>

using testsupport::SimClientFake;

namespace
{
struct HideCase
{
    const char *label;
    UCrc32 name;
    int id;
    unsigned int word; // the one word that changes; ignored when none does
    unsigned int bits;
};

// Part n is bit n % 32 of word n / 32: part 75 is 2 x 32 + 11, so bit 11 of word 2. HidePart still
// returns the id for parts 0 and 76, just outside the range, but sets no bit; an unknown name
// gives -1.
TEST(RenderConnPackets, HidePartSetsOnlyPartsOneToSeventyFive)
{
    const HideCase cases[] = {
        {"part 0", UCrc32(GetCarPartNameFromID(0)), 0, 0, 0},
        {"unknown name", UCrc32("NO_SUCH_PART_AT_ALL"), -1, 0, 0},
        {"part 1", UCrc32(GetCarPartNameFromID(1)), 1, 0, 1u << 1},
        {"part 75", UCrc32(GetCarPartNameFromID(75)), 75, 2, 1u << 11},
        {"part 76", UCrc32(GetCarPartNameFromID(76)), 76, 0, 0},
    };
    for (const HideCase &c : cases)
    {
        // A new packet for each case, because a bit set by one part would otherwise still be there
        // for the next.
        RenderConn::Pkt_Car_Service packet(false, RenderConn::kNoViewDistance);
        EXPECT_EQ(packet.HidePart(c.name), c.id) << c.label;
        for (unsigned int w = 0; w < 3; ++w)
            EXPECT_EQ(packet.mPartState.GetWord(w), w == c.word ? c.bits : 0u) << c.label << " word " << w;
    }
}

struct ClassCase
{
    const char *label;
    std::unique_ptr<Sim::Packet> packet;
    const char *connection;
    unsigned int size;
};

TEST(RenderConnPackets, ClassesAndTypesAreHashesOfTheirNamesMadeOnce)
{
    ClassCase cases[] = {
        {"car open",
         std::make_unique<RenderConn::Pkt_Car_Open>(1u, 2u, CarRenderUsage_Player, nullptr, 3u, false),
         "CarRenderConn", sizeof(RenderConn::Pkt_Car_Open)},
        {"car service", std::make_unique<RenderConn::Pkt_Car_Service>(true, 1.0f), "CarRenderConn",
         sizeof(RenderConn::Pkt_Car_Service)},
        {"heli open", std::make_unique<RenderConn::Pkt_Heli_Open>(1u, 2u, true), "HeliRenderConn",
         sizeof(RenderConn::Pkt_Heli_Open)},
        {"heli service", std::make_unique<RenderConn::Pkt_Heli_Service>(true, 1.0f), "HeliRenderConn",
         sizeof(RenderConn::Pkt_Heli_Service)},
        {"fragment open", std::make_unique<RenderConn::Pkt_VehicleFragment_Open>(1u, 2u, UCrc32("A"), UCrc32("B")),
         "VehicleFragmentConn", sizeof(RenderConn::Pkt_VehicleFragment_Open)},
        {"fragment service", std::make_unique<RenderConn::Pkt_VehicleFragment_Service>(true, 1.0f),
         "VehicleFragmentConn", sizeof(RenderConn::Pkt_VehicleFragment_Service)},
        {"smackable open", std::make_unique<RenderConn::Pkt_Smackable_Open>(1u, 2u, nullptr, nullptr, 0u),
         "SmackableRenderConn", sizeof(RenderConn::Pkt_Smackable_Open)},
        {"smackable service", std::make_unique<RenderConn::Pkt_Smackable_Service>(true, 1.0f),
         "SmackableRenderConn", sizeof(RenderConn::Pkt_Smackable_Service)},
    };
    // Holds the type pointers met so far, one slot per case. There are eight cases, so a new row
    // needs a larger array.
    const void *seen[8] = {};
    unsigned int n = 0;
    // Taken by reference because the unique_ptr in each case cannot be copied.
    for (ClassCase &c : cases)
    {
        EXPECT_EQ(c.packet->ConnectionClass(), UCrc32(c.connection)) << c.label;
        EXPECT_EQ(c.packet->ConnectionClass(), c.packet->ConnectionClass()) << c.label;
        const void *type = c.packet->Type();
        EXPECT_EQ(type, c.packet->Type()) << c.label; // one record, made once
        for (unsigned int i = 0; i < n; ++i)
            EXPECT_NE(type, seen[i]) << c.label;
        seen[n++] = type;
        // Size must come from the derived packet, since code holding a Sim::Packet pointer cannot
        // tell how large the object is.
        EXPECT_EQ(c.packet->Size(), c.size) << c.label;
    }
    // The type pointer leads to the hash of the packet's own name, which differs from the
    // connection name used above.
    EXPECT_EQ(*static_cast<const UCrc32 *>(RenderConn::Pkt_Car_Open::SType()), UCrc32("Pkt_Car_Open"));
    EXPECT_EQ(*static_cast<const UCrc32 *>(RenderConn::Pkt_Smackable_Service::SType()),
              UCrc32("Pkt_Smackable_Service"));
}

// A bare connection through which a car service request reaches the client.
class RequestConn : public Sim::Connection
{
  public:
    using Sim::Connection::Connection;

  protected:
    void OnClose() override {}
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }
};

// Exact comparison is fine here: the presets are constants, not results of arithmetic. Health
// starts at 1, not 0, so a request nobody answers does not read as a wrecked car.
void ExpectCarPresets(const RenderConn::Pkt_Car_Service &p)
{
    for (int w = 0; w < 4; ++w)
    {
        EXPECT_EQ(p.mCompressions[w], 0.0f);
        EXPECT_EQ(p.mWheelSpeed[w], 0.0f);
        EXPECT_EQ(p.mTireSkid[w], 0.0f);
        EXPECT_EQ(p.mTireSlip[w], 0.0f);
    }
    EXPECT_EQ(p.mSteering[0], 0.0f);
    EXPECT_EQ(p.mSteering[1], 0.0f);
    EXPECT_EQ(p.mGroundState, 0);
    EXPECT_EQ(p.mDamageInfo.Value, 0u);
    for (unsigned int w = 0; w < 3; ++w)
        EXPECT_EQ(p.mPartState.GetWord(w), 0u);
    EXPECT_EQ(p.mLights, 0u);
    EXPECT_EQ(p.mBrokenLights, 0u);
    EXPECT_FALSE(p.mFlashing);
    EXPECT_FALSE(p.mNos);
    EXPECT_FALSE(p.mEngineBlown);
    EXPECT_EQ(p.mShift, SHIFT_STATUS_NORMAL);
    EXPECT_EQ(p.mGear, G_NEUTRAL);
    EXPECT_EQ(p.mEnginePower, 0.0f);
    EXPECT_EQ(p.mEngineSpeed, 0.0f);
    EXPECT_EQ(p.mExtraBodyRoll, 0.0f);
    EXPECT_EQ(p.mExtraBodyPitch, 0.0f);
    EXPECT_EQ(p.mBlowOuts, 0);
    EXPECT_EQ(p.mHealth, 1.0f);
    EXPECT_EQ(p.mAnimatedCarPitch, 0.0f);
    EXPECT_EQ(p.mAnimatedCarRoll, 0.0f);
    EXPECT_EQ(p.mAnimatedCarShake, 0.0f);
}

TEST(RenderConnPackets, UnansweredCarRequestKeepsEveryPreset)
{
    SimClientFake client;
    RenderConn::Pkt_Car_Open open(1u, 2u, CarRenderUsage_AITraffic, nullptr, 0u, false);
    // Scripted, but not answering: the request comes back as the render side made it.
    client.Script(RenderConn::Pkt_Car_Service::SType(), [](Sim::Packet &p) {
        // Both values differ from the presets of 1 and G_NEUTRAL, so if the script ran in spite of
        // SetAnswering(false), the preset check would fail.
        auto &car = static_cast<RenderConn::Pkt_Car_Service &>(p);
        car.mHealth = 0.25f;
        car.mGear = G_THIRD;
    });
    client.SetAnswering(false);
    // Declared after client and open, whose addresses it is given, so it is destroyed before
    // either of them.
    RequestConn conn(Sim::ConnectionData{&client, &open, UCrc32()});
    RenderConn::Pkt_Car_Service packet(true, 12.5f);
    EXPECT_FALSE(conn.Service(&packet));
    ExpectCarPresets(packet);
    EXPECT_TRUE(packet.mInView); // the render side's own report is left as it set it
    EXPECT_EQ(packet.mDistanceToView, 12.5f);
}

TEST(RenderConnServices, UpdateServicesPullsEveryPropConnection)
{
    eInitModels();
    WorldConn::InitServices(); // the prop's body is found through the world server
    SimClientFake prop;
    // The second argument, 77, is the id under which SmackableRenderConn::Find looks the
    // connection up.
    RenderConn::Pkt_Smackable_Open open(0x1234u, 77u, nullptr, nullptr, 0u);
    HSIMSERVICE__ *service = prop.Open(open);
    ASSERT_NE(service, nullptr);
    SmackableRenderConn *conn = SmackableRenderConn::Find(77u);
    ASSERT_NE(conn, nullptr);
    prop.Script(RenderConn::Pkt_Smackable_Service::SType(),
                [](Sim::Packet &p) { static_cast<RenderConn::Pkt_Smackable_Service &>(p).mChildVisibility = 0x5u; });

    RenderConn::UpdateServices(1.0f / 60.0f);
    // One update makes one request. The scripted mask 0x5, bits 0 and 2, then has to arrive on the
    // model unchanged.
    EXPECT_EQ(prop.Requests(RenderConn::Pkt_Smackable_Service::SType()), 1u);
    ASSERT_NE(conn->GetModel(), nullptr);
    EXPECT_EQ(conn->GetModel()->GetChildVisibility(), 0x5u);

    prop.SetAnswering(false);
    RenderConn::UpdateServices(1.0f / 60.0f);
    // Silence does not stop the asking: the connection stays open and is counted again, though its
    // model is gone.
    EXPECT_EQ(prop.Requests(RenderConn::Pkt_Smackable_Service::SType()), 2u);
    EXPECT_EQ(conn->GetModel(), nullptr); // no answer: the model goes

    // From here on Find no longer returns the connection, so conn must not be used. The count
    // staying at 2 after one more update shows that closed connections are left out.
    prop.Close(service);
    EXPECT_EQ(SmackableRenderConn::Find(77u), nullptr);
    RenderConn::UpdateServices(1.0f / 60.0f);
    EXPECT_EQ(prop.Requests(RenderConn::Pkt_Smackable_Service::SType()), 2u);
    WorldConn::RestoreServices();
}

TEST(RenderConnServices, RestoreServicesDropsQueuedSparkRequests)
{
    RenderConn::InitServices();
    // Put straight into the first list, so the request is still queued when the services are shut
    // down. The second list is checked as well, though nothing was added to it.
    gNGEffectList[0].mEffects.push_back(SparkEffectDef{});
    RenderConn::RestoreServices();
    EXPECT_TRUE(gNGEffectList[0].mEffects.empty());
    EXPECT_TRUE(gNGEffectList[1].mEffects.empty());
}
} // namespace
