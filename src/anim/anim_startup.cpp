#include "anim/anim_startup.h"

// InitAnimCtrls lives with the controllers (anim/anim_ctrl.cpp).
