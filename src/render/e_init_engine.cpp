/*
 * Sets the renderer up once and brackets each displayed frame with fixed work. eInitEngine
 * allocates the frame memory and the ePoly pool, then runs the subsystems' own set-up calls.
 * ePreDisplay runs the effects that precede drawing and turns the police counts held by the
 * player-1 view into renderModifier; ePostDisplay then advances the texture animations and screen
 * effects.
 */
#include "render/e_init_engine.h"

#include "anim/krz_anim_engine.h"
#include "base/slot_pool.h"
#include "render/engine_plat.h"
#include "render/env_map.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/models.h"
#include "render/render_target.h"
#include "render/solids.h"
#include "render/sun.h"
#include "render/texture.h"
#include "track/screen_effects.h"
#include "track/simple_model_anim.h"

SlotPool *ePolySlotPool = nullptr;
unsigned int numCopsActiveView = 0;
unsigned int numCopsActiveTotal = 0;
unsigned int numCopsActiveCherry = 0;
float renderModifier = 1.0f;
TextureInfo *OtherVantirTextures[kMaxOtherVantirTextures];
unsigned int OtherVantirTextures_name_hash[kMaxOtherVantirTextures];
int numOtherTex = 0;

namespace
{
constexpr int kEPolyFirstSlots = 32;
// Work saved for each police light bar on screen, and the least share of the work kept.
constexpr float kCherryWorkReduction = 0.2f;
constexpr float kMinRenderModifier = 0.25f;
} // namespace

void eInitEngine()
{
    eAllocateFrameMallocBuffers(kFrameMemorySize);
    ePolySlotPool = bNewSlotPool(kEPolySize, kEPolyFirstSlots, "ePolySlotPool", 0);
    // Slots keep their old contents from here on, so whoever takes one must fill in every field it
    // reads.
    ePolySlotPool->ClearFlag(SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY);
    eInitModels();
    eInitTextures();
    eInitSolids();
    epInitViews();
    elInit();
    eInitEnvMap();
    InitKRZAnimEngine();
    SimpleModelAnim::Init();
    eInitEnginePlat();
}

void ePreDisplay()
{
    TickSFX();
    RenderSunAsFlare();
    SimpleModelAnim::Update();
    DoTunnelBloom(eGetView(EVIEW_PLAYER1));
    DoTunnelBloom(eGetView(EVIEW_PLAYER2));
    if (!IsRainDisabled())
        DoTinting(eGetView(EVIEW_PLAYER1));
    UpdateLightFlareParameters();

    eView *player1 = eGetView(EVIEW_PLAYER1);
    // The counts are copied out before the view's own are cleared, so each call sees what was
    // gathered since the previous one.
    numCopsActiveView = player1->NumCopsInView;
    numCopsActiveTotal = player1->NumCopsTotal;
    numCopsActiveCherry = player1->NumCopsCherry;
    player1->NumCopsInView = 0;
    player1->NumCopsTotal = 0;
    player1->NumCopsCherry = 0;

    // Three light bars give 1 - 0.6 = 0.4; four would give 0.2 and are held at 0.25.
    renderModifier = 1.0f - kCherryWorkReduction * static_cast<float>(numCopsActiveCherry);
    if (renderModifier < kMinRenderModifier)
        renderModifier = kMinRenderModifier;
}

void ePostDisplay()
{
    UpdateTextureAnimations();
    UpdateAllScreenEFX();
    eResestLightFlarePool();
    if (QueryFlushAccumulationBuffer())
        AccumulationBufferFlushed();
}

// Linear search over the first numOtherTex entries: the first match wins if a hash occurs twice,
// and an unknown hash gives null.
TextureInfo *eGetOtherVantirTexture(unsigned int name_hash)
{
    for (int i = 0; i < numOtherTex; ++i)
        if (OtherVantirTextures_name_hash[i] == name_hash)
            return OtherVantirTextures[i];
    return nullptr;
}
