#pragma once
// The animation engine's start-up as the renderer's start-up calls it: the library's allocation
// hooks, its evaluator pool and the animation player (anim/anim_player.h).

void InitKRZAnimEngine();
