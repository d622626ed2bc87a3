#pragma once
// EDeliverMessage: carries a posted message through the event queue. Construction copies the
// message right behind the event in the buffer and keeps the port; when the drain destroys the
// event, the copy is delivered to that port. So posted messages are delivered in posting order,
// interleaved with other events in creation order.
#include "base/bptr32.h"
#include "base/string_hash.h"
#include "main/event.h"

#include <cstdint>

namespace Vexil
{
class Message;
}

class EDeliverMessage : public Event
{
  public:
    // The compiled record: the message to post and its port.
    struct StaticData : public Event::StaticData
    {
        bPtr32<const Vexil::Message> fMessage;
        uint32_t fPort;
    };

    // A null message posts nothing: the event delivers nothing.
    EDeliverMessage(const Vexil::Message *message, UCrc32 port);
    ~EDeliverMessage() override;
    const char *GetEventName() const override { return "EDeliverMessage"; }

    static unsigned int GetEventID();
    // The copy behind this event, or null.
    Vexil::Message *GetMessage() const;

  private:
    UCrc32 fPort;
};
static_assert(sizeof(EDeliverMessage) <= 16, "EDeliverMessage takes one 16-byte step");

Event *EDeliverMessage_MakeEvent_Callback(const void *staticData);
