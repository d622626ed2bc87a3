#include "core/signals.h"

#include "core/mem.h"

void SIGNAL_create(SIGNAL *signal)
{
    OSInitMessageQueue(&signal->MsgQ, &signal->Msg, 1);
}

void SIGNAL_set(SIGNAL *signal)
{
    // A full slot means a wake-up is already pending: the post is dropped.
    OSSendMessage(&signal->MsgQ, nullptr, OS_MESSAGE_NOBLOCK);
}

void SIGNAL_wait(SIGNAL *signal)
{
    OSReceiveMessage(&signal->MsgQ, nullptr, OS_MESSAGE_BLOCK);
}

void SIGNAL_destroy(SIGNAL *signal)
{
    MEM_fill(signal, 0xDEADBEEF, static_cast<int>(sizeof(*signal)));
}
