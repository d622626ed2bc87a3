/*
 * Makes an EDeliverMessage from a compiled record and follows the message through the queue to a
 * handler on a port. The message is copied when the event is made and posted when the queue runs.
 */
#include "events/e_deliver_message.h"

#include "base/message.h"
#include "base/message_system.h"
#include "events/event_registry.h"
#include "main/event_queue.h"

#include <gtest/gtest.h>

namespace
{
struct MTestNote : public Vexil::Message
{
    explicit MTestNote(int value) : Vexil::Message(_GetKind(), _GetSize()), mValue(value) {}
    static UCrc32 _GetKind()
    {
        static const UCrc32 kind("MTestNote");
        return kind;
    }
    static unsigned int _GetSize() { return sizeof(MTestNote); }
    int mValue;
    unsigned char mPad[20] = {}; // 40 bytes: the copy takes three 16-byte steps
};

// Hear writes these; 0 stands for nothing heard, so the test resets the value before its second
// part.
int gLastValue = 0;
UCrc32 gLastPort;
void Hear(const MTestNote &m)
{
    gLastValue = m.mValue;
    gLastPort = m.GetPort();
}
} // namespace

TEST(EDeliverMessage, CompiledRecordPostsTheMessageToItsPort)
{
    Vexil::System::Init();
    EventManager::Init();
    const UCrc32 port("NotePort");
    Vexil::_h_HHANDLER__ *key = Vexil::Handler(&Hear)._AddToPort(port);

    // Looked up by the hash of its name, as a compiled record would find it.
    MakeEventCallback make = RegisterEvent::LookupEvent(stringhash32("EDeliverMessage"));
    ASSERT_NE(make, nullptr);
    // Compiled records hold 32-bit pointers: the message lives in game memory.
    MTestNote *note = new MTestNote(11);
    EDeliverMessage::StaticData data{};
    data.fEventID = EDeliverMessage::GetEventID();
    data.fMessage = note;
    data.fPort = port.GetValue();
    Event *event = make(&data);
    ASSERT_NE(event, nullptr);
    EXPECT_STREQ(event->GetEventName(), "EDeliverMessage");
    EXPECT_EQ(event->fEventSize, 32u + 48u); // the event, then the copy rounded up to 16
    // Changed after the event was made: the handler must still hear 11, the value in the copy.
    note->mValue = 12;
    EXPECT_EQ(gLastValue, 0);
    EventManager::RunEvents();
    EXPECT_EQ(gLastValue, 11);
    EXPECT_EQ(gLastPort, port);

    // No message: the event delivers nothing.
    gLastValue = 0;
    data.fMessage = nullptr;
    make(&data);
    EventManager::RunEvents();
    EXPECT_EQ(gLastValue, 0);
    // The handler is removed once the queue is drained.
    Vexil::Handler::Destroy(key);
    delete note;
}
