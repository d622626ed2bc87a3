#include "anim/anim_startup.h"

void InitAnimCtrls() {}
