#pragma once
// The screen effects (fades, flashes, tunnel bloom, tinting, the accumulation buffer) as the
// renderer's per-frame work calls them.
// TODO: the screen-effects work completes this; until then no effect runs and the accumulation
// buffer never asks to be flushed.
#include "render/eview.h"

// A view's screen effects (fades, flashes, glare, tunnel bloom).
// TODO: the screen-effects work completes this (the effect table and its per-frame update);
// until then it only knows its view.
enum ScreenEffectType
{
    SE_TINT = 0,
    SE_MOTION_BLUR = 1,
    SE_VISUAL_SIG = 2,
    SE_GLARE = 3,
    SE_FE_BLUR = 4,
    SE_NUM_TYPES = 5,
};

struct ScreenEffectInf
{
    int Controller;
    unsigned int frameNum;
    unsigned int active;
};

struct ScreenEffectDef
{
    float r, g, b, a;
    float intensity;
    float data[14];
    void (*UpdateFnc)(int type, void *table);
};

class ScreenEffectDB
{
  public:
    explicit ScreenEffectDB(eView *view) : MyView(view) {}
    eView *MyView;
    ScreenEffectInf SE_inf[SE_NUM_TYPES] = {};
    ScreenEffectDef SE_data[SE_NUM_TYPES] = {};

    bool IsActive(ScreenEffectType type) const { return SE_inf[type].active != 0; }
    float GetIntensity(ScreenEffectType type) const { return SE_data[type].intensity; }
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
