/*
 * Holds the counter that GetNextGUID hands out and then advances.
 */
#include "ui/fengine.h"

uint32_t FEngine::SysGUID = 1;
