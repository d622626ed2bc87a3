#include "anim/anim_startup.h"

#include "anim/anim_ctrl.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"

namespace
{
constexpr int kAnimCtrlSlots = 64;
}

void InitAnimCtrls()
{
    // Made once and kept for the whole run.
    if (AnimCtrlSlotPool == nullptr)
        AnimCtrlSlotPool =
            bNewSlotPool(sizeof(CAnimCtrl), kAnimCtrlSlots, "AnimCtrlSlotPool", GetVirtualMemoryAllocParams());
}
