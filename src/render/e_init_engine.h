#pragma once
// The renderer's one-time start-up and the fixed work just before and just after each displayed
// frame; the work-reduction factor that follows the police light bars on screen; and the table of
// extra textures by name hash. Main thread only.

class SlotPool;
struct TextureInfo;

// ePoly records, 148 bytes, not zeroed when taken.
extern SlotPool *ePolySlotPool;
constexpr int kEPolySize = 148;
// Size of the two frame-memory buffers together.
constexpr unsigned int kFrameMemorySize = 921600;

extern unsigned int numCopsActiveView;
extern unsigned int numCopsActiveTotal;
extern unsigned int numCopsActiveCherry; // last frame's police light bars in the player-1 view
// 1.0 with no light bars on screen, 0.2 less for each, never below 0.25.
extern float renderModifier;

constexpr int kMaxOtherVantirTextures = 30;
extern TextureInfo *OtherVantirTextures[kMaxOtherVantirTextures];
extern unsigned int OtherVantirTextures_name_hash[kMaxOtherVantirTextures];
extern int numOtherTex;

void eInitEngine();
void ePreDisplay();
void ePostDisplay();
TextureInfo *eGetOtherVantirTexture(unsigned int name_hash);
