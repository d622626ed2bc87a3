/*
 * Readdresses the event's own message copy and delivers it.
 */
#include "base/message.h"
#include "events/event_catalogue.h"

void EDeliverMessage::ActAtDrain()
{
    if (fMessage == nullptr)
        return;
    // Deliver takes no port, so this comes first.
    fMessage->SetPort(fPort);
    fMessage->Deliver();
}
