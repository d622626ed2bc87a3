#pragma once
// The screen effects (fades, flashes, tunnel bloom, tinting, the accumulation buffer) as the
// renderer's per-frame work calls them.
// TODO: the screen-effects work completes this; until then no effect runs and the accumulation
// buffer never asks to be flushed.
#include "render/eview.h"

// A view's screen effects (fades, flashes, glare, tunnel bloom).
// TODO: the screen-effects work completes this (the effect table and its per-frame update);
// until then it only knows its view.
class ScreenEffectDB
{
  public:
    explicit ScreenEffectDB(eView *view) : MyView(view) {}
    eView *MyView;
};

inline void TickSFX() {}
inline void DoTunnelBloom(eView *) {}
inline void DoTinting(eView *) {}
inline void UpdateAllScreenEFX() {}
inline bool QueryFlushAccumulationBuffer()
{
    return false;
}
inline void AccumulationBufferFlushed() {}
// Drops the motion-blur history (camera cuts); there is none to drop until the effects run.
inline void FlushAccumulationBuffer() {}
