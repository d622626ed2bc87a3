/*
 * Builds and maintains what one car is drawn with: the texture replacement tables, the pooled part
 * models for each slot and detail level, wheel sizes and offsets, light materials and the part
 * culler. InitCarRender has to run first, since it makes the model pool shared by the cars and
 * hashes the decal names. The constructor then fills the texture tables, loads the models through
 * UpdateCarParts, and derives bounds, markers and wheel scales from those models, so its order of
 * calls matters. Later changes go through SwitchSkin, UpdateDecalTextures, the damage setters and
 * UpdateCarParts, which frees the old models before it loads new ones. CullParts tests an eye
 * position against a plane table that is global, while the results stay in the car's own culler.
 */
#include "cars/car_render_info.h"

#include "cars/cars_startup.h"

#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "cars/car_effect_positions.h"
#include "cars/car_info.h"
#include "cars/ride_info.h"
#include "main/build_region.h"
#include "main/game_flow.h"
#include "render/defrag_fixer.h"
#include "render/lights.h"
#include "render/solids.h"
#include "render/texture.h"

#include <cmath>
#include <cstring>
#include <new>

// Shared by the render infos of all cars. While it is null NewPartModel returns null, so a car
// built before InitCarRender ends up with no part models.
SlotPool *CarPartModelPool = nullptr;
bMatrix4 LeftTireRotateZMatrix;
bMatrix4 LeftTireMirrorMatrix;
float NISCopCarDoorOpenAmount[4];
bMatrix4 NISCopCarDoorOpenMarkers[4];
bMatrix4 NISCopCarDoorClosedMarkers[4];
// Divides the folded steering angle, in 65536ths of a turn, to give the extra distance a steered
// front tyre gets in CullParts. A larger value makes steering count for less.
float culldiv = 12000.0f;
// Non-null makes CullParts normalise the plane rows again on each pass. The rows it uses still
// come from the table, not from this pointer.
CarPartCullingPlaneInfo *pCurrentPartCullingPlaneInfo = nullptr;

namespace
{
// The light animations' phases come from a seed of their own: cars' render infos are made as their
// models finish loading, a frame that the disc decides, and the default seed's sequence is the
// simulation's (the traffic draws from it).
unsigned int CarTimebaseSeed = 0x12345678;
// One slot per part, detail level and car, so the limit covers the models of all cars together.
// When it is reached, further parts are left without a model.
constexpr int kCarPartModelPoolSlots = 1024;
constexpr unsigned int kCarbonSkinHash = 0xA7366AE6;
constexpr unsigned int kGlobalCarbonSkinHash = 0x3C84D757;
constexpr unsigned int kBrakeTextureHash = 0x17F9F794;
constexpr unsigned int kBrakeLeftTextureHash = 0x85E9C79E;
constexpr unsigned int kDriverTextureHash = 0xA244D489;
constexpr unsigned int kBrokenWindowHash = 0x0A155545;
constexpr unsigned int kWindshieldMaterialHash = 0x471A1DCA;
constexpr unsigned int kPartAttribLightMaterial = 0x6BA02C05;
constexpr unsigned int kFrontBrakeMarker = 0xA4CCD4AC;
constexpr unsigned int kRearBrakeMarker = 0xB2E13A0D;
constexpr unsigned int kSpoilerMarker = 0xC93B73FD;
constexpr unsigned int kSpoiler2Marker = 0xF0A9F3CF;
constexpr unsigned int kRoofScoopMarker = 0x90C81258;
// Fallback sizes in metres, kept for an axle whose wheel model is missing or has no bounding box.
constexpr float kWheelStandardWidth = 0.225f;
constexpr float kWheelStandardRadius = 0.32f;

// Tweakables of the wheel kit offsets; 0 takes the car's own.
float TweakKitWheelOffsetFront = 0.0f;
float TweakKitWheelOffsetRear = 0.0f;

// The order is part of the contract: name i belongs to master entry REPLACETEX_BOTTOM_DECAL + i,
// and the hashes are stored under the same index.
const char *const kDecalNames[26] = {
    "BOTTOM_DECAL",          "TOP_DECAL",              "HOOD_DECAL",              "TRUNK_DECAL",
    "FRONT_BUMPER_DECAL",    "REAR_BUMPER_DECAL",      "LEFT_FENDER_DECAL",       "RIGHT_FENDER_DECAL",
    "LEFT_DOOR_DECAL",       "RIGHT_DOOR_DECAL",       "LEFT_REAR_DOOR_DECAL",    "RIGHT_REAR_DOOR_DECAL",
    "LEFT_QUARTER_DECAL",    "RIGHT_QUARTER_DECAL",    "LEFT_SKIRT_DECAL",        "RIGHT_SKIRT_DECAL",
    "ROOF_DECAL",            "SPOILER_DECAL",          "FRONT_WINDOW_DECAL",      "REAR_WINDOW_DECAL",
    "LEFT_FRONT_WINDOW_DECAL", "RIGHT_FRONT_WINDOW_DECAL", "LEFT_MIRROR_DECAL",   "RIGHT_MIRROR_DECAL",
    "LEFT_REAR_WINDOW_DECAL", "RIGHT_REAR_WINDOW_DECAL",
};

// Eight names per decal area. UpdateDecalTextures repeats them for each area, which works because
// a decal model is given just its own area's eight entries.
const char *const kDummyDecalNames[8] = {"DUMMY_DECAL1", "DUMMY_DECAL2", "DUMMY_DECAL3", "DUMMY_DECAL4",
                                         "DUMMY_DECAL5", "DUMMY_DECAL6", "DUMMY_NUMBER_LEFT", "DUMMY_NUMBER_RIGHT"};

// Name i is the old name of both REPLACETEX_WINDOW_FRONT + i and REPLACETEX_WINDOW2_FRONT + i, so
// reordering this list would swap the windows' textures.
const char *const kWindowNames[7] = {"WINDOW_FRONT",       "WINDOW_REAR",       "WINDOW_LEFT_FRONT", "WINDOW_LEFT_REAR",
                                     "WINDOW_RIGHT_FRONT", "WINDOW_RIGHT_REAR", "REAR_DEFROSTER"};

// Slots whose models bound the car body.
const int kBoxSlots[] = {CARSLOTID_BASE,         CARSLOTID_DAMAGE_BODY,       CARSLOTID_DAMAGE_COP_LIGHTS,
                         CARSLOTID_DAMAGE_HOOD,  CARSLOTID_DAMAGE_BUSHGUARD,  CARSLOTID_DAMAGE_FRONT_BUMPER,
                         CARSLOTID_DAMAGE_TRUNK, CARSLOTID_DAMAGE_REAR_BUMPER, CARSLOTID_BODY,
                         CARSLOTID_LEFT_SIDE_MIRROR, CARSLOTID_RIGHT_SIDE_MIRROR, CARSLOTID_SPOILER,
                         CARSLOTID_ROOF,         CARSLOTID_HOOD};

// Slots whose normals are smoothed across their seams.
const int kSmoothSlots[] = {CARSLOTID_BASE,   CARSLOTID_BODY,      CARSLOTID_LEFT_SIDE_MIRROR,
                            CARSLOTID_RIGHT_SIDE_MIRROR, CARSLOTID_SPOILER, CARSLOTID_ROOF,
                            CARSLOTID_HOOD,   CARSLOTID_HEADLIGHT, CARSLOTID_BRAKELIGHT};

// Car types that get a part damage behaviour in the constructor; for other types mDamageBehaviour
// is not created there.
const CarType kPoliceCarTypes[] = {CARTYPE_COPMIDSIZE, CARTYPE_COPSUV,          CARTYPE_COPSPORT,
                                   CARTYPE_COPGHOST,   CARTYPE_COPSUVL,         CARTYPE_COPMUSCLE,
                                   CARTYPE_COPMUSCLEGHOST, CARTYPE_COPSPORTHENCH, CARTYPE_COPSPORTGHOST};

bool InFrontEnd()
{
    return TheGameFlowManager.IsInFrontend();
}

// An attribute of the car's ecar collection; the default area (zeros) when absent.
template <typename T>
T ReadCarAttribute(const Attrib::Gen::ecar &car, const char *name, unsigned int index)
{
    T value;
    // T has to match the attribute's stored layout, since the bytes are copied as they are. Only
    // sizeof(T) is passed along, so a wrong type would be read without any error.
    std::memcpy(&value, Attrib::Gen::ReadAttribute(car, Attrib::StringToKey(name), index, sizeof(T)), sizeof(T));
    return value;
}

unsigned int CarAttributeLength(const Attrib::Gen::ecar &car, const char *name)
{
    // Used to bound a kit number before it serves as an index; a length of 0 sends the caller to
    // index 0.
    return car.Get(Attrib::StringToKey(name)).GetLength();
}

unsigned int PartAttribute(const CarPart *part, const char *name)
{
    return part != nullptr ? part->GetAppliedAttributeUParam(bStringHash(name), 0) : 0;
}

float MarkerY(eModel *model, unsigned int hash, bool *found)
{
    // A missing model or marker yields 0, which is also a valid position, so found is what tells
    // the two apart.
    ePositionMarker *marker = model != nullptr ? model->GetPostionMarker(hash) : nullptr;
    *found = marker != nullptr;
    return marker != nullptr ? marker->Matrix.v3.y : 0.0f;
}
} // namespace

// Zero until InitCarRender fills it; UpdateDecalTextures copies these hashes into the master table
// as the old names.
unsigned int CarReplacementDecalHash[26];

void InitCarRender()
{
    // The test lets a second call go by without making another pool and losing the one that live
    // models were allocated from.
    if (CarPartModelPool == nullptr)
        CarPartModelPool = bNewSlotPool(sizeof(eModel), kCarPartModelPoolSlots, "CarPartModelPool", 0);
    for (int i = 0; i < 26; ++i)
        CarReplacementDecalHash[i] = bStringHash(kDecalNames[i]);
    bIdentity(&CarScaleMatrix);
    bIdentity(&LeftTireRotateZMatrix);
    LeftTireRotateZMatrix.v0.x = -1.0f; // half a turn about z
    LeftTireRotateZMatrix.v1.y = -1.0f;
    bIdentity(&LeftTireMirrorMatrix);
    // Negates y alone, which is a reflection and not a turn: (0.1, 0.2, 0.3) becomes (0.1, -0.2,
    // 0.3). The matrix above negates x and y and so keeps the handedness.
    LeftTireMirrorMatrix.v1.y = -1.0f;
}

// --- construction ---

CarRenderInfo::CarRenderInfo(RideInfo *ride) : pRideInfo(ride)
{
    // ride must not be null: its fields are read below without a test. A type with no type info is
    // allowed and keeps the default attributes.
    mVelocity = mAngularVelocity = mAcceleration = bVector3(0, 0, 0);
    AABBMin = AABBMax = ModelOffset = PivotPosition = bVector3(0, 0, 0);
    // Has to precede any SetReplacementName, which compares against the name already in the entry.
    InitTextureTables();
    std::memset(&TheCarPartCuller, 0, sizeof(TheCarPartCuller));
    // The default collection is set first, so that mAttributes is usable even when the car type
    // has no info and the change below is skipped.
    mAttributes.Change(Attrib::FindCollectionWithDefault(Attrib::Gen::ecar::ClassKey(), Attrib::StringToKey("default")));
    pCarTypeInfo = const_cast<CarTypeInfo *>(GetCarTypeInfo(ride->Type));
    if (pCarTypeInfo != nullptr)
        mAttributes.Change(Attrib::FindCollectionWithDefault(Attrib::Gen::ecar::ClassKey(),
                                                             Attrib::StringToLowerCaseKey(pCarTypeInfo->BaseModelName)));
    // The sign of the spoke count carries a flag of its own: a count of -5 turns mirroring of the
    // left wheels on, 5 leaves it off.
    mMirrorLeftWheels = ReadCarAttribute<signed char>(mAttributes, "WheelSpokeCount", 0) < 0;
    bVector4 tires[4];
    ReadTireOffsets(tires);
    // These values stand until ReadWheelSizes finds real wheel models, and they keep the divisors
    // in the scale calculations above zero.
    for (int i = 0; i < 2; ++i)
        WheelWidths[i] = kWheelStandardWidth, WheelRadius[i] = kWheelStandardRadius;
    for (int i = 0; i < 4; ++i)
        WheelWidthScales[i] = WheelRadiusScales[i] = 1.0f;
    // The front end and the race have separate detail ranges. Loading, freeing and hiding all walk
    // mMinLodLevel to mMaxLodLevel, so a changed range while models are loaded would leave some of
    // them out of reach of FreePartModels.
    const bool frontEnd = InFrontEnd();
    mMinLodLevel = frontEnd ? ride->mMinFELodLevel : ride->mMinLodLevel;
    mMaxLodLevel = frontEnd ? ride->mMaxFELodLevel : ride->mMaxLodLevel;
    mMinReflectionLodLevel = ride->mMinReflectionLodLevel;
    CarTimebaseStart = bRandom(1.0f, &CarTimebaseSeed);
    // Must be known before InitMasterOldNames, which gives traffic its own tyre texture.
    mIsTraffic = pCarTypeInfo != nullptr && pCarTypeInfo->UsageType == CAR_USAGE_TYPE_TRAFFIC;
    InitMasterOldNames();
    SetReplacementName(&BrakeLeftReplacementTextureTable[0], kBrakeLeftTextureHash);
    SetReplacementName(&BrakeRightReplacementTextureTable[0], kBrakeTextureHash);
    // Follows InitMasterOldNames because it also rebuilds the carbon table, and that copies the
    // old names from the master table.
    SwitchSkin(ride);
    InitBadging();
    // Runs again after SwitchSkin so that the carbon table picks up the badging name that
    // InitBadging has just set.
    UpdateCarReplacementTextures();
    UpdateDecalTextures(ride);
    SetReplacementName(&MasterReplacementTextureTable[REPLACETEX_DRIVER], kDriverTextureHash);
    // From here on the steps read the loaded models: the pivot, the smoothed normals, the wheel
    // scales, the brake markers and the police car's doors.
    UpdateCarParts();
    InitShadowTextures();
    if (eModel *base = mCarPartModels[CARSLOTID_BASE][mMinLodLevel].GetModel())
        if (bVector4 *pivot = base->GetPivotPosition())
            PivotPosition = bVector3(pivot->x, pivot->y, pivot->z);
    CreateCarLightFlares();
    InitCuller(tires);
    SmoothNormals();
    InitLightMaterials();
    UpdateWheelYRenderOffset();
    InitBrakeMarkers();
    if (ride->Type == CARTYPE_COPMIDSIZEINT)
        InitCopCarDoors();
    for (CarType cop : kPoliceCarTypes)
        if (ride->Type == cop)
            mDamageBehaviour = new VehiclePartDamageBehaviour(this);
    // Each of these windows starts with the front window's intact texture, whatever its own old
    // name is; the rear defroster below has an intact texture of its own.
    for (int id = REPLACETEX_WINDOW_FRONT; id <= REPLACETEX_WINDOW_RIGHT_REAR; ++id)
        SetCarGlassDamageState(false, static_cast<CarReplacementTexID>(id), bStringHash("WINDOW_FRONT"),
                               kBrokenWindowHash);
    SetCarGlassDamageState(false, REPLACETEX_WINDOW_REAR_DEFOST, bStringHash("REAR_DEFROSTER"), kBrokenWindowHash);
}

CarRenderInfo::~CarRenderInfo()
{
    // Returns the models to the pool before the slots are cleared further down, as clearing first
    // would lose the only pointers to them. That loop covers all detail levels and also drops the
    // hidden flags that FreePartModels keeps.
    FreePartModels();
    delete mDamageBehaviour;
    mDamageBehaviour = nullptr;
    for (CarPartModel(&slot)[CARPART_LOD_NUM] : mCarPartModels)
        for (CarPartModel &part : slot)
            part.Clear();
    FreeCarEffectPositions(this);
    FreeCarLightFlares();
}

void CarRenderInfo::InitTextureTables()
{
    // A fresh entry has both names 0 and its texture pointer set to all one bits. That is not
    // null, so a plain null test does not recognise an entry whose texture has yet to be looked
    // up.
    const eReplacementTextureTable empty = {0, 0, bPtr32<TextureInfo>()};
    for (eReplacementTextureTable &e : MasterReplacementTextureTable)
        e = empty, e.pTextureInfo.SetRaw(0xFFFFFFFFu);
    for (eReplacementTextureTable &e : CarbonReplacementTextureTable)
        e = empty, e.pTextureInfo.SetRaw(0xFFFFFFFFu);
    for (eReplacementTextureTable &e : DecalReplacementTextureTable)
        e = empty, e.pTextureInfo.SetRaw(0xFFFFFFFFu);
    for (int i = 0; i < 2; ++i)
    {
        BrakeLeftReplacementTextureTable[i] = BrakeRightReplacementTextureTable[i] = empty;
        BrakeLeftReplacementTextureTable[i].pTextureInfo.SetRaw(0xFFFFFFFFu);
        BrakeRightReplacementTextureTable[i].pTextureInfo.SetRaw(0xFFFFFFFFu);
    }
}

void CarRenderInfo::SetReplacementName(eReplacementTextureTable *entry, unsigned int hash)
{
    // Only a changed name drops the cached texture; an unchanged one keeps its pointer.
    if (entry->hNewNameHash != hash)
        entry->SetNewNameHash(hash);
}

void CarRenderInfo::InitMasterOldNames()
{
    // The old name is the one a model's material asks for and the new name is what it gets
    // instead. This sets the old names from the ride's mapped hashes; SwitchSkin later changes new
    // names only.
    GetUsedCarTextureInfo(&mUsedTextureInfos, pRideInfo, 0);
    const UsedCarTextureInfo &u = mUsedTextureInfos;
    eReplacementTextureTable *m = MasterReplacementTextureTable;
    m[REPLACETEX_CARSKIN].hOldNameHash = u.MappedSkinHash;
    m[REPLACETEX_CARSKINB].hOldNameHash = u.MappedSkinBHash;
    m[REPLACETEX_GLOBALSKIN].hOldNameHash = u.MappedGlobalHash;
    m[REPLACETEX_CARBONSKIN].hOldNameHash = kCarbonSkinHash;
    m[REPLACETEX_GLOBALCARBONSKIN].hOldNameHash = kGlobalCarbonSkinHash;
    m[REPLACETEX_BADGING].hOldNameHash = u.MappedBadging;
    m[REPLACETEX_WHEEL].hOldNameHash = u.MappedWheelHash;
    m[REPLACETEX_SPINNER].hOldNameHash = u.MappedSpinnerHash;
    m[REPLACETEX_SPOILER].hOldNameHash = u.MappedSpoilerHash;
    m[REPLACETEX_ROOF_SCOOP].hOldNameHash = u.MappedRoofScoopHash;
    m[REPLACETEX_DASHSKIN].hOldNameHash = u.MappedDashSkinHash;
    m[REPLACETEX_DRIVER].hOldNameHash = bStringHash("DRIVER");
    m[REPLACETEX_TIRE].hOldNameHash = u.MappedTireHash;
    // Only traffic gets a replacement tyre name here; for other cars the entry's new name stays 0.
    if (mIsTraffic)
        SetReplacementName(&m[REPLACETEX_TIRE], bStringHash("TRAFFIC_TIRE"));
    for (int i = 0; i < 7; ++i)
    {
        // The two window groups answer to the same old names but hold separate new names.
        m[REPLACETEX_WINDOW_FRONT + i].hOldNameHash = bStringHash(kWindowNames[i]);
        m[REPLACETEX_WINDOW2_FRONT + i].hOldNameHash = bStringHash(kWindowNames[i]);
    }
    m[REPLACETEX_HEADLIGHT_LEFT].hOldNameHash = bStringHash("HEADLIGHT_LEFT");
    m[REPLACETEX_HEADLIGHT_RIGHT].hOldNameHash = bStringHash("HEADLIGHT_RIGHT");
    // The ten lamp entries run head lamps, head glass, brake lamps, brake glass; the names run
    // head lamps, brake lamps, head glass, brake glass. Each entry takes its own lamp's name, so a
    // model's brake lamp shows the brake-light texture and not the windscreen's.
    static const int kOldLightName[10] = {0, 1, 5, 6, 2, 3, 4, 7, 8, 9};
    // For example entry 4, the first brake lamp, takes MappedLightHash[2], and entry 2, the first
    // head glass, takes MappedLightHash[5].
    for (int i = 0; i < 10; ++i)
        m[REPLACETEX_OLD_HEADLIGHT_LEFT + i].hOldNameHash = u.MappedLightHash[kOldLightName[i]];
    // Left and right tables look for the same old names, so one brake model can serve both sides.
    // They differ in the new name of entry 0, which the constructor sets.
    BrakeLeftReplacementTextureTable[0].hOldNameHash = kBrakeTextureHash;
    BrakeLeftReplacementTextureTable[1].hOldNameHash = u.MappedGlobalHash;
    BrakeRightReplacementTextureTable[0].hOldNameHash = kBrakeTextureHash;
    BrakeRightReplacementTextureTable[1].hOldNameHash = u.MappedGlobalHash;
}

void CarRenderInfo::InitBadging()
{
    unsigned int badging = mUsedTextureInfos.MappedBadging;
    if (BuildRegion::IsEurope())
    {
        // Passing the badging hash as the seed continues it, which gives the hash of the badging
        // name with "_EU" appended. The result is used only if such a texture is loaded; otherwise
        // the plain name stays.
        const unsigned int eu = bStringHash("_EU", static_cast<int>(badging));
        if (GetTextureInfo(eu, 0, 0) != nullptr)
            badging = eu;
    }
    // This changes the texture itself and not this car's table entry, so other users of the same
    // texture are affected too.
    if (TextureInfo *texture = GetTextureInfo(badging, 0, 0))
        texture->ApplyAlphaSorting = 0;
    SetReplacementName(&MasterReplacementTextureTable[REPLACETEX_BADGING], badging);
}

void CarRenderInfo::InitShadowTextures()
{
    // Either texture may be absent and its pointer is then null, which is why each is tested
    // before it is written to. The orders 2 and 3 keep the shadow and its ramp apart in rendering
    // order.
    ShadowTexture = GetTextureInfo(bStringHash("CARSHADOW"), 1, 0);
    if (ShadowTexture != nullptr)
        ShadowTexture->ApplyAlphaSorting = 0, ShadowTexture->RenderingOrder = 2;
    ShadowRampTexture = GetTextureInfo(bStringHash("SHADOWRAMP"), 0, 0);
    if (ShadowRampTexture != nullptr)
        ShadowRampTexture->ApplyAlphaSorting = 0, ShadowRampTexture->RenderingOrder = 3;
}

void CarRenderInfo::InitCuller(const bVector4 *tires)
{
    // The tyre offsets and the culler's tyre and brake parts share one order: front left, front
    // right, rear right, rear left. That is what makes adding i to the first enumerator valid.
    bVector3 p[4];
    for (int i = 0; i < 4; ++i)
    {
        p[i] = bVector3(tires[i].x, tires[i].y, tires[i].z);
        TheCarPartCuller.InitPart(static_cast<eCullableCarParts>(CULLABLE_CAR_PART_TIRE_FL + i), &p[i]);
        TheCarPartCuller.InitPart(static_cast<eCullableCarParts>(CULLABLE_CAR_PART_BRAKE_FL + i), &p[i]);
    }
    // The planes of these two parts have only an x component, so one wheel of each axle is enough;
    // its y and z have no effect on the result.
    TheCarPartCuller.InitPart(CULLABLE_CAR_PART_SIDE_FRONT, &p[0]);
    TheCarPartCuller.InitPart(CULLABLE_CAR_PART_SIDE_REAR, &p[2]);
    // Averages the left pair and the right pair, then the two results, which gives the mean of all
    // four wheel positions.
    const bVector3 left = (p[0] + p[3]) * 0.5f;
    const bVector3 right = (p[1] + p[2]) * 0.5f;
    const bVector3 centre = (left + right) * 0.5f;
    TheCarPartCuller.InitPart(CULLABLE_CAR_PART_UNDERNEATH, &centre);
}

void CarRenderInfo::SmoothNormals()
{
    for (int lod = mMinLodLevel; lod <= mMaxLodLevel; ++lod)
    {
        // Sized for the full set of model slots, so the shorter list of smoothed slots fits even
        // if it grows.
        eModel *models[CARSLOTID_MODEL_NUM];
        int n = 0;
        for (int slot : kSmoothSlots)
        {
            eModel *model = mCarPartModels[slot][lod].GetModel();
            // Two neighbouring detail levels can hold the same model name, for instance when a
            // slot's special range clamps both to one level. The second is skipped because its
            // normals were handled with the level before.
            eModel *previous = lod > mMinLodLevel ? mCarPartModels[slot][lod - 1].GetModel() : nullptr;
            if (model == nullptr || (previous != nullptr && previous->GetNameHash() == model->GetNameHash()))
                continue;
            models[n++] = model;
        }
        eSmoothNormals(models, n);
    }
}

void CarRenderInfo::InitLightMaterials()
{
    const CarPart *paint = pRideInfo->GetPart(CARSLOTID_BASE_PAINT);
    LightMaterial_CarSkin = elGetLightMaterial(paint != nullptr ? paint->GetAppliedAttributeUParam(kPartAttribLightMaterial, 0) : 0);
    LightMaterial_Carbon = elGetLightMaterial(bStringHash("CARBONFIBER"));
    const CarPart *tint = pRideInfo->GetPart(CARSLOTID_WINDOW_TINT);
    // No tint part means the windscreen material. A tint part without the attribute gives material
    // name 0 instead, not the windscreen's.
    LightMaterial_WindowTint = elGetLightMaterial(
        tint != nullptr ? tint->GetAppliedAttributeUParam(kPartAttribLightMaterial, 0) : kWindshieldMaterialHash);
    // Without a wheel part of a non-zero group and a rim paint, LightMaterial_WheelRim keeps the
    // value it had.
    const CarPart *wheel = pRideInfo->GetPart(CARSLOTID_FRONT_WHEEL);
    const CarPart *rim = pRideInfo->GetPart(CARSLOTID_PAINT_RIM);
    // The group number is the low five bits of GroupNumber_UpgradeLevel, as the database defines it.
    if (wheel != nullptr && wheel->GetGroupNumber() != 0 && rim != nullptr)
        LightMaterial_WheelRim = elGetLightMaterial(rim->GetAppliedAttributeUParam(kPartAttribLightMaterial, 0));
    LightMaterial_Caliper = LightMaterial_Spoiler = LightMaterial_Roof = nullptr;
}

void CarRenderInfo::InitBrakeMarkers()
{
    bool found = false;
    WheelBrakeMarkerY[0] = MarkerY(mCarPartModels[CARSLOTID_FRONT_WHEEL][mMinLodLevel].GetModel(), kFrontBrakeMarker, &found);
    // The rear wheel may be a copy of the front one made by FillMissingRearWheels, and then it can
    // carry just the front marker. In that case the rear takes the front's value, which is itself
    // 0 when no front marker was found.
    const float rear = MarkerY(mCarPartModels[CARSLOTID_REAR_WHEEL][mMinLodLevel].GetModel(), kRearBrakeMarker, &found);
    WheelBrakeMarkerY[1] = found ? rear : WheelBrakeMarkerY[0];
}

void CarRenderInfo::InitCopCarDoors()
{
    static const char *const kOpen[4] = {"FRONT_LEFT_DOOR_OPEN", "FRONT_RIGHT_DOOR_OPEN", "REAR_RIGHT_DOOR_OPEN",
                                         "REAR_LEFT_DOOR_OPEN"};
    static const char *const kClosed[4] = {"FRONT_LEFT_DOOR", "FRONT_RIGHT_DOOR", "REAR_RIGHT_DOOR", "REAR_LEFT_DOOR"};
    // The door arrays are global, so the car of this type built last decides them. A door lacking
    // either of its markers keeps identity for both, so open and closed then coincide.
    eModel *body = mCarPartModels[CARSLOTID_BASE][mMinLodLevel].GetModel();
    for (int door = 0; door < 4; ++door)
    {
        NISCopCarDoorOpenAmount[door] = 0.0f;
        bIdentity(&NISCopCarDoorOpenMarkers[door]);
        bIdentity(&NISCopCarDoorClosedMarkers[door]);
        ePositionMarker *open = body != nullptr ? body->GetPostionMarker(bStringHash(kOpen[door])) : nullptr;
        ePositionMarker *closed = body != nullptr ? body->GetPostionMarker(bStringHash(kClosed[door])) : nullptr;
        if (open != nullptr && closed != nullptr)
            NISCopCarDoorOpenMarkers[door] = open->Matrix, NISCopCarDoorClosedMarkers[door] = closed->Matrix;
    }
}

void CarRenderInfo::Init()
{
    // Only police types have a damage behaviour, hence the test; the cache is emptied for any car.
    if (mDamageBehaviour != nullptr)
        mDamageBehaviour->Init();
    mDamageInfoCache.Clear();
}

void CarRenderInfo::Refresh()
{
    // These markers are raw pointers into the body's solid, kept since FindBodyMarkers. When
    // defragmentation moves that memory they have to be translated before their next use. A
    // pointer added to the class in the same way needs a line here as well.
    SpoilerPositionMarker = static_cast<ePositionMarker *>(gDefragFixer.Fix(SpoilerPositionMarker));
    SpoilerPositionMarker2 = static_cast<ePositionMarker *>(gDefragFixer.Fix(SpoilerPositionMarker2));
    RoofScoopPositionMarker = static_cast<ePositionMarker *>(gDefragFixer.Fix(RoofScoopPositionMarker));
    RefreshCarEffectPositions(this);
}

// --- skins and decals ---

void CarRenderInfo::SwitchSkin(RideInfo *ride)
{
    // The pointer is kept and the destructor does not delete it, so ride must outlive this object
    // or be replaced by another call. Models are not reloaded here; UpdateCarParts does that.
    pRideInfo = ride;
    GetUsedCarTextureInfo(&mUsedTextureInfos, ride, 0);
    const UsedCarTextureInfo &u = mUsedTextureInfos;
    eReplacementTextureTable *m = MasterReplacementTextureTable;
    SetReplacementName(&m[REPLACETEX_CARSKIN], u.ReplaceSkinHash);
    SetReplacementName(&m[REPLACETEX_CARSKINB], u.ReplaceSkinBHash);
    SetReplacementName(&m[REPLACETEX_WHEEL], u.ReplaceWheelHash);
    SetReplacementName(&m[REPLACETEX_SPINNER], u.ReplaceSpinnerHash);
    SetReplacementName(&m[REPLACETEX_SPOILER], u.ReplaceSpoilerHash);
    SetReplacementName(&m[REPLACETEX_ROOF_SCOOP], u.ReplaceRoofScoopHash);
    SetReplacementName(&m[REPLACETEX_GLOBALSKIN], u.ReplaceGlobalHash);
    SetReplacementName(&m[REPLACETEX_CARBONSKIN], u.ReplaceGlobalHash);
    SetReplacementName(&m[REPLACETEX_GLOBALCARBONSKIN], u.ReplaceGlobalHash);
    // Has to come after the master entries above, since it copies their new names into the carbon
    // table.
    UpdateCarReplacementTextures();
    SetReplacementName(&BrakeLeftReplacementTextureTable[1], u.ReplaceGlobalHash);
    SetReplacementName(&BrakeRightReplacementTextureTable[1], u.ReplaceGlobalHash);
}

void CarRenderInfo::UpdateCarReplacementTextures()
{
    // The carbon table is the master table with five entries overridden. The overrides follow the
    // loop, because the copy would otherwise put the painted skin back. LoadPartModels attaches
    // this table to a carbon hood.
    eReplacementTextureTable *c = CarbonReplacementTextureTable;
    for (int i = 0; i < REPLACETEX_NUM; ++i)
    {
        c[i].hOldNameHash = MasterReplacementTextureTable[i].hOldNameHash;
        SetReplacementName(&c[i], MasterReplacementTextureTable[i].hNewNameHash);
    }
    const unsigned int carbon = bStringHash("CARBONFIBRE");
    SetReplacementName(&c[REPLACETEX_CARSKIN], carbon);
    SetReplacementName(&c[REPLACETEX_CARBONSKIN], carbon);
    SetReplacementName(&c[REPLACETEX_GLOBALCARBONSKIN], carbon);
    SetReplacementName(&c[REPLACETEX_CARSKINB], mUsedTextureInfos.ReplaceGlobalHash);
    SetReplacementName(&c[REPLACETEX_GLOBALSKIN], mUsedTextureInfos.ReplaceGlobalHash);
}

void CarRenderInfo::UpdateDecalTextures(RideInfo *ride)
{
    // Everything is reset to the default texture first, so a decal removed from the ride does not
    // keep its former texture. A ride without a hood part stops after this reset.
    const unsigned int defaultAlpha = bStringHash("DEFAULTALPHA");
    for (int i = 0; i < 26; ++i)
    {
        MasterReplacementTextureTable[REPLACETEX_BOTTOM_DECAL + i].hOldNameHash = CarReplacementDecalHash[i];
        SetReplacementName(&MasterReplacementTextureTable[REPLACETEX_BOTTOM_DECAL + i], defaultAlpha);
    }
    for (int i = 0; i < kNumDecalReplacementTextures; ++i)
    {
        DecalReplacementTextureTable[i].hOldNameHash = bStringHash(kDummyDecalNames[i % 8]);
        SetReplacementName(&DecalReplacementTextureTable[i], defaultAlpha);
    }
    if (ride->GetPart(CARSLOTID_HOOD) == nullptr)
        return;
    const unsigned int sizeKey = bStringHash("SIZE"), shapeKey = bStringHash("SHAPE");
    for (int area = 0; area < CARSLOTID_DECAL_MODEL_NUM; ++area)
    {
        const CarPart *decal = ride->GetPart(CARSLOTID_DECAL_MODEL_FIRST + area);
        // The shape picks the texture's suffix, so an area without both size and shape keeps the
        // default texture in all eight entries.
        if (decal == nullptr || !decal->HasAppliedAttribute(sizeKey) || !decal->HasAppliedAttribute(shapeKey))
            continue;
        const unsigned int shape = decal->GetAppliedAttributeUParam(shapeKey, 0);
        // An unknown shape gets no suffix.
        const char *suffix = shape == bStringHash("SQUARE") ? "_SQUARE"
                             : shape == bStringHash("RECT") ? "_RECT"
                             : shape == bStringHash("WIDE") ? "_WIDE"
                                                            : "";
        for (int j = 0; j < 8; ++j)
        {
            const CarPart *texture = ride->GetPart(CARSLOTID_DECAL_TEXTURE_FIRST + 8 * area + j);
            if (texture == nullptr)
                continue;
            const unsigned int name = texture->GetAppliedAttributeUParam(bStringHash("NAME"), 0);
            // The texture's name hash is the seed and the shape suffix continues it. The entry
            // index is 8 * area + j: area 2 with texture 3 writes entry 19, inside the run 16 to
            // 23 that area 2's model is given.
            SetReplacementName(&DecalReplacementTextureTable[8 * area + j], bStringHash(suffix, static_cast<int>(name)));
        }
    }
}

void CarRenderInfo::SetCarGlassDamageState(bool broken, CarReplacementTexID id, unsigned int intact,
                                           unsigned int brokenName)
{
    // Changes the name in the master table only; the geometry of the glass is left alone.
    SetReplacementName(&MasterReplacementTextureTable[id], broken ? brokenName : intact);
}

void CarRenderInfo::SetDamageInfo(const DamageZone::Info &info)
{
    ::SetDamageInfo(*this, mDamageBehaviour, mDamageZoneInfo, mDamageInfoCache, info);
}

void CarRenderInfo::SetPlayerDamage(const DamageZone::Info &info)
{
    ::SetPlayerDamage(*this, mDamageInfoCache, info);
}

static_assert(CarRenderInfo::REPLACETEX_WINDOW_REAR_DEFOST - CarRenderInfo::REPLACETEX_WINDOW_FRONT ==
                  static_cast<int>(CARGLASS_WINDOW_REAR_DEFOST),
              "the window entries keep the master table's order");

// Glass ids are offsets from the front window's entry, so the two enumerations must stay in step;
// the assertion above stops the build if the defroster's offset drifts. An id out of range gives
// null. Otherwise the result points into this object's table and is valid as long as the object
// is.
eReplacementTextureTable *CarRenderInfo::GetGlassEntry(CarGlassTexture id)
{
    if (id < CARGLASS_WINDOW_FRONT || id >= CARGLASS_NUM)
        return nullptr;
    return &MasterReplacementTextureTable[static_cast<int>(REPLACETEX_WINDOW_FRONT) + static_cast<int>(id)];
}

bool CarRenderInfo::IsCarPartModelHidden(int slot, CARPART_LOD lod) const
{
    // A bad slot or level, and a slot with no model, both answer false. So false does not mean
    // that something is drawn there.
    if (slot < 0 || slot >= CARSLOTID_MODEL_NUM || lod < CARPART_LOD_A || lod >= CARPART_LOD_NUM)
        return false;
    const CarPartModel &part = mCarPartModels[slot][lod];
    return part.GetModel() != nullptr && part.IsHidden();
}

// --- part models ---

void CarRenderInfo::FreePartModels()
{
    for (CarPartModel(&slot)[CARPART_LOD_NUM] : mCarPartModels)
        for (int lod = mMinLodLevel; lod <= mMaxLodLevel; ++lod)
        {
            eModel *model = slot[lod].GetModel();
            if (model == nullptr)
                continue;
            // The models were built with placement new in pool slots, so they need an explicit
            // destructor call and bFree on the same pool; delete would be wrong for them.
            if (model->GetNameHash() != 0)
                model->UnInit();
            model->~eModel();
            bFree(CarPartModelPool, model);
            // Clearing the slot also loses its hidden flag, so the flag is saved and put back. A
            // part hidden before UpdateCarParts therefore stays hidden when its new model arrives.
            const bool hidden = slot[lod].IsHidden();
            slot[lod].Clear();
            slot[lod].Hide(hidden);
        }
}

namespace
{
eModel *NewPartModel(unsigned int name)
{
    // Returns null for a missing or full pool and also for a name with no solid. In the last case
    // the slot goes back to the pool, so parts without geometry use up none of it. The caller owns
    // the result and has to attach a texture table.
    void *slot = CarPartModelPool != nullptr ? bMalloc(CarPartModelPool) : nullptr;
    if (slot == nullptr)
        return nullptr;
    eModel *model = ::new (slot) eModel();
    model->Init(name);
    if (model->GetSolid() == nullptr)
    {
        model->UnInit();
        model->~eModel();
        bFree(CarPartModelPool, model);
        return nullptr;
    }
    return model;
}
} // namespace

void CarRenderInfo::LoadPartModels()
{
    const bool frontEnd = InFrontEnd();
    const CarPart *hood = pRideInfo->GetPart(CARSLOTID_HOOD);
    // Decided before the loop, because the hood's texture table depends on it.
    CarbonHood = hood != nullptr && PartAttribute(hood, "CARBONFIBRE") != 0 ? 1 : 0;
    for (int slot = 0; slot < CARSLOTID_MODEL_NUM; ++slot)
    {
        const CarPart *part = pRideInfo->GetPart(slot);
        if (part == nullptr)
            continue;
        CARPART_LOD lo = CARPART_LOD_A, hi = CARPART_LOD_E;
        const bool special = pRideInfo->GetSpecialLODRangeForCarSlot(slot, &lo, &hi, frontEnd);
        for (int lod = mMinLodLevel; lod <= mMaxLodLevel; ++lod)
        {
            // A special range limits which level's model is requested, but the model is stored
            // under the level being filled. With a range of 1 to 2, level 0 requests 1 and level 3
            // requests 2, so no level is left empty merely for being outside the range.
            const int asked = special ? (lod < lo ? lo : (lod > hi ? hi : lod)) : lod;
            const unsigned int name = part->GetModelNameHash(0, asked);
            eModel *model = name != 0 ? NewPartModel(name) : nullptr;
            if (model == nullptr)
                continue;
            // Each decal slot gets the eight entries of its own area, at the same 8 * area offset
            // that UpdateDecalTextures writes.
            if (slot >= CARSLOTID_DECAL_MODEL_FIRST && slot <= CARSLOTID_DECAL_MODEL_LAST)
                model->AttachReplacementTextureTable(&DecalReplacementTextureTable[8 * (slot - CARSLOTID_DECAL_MODEL_FIRST)], 8, 0);
            else if (slot == CARSLOTID_HOOD && CarbonHood)
                model->AttachReplacementTextureTable(CarbonReplacementTextureTable, REPLACETEX_NUM, 0);
            else
                model->AttachReplacementTextureTable(MasterReplacementTextureTable, REPLACETEX_NUM, 0);
            mCarPartModels[slot][lod].SetModel(model);
        }
    }
}

void CarRenderInfo::GrowBoundingBox()
{
    // The box is started afresh, so a body part that was swapped out no longer counts. Only the
    // models at the lowest level number are measured, and slots without one are passed over.
    bInitializeBoundingBox(&AABBMin, &AABBMax);
    for (int slot : kBoxSlots)
    {
        eModel *model = mCarPartModels[slot][mMinLodLevel].GetModel();
        bVector3 lo, hi;
        if (model != nullptr && model->GetBoundingBox(&lo, &hi))
            bExpandBoundingBox(&AABBMin, &AABBMax, &lo, &hi);
    }
}

void CarRenderInfo::FillMissingRearWheels()
{
    const int pairs[2][2] = {{CARSLOTID_FRONT_WHEEL, CARSLOTID_REAR_WHEEL}, {CARSLOTID_FRONT_BRAKE, CARSLOTID_REAR_BRAKE}};
    for (int lod = mMinLodLevel; lod <= mMaxLodLevel; ++lod)
        for (const int(&pair)[2] : pairs)
        {
            // A car may define only front wheels or brakes. The rear gets a second model of the
            // same name rather than the front's pointer, because FreePartModels frees each slot
            // and would otherwise free one model twice.
            eModel *front = mCarPartModels[pair[0]][lod].GetModel();
            if (front == nullptr || mCarPartModels[pair[1]][lod].GetModel() != nullptr)
                continue;
            eModel *rear = NewPartModel(front->GetNameHash());
            if (rear == nullptr)
                continue;
            rear->AttachReplacementTextureTable(MasterReplacementTextureTable, REPLACETEX_NUM, 0);
            mCarPartModels[pair[1]][lod].SetModel(rear);
        }
}

void CarRenderInfo::ReadWheelSizes()
{
    const int slots[2] = {CARSLOTID_FRONT_WHEEL, CARSLOTID_REAR_WHEEL};
    for (int i = 0; i < 2; ++i)
    {
        eModel *wheel = mCarPartModels[slots[i]][mMinLodLevel].GetModel();
        bVector3 lo, hi;
        if (wheel == nullptr || !wheel->GetBoundingBox(&lo, &hi))
            continue;
        // The wheel model's y axis runs across the tyre and x along it. A box from -0.33 to 0.33
        // in x gives a radius of 0.33 m. An axle without a model keeps its earlier sizes.
        WheelWidths[i] = std::fabs(hi.y - lo.y);
        WheelRadius[i] = std::fabs(hi.x - lo.x) / 2.0f;
    }
}

void CarRenderInfo::FindBodyMarkers()
{
    // Cleared first, so that a body without these markers, or without a solid, does not leave
    // pointers into the previous one.
    SpoilerPositionMarker = SpoilerPositionMarker2 = RoofScoopPositionMarker = nullptr;
    eModel *base = mCarPartModels[CARSLOTID_BASE][mMinLodLevel].GetModel();
    eSolid *solid = base != nullptr ? eFindSolid(base->GetNameHash()) : nullptr;
    if (solid == nullptr)
        return;
    SpoilerPositionMarker = solid->GetPostionMarker(kSpoilerMarker);
    SpoilerPositionMarker2 = solid->GetPostionMarker(kSpoiler2Marker);
    RoofScoopPositionMarker = solid->GetPostionMarker(kRoofScoopMarker);
}

void CarRenderInfo::UpdateCarParts()
{
    // The order matters: freeing comes before loading, since SetModel would otherwise replace
    // pointers to models still in use. The rear wheels are filled in before sizes are read, so a
    // copied wheel is measured too.
    FreePartModels();
    LoadPartModels();
    GrowBoundingBox();
    FillMissingRearWheels();
    ReadWheelSizes();
    // The centre of the box that GrowBoundingBox has just built, so it has to be recomputed
    // whenever the parts change.
    ModelOffset = (AABBMin + AABBMax) * 0.5f;
    FindBodyMarkers();
    const CarPart *spoiler = pRideInfo->GetPart(CARSLOTID_SPOILER);
    // The universal spoiler base is hidden when the car has no spoiler part, or one of group 0.
    if (spoiler == nullptr || spoiler->GetGroupNumber() == 0)
        for (int lod = mMinLodLevel; lod <= mMaxLodLevel; ++lod)
            mCarPartModels[CARSLOTID_UNIVERSAL_SPOILER_BASE][lod].Hide(true);
    // The damage parts in this range start hidden after each rebuild, which overrides the flags
    // that FreePartModels carried over.
    SetCarDamageState(false, CARSLOTID_DAMAGE0_FRONT, CARSLOTID_DAMAGE0_REARRIGHT);
}

unsigned int CarRenderInfo::FindCarPart(int slot) const
{
    if (slot < CARSLOTID_MODEL_FIRST || slot > CARSLOTID_MODEL_LAST)
        return 0;
    const eModel *model = mCarPartModels[slot][mMinLodLevel].GetModel();
    return model != nullptr ? model->GetNameHash() : 0;
}

unsigned int CarRenderInfo::HideCarPart(int slot, bool hide)
{
    if (slot < CARSLOTID_MODEL_FIRST || slot > CARSLOTID_MODEL_LAST)
        return 0;
    // Returns the name hash of the slot's model, or 0 when there is none. The flag is set even on
    // a slot without a model, and it then applies to a model loaded there later.
    const unsigned int before = FindCarPart(slot);
    for (int lod = mMinLodLevel; lod <= mMaxLodLevel; ++lod)
        mCarPartModels[slot][lod].Hide(hide);
    return before;
}

void CarRenderInfo::SetCarDamageState(bool on, unsigned int first, unsigned int last)
{
    // The range includes last and is cut off at the number of model slots. Unlike HideCarPart,
    // this skips slots that have no model.
    for (unsigned int slot = first; slot <= last && slot < CARSLOTID_MODEL_NUM; ++slot)
        for (int lod = mMinLodLevel; lod <= mMaxLodLevel; ++lod)
            if (mCarPartModels[slot][lod].GetModel() != nullptr)
                mCarPartModels[slot][lod].Hide(!on);
}

// --- wheels ---

void CarRenderInfo::ReadTireOffsets(bVector4 *tires) const
{
    for (int i = 0; i < 4; ++i)
        tires[i] = ReadCarAttribute<bVector4>(mAttributes, "TireOffsets", static_cast<unsigned int>(i));
}

float CarRenderInfo::KitWheelOffset(bool rear, int kit) const
{
    // A tweak other than 0 wins for all kits. A kit number outside the attribute's array falls
    // back to entry 0. The stored value is a signed byte, from -128 to 127, which the caller
    // divides by 1000.
    const float tweak = rear ? TweakKitWheelOffsetRear : TweakKitWheelOffsetFront;
    if (tweak != 0.0f)
        return tweak;
    const char *name = rear ? "KitWheelOffsetRear" : "KitWheelOffsetFront";
    const unsigned int index = kit >= 0 && static_cast<unsigned int>(kit) < CarAttributeLength(mAttributes, name)
                                   ? static_cast<unsigned int>(kit)
                                   : 0;
    return static_cast<float>(ReadCarAttribute<signed char>(mAttributes, name, index));
}

float CarRenderInfo::WheelWidthScale(int wheel, int kit) const
{
    const bool rear = wheel > 1;
    const float skid = ReadCarAttribute<float>(mAttributes, "TireSkidWidth", static_cast<unsigned int>(wheel));
    const unsigned int index = kit >= 0 && static_cast<unsigned int>(kit) < CarAttributeLength(mAttributes, "TireSkidWidthKitScale")
                                   ? static_cast<unsigned int>(kit)
                                   : 0;
    const bVector2 scale = ReadCarAttribute<bVector2>(mAttributes, "TireSkidWidthKitScale", index);
    // The scale is the wanted tyre width over the model's own width. With a skid width of 0.27, a
    // kit scale of 1 and a model 0.225 wide it is 1.2. An absent attribute reads as 0 and gives 1,
    // so the wheel is not squashed flat.
    const float product = skid * (rear ? scale.y : scale.x);
    const float width = WheelWidths[rear ? 1 : 0];
    return width > 0.0f && product > 0.0f ? product / width : 1.0f;
}

void CarRenderInfo::UpdateWheelYRenderOffset()
{
    // Without type info the offsets are 0 and the scales are left as they were, which is 1 when
    // called from the constructor.
    if (pCarTypeInfo == nullptr)
    {
        for (float &offset : WheelYRenderOffset)
            offset = 0.0f;
        return;
    }
    bVector4 tires[4];
    ReadTireOffsets(tires);
    const CarPart *body = pRideInfo->GetPart(CARSLOTID_BODY);
    const int kit = body != nullptr ? body->GetAppliedAttributeIParam(kCarPartAttribKitNumber, 0) : 0;
    for (int i = 0; i < 4; ++i)
    {
        const bool rear = i > 1;
        float offset = -tires[i].y;
        const float k = KitWheelOffset(rear, kit) / 1000.0f;
        // The kit offset is applied away from the car's centre on both sides. With y = 0.78 on the
        // left and a kit offset of 20, offset goes from -0.78 to -0.80; on the right 0.78 becomes
        // 0.80. A negative kit value moves both wheels inward.
        offset = offset > 0.0f ? offset + k : offset - k;
        WheelYRenderOffset[i] = offset;
        WheelWidthScales[i] = WheelWidthScale(i, kit);
        const float radius = WheelRadius[rear ? 1 : 0];
        // The w of a tyre offset holds the wanted radius: 0.336 against a model radius of 0.32
        // gives a scale of 1.05. A zero on either side gives 1.
        WheelRadiusScales[i] = tires[i].w > 0.0f && radius > 0.0f ? tires[i].w / radius : 1.0f;
    }
}

// --- the part culler ---

// clang-format off
CarPartCullingPlaneInfo CarPartCullingPlaneInfoTable[NUM_CULLABLE_CAR_PARTS] = {
    {CULLABLE_CAR_PART_TIRE_FL, "CULLABLE_CAR_PART_TIRE_FL", CULLING_POLARITY_ANY_VISIBLE, 3,
     {{-0.01f, -1, 0, 0}, {0, 0, 1, 0}, {-0.707f, 0, 0.707f, 0}}, {0.1f, 0.42f, -0.298f}},
    {CULLABLE_CAR_PART_TIRE_FR, "CULLABLE_CAR_PART_TIRE_FR", CULLING_POLARITY_ANY_VISIBLE, 3,
     {{-0.01f, 1, 0, 0}, {0, 0, 1, 0}, {-0.707f, 0, 0.707f, 0}}, {0.1f, 0.42f, -0.298f}},
    {CULLABLE_CAR_PART_TIRE_RR, "CULLABLE_CAR_PART_TIRE_RR", CULLING_POLARITY_ANY_VISIBLE, 3,
     {{0.01f, 1, 0, 0}, {0, 0, 1, 0}, {0.707f, 0, 0.707f, 0}}, {0.1f, 0.42f, -0.298f}},
    {CULLABLE_CAR_PART_TIRE_RL, "CULLABLE_CAR_PART_TIRE_RL", CULLING_POLARITY_ANY_VISIBLE, 3,
     {{0.01f, -1, 0, 0}, {0, 0, 1, 0}, {0.707f, 0, 0.707f, 0}}, {0.1f, 0.42f, -0.298f}},
    {CULLABLE_CAR_PART_BRAKE_FL, "CULLABLE_CAR_PART_BRAKE_FL", CULLING_POLARITY_ALL_MUST_BE_VISIBLE, 2,
     {{0.22f, -1, 0, 0}, {-0.22f, -1, 0, 0}, {0, 0, 0, 0}}, {0.0f, 0.05f, 0.0f}},
    {CULLABLE_CAR_PART_BRAKE_FR, "CULLABLE_CAR_PART_BRAKE_FR", CULLING_POLARITY_ALL_MUST_BE_VISIBLE, 2,
     {{0.22f, 1, 0, 0}, {-0.22f, 1, 0, 0}, {0, 0, 0, 0}}, {0.0f, 0.05f, 0.0f}},
    {CULLABLE_CAR_PART_BRAKE_RR, "CULLABLE_CAR_PART_BRAKE_RR", CULLING_POLARITY_ALL_MUST_BE_VISIBLE, 2,
     {{0.22f, 1, 0, 0}, {-0.22f, 1, 0, 0}, {0, 0, 0, 0}}, {0.0f, 0.05f, 0.0f}},
    {CULLABLE_CAR_PART_BRAKE_RL, "CULLABLE_CAR_PART_BRAKE_RL", CULLING_POLARITY_ALL_MUST_BE_VISIBLE, 2,
     {{0.22f, -1, 0, 0}, {-0.22f, -1, 0, 0}, {0, 0, 0, 0}}, {0.0f, 0.05f, 0.0f}},
    {CULLABLE_CAR_PART_SIDE_FRONT, "CULLABLE_CAR_PART_SIDE_FRONT", CULLING_POLARITY_ANY_VISIBLE, 1,
     {{-1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, {0.0f, 0.0f, 0.0f}},
    {CULLABLE_CAR_PART_SIDE_REAR, "CULLABLE_CAR_PART_SIDE_REAR", CULLING_POLARITY_ANY_VISIBLE, 1,
     {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, {0.0f, 0.0f, 0.0f}},
    {CULLABLE_CAR_PART_UNDERNEATH, "CULLABLE_CAR_PART_UNDERNEATH", CULLING_POLARITY_ALL_MUST_BE_VISIBLE, 2,
     {{-0.07f, 0, 1, 0}, {0.07f, 0, 1, 0}, {0, 0, 0, 0}}, {0.05f, 0.05f, 0.0f}},
};
// clang-format on

namespace
{
void NormalisePlanes(CarPartCullingPlaneInfo *info)
{
    // The table is shared by all cars and comes through here again for each one, so a repeat must
    // change nothing. A length within 0.01 of 1 is left alone, as is a zero normal. (0.22, -1, 0)
    // has length 1.024 and is scaled; (-0.01, -1, 0) is not.
    for (int i = 0; i < info->NumPlanes; ++i)
    {
        bVector4 &n = info->Normal[i];
        float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (length < 1e-10f)
            length = 0.0f;
        if (length != 0.0f && std::fabs(length - 1.0f) > 0.01f)
            n.x /= length, n.y /= length, n.z /= length;
    }
}

bool PlaneSees(const bVector3 &d, const bVector4 &n, float distance)
{
    // The normals point away from the side the part is seen from, so a smaller product means
    // visible. For the front left brake the two planes form a wedge to the left: an eye offset of
    // (2, 1, 0) passes both, while (5, 1, 0) gives about 0.098 on the first, not below 0, and
    // fails.
    return d.x * n.x + d.y * n.y + d.z * n.z < distance;
}
} // namespace

void CarPartCuller::InitPart(eCullableCarParts part, const bVector3 *position)
{
    NormalisePlanes(&CarPartCullingPlaneInfoTable[part]);
    // The position is copied into this car's culler, so the caller's vector can be temporary; the
    // planes belong to the global table.
    CarPartInfoTable[part].Position = *position;
}

void CarPartCuller::CullParts(bVector3 *eye, unsigned short steer)
{
    // The front brakes turn with the wheels: their eye is turned back by the steering.
    const float angle = -static_cast<float>(steer) * (6.2831855f / 65536.0f);
    // A full turn is 65536 units. With steer 0x4000, a quarter turn, the angle is -90 degrees and
    // an eye at (0, 1, 0) becomes (1, 0, 0). The eye is in car space, like the part positions.
    const float c = std::cos(angle), s = std::sin(angle);
    const bVector3 turned(eye->x * c - eye->y * s, eye->x * s + eye->y * c, eye->z);
    // Folds the angle to its size regardless of direction: 0xF000 is a small turn the other way
    // and becomes 0x1000, the same as that turn to the first side.
    unsigned int folded = steer;
    if (folded > 0x8000)
        folded = 0x10000 - folded;
    const bool frontEnd = InFrontEnd();
    for (int p = 0; p < NUM_CULLABLE_CAR_PARTS; ++p)
    {
        CarPartInfo &info = CarPartInfoTable[p];
        CarPartCullingPlaneInfo &planes = CarPartCullingPlaneInfoTable[p];
        bool visible = true;
        // In the front end no plane is tested and each part counts as visible.
        if (!frontEnd)
        {
            // Normalising again lets a normal that was altered since InitPart still compare
            // correctly with its distance.
            if (pCurrentPartCullingPlaneInfo != nullptr)
                NormalisePlanes(&planes);
            const bool frontBrake = p == CULLABLE_CAR_PART_BRAKE_FL || p == CULLABLE_CAR_PART_BRAKE_FR;
            const bVector3 d = (frontBrake ? turned : *eye) - info.Position;
            const bool frontTire = p == CULLABLE_CAR_PART_TIRE_FL || p == CULLABLE_CAR_PART_TIRE_FR;
            int seen = 0;
            for (int i = 0; i < planes.NumPlanes; ++i)
            {
                float distance = planes.NormalDistance[i];
                // Only plane 0, the outward one, is loosened for a steered front tyre, which can
                // then be seen from further inside. A folded angle of 4096 adds 4096 / 12000 =
                // 0.34, so the limit rises from 0.1 to 0.44.
                if (i == 0 && frontTire)
                    distance += static_cast<float>(folded) / culldiv;
                seen += PlaneSees(d, planes.Normal[i], distance) ? 1 : 0;
            }
            // Tyres and the front and rear sides need one plane to see the eye; brakes and the
            // underneath need all of theirs.
            visible = planes.Polarity == CULLING_POLARITY_ANY_VISIBLE ? seen > 0 : seen == planes.NumPlanes;
        }
        info.IsVisible = visible;
        // The counters start at zero in the constructor and add up from pass to pass; nothing here
        // resets them.
        ++(visible ? info.NumCulledVisible : info.NumCulledNotVisible);
    }
}
