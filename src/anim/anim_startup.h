#pragma once
// The animation controllers as start-up calls them.
// TODO: the animation work completes this; until then it does nothing.

void InitAnimCtrls();
