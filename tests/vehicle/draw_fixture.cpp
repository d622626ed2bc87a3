/*
 * Supplies the fake behaviours, fake render connections and car descriptions that the drawing
 * tests run on. The behaviours are registered by name when the globals here are built, and the car
 * descriptions refer to them by those names. A RenderConnScope ties the render service names to
 * RenderConnFake, which copies the open packet and enters itself in a shared list that is searched
 * by world ID. Exchange runs one car packet through such a connection, and the scope's destructor
 * expects the list to be empty again.
 */
#include "vehicle/draw_fixture.h"

#include "base/umath.h"

#include <algorithm>

namespace drawtest
{
namespace
{
// Doesn't own its entries. The constructor adds a connection and the destructor removes it, so no
// pointer here outlives its object.
std::vector<RenderConnFake *> gLive;

Behavior *MakeEngine(const BehaviorParams &params)
{
    return new TestEngine(params);
}

Behavior *MakeHeliAI(const BehaviorParams &params)
{
    return new TestHeliAI(params);
}

Behavior *MakeDamage(const BehaviorParams &params)
{
    return new TestDamage(params);
}

// The names are matched by hash with the strings in DrawCars, so the compiler won't notice when
// the two drift apart.
Behavior::Prototype gTestDamage(UCrc32("DrawTestDamage"), &MakeDamage);
Behavior::Prototype gTestEngine(UCrc32("DrawTestEngine"), &MakeEngine);
Behavior::Prototype gTestHeliAI(UCrc32("DrawTestHeliAI"), &MakeHeliAI);

// Starts from the common test racer and replaces only the draw mechanic; further calls on the
// result change what else a car needs. Inside this namespace the plain name means this helper, not
// the DrawCar class.
testsupport::CarDesc DrawCar(const char *name, const char *draw)
{
    testsupport::CarDesc car = racertest::TestRacer(name);
    car.Mechanic("BEHAVIOR_MECHANIC_DRAW", draw);
    return car;
}
} // namespace

// Refuses data without an open packet, because the constructor reads the packet's type without a
// check.
Sim::Connection *RenderConnFake::Construct(const Sim::ConnectionData &data)
{
    return data.pkt != nullptr ? new RenderConnFake(data) : nullptr;
}

RenderConnFake::RenderConnFake(const Sim::ConnectionData &data) : Sim::Connection(data)
{
    // The type tag decides which cast is valid, so it must be compared first. The packet is
    // copied, since tests read it long after the opening call. With an unknown type all three stay
    // empty: the connection counts as live, but Find can't return it.
    const void *type = data.pkt->Type();
    if (type == RenderConn::Pkt_Car_Open::SType())
        car = *static_cast<RenderConn::Pkt_Car_Open *>(data.pkt);
    else if (type == RenderConn::Pkt_Heli_Open::SType())
        heli = *static_cast<RenderConn::Pkt_Heli_Open *>(data.pkt);
    else if (type == RenderConn::Pkt_VehicleFragment_Open::SType())
        fragment = *static_cast<RenderConn::Pkt_VehicleFragment_Open *>(data.pkt);
    gLive.push_back(this);
}

RenderConnFake::~RenderConnFake()
{
    gLive.erase(std::remove(gLive.begin(), gLive.end(), this), gLive.end());
}

// Returns the earliest opened match, so if two connections carry the same world ID the later one
// stays out of reach until the first closes.
RenderConnFake *RenderConnFake::Find(unsigned int worldID)
{
    for (RenderConnFake *conn : gLive)
        if ((conn->car && conn->car->mWorldID == worldID) || (conn->heli && conn->heli->mWorldID == worldID) ||
            (conn->fragment && conn->fragment->mWorldID == worldID))
            return conn;
    return nullptr;
}

unsigned int RenderConnFake::LiveCount()
{
    return static_cast<unsigned int>(gLive.size());
}

// One Construct serves all three services because the packet type, not the service name, decides
// what gets stored.
RenderConnScope::RenderConnScope()
    : mCar(UCrc32("CarRenderConn"), &RenderConnFake::Construct),
      mHeli(UCrc32("HeliRenderConn"), &RenderConnFake::Construct),
      mFragment(UCrc32("VehicleFragmentConn"), &RenderConnFake::Construct)
{
}

// Has to run after the cars are gone, or their open connections fail the check. The check is
// non-fatal because a destructor can't use the ASSERT macros.
RenderConnScope::~RenderConnScope()
{
    // The clients close their services; a fake left open means a client forgot to.
    EXPECT_EQ(RenderConnFake::LiveCount(), 0u);
}

// One object plays engine, transmission and engine damage for the same owner, so a test can set
// gear, rpm and the blown state in one place.
TestEngine::TestEngine(const BehaviorParams &params)
    : Behavior(params, 3), IEngine(params.fowner), ITransmission(params.fowner), IEngineDamage(params.fowner)
{
}

UMath::Vector3 TestHeliAI::GetLookAtPosition() const
{
    return UMath::Vector3{0.0f, 0.0f, 0.0f};
}

std::vector<testsupport::CarDesc> DrawCars()
{
    // Each car departs from the racer only where a test needs it. "traffic" has settable damage
    // and a known body motion, "nis" takes its suspension and engine from splines, and "cop" and
    // "racer" share the fake engine.
    return {DrawCar("traffic", "DrawTraffic")
                .Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "DrawTestDamage")
                .Set("chassis", "RENDER_MOTION", 0.7f)
                .PartBox("HOOD", {0.5f, 0.05f, 0.6f})
                .PartBox("FLAT", {0.0f, 0.0f, 0.0f}),
            DrawCar("bare", "DrawTraffic").Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", ""),
            DrawCar("cop", "DrawCopCar").Mechanic("BEHAVIOR_MECHANIC_ENGINE", "DrawTestEngine"),
            DrawCar("racer", "DrawRaceCar").Mechanic("BEHAVIOR_MECHANIC_ENGINE", "DrawTestEngine"),
            DrawCar("nis", "DrawNISCar")
                .Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "SuspensionSpline")
                .Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineSpline"),
            DrawCar("flash", "DrawTraffic").Mechanic("BEHAVIOR_MECHANIC_RIGIDBODY", "RBVehicle"),
            DrawCar("heli", "DrawHeli").Mechanic("BEHAVIOR_MECHANIC_EFFECTS", "DrawTestHeliAI")};
}

testsupport::SimHarness::Extra DrawCollections()
{
    // Captures nothing, so it can be run after this function has returned. The fields of a class
    // are declared before its collections set them.
    return [](testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
    {
        schema.Class("smackable").Field("KILL_OFF_SCREEN", "float").Field("EventSequencer", "Attrib::StringKey");
        db.ExportClass("smackable");
        // The two collections differ only in this value, one above zero and one at zero.
        db.Collection("smackable", "part").Set("KILL_OFF_SCREEN", 2.0f);
        db.Collection("smackable", "keep").Set("KILL_OFF_SCREEN", 0.0f);
        schema.Class("effects").Field("VisualCullDist", "float");
        db.ExportClass("effects");
        db.Collection("effects", "heliwash").Set("VisualCullDist", 1.0f);
        db.Collection("effects", "spark").Set("VisualCullDist", 2.0f);
    };
}

// A null connection gives an unanswered exchange with the packet as it was constructed. Tests that
// need values in the packet beforehand must build it and call Service themselves.
CarExchange Exchange(RenderConnFake *conn, bool inView, float distance)
{
    CarExchange out{false, RenderConn::Pkt_Car_Service(inView, distance)};
    if (conn != nullptr)
        out.answered = conn->Service(&out.packet);
    return out;
}
} // namespace drawtest
