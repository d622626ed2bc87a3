#pragma once
// The players' HUDs: each FEngHud enters the first free slot when built and leaves it when
// destroyed; the race start enables them and the loading waits for their resources.
#include "hud/ihud.h"

constexpr int MAX_HUDS = 2;
inline IHud *TheHuds[MAX_HUDS] = {};
