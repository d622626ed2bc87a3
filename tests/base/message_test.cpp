/*
 * Tests the message system: handlers are registered for a port and a message kind, and a message
 * is either delivered at once with Deliver or copied by Post and delivered when
 * EventManager::RunEvents drains the queue. The receivers append a line to gHeard for each
 * message, so comparing that list checks who was called and in what order. The fixture notes the
 * handler and port counts before each test and compares them afterwards, so a test must give every
 * handler key it gets to mKeys or destroy it.
 */
#include "base/message.h"
#include "base/message_system.h"
#include "main/event_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Two message classes of the test; kinds are the hashes of their names.
struct MTestPing : public Vexil::Message
{
    // Passes the size of the derived struct, so that it covers mValue and not just the base class.
    explicit MTestPing(int value = 0) : Vexil::Message(_GetKind(), _GetSize()), mValue(value) {}
    static UCrc32 _GetKind()
    {
        static const UCrc32 kind("MTestPing");
        return kind;
    }
    static unsigned int _GetSize() { return sizeof(MTestPing); }
    int mValue;
};

struct MTestPong : public Vexil::Message
{
    MTestPong() : Vexil::Message(_GetKind(), _GetSize()) {}
    static UCrc32 _GetKind()
    {
        static const UCrc32 kind("MTestPong");
        return kind;
    }
    static unsigned int _GetSize() { return sizeof(MTestPong); }
};

const UCrc32 kPort("TestPort");
const UCrc32 kOtherPort("OtherTestPort");

std::vector<std::string> gHeard;

void HearPing(const MTestPing &m)
{
    gHeard.push_back("static " + std::to_string(m.mValue));
}

// A receiver whose handler is virtual: the override answers.
class Receiver
{
  public:
    explicit Receiver(const char *name) : mName(name) {}
    virtual ~Receiver() {}
    virtual void OnPing(const MTestPing &m) { gHeard.push_back(mName + " " + std::to_string(m.mValue)); }
    void OnPong(const MTestPong &) { gHeard.push_back(mName + " pong"); }

    std::string mName;
};

class LoudReceiver : public Receiver
{
  public:
    using Receiver::Receiver;
    void OnPing(const MTestPing &m) override { gHeard.push_back(mName + " loud " + std::to_string(m.mValue)); }
};

// Returns null when no handler is registered for this pair, since an entry exists only while it
// has handlers.
Vexil::PortMessage *PortOf(UCrc32 port, UCrc32 kind)
{
    return Vexil::System::Get()->FindPortMessage(Vexil::System::CreateKey(port, kind));
}

// Keys in mKeys may already have been destroyed by the test, because Destroy ignores unknown ones.
class VexilTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        EventManager::Init();
        gHeard.clear();
        // Taken after both Init calls, so that handlers or ports that exist by then are not
        // counted against the test.
        mHandlersBefore = Vexil::TotalNumVexilHandlers;
        mPortsBefore = Vexil::System::Get()->PortMessageCount();
    }
    void TearDown() override
    {
        // Drains messages that are still queued, while the handlers are still registered.
        // Receivers local to the test body are gone by now, so a test that posts to one has to
        // drain the queue itself.
        EventManager::RunEvents();
        for (Vexil::_h_HHANDLER__ *key : mKeys)
            Vexil::Handler::Destroy(key);
        EXPECT_EQ(Vexil::TotalNumVexilHandlers, mHandlersBefore);
        EXPECT_EQ(Vexil::System::Get()->PortMessageCount(), mPortsBefore);
        gHeard.clear();
    }
    // The handler may be a temporary, since the system keeps its own copy. The key is what later
    // identifies that copy.
    Vexil::_h_HHANDLER__ *Add(const Vexil::Handler &handler, UCrc32 port = kPort)
    {
        Vexil::_h_HHANDLER__ *key = handler._AddToPort(port);
        mKeys.push_back(key);
        return key;
    }

    std::vector<Vexil::_h_HHANDLER__ *> mKeys;
    int mHandlersBefore = 0;
    unsigned int mPortsBefore = 0;
};
} // namespace

TEST(VexilKey, InterleavesPortAndKindBits)
{
    struct Case
    {
        unsigned int port, kind;
        uint64_t key;
    };
    // Bit n of the port goes to bit 2n of the key and bit n of the kind to bit 2n + 1. In the last
    // case port bit 31 becomes bit 62, and kind bits 31 and 0 become bits 63 and 1, which gives
    // 0xC000000000000002.
    const Case cases[] = {
        {1, 0, 1},
        {0, 1, 2},
        {0xFFFFFFFFu, 0, 0x5555555555555555ull},
        {0, 0xFFFFFFFFu, 0xAAAAAAAAAAAAAAAAull},
        {0x80000000u, 0x80000001u, 0xC000000000000002ull},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Vexil::System::CreateKey(UCrc32(c.port), UCrc32(c.kind)), c.key) << c.port << " " << c.kind;
}

TEST_F(VexilTest, HandlersRunInRegistrationOrderForTheirPortAndKind)
{
    Receiver a("a");
    LoudReceiver b("b");
    Vexil::_h_HHANDLER__ *first = Add(Vexil::Handler(&a, &Receiver::OnPing));
    Add(Vexil::Handler(&HearPing));
    // The cast makes the object's type match the class of the member pointer. The call is still
    // virtual, so the LoudReceiver override answers.
    Add(Vexil::Handler(static_cast<Receiver *>(&b), &Receiver::OnPing));
    // Neither this handler nor the next may hear the ping: one differs in kind, the other in port.
    Add(Vexil::Handler(&a, &Receiver::OnPong));
    Add(Vexil::Handler(&a, &Receiver::OnPing), kOtherPort);
    ASSERT_NE(first, nullptr);

    MTestPing ping(7);
    ping.SetPort(kPort);
    ping.Deliver();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"a 7", "static 7", "b loud 7"}));

    gHeard.clear();
    // The key stays in mKeys, so TearDown destroys it a second time, which does nothing.
    Vexil::Handler::Destroy(first);
    ping.Deliver();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"static 7", "b loud 7"}));

    // No handler for the port and kind: nothing happens.
    gHeard.clear();
    MTestPong pong;
    pong.SetPort(UCrc32("NobodyListens"));
    pong.Deliver();
    EXPECT_TRUE(gHeard.empty());

    // Null and unknown keys are ignored.
    Vexil::Handler::Destroy(nullptr);
    Vexil::Handler::Destroy(first);
    Vexil::Handler::SetIDFilter(first, false);
    // A handler without a function cannot be registered and gives no key.
    EXPECT_EQ(Vexil::Handler()._AddToPort(kPort), nullptr);
}

TEST_F(VexilTest, IdFilterAcceptsOnlyItsIdUntilSwitchedOff)
{
    Receiver five("five");
    // The third argument is the ID that the filter compares with the message's ID. A new message
    // has ID 0, so the first delivery reaches only the static handler.
    Vexil::_h_HHANDLER__ *key = Add(Vexil::Handler(&five, &Receiver::OnPing, 5));
    Add(Vexil::Handler(&HearPing)); // ID 0, filtered: only messages of ID 0

    MTestPing ping(1);
    ping.SetPort(kPort);
    ping.Deliver();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"static 1"}));

    gHeard.clear();
    ping.SetID(5);
    ping.Deliver();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"five 1"}));

    gHeard.clear();
    // With the filter off, the handler also accepts ID 0. It was registered first, so it is heard
    // first.
    Vexil::Handler::SetIDFilter(key, false);
    ping.SetID(0);
    ping.Deliver();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"five 1", "static 1"}));
}

TEST_F(VexilTest, PortEntryGoesWithItsLastHandler)
{
    EXPECT_EQ(PortOf(kPort, MTestPing::_GetKind()), nullptr);
    // Two handlers built separately for the same function are two registrations with different
    // keys, unlike one handler object that is added twice.
    Vexil::_h_HHANDLER__ *one = Vexil::Handler(&HearPing)._AddToPort(kPort);
    Vexil::_h_HHANDLER__ *two = Vexil::Handler(&HearPing)._AddToPort(kPort);
    EXPECT_NE(one, two);
    Vexil::PortMessage *pm = PortOf(kPort, MTestPing::_GetKind());
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->Count(), 2u);
    EXPECT_EQ(Vexil::TotalNumVexilHandlers, mHandlersBefore + 2);

    Vexil::Handler::Destroy(one);
    // The same address shows that the entry stayed in place and was not rebuilt when one of its
    // two handlers went.
    EXPECT_EQ(PortOf(kPort, MTestPing::_GetKind()), pm);
    Vexil::Handler::Destroy(two);
    EXPECT_EQ(PortOf(kPort, MTestPing::_GetKind()), nullptr);
    EXPECT_EQ(Vexil::System::Get()->FindPortKey(two), nullptr);

    Add(Vexil::Handler(&HearPing));
    EXPECT_NE(PortOf(kPort, MTestPing::_GetKind()), nullptr);
    EXPECT_EQ(Vexil::System::Get()->FindPortMessage(0), nullptr);
}

TEST_F(VexilTest, RegisteringAHandlerAgainMovesIt)
{
    Vexil::Handler handler(&HearPing);
    Vexil::_h_HHANDLER__ *key = Add(handler);
    // The handler object keeps its identity, so it returns the same key. Its old port loses its
    // only handler and with it the entry.
    EXPECT_EQ(handler._AddToPort(kOtherPort), key);
    EXPECT_EQ(PortOf(kPort, MTestPing::_GetKind()), nullptr);
    EXPECT_EQ(PortOf(kOtherPort, MTestPing::_GetKind())->Count(), 1u);
    EXPECT_EQ(handler._AddToPort(kOtherPort), key); // same port: still one copy
    MTestPing ping(3);
    ping.SetPort(kOtherPort);
    ping.Deliver();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"static 3"}));
}

TEST_F(VexilTest, PostedCopyIsDeliveredAtTheNextDrain)
{
    Add(Vexil::Handler(&HearPing));
    {
        MTestPing ping(1);
        ping.Post(kPort);
        EXPECT_EQ(ping.GetPort(), kPort);
        ping.mValue = 99; // the copy was taken at Post
        // This temporary is gone at the end of the statement and ping at the end of the block, so
        // the drain below can only work on the copies.
        MTestPing(2).Post(kPort);
    }
    EXPECT_TRUE(gHeard.empty());
    EventManager::RunEvents();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"static 1", "static 2"}));
    gHeard.clear();
    // The first drain used up the queue, so nothing is delivered twice.
    EventManager::RunEvents();
    EXPECT_TRUE(gHeard.empty());
}

TEST_F(VexilTest, MessagePostedByAHandlerArrivesInTheSameDrain)
{
    struct Relay : Receiver
    {
        using Receiver::Receiver;
        void OnPing(const MTestPing &m) override
        {
            Receiver::OnPing(m);
            // The limit ends the chain: 1 posts 2, 2 posts 3, and 3 posts nothing. Without it the
            // drain would not finish, because it goes on to messages posted while it runs.
            if (m.mValue < 3)
                MTestPing(m.mValue + 1).Post(kPort);
        }
    } relay("relay");
    Add(Vexil::Handler(static_cast<Receiver *>(&relay), &Receiver::OnPing));
    MTestPing(1).Post(kPort);
    EventManager::RunEvents();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"relay 1", "relay 2", "relay 3"}));
}

// Changes its port's handlers while a message is delivered to it.
class Meddler : public Receiver
{
  public:
    using Receiver::Receiver;
    void OnPing(const MTestPing &m) override
    {
        Receiver::OnPing(m);
        if (mRemoveSelf)
        {
            Vexil::Handler::Destroy(mKey);
            // mRemoveSelf stays set, so a further call would pass null to Destroy, which is
            // ignored.
            mKey = nullptr;
        }
        if (mRemove != nullptr)
            Vexil::Handler::Destroy(mRemove);
        for (Receiver *r : mAdd)
            mAdded.push_back(Vexil::Handler(r, &Receiver::OnPing)._AddToPort(kPort));
        // Emptied so that a second delivery does not register the same receivers again.
        mAdd.clear();
    }
    Vexil::_h_HHANDLER__ *mKey = nullptr;
    Vexil::_h_HHANDLER__ *mRemove = nullptr;
    bool mRemoveSelf = false;
    std::vector<Receiver *> mAdd;
    std::vector<Vexil::_h_HHANDLER__ *> mAdded;
};

TEST_F(VexilTest, HandlerThatRemovesItselfDuringDelivery)
{
    Meddler meddler("meddler");
    Receiver after("after"), added("added");
    meddler.mRemoveSelf = true;
    meddler.mAdd = {&added};
    meddler.mKey = Vexil::Handler(static_cast<Receiver *>(&meddler), &Receiver::OnPing)._AddToPort(kPort);
    Add(Vexil::Handler(&after, &Receiver::OnPing));

    MTestPing ping(1);
    ping.SetPort(kPort);
    ping.Deliver();
    // The rest of the walk still runs; the one added meanwhile waits for the next delivery.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"meddler 1", "after 1"}));
    gHeard.clear();
    ping.Deliver();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"after 1", "added 1"}));
    // These handlers were registered inside OnPing and bypassed Add, so their keys are handed over
    // for TearDown to destroy.
    for (Vexil::_h_HHANDLER__ *key : meddler.mAdded)
        mKeys.push_back(key);
}

TEST_F(VexilTest, HandlerRemovedByAnEarlierOneIsNotCalled)
{
    Meddler meddler("meddler");
    Receiver victim("victim");
    mKeys.push_back(Vexil::Handler(static_cast<Receiver *>(&meddler), &Receiver::OnPing)._AddToPort(kPort));
    // Registered after the meddler, so it is removed before the walk reaches it. Its key is not
    // put into mKeys, as the meddler destroys it.
    meddler.mRemove = Vexil::Handler(&victim, &Receiver::OnPing)._AddToPort(kPort);
    MTestPing ping(4);
    ping.SetPort(kPort);
    ping.Deliver();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"meddler 4"}));
    EXPECT_EQ(PortOf(kPort, MTestPing::_GetKind())->Count(), 1u);
}

TEST_F(VexilTest, LastHandlerRemovedDuringDeliveryTakesThePortEntryAfterIt)
{
    Meddler meddler("meddler");
    meddler.mRemoveSelf = true;
    meddler.mKey = Vexil::Handler(static_cast<Receiver *>(&meddler), &Receiver::OnPing)._AddToPort(kPort);
    MTestPing ping(5);
    ping.SetPort(kPort);
    ping.Deliver();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"meddler 5"}));
    // The handler removed itself while its port was being walked. Once Deliver has returned, the
    // empty entry has to be gone, or the port count in TearDown would not match.
    EXPECT_EQ(PortOf(kPort, MTestPing::_GetKind()), nullptr);
}
