#pragma once
// The animation controllers as start-up calls them: makes AnimCtrlSlotPool (anim/anim_ctrl.h)
// once; later calls keep it.

void InitAnimCtrls();
