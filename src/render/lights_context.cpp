// Dynamic light contexts: the shaper light rigs turned into three object-space light directions
// and colours, and the eye and environment-map matrix of the lit object.
#include "base/bmath.h"
#include "camera/camera.h"
#include "main/game_flow.h"
#include "render/env_map.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/render_maths.h"
#include "render/sun.h"

#include <cmath>
#include <cstring>

namespace
{
// Filler for slot 0 of the rigs below; elSetupLights reads slots 1 to 3, so this entry lights
// nothing.
constexpr eShaperLight kUnusedLight = {LIGHT_WORLD_SPACE, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Negating Theta negates only the y of a world-space direction, so sign mirrors the rig from side
// to side. The first light has Theta 90 and Phi 48, which LightDirection turns into azimuth 270
// and polar angle 42, about (0, -0.67, 0.74); with sign -1 the y becomes 0.67.
constexpr eShaperLightRig GarageRig(float sign)
{
    return eShaperLightRig{0,
                           {kUnusedLight,
                            {LIGHT_WORLD_SPACE, sign * 90.0f, 48.0f, 1.0f, 1.0f, 0.95f, 0.98f},
                            {LIGHT_WORLD_SPACE, sign * 134.0f, 185.0f, 0.83f, 0.83f, 1.0f, 0.5f},
                            {LIGHT_WORLD_SPACE, sign * 27.0f, 175.0f, 0.83f, 0.83f, 1.0f, 0.35f}},
                           bVector3(0.0f, 0.0f, 0.0f),
                           0};
}

// Compared with squared lengths, so a vector shorter than about 7e-6 counts as zero.
constexpr float kTinySquaredLength = 5e-11f;
// Distance of the environment-map eye from the object: fixed in the world, a range in the
// front end's garages.
constexpr float kEyeDistance = 2.78f;
constexpr float kFrontEndEyeDistanceMax = 8.0f;

// 1/65536 turns: the whole part of degrees x 65536, over 360 with the remainder dropped. An angle
// too large for that (a point behind the eye projects anywhere) turns nothing.
unsigned short DegreesToAngle(float degrees)
{
    const float units = degrees * 65536.0f;
    // The negated test turns NaN away as well. 2147483520 is the largest float below 2^31, beyond
    // which the cast to int would be undefined.
    if (!(std::fabs(units) < 2147483520.0f))
        return 0;
    // -90 degrees gives -16384, which the unsigned cast wraps to 49152, the same angle as 270
    // degrees.
    return static_cast<unsigned short>(static_cast<int>(units) / 360);
}

float AngleToDegrees(float angle)
{
    // The remainder keeps the sign of the angle, so a negative one needs a whole turn added:
    // -16384 becomes 49152, which is 270 degrees.
    const int turns = static_cast<int>(angle) % 65536;
    return static_cast<float>(turns < 0 ? turns + 65536 : turns) * 360.0f / 65536.0f;
}

bVector3 Unit(const bVector3 &v)
{
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    if (squared <= kTinySquaredLength)
        return bVector3(0.0f, 0.0f, 0.0f);
    const float inverse = 1.0f / std::sqrt(squared);
    return v * inverse;
}

// v rotated by the inverse of m's rotation (world to m's space).
bVector3 IntoSpaceOf(const bVector3 &v, const bMatrix4 &m)
{
    bMatrix4 inverse;
    eInvertRotationMatrix(&inverse, &m);
    // With w at 0 a translation cannot reach the result: the vector is turned, not moved.
    bVector4 in(v.x, v.y, v.z, 0.0f), out;
    eMulVector(&out, &inverse, &in);
    return bVector3(out.x, out.y, out.z);
}

bVector3 SunRelative(const eShaperLight &light, bool opposite)
{
    const bVector4 &sun = WorldLightDirectionVector;
    const float sign = opposite ? -1.0f : 1.0f;
    bVector3 spherical;
    CartesianToSpherical(&spherical, sign * sun.x, sign * sun.y, sign * sun.z);
    const float theta = AngleToDegrees(spherical.x);
    const float phi = AngleToDegrees(spherical.y);
    bVector3 d;
    // The second angle reduces to -(phi + Phi). Its minus sign and the added half turn cancel, so
    // a light with Theta 0 and Phi 0 lies along the sun vector itself. With the sun 40 degrees
    // from vertical and Phi 350, the angle is -390, the same as -30, so the light stands 10
    // degrees nearer the vertical.
    SphericalToCartesian(&d, theta + light.Theta + 180.0f, 90.0f - (phi + 90.0f + light.Phi), 1.0f);
    return d;
}

// The world direction of one rig light.
bVector3 LightDirection(const eShaperLight &light, const eShaperLightRig &rig, const bVector3 &position,
                        const bMatrix4 *camera)
{
    bVector3 d(0.0f, 0.0f, 0.0f);
    switch (light.CameraSpace)
    {
    case LIGHT_WORLD_SPACE: SphericalToCartesian(&d, light.Theta + 180.0f, 90.0f - light.Phi, 1.0f); break;
    case LIGHT_CAMERA_SPACE:
        SphericalToCartesian(&d, light.Theta + 180.0f, 90.0f - light.Phi, 1.0f);
        // Reorders the z-up result into camera axes, where the third axis is depth. Theta 0 and
        // Phi 0 give (-1, 0, 0), which becomes (0, 0, -1), pointing back against the view
        // direction.
        d = bVector3(-d.y, -d.z, d.x);
        if (camera)
            d = IntoSpaceOf(d, *camera);
        break;
    case LIGHT_SUN_DIRECTION: d = SunRelative(light, false); break;
    case LIGHT_OPPOSITE_SUN_DIRECTION: d = SunRelative(light, true); break;
    // Points from the object to the rig's position and is not unit length; elSetupLights
    // normalises it, and an object exactly at that position gets a zero direction.
    case LIGHT_WORLD_POSITION: d = rig.position - position; break;
    default: break; // an invalid mode lights nothing from any side
    }
    return d;
}

bool InFrontEnd()
{
    return TheGameFlowManager.GetState() == GAMEFLOW_STATE_IN_FRONTEND;
}
} // namespace

// The second and third lights stand 50 degrees to either side of the sun's azimuth, since 310 is
// the same as -50.
eShaperLightRig ShaperLightsCarsInGame = {0,
                                          {kUnusedLight,
                                           {LIGHT_SUN_DIRECTION, 0.0f, 350.0f, 0.85f, 0.9f, 1.0f, 1.5f},
                                           {LIGHT_SUN_DIRECTION, 50.0f, 220.0f, 0.55f, 0.6f, 1.0f, 0.7f},
                                           {LIGHT_SUN_DIRECTION, 310.0f, 220.0f, 0.65f, 0.7f, 1.0f, 0.9f}},
                                          bVector3(0.0f, 0.0f, 0.0f),
                                          0};
eShaperLightRig ShaperLightsSafehouse = GarageRig(1.0f);
eShaperLightRig ShaperLightsCShop = GarageRig(1.0f);
eShaperLightRig ShaperLightsBackRoom = GarageRig(1.0f);
eShaperLightRig ShaperLightsQRace = GarageRig(1.0f);
eShaperLightRig ShaperLightsCarLot = GarageRig(-1.0f);
// The last light is black with scale 0, so its colour row comes out as zero although a direction
// is still worked out for it.
eShaperLightRig ShaperLightsCharacters = {0,
                                          {kUnusedLight,
                                           {LIGHT_CAMERA_SPACE, 122.9f, 194.0f, 0.5f, 0.5f, 0.5f, 0.53f},
                                           {LIGHT_CAMERA_SPACE, 28.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.59f},
                                           {LIGHT_CAMERA_SPACE, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
                                          bVector3(0.0f, 0.0f, 0.0f),
                                          0};
eShaperLightRig ShaperLightsCharactersBackup = {0,
                                                {kUnusedLight,
                                                 {LIGHT_SUN_DIRECTION, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
                                                 {LIGHT_CAMERA_SPACE, 30.1f, 0.0f, 1.0f, 1.0f, 1.0f, 0.63f},
                                                 {LIGHT_CAMERA_SPACE, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
                                                bVector3(0.0f, 0.0f, 0.0f),
                                                0};

// theta is the azimuth and phi the angle from +z, both in degrees; negative angles and those above
// 360 wrap in DegreesToAngle.
void SphericalToCartesian(bVector3 *out, float theta, float phi, float r)
{
    float sinTheta, cosTheta, sinPhi, cosPhi;
    bSinCos(&sinTheta, &cosTheta, DegreesToAngle(theta));
    bSinCos(&sinPhi, &cosPhi, DegreesToAngle(phi));
    *out = bVector3(r * cosTheta * sinPhi, r * sinTheta * sinPhi, r * cosPhi);
}

// Writes the azimuth and polar angle in 1/65536 turns, not in the degrees that
// SphericalToCartesian takes, so a round trip has to pass through AngleToDegrees as SunRelative
// does.
void CartesianToSpherical(bVector3 *out, float x, float y, float z)
{
    const float squared = x * x + y * y + z * z;
    const float r = squared <= kTinySquaredLength ? 0.0f : std::sqrt(squared);
    // A zero vector points straight up rather than dividing by zero.
    const unsigned short elevation = bASin(r > 0.0f ? z / r : 0.0f);
    // A quarter turn less the elevation: straight up gives 0, straight down 32768, and elevation
    // 0, which a zero vector also gets, gives 16384, a level direction.
    const unsigned short polar = static_cast<unsigned short>(16384 - elevation);
    *out = bVector3(static_cast<float>(bATan(x, y)), static_cast<float>(polar), r);
}

void elResetLightContext(eDynamicLightContext *ctx)
{
    std::memset(static_cast<void *>(ctx), 0, sizeof(*ctx));
}

// Fills three light directions and colours and leaves the rest of the context as it was, so a new
// context must be reset first. A null matrix leaves the directions in world space, as
// elSetupCarLightContext needs. Returns -1 without a context or rig, otherwise 1.
int elSetupLights(eDynamicLightContext *ctx, eShaperLightRig *rig, const bVector3 *position, const bMatrix4 *matrix,
                  const bMatrix4 *camera_matrix, eView *view)
{
    if (!ctx || !rig)
        return -1;
    // The view's own camera wins; camera_matrix is the fallback when there is no view or it has no
    // camera.
    const bMatrix4 *camera = view && view->pCamera ? view->pCamera->GetCameraMatrix() : camera_matrix;
    const bVector3 at = position ? *position : bVector3(0.0f, 0.0f, 0.0f);
    for (int k = 1; k <= 3; ++k)
    {
        const eShaperLight &light = rig->Lights[k];
        bVector3 d = LightDirection(light, *rig, at, camera);
        if (matrix)
            d = IntoSpaceOf(d, *matrix);
        d = Unit(d);
        // Each light takes one column, so a row vector multiplied by this matrix yields its dot
        // products with the three lights at once.
        ctx->LocalDirectionMatrix[0][k - 1] = d.x;
        ctx->LocalDirectionMatrix[1][k - 1] = d.y;
        ctx->LocalDirectionMatrix[2][k - 1] = d.z;
        // The scale is folded into the colour and may push it above 1: 0.85 at scale 1.5 is stored
        // as 1.275.
        ctx->LocalColourMatrix[k - 1] =
            bVector4(light.Red * light.Scale, light.Green * light.Scale, light.Blue * light.Scale, 0.0f);
    }
    return 1;
}

// Returns 1 even when a missing argument made it write nothing, so the result does not tell
// whether the context was filled.
int elSetupEnvMap(eDynamicLightContext *ctx, const bMatrix4 *matrix, const bMatrix4 *view_matrix, const bVector3 *eye)
{
    if (!ctx || !matrix || !eye)
        return 1;
    const bVector3 d = IntoSpaceOf(*eye - bVector3((*matrix)[3].x, (*matrix)[3].y, (*matrix)[3].z), *matrix);
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    float length = squared <= kTinySquaredLength ? 0.0f : std::sqrt(squared);
    // Only the direction to the eye survives outside the front end. An eye 12 units away is
    // treated as 2.78 away there, and as 8 away in the front end.
    if (!InFrontEnd())
        length = kEyeDistance;
    else if (length < kEyeDistance)
        length = kEyeDistance;
    else if (length > kFrontEndEyeDistanceMax)
        length = kFrontEndEyeDistanceMax;
    // An eye at the object's own origin has no direction, so the local position is zero whatever
    // length was chosen.
    const bVector3 local = Unit(d) * length;
    ctx->LocalEyePosition = bVector4(local.x, local.y, local.z, 1.0f);
    if (!view_matrix)
        return 1;
    eMulMatrix(&ctx->EnvMapMatrix, matrix, view_matrix);
    // Replaces the translation that the product left in row 3, so it must follow eMulMatrix. With
    // the loop below, the whole fourth column ends up 0.
    ctx->EnvMapMatrix[3] = bVector4(local.x, local.y, local.z, 0.0f);
    for (int row = 0; row < 3; ++row)
        ctx->EnvMapMatrix[row][3] = 0.0f;
    return 1;
}

int elSetupLightContext(eDynamicLightContext *ctx, eShaperLightRig *rig, bMatrix4 *matrix, bMatrix4 *view_matrix,
                        bVector3 *eye, eView *view)
{
    if (!ctx || !rig || !matrix)
        return 0;
    // The two setup calls skip what they have no input for, a null eye for instance; clearing
    // first makes those parts read as zero.
    elResetLightContext(ctx);
    elSetupEnvMap(ctx, matrix, view_matrix, eye);
    const bVector3 position((*matrix)[3].x, (*matrix)[3].y, (*matrix)[3].z);
    elSetupLights(ctx, rig, &position, matrix, view_matrix, view);
    return 1;
}

// Turns the directions into the space of matrix and copies colours and eye data unchanged. Each
// column is read before it is written, so dst may be the same context as src. Lengths are not
// restored, so matrix must be a pure rotation apart from its translation.
void elRotateLightContext(eDynamicLightContext *dst, const eDynamicLightContext *src, const bMatrix4 *matrix)
{
    *dst = *src;
    if (!matrix)
        return;
    for (int k = 0; k < 3; ++k)
    {
        const bMatrix4 &m = src->LocalDirectionMatrix;
        const bVector3 d = IntoSpaceOf(bVector3(m[0][k], m[1][k], m[2][k]), *matrix);
        dst->LocalDirectionMatrix[0][k] = d.x;
        dst->LocalDirectionMatrix[1][k] = d.y;
        dst->LocalDirectionMatrix[2][k] = d.z;
    }
}

int elCloneLightContext(eDynamicLightContext *ctx, const bMatrix4 *matrix, const bMatrix4 *view_matrix,
                        const bVector3 *eye, eView *, const eDynamicLightContext *src)
{
    if (!ctx || !src)
        return 0;
    // This copies the whole of src, so the environment-map setup has to come after it or its
    // results would be overwritten.
    elRotateLightContext(ctx, src, matrix);
    elSetupEnvMap(ctx, matrix, view_matrix, eye);
    return 1;
}

// Works in two stages: the rig is resolved in world space into a temporary context, then cloned
// into the car's space. Returns null without a matrix or when frame memory runs out.
eLightContext *elSetupCarLightContext(const eShaperLightRig &rig, const bMatrix4 *local_world, const bVector3 *eye,
                                      eView *view)
{
    if (!local_world)
        return nullptr;
    // Rounds the size up to a multiple of 16; 200 bytes would become 208.
    auto *ctx = static_cast<eDynamicLightContext *>(eFrameMalloc((sizeof(eDynamicLightContext) + 15) & ~15u));
    if (!ctx)
        return nullptr;
    eDynamicLightContext world;
    elResetLightContext(&world);
    // elSetupLights takes a non-const rig, so it gets a copy and the caller's rig stays untouched.
    eShaperLightRig lights = rig;
    const bVector3 position((*local_world)[3].x, (*local_world)[3].y, (*local_world)[3].z);
    elSetupLights(&world, &lights, &position, nullptr, &hack_man_matrix, view);
    elCloneLightContext(ctx, local_world, &hack_man_matrix, eye, view, &world);
    return ctx;
}

// Turns one slot into a positional light. The rig has a single position, so all its positional
// lights share the one set last, and a null position keeps the present one. NumOverideSlots is a
// bit mask, not a count: slot 2 sets 1, slot 3 sets 2, and both together give 3.
void AddQuickDynamicLight(eShaperLightRig *rig, int slot, float red, float green, float blue, float scale,
                          const bVector3 *position)
{
    if (!rig || slot < 0 || slot > 3)
        return;
    eShaperLight &light = rig->Lights[slot];
    light.CameraSpace = LIGHT_WORLD_POSITION;
    light.Red = red, light.Green = green, light.Blue = blue, light.Scale = scale;
    if (position)
        rig->position = *position;
    // Slots 2 and 3 are the ones overridden; a lower slot has no bit.
    if (slot >= 2)
        rig->NumOverideSlots |= 1 << (slot - 2);
}

void AdjustQuickDynamicLight(eShaperLightRig *, const bVector3 *)
{
}

// Copies back the slot's light alone; the rig's position and its NumOverideSlots bits stay as
// AddQuickDynamicLight left them.
void RestoreShaperRig(eShaperLightRig *dst, int slot, const eShaperLightRig *src)
{
    if (dst && src && slot >= 0 && slot <= 3)
        dst->Lights[slot] = src->Lights[slot];
}
