#include "events/e_deliver_message.h"

#include "base/message.h"
#include "events/event_registry.h"
#include "main/event_queue.h"

namespace
{
RegisterEvent gRegisterEDeliverMessage(stringhash32("EDeliverMessage"), &EDeliverMessage_MakeEvent_Callback, nullptr,
                                       nullptr);
} // namespace

unsigned int EDeliverMessage::GetEventID()
{
    static const unsigned int id = stringhash32("EDeliverMessage");
    return id;
}

EDeliverMessage::EDeliverMessage(const Vexil::Message *message, UCrc32 port)
    : Event(sizeof(EDeliverMessage)), fPort(port)
{
    EventManager::EmbedField(this, message);
}

EDeliverMessage::~EDeliverMessage()
{
    Vexil::Message *copy = GetMessage();
    if (copy == nullptr)
        return;
    copy->SetPort(fPort);
    copy->Deliver();
}

Vexil::Message *EDeliverMessage::GetMessage() const
{
    // The copy, when there is one, sits right behind the event's own rounded size.
    if (fEventSize <= Event::RoundedSize(sizeof(EDeliverMessage)))
        return nullptr;
    unsigned char *self = reinterpret_cast<unsigned char *>(const_cast<EDeliverMessage *>(this));
    return reinterpret_cast<Vexil::Message *>(self + Event::RoundedSize(sizeof(EDeliverMessage)));
}

Event *EDeliverMessage_MakeEvent_Callback(const void *staticData)
{
    const EDeliverMessage::StaticData *data = static_cast<const EDeliverMessage::StaticData *>(staticData);
    if (data == nullptr)
        return nullptr;
    return new EDeliverMessage(data->fMessage.Get(), UCrc32(data->fPort));
}
