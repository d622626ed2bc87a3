// Car lights: the flares made from the light markers of a car's models, the light-state textures
// of its lamps, each flare's intensity per draw (head, brake and reverse lamps, the flicker of the
// police light bar), the police light cast on cut-scene characters and the split-screen headlight
// beam.
#include "cars/car_lights.h"

#include "base/fastmem.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_render_info.h"
#include "gameplay/inis.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/texture.h"
#include "render/view_render.h"
#include "sim/sim.h"

#include <cmath>
#include <new>

// The three switches act on every car. The head and brake ones are merged with the caller's force
// bits in ForcedLevels, and a broken lamp's flare still goes dark because Lamp runs later.
int ForceHeadlightsOn = 0;
int ForceBrakelightsOn = 0;
int ForceReverselightsOn = 0;
// The levels the red, blue and white police lamps take while lit; raising one brightens nothing
// past the 1.0 cap in DrawFlares, but the cut-scene light reads the uncapped red and blue.
float cpr = 1.0f, cpb = 1.0f, cpw = 1.0f;
// copm is in radians per second, copt in seconds per flare, the offsets in radians. Blue's offset
// is half a turn from red's, so the two sines are opposite and cannot both pass the positive blink
// gate.
float copm = 12.0f, copt = 1.5f, copoffsetr = 0.0f, copoffsetb = 3.1415927f, copoffsetw = 4.0f, copWhitemul = 3.0f;
int gTWEAKER_NISLightEnabled = 0;
float gTWEAKER_NISLightIntensity = 1.0f;
float gTWEAKER_NISLightPosX = 0.0f, gTWEAKER_NISLightPosY = 0.0f, gTWEAKER_NISLightPosZ = 0.0f;
// The slot of the character rig that CastCutSceneLight both overwrites and restores; changing it
// while a light is cast leaves the old slot unrestored.
int Lightslot = 3;
// Centre of the beam quad in the car's own space. With the half-sizes below it spans x 3 to 23 and
// y -4.9 to 4.9.
float hOffX = 13.0f, hOffY = 0.0f;
// Half-sizes per corner; the digit is the vertex index in RenderTextureHeadlights, so unequal
// values skew the quad.
float hRad0x = 10.0f, hRad1x = 10.0f, hRad2x = 10.0f, hRad3x = 10.0f;
float hRad0y = 4.9f, hRad1y = 4.9f, hRad2y = 4.9f, hRad3y = 4.9f;
unsigned int hcL = 0x80CCCCCC;

namespace
{
// The flare markers of the car models (bStringHash of their names).
constexpr unsigned int kLeftHeadlight = 0x9DB90133;    // "LEFT_HEADLIGHT"
constexpr unsigned int kRightHeadlight = 0xD09091C6;   // "RIGHT_HEADLIGHT"
constexpr unsigned int kCentreHeadlight = 0x7A5BCF69;  // "CENTRE_HEADLIGHT"
constexpr unsigned int kLeftBrakelight = 0x31A66786;   // "LEFT_BRAKELIGHT"
constexpr unsigned int kRightBrakelight = 0xBF700A79;  // "RIGHT_BRAKELIGHT"
constexpr unsigned int kCentreBrakelight = 0xA2A2FC7C; // "CENTRE_BRAKELIGHT"
constexpr unsigned int kLeftReverse = 0x7A5B2F25;      // "LEFT_REVERSE"
constexpr unsigned int kRightReverse = 0x7ADF7EF8;     // "RIGHT_REVERSE"
constexpr unsigned int kCopRed = 0x1E4150B4;           // "COPLIGHTRED"
constexpr unsigned int kCopBlue = 0xE662C161;          // "COPLIGHTBLUE"
constexpr unsigned int kCopWhite = 0xB4348DBA;         // "COPLIGHTWHITE"
constexpr unsigned int kCopBrightRed = 0x41489594;     // "COPLIGHTBRIGHTRED"
constexpr unsigned int kCopBrightBlue = 0x6A52A241;    // "COPLIGHTBRIGHTBLUE"
constexpr unsigned int kCopOrange = 0x28CD78F5;        // "COPLIGHTORANGE"

struct FlareMarker
{
    unsigned int hash;
    eLightFlareType type;
};

// A marker whose hash is not listed here makes no flare. A new entry also needs a case in
// FlareIntensity, or its flare stays at 0 and is never drawn.
const FlareMarker kFlareMarkers[] = {
    {kLeftHeadlight, ELF_CAR_HEADLIGHT},
    {kRightHeadlight, ELF_CAR_HEADLIGHT},
    {kCentreHeadlight, ELF_CAR_HEADLIGHT},
    {kLeftBrakelight, ELF_CAR_BRAKELIGHT},
    {kRightBrakelight, ELF_CAR_BRAKELIGHT},
    {kCentreBrakelight, ELF_CAR_BRAKELIGHT},
    {kLeftReverse, ELF_CAR_REVERSELIGHT},
    {kRightReverse, ELF_CAR_REVERSELIGHT},
    {kCopRed, ELF_CAR_COPLIGHTRED},
    {kCopBlue, ELF_CAR_COPLIGHTBLUE},
    {kCopWhite, ELF_CAR_COPLIGHTWHITE},
    {kCopBrightRed, ELF_CAR_COPLIGHTBRIGHTRED},
    {kCopBrightBlue, ELF_CAR_COPLIGHTBRIGHTBLUE},
    {kCopOrange, ELF_CAR_COPLIGHTORANGE},
};

// Passed with the same size to both Alloc and Free of a flare.
constexpr const char *kFlareLabel = "CarLightFlare";
// Added to each sine's phase to make it a cosine, so the waves start at their peak:
// coplightflicker(0, 0) is 1.
constexpr float kQuarterTurn = 1.5707964f; // radians
// The police lights pulse at 24 radians per second; red and blue blink at 8, lit above the gate.
constexpr float kCopPulseRate = 24.0f;
constexpr float kCopBlinkRate = 8.0f;
// A cosine exceeds 0.2 for about 44% of its cycle, so at 8 radians per second a colour is lit for
// roughly 0.34 s of every 0.79 s.
constexpr float kCopBlinkGate = 0.2f;
constexpr float kEnvFlareSize = 10.0f;
// The beam is drawn only while the car's up axis keeps within 45 degrees of world up.
constexpr float kBeamUpright = 0.707f;

const FlareMarker *FindFlareMarker(unsigned int hash)
{
    for (const FlareMarker &m : kFlareMarkers)
        if (m.hash == hash)
            return &m;
    return nullptr;
}

// Tests a range, so the police types must stay consecutive in the enum, with red first and orange
// last.
bool IsPoliceFlare(int type)
{
    return type >= ELF_CAR_COPLIGHTRED && type <= ELF_CAR_COPLIGHTORANGE;
}

// Both types count because DrawFlares retypes the brake flares of traffic cars.
bool IsBrakeFlare(int type)
{
    return type == ELF_CAR_BRAKELIGHT || type == ELF_CAR_TRAFFIC_BRAKELIGHT;
}

// The slot a reverse marker is taken from: the first one met; the others' copies are ignored.
bool TakesReverseFrom(int *owner, int slot)
{
    // The owner starts at -1, meaning unclaimed. Further markers in the claiming slot's own model
    // still pass; only other slots are turned away.
    if (*owner < 0)
        *owner = slot;
    return *owner == slot;
}

// The lamp levels of one flare pass; the red and blue values keep each red or blue flare's product.
struct LampLevels
{
    float headL, headR;
    float brakeL, brakeR, brakeC;
    float reverseL, reverseR;
    float red, blue, white;
    bool flashing; // the white lamps make the headlights flash
    float flicker; // coplightflicker(time, 0)
};

// value becomes on (or gains it) while the lamp is on, and 0 while it is broken.
void Lamp(const CarRenderInfo &car, unsigned int bit, float *value, float on, bool add)
{
    // The on test comes before the broken test so that damage wins: a side brake at 0.5 rises to
    // 16.5 when lit, then drops to 0 if broken.
    if (car.IsLightOn(bit))
        *value = add ? *value + on : on;
    if (car.IsLightBroken(bit))
        *value = 0.0f;
}

// Bit 1 lights the headlights, bit 2 the brake lamps, and bit 8 darkens the headlights unless bit
// 1 is set too.
void ForcedLevels(LampLevels &l, int force)
{
    // The global switches join the caller's bits first, so ForceHeadlightsOn beats a caller's bit
    // 8.
    force |= (ForceHeadlightsOn ? 1 : 0) | (ForceBrakelightsOn ? 2 : 0) | (ForceReverselightsOn ? 4 : 0);
    if (force & 1)
        l.headL += 1.0f, l.headR += 1.0f;
    else if (force & 8)
        l.headL = l.headR = 0.0f;
    if (force & 2)
        l.brakeL += 1.0f, l.brakeR += 1.0f, l.brakeC += 1.0f;
}

// The order matters: resting levels, then forcing, then the real lamps. Bit 8 therefore clears
// only the resting headlight level; a headlight that is switched on is set back to 1.0 afterwards.
LampLevels LevelsOf(const CarRenderInfo &car, int force, float time)
{
    using namespace VehicleFX;
    LampLevels l = {};
    // Outside a cut-scene the headlights rest fully lit; during one they need the lamp bit or a
    // force bit.
    l.headL = l.headR = INIS::Exists() ? 0.0f : 1.0f;
    // The side brake flares glow at half strength when not braking. The centre one rests at 0 and
    // shows only when braking or forced.
    l.brakeL = l.brakeR = 0.5f;
    ForcedLevels(l, force);
    Lamp(car, LIGHT_LHEAD, &l.headL, 1.0f, false);
    Lamp(car, LIGHT_RHEAD, &l.headR, 1.0f, false);
    Lamp(car, LIGHT_LREVERSE, &l.reverseL, 1.0f, true);
    Lamp(car, LIGHT_RREVERSE, &l.reverseR, 1.0f, true);
    // 16 is far above the cap, so a lit brake lamp is drawn at 1.0 whatever level it started from.
    Lamp(car, LIGHT_LBRAKE, &l.brakeL, 16.0f, true);
    Lamp(car, LIGHT_RBRAKE, &l.brakeR, 16.0f, true);
    Lamp(car, LIGHT_CBRAKE, &l.brakeC, 16.0f, true);
    // The reverse lamps gain twice; kept as the system has it, every level is drawn at 1.0 at most.
    Lamp(car, LIGHT_LREVERSE, &l.reverseL, 16.0f, true);
    Lamp(car, LIGHT_RREVERSE, &l.reverseR, 16.0f, true);
    Lamp(car, LIGHT_COPRED, &l.red, cpr, false);
    Lamp(car, LIGHT_COPBLUE, &l.blue, cpb, false);
    Lamp(car, LIGHT_COPWHITE, &l.white, cpw, false);
    l.flashing = car.IsLightOn(LIGHT_COPWHITE);
    // Sampled once per pass so that both headlights use the same value and stay complementary.
    l.flicker = coplightflicker(time, 0);
    return l;
}

// The flare's intensity by its marker; count is the number of flares drawn so far this pass.
float FlareIntensity(const eLightFlare &flare, LampLevels &l, float time, int count)
{
    // Chosen by marker hash, not flare type, because the type does not tell left from right.
    switch (flare.NameHash)
    {
        case kLeftHeadlight:
            // The headlights alternate: a flicker of 0.25 gives left 0.25 and right 0.75. The wave
            // also goes negative; at -1 the left is skipped as not above 0 and the right reaches
            // 2, which is capped to 1.
            return l.flashing ? l.headL * l.flicker : l.headL;
        case kRightHeadlight:
            return l.flashing ? l.headR * (1.0f - l.flicker) : l.headR;
        case kLeftBrakelight:
            return l.brakeL;
        case kRightBrakelight:
            return l.brakeR;
        case kCentreBrakelight:
            return l.brakeC;
        case kLeftReverse:
            return l.reverseL;
        case kRightReverse:
            return l.reverseR;
        // A second red or blue flare multiplies the running value again; kept, the cut-scene light
        // reads what is left.
        case kCopRed:
            return l.red *= coplightflicker2(time, 0, count);
        case kCopBlue:
            return l.blue *= coplightflicker2(time, 1, count);
        case kCopBrightRed:
            // Reads the running value without storing its product, so list order matters. With a
            // pulse of 0.5, a bright red flare gets 0.5 ahead of the plain red one but 0.25 after
            // it.
            return l.red * coplightflicker2(time, 0, count);
        case kCopBrightBlue:
            return l.blue * coplightflicker2(time, 1, count);
        case kCopWhite:
            // The sine folds the level over: with white at 1 and a multiplier of 3, a wave of 0.5
            // gives sin(1.5), about 1.0, while a full wave gives sin(3), about 0.14. Negative
            // results are not drawn.
            return std::sin(l.white * coplightflicker2(time, 2, count) * copWhitemul);
        case kCopOrange:
            // Orange flares ignore the lamp bits and damage and are lit on every pass that lets
            // them through.
            return 1.0f;
        // "CENTRE_HEADLIGHT" has no lamp level of its own and stays dark, as the system draws it.
        default:
            return 0.0f;
    }
}

// The size test of the car drawing and its box against the view.
bool CarSeenBy(const CarRenderInfo &car, eView *view, const bVector3 *position, const bMatrix4 *local_world)
{
    // The size test is waived for the two shadow-map views, but the box test below applies to
    // every view.
    const int pixels = CarRenderInfo::ScaleCarPixelSize(view->GetPixelSize(position, car.GetRadius()));
    const bool shadowMap = view->ID == EVIEW_SHADOWMAP1 || view->ID == EVIEW_SHADOWMAP2;
    if (pixels < view->PixelMinSize && !shadowMap)
        return false;
    return view->GetVisibleState(&car.AABBMin, &car.AABBMax, local_world) != EVISIBLESTATE_NOT;
}

// Flag 1 keeps only police flares and flag 2 only brake flares; with both set nothing passes, as
// the groups do not overlap. A reflected pass ignores the larger size that flag 1 otherwise
// selects.
void DrawFlares(CarRenderInfo &car, eView *view, bMatrix4 *local_world, LampLevels &l, float time, int reflexion,
                int renderFlareFlags)
{
    int count = 0;
    eList32 &list = car.LightFlareList;
    for (eNode32 *n = list.GetHead(); n != nullptr && !list.EndOfList(n); n = n->Next)
    {
        // The cast needs Node to be the first member of eLightFlare; FreeCarLightFlares relies on
        // the same layout.
        eLightFlare *flare = reinterpret_cast<eLightFlare *>(n);
        if (car.IsTraffic() && flare->Type == ELF_CAR_BRAKELIGHT)
            flare->Type = ELF_CAR_TRAFFIC_BRAKELIGHT; // for good
        // The filters come before FlareIntensity, so a filtered red or blue flare leaves its
        // running level untouched.
        if ((renderFlareFlags & 2) && !IsBrakeFlare(flare->Type))
            continue;
        if ((renderFlareFlags & 1) && !IsPoliceFlare(flare->Type))
            continue;
        float intensity = FlareIntensity(*flare, l, time, count);
        // Written as a negation so that a NaN intensity is skipped as well.
        if (!(intensity > 0.0f))
            continue;
        if (intensity > 1.0f)
            intensity = 1.0f;
        // Only drawn flares count, so a dark or filtered one does not shift the wave of the white
        // flares that follow.
        ++count;
        if (reflexion)
            eRenderLightFlare(view, flare, local_world, intensity, REF_TOPO, FLARE_REFLECT, car.mCar_elevation, 0,
                              1.0f);
        else if (renderFlareFlags & 1)
            eRenderLightFlare(view, flare, local_world, intensity, REF_NONE, FLARE_ENV, 0.0f, 0, kEnvFlareSize);
        else
            eRenderLightFlare(view, flare, local_world, intensity, REF_NONE, FLARE_NORM, 0.0f, 0, 1.0f);
    }
}

// The police light on the cut-scene characters' rig, red before blue; any car without one puts
// the rig's slot back, so the car drawn last in the view decides.
void CastCutSceneLight(const bVector3 &position, const LampLevels &l)
{
    bVector3 at = position;
    float k = 1.0f;
    if (gTWEAKER_NISLightEnabled)
    {
        // The offset is added along world axes; it does not turn with the car.
        at = at + bVector3(gTWEAKER_NISLightPosX, gTWEAKER_NISLightPosY, gTWEAKER_NISLightPosZ);
        k = gTWEAKER_NISLightIntensity;
    }
    // These are the levels left by DrawFlares. In red's dark phase its product is 0 and blue gets
    // its turn. If the lamp is on but no plain red flare was processed, red keeps its full level
    // and the light does not blink.
    if (l.red > 0.0f)
        AddQuickDynamicLight(&ShaperLightsCharacters, Lightslot, 0.8f, 0.2f, 0.0f, l.red * k, &at);
    else if (l.blue > 0.0f)
        AddQuickDynamicLight(&ShaperLightsCharacters, Lightslot, 0.2f, 0.2f, 0.8f, l.blue * k, &at);
    else
        RestoreShaperRig(&ShaperLightsCharacters, Lightslot, &ShaperLightsCharactersBackup);
}
} // namespace

// --- the light table

// clang-format off
const VehicleFX::LightMap VehicleFX::vehicle_fx_maps[kNumLightMaps] = {
    {LIGHT_LHEAD, 0, Attrib::StringKey("LIGHT_LHEAD"), kLeftHeadlight, 0},
    {LIGHT_RHEAD, 0, Attrib::StringKey("LIGHT_RHEAD"), kRightHeadlight, 0},
    {LIGHT_CHEAD, 0, Attrib::StringKey("LIGHT_CHEAD"), kCentreHeadlight, 0},
    {LIGHT_LBRAKE, 0, Attrib::StringKey("LIGHT_LBRAKE"), kLeftBrakelight, 0},
    {LIGHT_RBRAKE, 0, Attrib::StringKey("LIGHT_RBRAKE"), kRightBrakelight, 0},
    {LIGHT_CBRAKE, 0, Attrib::StringKey("LIGHT_CBRAKE"), kCentreBrakelight, 0},
    {LIGHT_LREVERSE, 0, Attrib::StringKey("LIGHT_LREVERSE"), kLeftReverse, 0},
    {LIGHT_RREVERSE, 0, Attrib::StringKey("LIGHT_RREVERSE"), kRightReverse, 0},
    {LIGHT_LRSIGNAL, 0, Attrib::StringKey("LIGHT_LRSIGNAL"), 0, 0},
    {LIGHT_RRSIGNAL, 0, Attrib::StringKey("LIGHT_RRSIGNAL"), 0, 0},
    {LIGHT_LFSIGNAL, 0, Attrib::StringKey("LIGHT_LFSIGNAL"), 0, 0},
    {LIGHT_RFSIGNAL, 0, Attrib::StringKey("LIGHT_RFSIGNAL"), 0, 0},
    {LIGHT_COPRED, 0, Attrib::StringKey("LIGHT_COPRED"), kCopRed, 0},
    {LIGHT_COPBLUE, 0, Attrib::StringKey("LIGHT_COPBLUE"), kCopBlue, 0},
    {LIGHT_COPWHITE, 0, Attrib::StringKey("LIGHT_COPWHITE"), kCopWhite, 0},
    {LIGHT_COPS, 0, Attrib::StringKey("LIGHT_COPS"), 0, 0},
    {LIGHT_LSIGNAL, 0, Attrib::StringKey("LIGHT_LSIGNAL"), 0, 0},
    {LIGHT_RSIGNAL, 0, Attrib::StringKey("LIGHT_RSIGNAL"), 0, 0},
    {LIGHT_HEADLIGHTS, 0, Attrib::StringKey("LIGHT_HEADLIGHTS"), 0, 0},
    {LIGHT_REVERSE, 0, Attrib::StringKey("LIGHT_REVERSE"), 0, 0},
    {LIGHT_BRAKELIGHTS, 0, Attrib::StringKey("LIGHT_BRAKELIGHTS"), 0, 0},
    {0, 0, Attrib::StringKey(""), 0, 0},
};
// clang-format on

const VehicleFX::LightMap *VehicleFX::GetMaps()
{
    return vehicle_fx_maps;
}

// Returns the first row whose 32-bit name hash matches, or 0, which is no light bit, for an
// unknown key.
VehicleFX::ID VehicleFX::LookupID(UCrc32 key)
{
    for (const LightMap &map : vehicle_fx_maps)
        if (map.mName.GetHash32() == key.GetValue())
            return static_cast<ID>(map.mID);
    return static_cast<ID>(0);
}

// --- the flicker waves

float coplightflicker(float time, int n)
{
    // Ranges from -1 to 1 with a period of about 0.52 s. Each step of n shifts the phase by 12 x
    // 1.5 = 18 radians, which leaves neighbouring flares about 0.85 radians apart.
    return std::sin(copm * (time + copt * static_cast<float>(n)) + kQuarterTurn);
}

// Colour 0 is red, 1 blue, 2 white. Red and blue give 0 to 1 and ignore flarecount; white can be
// negative.
float coplightflicker2(float time, int whichColor, int flarecount)
{
    const float pulse = std::sin(kCopPulseRate * time + kQuarterTurn);
    // Squaring removes the sign and doubles the rate, giving a peak about every 0.13 s.
    const float a = pulse * pulse;
    if (whichColor == 2)
        return a * coplightflicker(time, flarecount);
    const float offset = whichColor == 1 ? copoffsetb : copoffsetr;
    return std::sin(kCopBlinkRate * time + offset + kQuarterTurn) > kCopBlinkGate ? a : 0.0f;
}

// --- a car's flares

void CarRenderInfo::CreateCarLightFlares()
{
    // Flares are appended without emptying the list, so calling this twice without
    // FreeCarLightFlares between doubles them.
    if (pCarTypeInfo == nullptr)
        return;
    int leftReverse = -1, rightReverse = -1;
    // Runs from the highest slot down, so when several models carry a reverse marker the highest
    // slot supplies it. Other markers make a flare from every slot that has them.
    for (int slot = CARSLOTID_MODEL_LAST; slot >= CARSLOTID_MODEL_FIRST; --slot)
    {
        // Only the models at mMinLodLevel are searched; a marker found solely at another level
        // gives no flare.
        eModel *model = mCarPartModels[slot][mMinLodLevel].GetModel();
        if (model == nullptr)
            continue;
        for (ePositionMarker *m = model->GetPostionMarker(static_cast<ePositionMarker *>(nullptr)); m != nullptr;
             m = model->GetPostionMarker(m))
        {
            const FlareMarker *kind = FindFlareMarker(m->NameHash);
            if (kind == nullptr || (m->NameHash == kLeftReverse && !TakesReverseFrom(&leftReverse, slot)) ||
                (m->NameHash == kRightReverse && !TakesReverseFrom(&rightReverse, slot)))
                continue;
            void *block = gFastMem.Alloc(sizeof(eLightFlare), kFlareLabel);
            // When memory runs out the flares already listed stay valid and are drawn; the rest
            // are left out.
            if (block == nullptr)
                return;
            eLightFlare *flare = ::new (block) eLightFlare{};
            flare->NameHash = m->NameHash;
            flare->Type = static_cast<signed char>(kind->type);
            flare->Flags =
                static_cast<signed char>(IsPoliceFlare(kind->type) ? ELF_N_DIRECTIONAL : ELF_UNI_DIRECTIONAL);
            // Position and direction are the marker matrix's v3 and v2 rows, kept in model space;
            // the car's matrix is supplied at draw time.
            flare->PositionX = m->Matrix.v3.x, flare->PositionY = m->Matrix.v3.y, flare->PositionZ = m->Matrix.v3.z;
            flare->ReflectPosZ = 0.0f;
            flare->DirectionX = m->Matrix.v2.x, flare->DirectionY = m->Matrix.v2.y, flare->DirectionZ = m->Matrix.v2.z;
            LightFlareList.AddTail(&flare->Node);
        }
    }
}

void CarRenderInfo::FreeCarLightFlares()
{
    while (!LightFlareList.IsEmpty())
    {
        eNode32 *node = LightFlareList.GetHead();
        // Unlinked before it is freed, because the node lies inside the block. No destructor runs,
        // so eLightFlare must not own anything.
        node->Remove();
        gFastMem.Free(reinterpret_cast<eLightFlare *>(node), sizeof(eLightFlare), kFlareLabel);
    }
}

// Index 1 of each hash pair is the lit texture and 0 the unlit one. The front window's entry in
// the master table must already be set, as the headlight glass copies it.
void CarRenderInfo::UpdateLightStateTextures()
{
    const UsedCarTextureInfo &u = mUsedTextureInfos;
    // The headlamp textures always show lit, whatever the lamps' state; kept as the system has it.
    for (int id : {REPLACETEX_HEADLIGHT_LEFT, REPLACETEX_HEADLIGHT_RIGHT, REPLACETEX_OLD_HEADLIGHT_LEFT,
                   REPLACETEX_OLD_HEADLIGHT_RIGHT})
    {
        SetReplacementName(&MasterReplacementTextureTable[id], u.ReplaceHeadlightHash[1]);
        SetReplacementName(&CarbonReplacementTextureTable[id], u.ReplaceHeadlightHash[1]);
    }
    // The headlight glass follows the windscreen, whole or broken.
    const unsigned int windscreen = MasterReplacementTextureTable[REPLACETEX_WINDOW_FRONT].hNewNameHash;
    for (int id : {REPLACETEX_HEADLIGHT_GLASS_LEFT, REPLACETEX_HEADLIGHT_GLASS_RIGHT,
                   REPLACETEX_OLD_HEADLIGHT_GLASS_LEFT, REPLACETEX_OLD_HEADLIGHT_GLASS_RIGHT})
    {
        SetReplacementName(&CarbonReplacementTextureTable[id], u.ReplaceHeadlightGlassHash[1]);
        SetReplacementName(&MasterReplacementTextureTable[id], windscreen);
    }
    // The order must match the texture ids, where right and centre follow left; each id is reached
    // as first + side.
    const unsigned int bits[3] = {VehicleFX::LIGHT_LBRAKE, VehicleFX::LIGHT_RBRAKE, VehicleFX::LIGHT_CBRAKE};
    for (int side = 0; side < 3; ++side)
    {
        const bool forced = ForceBrakelightsOn != 0 && side < 2; // not the centre lamp
        // Forcing lights the left and right textures even when the lamp is broken, unlike the
        // flares, where damage beats forcing.
        const int on = forced || (IsLightOn(bits[side]) && !IsLightBroken(bits[side])) ? 1 : 0;
        for (int first : {REPLACETEX_BRAKELIGHT_LEFT, REPLACETEX_OLD_BRAKELIGHT_LEFT})
            SetReplacementName(&MasterReplacementTextureTable[first + side], u.ReplaceBrakelightHash[on]);
        for (int first : {REPLACETEX_BRAKELIGHT_GLASS_LEFT, REPLACETEX_OLD_BRAKELIGHT_GLASS_LEFT})
            SetReplacementName(&MasterReplacementTextureTable[first + side], u.ReplaceBrakelightGlassHash[on]);
    }
}

void CarRenderInfo::RenderFlaresOnCar(eView *view, const bVector3 *position, const bMatrix4 *body_matrix,
                                      int force_light_state, int reflexion, int renderFlareFlags)
{
    // The car's own time base is added, so cars with different bases flicker out of step.
    const float time = Sim::GetTime() + CarTimebaseStart; // s
    // Taken from frame memory and not freed here; if none is left the whole pass is dropped.
    bMatrix4 *local_world = static_cast<bMatrix4 *>(eFrameMalloc(sizeof(bMatrix4)));
    if (local_world == nullptr)
        return;
    *local_world = *body_matrix;
    // Replaces the body matrix's translation, so the flares follow the position passed in.
    local_world->v3 = bVector4(position->x, position->y, position->z, 1.0f);
    // Drawn ahead of the visibility test, so the beam appears even when the car itself is culled.
    if (reflexion)
        RenderTextureHeadlights(view, local_world, 0);
    const bool cop = pCarTypeInfo != nullptr && pCarTypeInfo->UsageType == CAR_USAGE_TYPE_COP;
    // Also counted before culling, so police cars out of view are included, and each call for the
    // same view adds one more.
    if (cop && IsLightOn(VehicleFX::LIGHT_COPRED))
        ++view->NumCopsCherry;
    if (!CarSeenBy(*this, view, position, local_world))
        return;
    LampLevels levels = LevelsOf(*this, force_light_state, time);
    DrawFlares(*this, view, local_world, levels, time, reflexion, renderFlareFlags);
    // Must follow DrawFlares, which multiplies the blink into the red and blue levels. Limited to
    // the first player's unreflected view, so other views do not touch the rig.
    if (view->ID == EVIEW_PLAYER1 && !reflexion)
        CastCutSceneLight(*position, levels);
}

void CarRenderInfo::RenderTextureHeadlights(eView *view, bMatrix4 *l_w, unsigned int)
{
    bMatrix4 *matrix = static_cast<bMatrix4 *>(eFrameMalloc(sizeof(bMatrix4)));
    if (matrix == nullptr)
        return;
    *matrix = *l_w;
    // The z of the up axis is the cosine of the tilt: 1 when level, 0.707 at 45 degrees, negative
    // when overturned, which also drops the beam.
    if (matrix->v2.z < kBeamUpright)
        return;
    TextureInfo *texture = GetTextureInfo(bStringHash("2PLAYERHEADLIGHT1"), 1, 0);
    ePoly poly;
    // The corners run in order round the quad, flat at height 0 in the car's space: (3, -4.9),
    // (23, -4.9), (23, 4.9), (3, 4.9) with the default values.
    poly.Vertices[0] = bVector3(hOffX - hRad0x, hOffY - hRad0y, 0.0f);
    poly.Vertices[1] = bVector3(hOffX + hRad1x, hOffY - hRad1y, 0.0f);
    poly.Vertices[2] = bVector3(hOffX + hRad2x, hOffY + hRad2y, 0.0f);
    poly.Vertices[3] = bVector3(hOffX - hRad3x, hOffY + hRad3y, 0.0f);
    for (uint32_t &colour : poly.Colours)
        colour = hcL;
    view->Render(&poly, texture, matrix, 0, 0.0f);
}
