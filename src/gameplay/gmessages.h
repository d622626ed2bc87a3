#pragma once
// The script-visible messages that the gameplay manager sends.
// TODO: the script-visible messages work completes these (the other classes, their Lua binding
// and fields); until then only the gameplay manager's own message exists.
#include "base/message.h"

// Sent on the port "Gameplay" when gameplay begins.
class MEnteringGameplay : public Vexil::Message
{
  public:
    MEnteringGameplay() : Vexil::Message(_GetKind(), _GetSize()) {}
    static UCrc32 _GetKind() { return UCrc32("MEnteringGameplay"); }
    static unsigned int _GetSize() { return sizeof(MEnteringGameplay); }
};
static_assert(sizeof(MEnteringGameplay) == 16, "MEnteringGameplay is 16 bytes");
