#pragma once
// The 2-D UI engine: its active, idle and library packages, the message queue through which
// objects, packages, the game and the sound side talk, the package commands, pad input and the
// render traversal. Every object takes its GUID from the process-wide counter SysGUID.
// TODO: the UI engine completes this class (package lists and commands, the message queue and its
// delivery, input, rendering); until then it holds the GUID counter and names the queue it serves.
// Main thread only.
#include "ui/fe_message_queue.h"

#include <cstdint>

class FEngine : public FEMessageQueue
{
  public:
    // The GUID of the next object constructed; starts at 1.
    static uint32_t SysGUID;
    static uint32_t GetNextGUID() { return SysGUID++; }
    static uint32_t GetSysGUID() { return SysGUID; }
    static void SetSysGUID(uint32_t guid) { SysGUID = guid; }
};
