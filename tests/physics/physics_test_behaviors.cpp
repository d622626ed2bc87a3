/*
 * Implements the logged behaviours, the test rigid body and the connections they are observed
 * through. The prototypes are registered for the life of the program, but their constructor
 * functions look at two file-level pointers and create nothing while no log exists. A BehaviorLog
 * or BodyConnLog sets its pointer on construction and clears it on destruction, so at most one of
 * each kind should be alive at a time.
 */
#include "physics/physics_test_behaviors.h"

#include "support/physics_fixture.h"

namespace phystest
{
namespace
{
BehaviorLog *gLog = nullptr;
BodyConnLog *gBodies = nullptr;

// SignatureName can only turn a hash back into a name listed here, so a new prototype below needs
// its name added or its entries read "?".
const char *const kSignatures[] = {"TestA", "TestB", "TestC", "TestD", "TestE", "TestF", "TestBody", "TestBody2"};

Behavior *ConstructLogged(const BehaviorParams &params)
{
    return gLog != nullptr ? new LogBehavior(params) : nullptr;
}

Behavior *ConstructBody(const BehaviorParams &params)
{
    return gLog != nullptr ? new TestBody(params) : nullptr;
}

Behavior::Prototype gTestA(UCrc32("TestA"), &ConstructLogged);
Behavior::Prototype gTestB(UCrc32("TestB"), &ConstructLogged);
Behavior::Prototype gTestC(UCrc32("TestC"), &ConstructLogged);
Behavior::Prototype gTestD(UCrc32("TestD"), &ConstructLogged);
Behavior::Prototype gTestE(UCrc32("TestE"), &ConstructLogged);
Behavior::Prototype gTestF(UCrc32("TestF"), &ConstructLogged);
Behavior::Prototype gTestBody(UCrc32("TestBody"), &ConstructBody);
Behavior::Prototype gTestBody2(UCrc32("TestBody2"), &ConstructBody);

Sim::Connection *CreateBodyConnection(const Sim::ConnectionData &data)
{
    if (gBodies == nullptr)
        return nullptr;
    // The log takes ownership here: its destructor deletes the connections it has collected.
    BodyConnection *connection = new BodyConnection(data);
    gBodies->connections.push_back(connection);
    return connection;
}
} // namespace

BehaviorLog::BehaviorLog()
{
    gLog = this;
}

BehaviorLog::~BehaviorLog()
{
    gLog = nullptr;
}

Log BehaviorLog::Of(const std::string &what) const
{
    Log names;
    // The leading space makes what match as whole words. For "step" the tail is " step", so "TestA
    // step" yields "TestA", while an entry ending in "misstep" is skipped.
    const std::string tail = " " + what;
    for (const std::string &entry : log)
        if (entry.size() > tail.size() && entry.compare(entry.size() - tail.size(), tail.size(), tail) == 0)
            names.push_back(entry.substr(0, entry.size() - tail.size()));
    return names;
}

std::string MechanicName(const UCrc32 &mechanic)
{
    for (const std::string &name : testsupport::MechanicNames())
        if (UCrc32(name.c_str()) == mechanic)
            return name.substr(sizeof("BEHAVIOR_MECHANIC_") - 1);
    return "?";
}

std::string SignatureName(const UCrc32 &signature)
{
    for (const char *name : kSignatures)
        if (UCrc32(name) == signature)
            return name;
    return "?";
}

LogBehavior::LogBehavior(const BehaviorParams &params) : Behavior(params, 0)
{
    Write("created");
}

LogBehavior::~LogBehavior()
{
    Write("destroyed");
}

void LogBehavior::Write(const std::string &what) const
{
    // A behaviour may outlive the log, and its destructor also writes, so a missing log is simply
    // ignored.
    if (gLog != nullptr)
        gLog->log.push_back(SignatureName(GetSignature()) + " " + what);
}

TestBody::TestBody(const BehaviorParams &params) : LogBehavior(params), simtest::FakeIRigidBody(params.fowner) {}

BodyConnection::BodyConnection(const Sim::ConnectionData &data) : Sim::Connection(data), mServer(data.server)
{
    // The packet is copied, so the test can read it after the opening call has returned. data.pkt
    // must point to a Pkt_Body_Open, since it is neither checked for null nor for type.
    mOpen = *static_cast<WorldConn::Pkt_Body_Open *>(data.pkt);
}

// Made last, the stand-in answers before the world's own "WorldBodyConn".
BodyConnLog::BodyConnLog()
    : worldBodyConn(std::make_unique<UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection,
                                                       UCrc32>::Prototype>(UCrc32("WorldBodyConn"),
                                                                           &CreateBodyConnection))
{
    gBodies = this;
}

BodyConnLog::~BodyConnLog()
{
    // The pointer is cleared and the prototype removed before the connections are deleted, so none
    // can be added to the vector during the loop.
    gBodies = nullptr;
    worldBodyConn.reset();
    for (BodyConnection *connection : connections)
        delete connection;
}
} // namespace phystest
