#pragma once
// The players' HUDs, as the race start enables them.
// TODO: the in-game interface completes this (its HUDs enter themselves here when created);
// until then no HUD exists.
#include "hud/ihud.h"

constexpr int MAX_HUDS = 2;
inline IHud *TheHuds[MAX_HUDS] = {};
