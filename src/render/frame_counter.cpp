#include "render/frame_counter.h"

// TODO: the renderer work advances these from its display path.
int FrameCounter = 0;
OSTick LastFrameCounterTick = 0;
