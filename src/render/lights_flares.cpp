// Light flares: the parameter sets (built in, then read once from the "light_flares" attributes),
// the flare textures, the per-frame pool with its blink timers, and the drawing of one flare as
// camera-facing quads with distance fade, facing falloff and road reflections.
#include "attrib/attrib_classes.h"
#include "attrib/database.h"
#include "base/bmath.h"
#include "camera/camera.h"
#include "camera/camera_anchor.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "render/eview.h"
#include "render/lights.h"
#include "render/render_maths.h"
#include "render/sun.h"
#include "render/texture.h"
#include "render/view_render.h"
#include "track/rain.h"
#include "track/visible_section.h"
#include "world/wcollision_mgr.h"

#include <cmath>
#include <cstdlib>

// clang-format off
eLightFlareParams SingleLightFlareParameters[NUM_SINGLE_LIGHT_FLARES] = {
    {0.0f, 64.0f, {100.0f, 120.0f, 170.0f, 80.0f}, 1.45f, 0.8f, 0.01f, 0.048f, ESLF_TEX_HEADLIGHT_INNER},
    {28.0f, 28.0f, {100.0f, 120.0f, 140.0f, 20.0f}, 3.0f, 0.8f, 0.01f, 0.015f, ESLF_TEX_HEADLIGHT_OUTER},
    {20.0f, 30.0f, {128.0f, 25.0f, 25.0f, 120.0f}, 0.45f, 0.2f, 0.01f, 0.03f, ESLF_TEX_HEADLIGHT_GLOW},
    {20.0f, 30.0f, {128.0f, 25.0f, 25.0f, 120.0f}, 0.45f, 0.2f, 0.01f, 0.03f, ESLF_TEX_HEADLIGHT_GLOW},
    {20.0f, 20.0f, {255.0f, 255.0f, 255.0f, 128.0f}, 1.2f, 0.2f, 0.005f, 0.01f, ESLF_TEX_HEADLIGHT_GLOW},
    {20.0f, 20.0f, {128.0f, 128.0f, 128.0f, 128.0f}, 1.0f, 0.2f, 0.005f, 0.01f, ESLF_TEX_HEADLIGHT_GLOW},
    {40.0f, 50.0f, {128.0f, 0.0f, 0.0f, 150.0f}, 1.0f, 1.0f, 0.01f, 0.02f, ESLF_TEX_HEADLIGHT_INNER},
    {40.0f, 50.0f, {0.0f, 0.0f, 128.0f, 150.0f}, 1.0f, 1.0f, 0.01f, 0.02f, ESLF_TEX_HEADLIGHT_INNER},
    {30.0f, 40.0f, {128.0f, 128.0f, 128.0f, 128.0f}, 1.0f, 1.0f, 0.01f, 0.02f, ESLF_TEX_HEADLIGHT_INNER},
    {40.0f, 50.0f, {128.0f, 0.0f, 0.0f, 150.0f}, 1.0f, 1.0f, 0.01f, 0.02f, ESLF_TEX_HEADLIGHT_INNER},
    {40.0f, 50.0f, {0.0f, 0.0f, 128.0f, 150.0f}, 1.0f, 1.0f, 0.01f, 0.02f, ESLF_TEX_HEADLIGHT_INNER},
    {30.0f, 40.0f, {128.0f, 128.0f, 128.0f, 128.0f}, 1.0f, 1.0f, 0.01f, 0.02f, ESLF_TEX_HEADLIGHT_INNER},
    {30.0f, 30.0f, {110.0f, 100.0f, 75.0f, 110.0f}, 1.0f, 4.0f, 0.001f, 0.1f, ESLF_TEX_HEADLIGHT_GLOW},
    {1.0f, 4.0f, {100.0f, 120.0f, 140.0f, 16.0f}, 1.0f, 0.0f, 0.0f, 0.1f, ESLF_TEX_HEADLIGHT_OUTER},
    {10.0f, 10.0f, {110.0f, 75.0f, 0.0f, 150.0f}, 1.0f, 2.7f, 0.001f, 0.1f, ESLF_TEX_HEADLIGHT_GLOW},
    {10.0f, 10.0f, {110.0f, 0.0f, 0.0f, 150.0f}, 1.0f, 4.0f, 0.001f, 0.1f, ESLF_TEX_HEADLIGHT_GLOW},
    {10.0f, 10.0f, {0.0f, 0.0f, 120.0f, 150.0f}, 1.0f, 4.0f, 0.001f, 0.1f, ESLF_TEX_HEADLIGHT_GLOW},
    {30.0f, 30.0f, {110.0f, 75.0f, 0.0f, 150.0f}, 1.0f, 4.0f, 0.001f, 0.1f, ESLF_TEX_HEADLIGHT_GLOW},
    {30.0f, 30.0f, {110.0f, 10.0f, 0.0f, 150.0f}, 1.0f, 4.0f, 0.001f, 0.1f, ESLF_TEX_HEADLIGHT_GLOW},
    {1.0f, 10.0f, {0.0f, 100.5f, 20.0f, 70.0f}, 1.0f, 1.0f, 0.07f, 0.07f, ESLF_TEX_HEADLIGHT_GLOW},
    {1.0f, 10.0f, {105.0f, 26.5f, 0.0f, 70.0f}, 1.0f, 1.0f, 0.07f, 0.07f, ESLF_TEX_HEADLIGHT_GLOW},
    {1.0f, 20.0f, {255.0f, 255.5f, 255.0f, 255.0f}, 1.0f, 5.0f, 0.8f, 1.0f, ESLF_TEX_HEADLIGHT_OUTER},
};

// Indexed by flare type, so the rows must keep the order of the type constants. Each row names up
// to two parameter sets, drawn one after the other as separate quads; -1 means no second set.
const signed char LightFlareParameterIndicies[NUM_LIGHT_FLARE_TYPES][2] = {
    {ESLF_HEADLIGHT_INNER, ESLF_HEADLIGHT_OUTER},    // ELF_CAR_HEADLIGHT
    {ESLF_BRAKELIGHT_INNER, -1},                     // ELF_CAR_BRAKELIGHT
    {ESLF_BRAKELIGHT_TRAFFIC_INNER, -1},             // ELF_CAR_TRAFFIC_BRAKELIGHT
    {ESLF_REVERSELIGHT_INNER, -1},                   // ELF_CAR_REVERSELIGHT
    {ESLF_FOGLIGHT_INNER, -1},                       // ELF_CAR_FOGLIGHT
    {ESLF_COPLIGHTRED_INNER, -1},                    // ELF_CAR_COPLIGHTRED
    {ESLF_COPLIGHTBLUE_INNER, -1},                   // ELF_CAR_COPLIGHTBLUE
    {ESLF_COPLIGHTWHITE_INNER, -1},                  // ELF_CAR_COPLIGHTWHITE
    {ESLF_HEADLIGHT_INNER, ESLF_HEADLIGHT_OUTER},    // ELF_CAR_COPHEADLIGHTRIGHT
    {ESLF_HEADLIGHT_INNER, ESLF_HEADLIGHT_OUTER},    // ELF_CAR_COPHEADLIGHTLEFT
    {ESLF_COPLIGHTBRIGHTRED, -1},                    // ELF_CAR_COPLIGHTBRIGHTRED
    {ESLF_COPLIGHTBRIGHTBLUE, -1},                   // ELF_CAR_COPLIGHTBRIGHTBLUE
    {ESLF_COPLIGHTORANGE, -1},                       // ELF_CAR_COPLIGHTORANGE
    {ESLF_LAMPPOST_INNER, -1},                       // ELF_LAMPPOST
    {ESLF_CATSEYE_ORANGE, -1},                       // ELF_CATSEYE_ORANGE
    {ESLF_CATSEYE_RED, -1},                          // ELF_CATSEYE_RED
    {ESLF_CATSEYE_BLUE, -1},                         // ELF_CATSEYE_BLUE
    {ESLF_TRAFFIC_LIGHT_AMBER, -1},                  // ELF_BLINKING_AMBER
    {ESLF_TRAFFIC_LIGHT_RED, -1},                    // ELF_BLINKING_RED
    {ESLF_GREEN_FLARE, -1},                          // ELF_BLINKING_GREEN
    {ESLF_HAND_FLARE_RED, -1},                       // ELF_HAND_FLARE
    {ESLF_SUN_FLARE, -1},                            // ELF_SUN_FLARE
};
// clang-format on

const unsigned int eLightFlareTextureNameHashes[NUM_LIGHT_FLARE_TEXTURES] = {0x8868656F, 0x88D8E8A2, 0x3394FE62};
// Null until eLightUpdateTextures has run; a set whose texture is null is skipped by
// DrawParameterSet.
TextureInfo *eLightFlareTextureInfos[NUM_LIGHT_FLARE_TEXTURES] = {};

int DrawLightFlares = 1;
// The stretch of road reflections runs from this value on a dry road to MAXreflectionStretch on a
// fully damp one.
float MINreflectionStretch = 1.2f;
float MAXreflectionStretch = 10.0f;
// Rewritten by every FLARE_REFLECT call to eRenderLightFlare, then read by PlaceFlare for the
// visibility box and by DrawParameterSet for the quad.
float reflectionStretch = 10.0f;
float LightFlareEnvmapExpandSize = 2.0f;
// A cosine: 0.96 makes a cone of about 16 degrees around the anchor's forward vector. It must stay
// below 1, because HeadlightIntensity divides by 1 minus it.
float RainInTheHeadlights = 0.96f;
// Degrees a normal flare turns as it crosses the full width of the screen.
float FlareSweep = 240.0f;
int LightFlareParametersNeedUpdating = 1;

eLightFlare PoolLightFlareList[kNumPoolLightFlares];
// Runs parallel to PoolLightFlareList; bit n set keeps the flare of the same index out of the view
// with ID n.
unsigned int PoolOfFlaresXcludeView[kNumPoolLightFlares];
// Both the next free entry and the number in use: entries below it are drawn, and
// eResestLightFlarePool sets it back to 0.
int ActivePoolIndex = 0;
// Each word is either 0 or all ones, and 0 means dark. BlinkedOut picks the word for a flare.
unsigned int blink[3] = {0, 0, 0};
float blinkTimers[3] = {0.0f, 0.0f, 0.0f};

namespace
{
// Periods of the red, amber and green blinks, in seconds.
constexpr float kBlinkPeriods[3] = {0.5f, 0.4f, 0.45f};
// Marks a mirror height still to be worked out. PlaceFlare rejects a reflection that holds this
// value or the next one.
constexpr float kReflectNotComputed = 999.0f;
constexpr float kReflectNone = 9999.0f;
constexpr unsigned int kReflectionTextureHash = 0x3394FE62;
// Squared distances from the camera: the fade starts at the first and ends at the second.
constexpr float kFadeStart = 32000.0f, kFadeEnd = 40000.0f;
// Also squared: environment-map flares fade between about 62.4 and 63.2 units, against about 179
// to 200 for the other types.
constexpr float kEnvFadeStart = 3900.0f, kEnvFadeEnd = 4000.0f;
constexpr float kTinySquaredLength = 5e-11f;
// Mirror images closer than this above the road get half the stretch.
constexpr float kShortReflection = 4.0f;

// The collection keys of sets 0 to 20; the amber traffic light reads the traffic_light set.
const char *const kFlareParameterNames[ESLF_SUN_FLARE] = {
    "headlight_inner",    "headlight_outer",   "brakelight_inner",  "brakelight_traffic_inner",
    "reverselight_inner", "foglight_inner",    "coplightred_inner", "coplightblue_inner",
    "coplightwhite_inner", "coplightbrightred", "coplightbrightblue", "coplightorange",
    "lamppost_inner",     "lamppost_outer",    "catseye_orange",    "catseye_red",
    "catseye_blue",       "traffic_light",     "traffic_light_red", "green_flare",
    "hand_flare_red"};

void ReadFlareParameters(eLightFlareParams &params, const char *name)
{
    const Attrib::Gen::light_flares_cg attributes(Attrib::StringToKey(name));
    const UMath::Vector4 &colour = attributes.colour();
    // The attributes hold colour as fractions, while the built-in table and ColourByte work on a 0
    // to 255 scale; 0.5 becomes 127.5.
    params.MaxColour[0] = colour.x * 255.0f;
    params.MaxColour[1] = colour.y * 255.0f;
    params.MaxColour[2] = colour.z * 255.0f;
    params.MaxColour[3] = colour.w * 255.0f;
    params.MinSize = attributes.MinSize();
    params.MinScale = attributes.MinScale();
    params.Power = attributes.Power();
    params.TextureID = static_cast<int>(attributes.flare_texture());
    params.MaxScale = attributes.Maxscale();
    params.MaxSize = attributes.MaxSize();
    params.ZBias = attributes.ZBias();
}

bool Racing()
{
    return TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING;
}

float SquaredLength(const bVector3 &v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

bVector3 Unit(const bVector3 &v)
{
    const float squared = SquaredLength(v);
    if (squared <= kTinySquaredLength)
        return bVector3(0.0f, 0.0f, 0.0f);
    const float inverse = 1.0f / std::sqrt(squared);
    return bVector3(v.x * inverse, v.y * inverse, v.z * inverse);
}

float Dot(const bVector3 &a, const bVector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bVector3 Rotate(const bVector3 &v, const bMatrix4 &m)
{
    // A w of 0 keeps the matrix's translation out, so only the direction changes.
    bVector4 in(v.x, v.y, v.z, 0.0f), out;
    eMulVector(&out, &m, &in);
    return bVector3(out.x, out.y, out.z);
}

// 1/65536 turns: the whole part of degrees x 65536, over 360 with the remainder dropped. An angle
// too large for that (a point behind the eye projects anywhere) turns nothing.
unsigned short DegreesToAngle(float degrees)
{
    const float units = degrees * 65536.0f;
    // The negated comparison also sends NaN to 0, which a plain greater-than test would let
    // through to the cast.
    if (!(std::fabs(units) < 2147483520.0f))
        return 0;
    return static_cast<unsigned short>(static_cast<int>(units) / 360);
}

// Blends linearly by road dampness: with the default limits 0 gives 1.2, 0.5 gives 5.6 and 1 gives
// 10. A view without precipitation counts as dry.
float StretchOf(const eView *view)
{
    if (view && view->Precipitation)
        return MINreflectionStretch + (MAXreflectionStretch - MINreflectionStretch) * view->Precipitation->GetRoadDampness();
    return MINreflectionStretch;
}

// The height of the flare's mirror image, computed once (or every time for REF_TOPO).
void UpdateMirrorHeight(eLightFlare *flare, const bVector3 &t, eLightReflexionType reflexion, float height)
{
    // A height of exactly 0 means that none was supplied. Otherwise it is the mirror plane: a
    // flare at 12 over a plane at 10 has its image at 8.
    if (height != 0.0f)
    {
        flare->ReflectPosZ = 2.0f * height - t.z;
        return;
    }
    // The result is kept in the flare itself, so the collision query below normally runs once per
    // flare. One that moves needs REF_TOPO, or its image stays at the old height.
    if (flare->ReflectPosZ != kReflectNotComputed && reflexion != REF_TOPO)
        return;
    // Outside a race no ground is queried and the flare's own height serves as its image height.
    if (!Racing())
    {
        flare->ReflectPosZ = t.z;
        return;
    }
    // Without ground under it the flare mirrors about its own height.
    float ground = t.z;
    WCollisionMgr collision;
    // The collision world orders its axes differently: its second component is the height, and the
    // track's x and y go to the third and, negated, to the first.
    const UMath::Vector3 point = {-t.y, t.z, t.x};
    // ground is passed to the query for writing, so a failed query puts the flare's height back.
    if (!collision.GetWorldHeightAtPointRigorous(point, ground, nullptr))
        ground = t.z;
    flare->ReflectPosZ = 2.0f * ground - t.z;
}

// Tests a cube reaching expand to each side of the point, so a wide quad is kept while its centre
// is just off screen.
bool BoxVisible(const eView *view, const bVector3 &p, float expand)
{
    const bVector3 e(expand, expand, expand);
    const bVector3 min = p - e, max = p + e;
    return view->GetVisibleState(&min, &max, nullptr) != EVISIBLESTATE_NOT;
}

// Blinking lights and hand flares shine by themselves and skip the headlight cone; the other types
// must pass it in the two FLARE_CAT passes.
bool LitByHeadlights(signed char type)
{
    return type != ELF_BLINKING_AMBER && type != ELF_BLINKING_RED && type != ELF_BLINKING_GREEN &&
           type != ELF_HAND_FLARE;
}

// How the flare is seen this call, shared by its parameter sets.
struct FlareFrame
{
    eView *view;
    const eLightFlare *flare;
    flareType type;
    bVector3 p;       // where the quads are centred before the bias
    bVector3 toCamera; // unit
    // Starts as the caller's intensity; HeadlightIntensity replaces it rather than multiplying
    // into it.
    float intensity;
    // Cosine between the flare's direction and the line to the camera, 0 to 1 for unit directions;
    // used only by flares flagged ELF_UNI_DIRECTIONAL.
    float facing;
    float fade;
    float scale; // clamped by each set in turn
    float sizeScale;
    // 0 selects the colours of the parameter set. Any other value supplies the upper three bytes,
    // and its low byte should be 0 because the alpha is ORed in there.
    unsigned int colour;
    bVector3 right, up, viewDirection;
};

// The cat's-eye test: lit only inside the cone of the anchor car's headlights.
bool HeadlightIntensity(FlareFrame &f)
{
    CameraMover *mover = f.view->GetCameraMover();
    CameraAnchor *anchor = mover ? mover->GetAnchor() : nullptr;
    // With no anchor there are no headlights to test against, so the flare stays lit at the
    // caller's intensity.
    if (!anchor)
        return true;
    const bVector3 own(f.flare->PositionX, f.flare->PositionY, f.flare->PositionZ);
    // Uses the stored position, before any matrix. The pool and world drawing pass the identity
    // matrix, so there it matches f.p.
    const bVector3 toFlare = Unit(own - *anchor->GetGeometryPosition());
    const float c = Dot(toFlare, *anchor->GetForwardVector());
    if (c < RainInTheHeadlights)
        return false;
    // Rescales the cone to 0 at its edge and 1 dead ahead: with the default limit a cosine of 0.98
    // gives 0.5.
    f.intensity = (c - RainInTheHeadlights) / (1.0f - RainInTheHeadlights);
    return true;
}

// Step 4: where the flare is tested and which way it faces; false rejects it.
bool PlaceFlare(FlareFrame &f, bVector3 *direction)
{
    switch (f.type)
    {
    case FLARE_REFLECT:
        if (f.flare->ReflectPosZ == kReflectNotComputed || f.flare->ReflectPosZ == kReflectNone)
            return false;
        // Everything after this, from the visibility box to the fade and the depth scale, works on
        // the mirror image and not on the flare.
        f.p.z = f.flare->ReflectPosZ;
        if (!BoxVisible(f.view, f.p, reflectionStretch))
            return false;
        // The image shines the other way vertically, so a lamp pointing down has a reflection
        // pointing up.
        direction->z = -direction->z;
        return true;
    case FLARE_ENV: return BoxVisible(f.view, f.p, LightFlareEnvmapExpandSize);
    default:
        // Only the FLARE_CAT passes run the cone test, and it comes before the visibility query so
        // that unlit flares are dropped early.
        if ((f.type == FLARE_CAT_P1 || f.type == FLARE_CAT_P2) && LitByHeadlights(f.flare->Type) &&
            !HeadlightIntensity(f))
            return false;
        return f.view->GetVisibleStateSB(&f.p, nullptr) != EVISIBLESTATE_NOT;
    }
}

// Step 5: the distance fade; false beyond the far limit.
bool DistanceFade(FlareFrame &f, const bVector3 &camera)
{
    const bool env = f.type == FLARE_ENV;
    const float start = env ? kEnvFadeStart : kFadeStart;
    const float end = env ? kEnvFadeEnd : kFadeEnd;
    // Comparing squares avoids a root, which also makes the fade linear in the squared distance:
    // 36000 lies halfway between 32000 and 40000 and gives 0.5.
    const float d = SquaredLength(f.p - camera);
    if (d > end)
        return false;
    f.fade = d <= start ? 1.0f : 1.0f - (d - start) / (end - start);
    return true;
}

unsigned int ColourByte(float v)
{
    // Catches NaN as well as zero and negative values, none of which may reach the unsigned cast.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<unsigned int>(v);
}

unsigned int PackedColour(const FlareFrame &f, const eLightFlareParams &params, float i)
{
    // The distance fade touches alpha alone, while intensity dims all four channels. A MaxColour
    // of {128, 25, 25, 120} at intensity 1 and fade 0.5 packs to 0x8019193C, with red in the top
    // byte and alpha in the lowest.
    const unsigned int alpha = ColourByte(params.MaxColour[3] * i * f.fade);
    if (f.colour != 0)
        return f.colour | alpha;
    return ColourByte(params.MaxColour[0] * i) << 24 | ColourByte(params.MaxColour[1] * i) << 16 |
           ColourByte(params.MaxColour[2] * i) << 8 | alpha;
}

TextureInfo *SetTexture(const FlareFrame &f, const eLightFlareParams &params)
{
    // Reflections use one texture whatever set is drawn, looked up afresh on each draw instead of
    // taken from the cached table.
    if (f.type == FLARE_REFLECT)
        return GetTextureInfo(kReflectionTextureHash, 0, 0);
    // TextureID may have come from the attributes, so it is checked before it indexes the table;
    // null makes the caller skip the set.
    if (params.TextureID < 0 || params.TextureID >= NUM_LIGHT_FLARE_TEXTURES)
        return nullptr;
    return eLightFlareTextureInfos[params.TextureID];
}

// The screen axes of a normal flare turn with its place across the screen.
void SweepAxes(const FlareFrame &f, bVector3 *right, bVector3 *up)
{
    const int width = f.view->GetPixelWidth();
    if (width <= 0)
        return;
    bVector3 screen;
    f.view->GetScreenPosition(&screen, &f.p);
    // At 320 of 1280 pixels the turn is 240 * 320 / 1280 = 60 degrees. The rotation is about the
    // view direction, so the quad keeps facing the camera.
    const float degrees = FlareSweep * screen.x / static_cast<float>(width);
    bMatrix4 rotation;
    eCreateAxisRotationMatrix(&rotation, Unit(f.viewDirection), DegreesToAngle(degrees));
    *right = Rotate(*right, rotation);
    *up = Rotate(*up, rotation);
}

void DrawQuad(eView *view, const bVector3 &centre, const bVector3 &right, const bVector3 &up, unsigned int colour,
              TextureInfo *texture)
{
    ePoly poly;
    // The corners go round the edge in order. right and up are half extents, so the quad is twice
    // their length across.
    poly.Vertices[0] = centre - right - up;
    poly.Vertices[1] = centre + right - up;
    poly.Vertices[2] = centre + right + up;
    poly.Vertices[3] = centre - right + up;
    for (uint32_t &c : poly.Colours)
        c = colour;
    view->Render(&poly, texture, &eMathIdentityMatrix, 0, 0.0f);
}

void ClampScale(float &s, const eLightFlareParams &params)
{
    // Negated so that NaN also falls to MinScale; a negative scale, from a point behind the
    // camera, does the same.
    if (!(s >= params.MinScale))
        s = params.MinScale;
    if (s > params.MaxScale)
        s = params.MaxScale;
}

void DrawParameterSet(FlareFrame &f, const eLightFlareParams &params)
{
    TextureInfo *texture = SetTexture(f, params);
    if (!texture)
        return;
    float i = f.intensity;
    if (f.flare->Flags & ELF_UNI_DIRECTIONAL)
    {
        // A flare seen edge-on has facing 0 and loses its intensity for any positive Power; a
        // higher Power narrows the beam, as 0.5 squared is 0.25 but cubed is 0.125. Flares without
        // the flag look the same from all sides.
        i *= ePowf(f.facing, params.Power);
        if (i > 1.0f)
            i = 1.0f;
    }
    // Intensity drives the size as well as the colour: MinSize 20 and MaxSize 30 at intensity 0.5
    // give 25.
    float size = params.MinSize + (params.MaxSize - params.MinSize) * i;
    if (size <= 0.0f)
        return;
    // Pulls the quad towards the camera so that the surface carrying the light does not cut into
    // it; toCamera is a unit vector, so ZBias is a distance in world units.
    const bVector3 centre = f.p + f.toCamera * params.ZBias;
    // Clamps the shared value in place, so a second set starts from the first set's clamped scale
    // and the order of the sets matters.
    ClampScale(f.scale, params);
    // The scale grows with depth, which offsets the shrinking by perspective until MaxScale stops
    // it.
    size *= f.scale * f.sizeScale;
    const unsigned int colour = PackedColour(f, params, i);
    // Copies, because the turning and stretching below must not carry over to the next set.
    bVector3 right = f.right, up = f.up;
    if (f.type == FLARE_NORM)
        SweepAxes(f, &right, &up);
    right = right * size;
    up = up * size;
    if (f.type == FLARE_REFLECT)
    {
        // The gap between flare and image is twice the height above the mirror plane, so the
        // halved stretch applies to flares less than 2 units above it.
        const bool shortImage = f.flare->PositionZ - f.flare->ReflectPosZ < kShortReflection;
        up = up * (shortImage ? reflectionStretch * 0.5f : reflectionStretch);
    }
    DrawQuad(f.view, centre, right, up, colour, texture);
}

// Step 7: the camera's screen axes and the flare's depth scale.
void ScreenAxes(FlareFrame &f)
{
    const bMatrix4 &m = *f.view->pCamera->GetCameraMatrix();
    // The columns of the camera matrix's rotation are the camera's axes in world space, so the
    // quads built from them face the screen.
    f.right = bVector3(m[0][0], m[1][0], m[2][0]);
    f.up = bVector3(m[0][1], m[1][1], m[2][1]);
    f.viewDirection = bVector3(m[0][2], m[1][2], m[2][2]);
    bVector3 viewSpace;
    eMulVector(&viewSpace, &m, &f.p);
    // Depth is taken from f.p, so PlaceFlare must already have moved a reflection to its image
    // height.
    f.scale = viewSpace.z / f.view->H;
}

int DrawPoolFlare(eView *view, eLightFlare *flare)
{
    const int id = view->ID;
    // Relies on the environment-map view IDs being consecutive. The rear-view mirror shares their
    // treatment: no headlight cone and the shorter fade.
    if (id == EVIEW_PLAYER1_RVM || (id >= EVIEW_ENVMAP0F && id <= EVIEW_ENVMAP0D))
    {
        // The sun's intensity is always taken from player 1's view, even when drawing into the
        // mirror or an environment map.
        const float intensity = flare->Type == ELF_SUN_FLARE ? GetSunIntensity(eGetView(EVIEW_PLAYER1)) : 1.0f;
        return eRenderLightFlare(view, flare, &eMathIdentityMatrix, intensity, REF_NONE, FLARE_ENV, 0.0f, 0, 1.0f);
    }
    const flareType type = id == EVIEW_PLAYER1 ? FLARE_CAT_P1 : FLARE_CAT_P2;
    return eRenderLightFlare(view, flare, &eMathIdentityMatrix, 1.0f, REF_NONE, type, 0.0f, 0, 1.0f);
}

// Blinking lights are out while their blink word is 0; neighbouring amber lights use different
// words by their x position.
bool BlinkedOut(const eLightFlare &flare)
{
    switch (flare.Type)
    {
    case ELF_BLINKING_RED: return blink[0] == 0;
    // Truncates x before the remainder: -7.5 becomes -7, whose remainder -1 selects word 1. Ambers
    // therefore share the red and green words, each with its own period.
    case ELF_BLINKING_AMBER: return blink[std::abs(static_cast<int>(flare.PositionX) % 3)] == 0;
    case ELF_BLINKING_GREEN: return blink[2] == 0;
    default: return false;
    }
}
} // namespace

void UpdateLightFlareParameters()
{
    // Without a database the flag stays set, so a later call tries again. After a successful read,
    // setting the flag once more forces another.
    if (!LightFlareParametersNeedUpdating || Attrib::Database::sThis == nullptr)
        return;
    // Stops before the sun flare, which has no collection name and keeps its built-in values.
    for (int i = 0; i < ESLF_SUN_FLARE; ++i)
        ReadFlareParameters(SingleLightFlareParameters[i], kFlareParameterNames[i]);
    LightFlareParametersNeedUpdating = 0;
}

// SetTexture hands out these pointers until the next call here, so it must run again whenever the
// textures they refer to are replaced.
void eLightUpdateTextures()
{
    for (int i = 0; i < NUM_LIGHT_FLARE_TEXTURES; ++i)
        eLightFlareTextureInfos[i] = GetTextureInfo(eLightFlareTextureNameHashes[i], 0, 0);
}

// Gives the entries neutral starting values: mirror height pending, no flags, pointing straight
// down. Position and type are left for whoever takes an entry.
void eInitLightFlarePool()
{
    for (eLightFlare &flare : PoolLightFlareList)
    {
        flare.ReflectPosZ = kReflectNotComputed;
        flare.Flags = 0;
        flare.DirectionX = 0.0f;
        flare.DirectionY = 0.0f;
        flare.DirectionZ = -1.0f;
    }
}

// Hands out entries in order and returns null once the pool is full, so callers must check. An
// entry still holds what its last user left, including a mirror height already worked out, and the
// caller has to set what it relies on.
eLightFlare *eGetNextLightFlareInPool(unsigned int exclude_views)
{
    if (ActivePoolIndex >= kNumPoolLightFlares)
        return nullptr;
    PoolOfFlaresXcludeView[ActivePoolIndex] = exclude_views;
    return &PoolLightFlareList[ActivePoolIndex++];
}

// Meant to run once per frame, since each call adds the frame's elapsed time to the blink timers;
// a second call would make the lights blink faster.
void eResestLightFlarePool()
{
    for (int i = 0; i < 3; ++i)
    {
        blinkTimers[i] += WorldTimeElapsed;
        if (blinkTimers[i] > kBlinkPeriods[i])
        {
            // Time beyond the period is dropped, so a long frame flips the word once at most. A
            // period covers one phase only: red is lit for 0.5 seconds and then dark for 0.5.
            blinkTimers[i] = 0.0f;
            blink[i] = ~blink[i];
        }
    }
    // Empties the pool without touching its entries, so pointers handed out earlier will soon
    // refer to someone else's flare.
    ActivePoolIndex = 0;
}

void eRenderLightFlarePool(eView *view)
{
    // The ID is used as a shift count for the exclusion mask, so it has to be in range first.
    if (!view || view->ID < 0 || view->ID >= NUM_EVIEWS)
        return;
    for (int i = 0; i < ActivePoolIndex; ++i)
    {
        eLightFlare *flare = &PoolLightFlareList[i];
        if (BlinkedOut(*flare) || (PoolOfFlaresXcludeView[i] & (1u << view->ID)))
            continue;
        DrawPoolFlare(view, flare);
    }
}

// Finds the drivable section under the camera and draws the flare packs of the sections listed as
// visible from it. Off a drivable section nothing is drawn.
void eRenderWorldLightFlares(eView *view, flareType type)
{
    if (!DrawLightFlares || !Racing() || !view || !view->pCamera)
        return;
    const bVector3 &camera = *view->pCamera->GetPosition();
    const bVector2 point(camera.x, camera.y);
    DrivableScenerySection *drivable = TheVisibleSectionManager.FindDrivableSection(&point);
    if (!drivable)
        return;
    // Takes the smaller of the two counts so that the loop stays within the list's capacity.
    const int count = drivable->NumVisibleSections < drivable->MaxVisibleSections ? drivable->NumVisibleSections
                                                                                    : drivable->MaxVisibleSections;
    for (int i = 0; i < count; ++i)
    {
        VisibleSectionUserInfo *info = TheVisibleSectionManager.GetUserInfo(drivable->VisibleSections[i]);
        eLightFlarePackHeader *pack = info ? info->pLightFlarePack : nullptr;
        // One box test rejects a whole pack before its flares are tested singly.
        if (!pack || view->GetVisibleState(&pack->BBoxMin, &pack->BBoxMax, nullptr) == EVISIBLESTATE_NOT)
            continue;
        // The cast from node to flare holds only while the list links sit at the very start of
        // eLightFlare.
        for (eNode32 *n = pack->LightFlareList.GetHead(); n && !pack->LightFlareList.EndOfList(n); n = n->Next)
            eRenderLightFlare(view, reinterpret_cast<eLightFlare *>(n), &eMathIdentityMatrix, 1.0f, REF_NONE, type,
                              0.0f, 0, 1.0f);
    }
}

// Runs one flare through mirror height, placement, distance fade, facing and screen axes, in that
// order because each step uses the position left by the ones before. Returns 0 when a step rejects
// the flare and 1 otherwise, even if a missing texture or zero size meant that no quad was drawn.
int eRenderLightFlare(eView *view, eLightFlare *flare, bMatrix4 *matrix, float intensity,
                      eLightReflexionType reflexion, flareType type, float reflection_height, unsigned int colour,
                      float size_scale)
{
    if (type == FLARE_REFLECT)
        reflectionStretch = StretchOf(view);
    if (!DrawLightFlares || !flare || !matrix || !view || !view->pCamera || !view->PlatInfo)
        return 0;
    const bVector3 local(flare->PositionX, flare->PositionY, flare->PositionZ);
    bVector3 t;
    eMulVector(&t, matrix, &local);
    // Done for every flare type, not just reflections, so an ordinary draw may already store the
    // height that a later FLARE_REFLECT call needs.
    UpdateMirrorHeight(flare, t, reflexion, reflection_height);
    FlareFrame f = {};
    f.view = view, f.flare = flare, f.type = type, f.p = t, f.intensity = intensity;
    f.sizeScale = size_scale, f.colour = colour;
    bVector3 direction(flare->DirectionX, flare->DirectionY, flare->DirectionZ);
    if (!PlaceFlare(f, &direction))
        return 0;
    const bVector3 camera = *view->pCamera->GetPosition();
    if (!DistanceFade(f, camera))
        return 0;
    // Must follow PlaceFlare, so that a reflection is judged from its image's position and with
    // its flipped direction.
    f.toCamera = Unit(camera - f.p);
    f.facing = Dot(f.toCamera, Rotate(direction, *matrix));
    // A two-way flare is as bright from behind as from the front; a one-way flare seen from behind
    // is held at 0 so that the power function never gets a negative base.
    if (flare->Flags & ELF_BIDIRECTIONAL)
        f.facing = std::fabs(f.facing);
    else if (f.facing < 0.0f)
        f.facing = 0.0f;
    ScreenAxes(f);
    // A type outside the table becomes -1 and draws no set, which keeps it from indexing past the
    // rows.
    const signed char type_index = flare->Type >= 0 && flare->Type < NUM_LIGHT_FLARE_TYPES ? flare->Type : -1;
    for (int set = 0; type_index >= 0 && set < 2; ++set)
        if (LightFlareParameterIndicies[type_index][set] >= 0)
            DrawParameterSet(f, SingleLightFlareParameters[LightFlareParameterIndicies[type_index][set]]);
    return 1;
}
