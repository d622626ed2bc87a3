#pragma once
// Full-screen effects: each player view owns a ScreenEffectDB (made with the view, never freed)
// in which gameplay, weather and the world post requests of five types (tint, motion blur, visual
// signature, glare, front-end blur). A request replaces its type's slot or is blended into it
// with a weight that shrinks with the requests of the type in the frame; the screen passes read
// the slots when they draw and the frame updates every table once. Also here: the rain tint of a
// view, the tunnel glare at tunnel exits (with the rain curtain hung there) and the motion-blur
// accumulation flush request. Allocates nothing. Main thread only.
class eView;
class ScreenEffectDB;

enum ScreenEffectType
{
    SE_TINT = 0,
    SE_MOTION_BLUR = 1,
    SE_VISUAL_SIG = 2,
    SE_GLARE = 3,
    SE_FE_BLUR = 4,
    SE_NUM_TYPES = 5,
};

enum ScreenEffectControl
{
    SEC_FRAME = 0,    // lasts for the frame it was added in
    SEC_BOOLEAN = 1,  // lasts until removed
    SEC_FUNCTION = 2, // driven by the effect's update function; ends at the next update
};

struct ScreenEffectInf
{
    ScreenEffectControl Controller;
    unsigned int frameNum; // frames the effect has been active
    unsigned int active;
};

struct ScreenEffectDef
{
    float r, g, b, a; // 0 to 255
    float intensity;  // below 0.01 the type stays inactive
    float data[14];   // per type; glare: word 1 the accumulated glare, words 2 to 13 the exit quad
    void (*UpdateFnc)(ScreenEffectType type, ScreenEffectDB *table); // null for every effect here
};

enum ScreenEffectPalette
{
    EFX_CAMERA_FLASH = 0,
    EFX_TUNNEL = 1,
    EFX_UNIQUE = 2,
    EFX_NUMBER = 3,
};

struct ScreenEffectPaletteDef
{
    int NumEffects; // up to 3
    ScreenEffectType SE_type[3];
    ScreenEffectDef SE_Def[3];
    ScreenEffectControl SE_Controller[3];
};
// The built-in palette: no effects in any of its definitions.
extern ScreenEffectPaletteDef SE_PaletteFile[EFX_NUMBER];

class ScreenEffectDB
{
  public:
    // Every type inactive, frame-controlled, zero frames, counts, colours and data.
    explicit ScreenEffectDB(eView *view = nullptr);

    void InitScreenEFX() {}
    // Copies def into the slot (replace; def may then be null) or blends its colour and intensity
    // in; the type becomes active under control unless its intensity is below 0.01.
    void AddScreenEffect(ScreenEffectType type, ScreenEffectDef *def, unsigned int replace,
                         ScreenEffectControl control);
    // A replacing frame effect of that colour and intensity (alpha and data zero).
    void AddScreenEffect(ScreenEffectType type, float intensity, float r, float g, float b);
    // Each of the definition's effects, replacing, under its own controller.
    void AddPaletteEffect(ScreenEffectPaletteDef *def);
    void AddPaletteEffect(ScreenEffectPalette id);
    // dt in seconds: active types count a frame; frame and function effects end.
    void Update(float dt);

    bool IsActive(ScreenEffectType type) const { return SE_inf[type].active != 0; }
    float GetIntensity(ScreenEffectType type) const { return SE_data[type].intensity; }
    float GetData(ScreenEffectType type, int index) const { return SE_data[type].data[index]; }

    eView *MyView;
    ScreenEffectInf SE_inf[SE_NUM_TYPES];
    ScreenEffectDef SE_data[SE_NUM_TYPES];
    unsigned int numType[SE_NUM_TYPES]; // requests merged this frame
    float SE_time;                      // seconds
};

// Tunnel tuning: the exit quad's height (world units) and the glare's rise and fall per frame.
extern float TUNHEIGHT;
extern float GlareFallon;
extern float GlareFalloff;
// The accumulation-buffer flush request, and a one-shot camera-flash request.
extern int FACflush;
extern int debugflash;

// Before the frame is drawn: while racing, the update of a frame that UpdateAllScreenEFX missed.
void TickSFX();
// The active player views' tables: Update(1/30), and the pending camera flash.
void UpdateAllScreenEFX();
void FlushAccumulationBuffer();
void AccumulationBufferFlushed();
bool QueryFlushAccumulationBuffer();
// The view's rain tint, as a frame effect.
void DoTinting(eView *view);
// The view's tunnel glare near a tunnel exit, as a frame effect.
void DoTunnelBloom(eView *view);
