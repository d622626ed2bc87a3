#pragma once
// CarRenderInfo: the render-side picture of one loaded car, built from its ride once the car's
// geometry and textures are in memory. Owns one pool model per part slot and level of detail
// (from CarPartModelPool), the replacement-texture tables that map the generic names in the car's
// models onto this car's skin, wheels, decals and lights, the wheel sizes and offsets, the
// car-space box of the body and the per-part culler; for police cars the part-damage behaviour.
// It is the car the damage display and the shadows read (CarDamageTarget, CarShadowCar), and keeps
// the ground query cache the shadows use. The ride is not owned and must outlive it.
// Lives in game memory (made with new): its models keep its tables' addresses in 32-bit fields.
// Main thread only.
#include "attrib/attrib_classes.h"
#include "base/bptr32.h"
#include "base/bvector.h"
#include "cars/car_damage.h"
#include "cars/car_part_names.h"
#include "cars/used_car_textures.h"
#include "render/models.h"
#include "world/world_pos.h"

#include <cstdint>

class eView;
class SlotPool;
class WCollider;
struct CarShadowCar;
struct CarTypeInfo;
struct RideInfo;
struct TextureInfo;
struct eLightMaterial;
struct ePositionMarker;
struct eDynamicLightContext;
struct eLightContext;
struct CarEmitterPosition;

// One slot's model at one level: an eModel address with two flag bits in its low bits. The pool
// hands out models aligned to at least 4, so the flags never touch an address bit.
class CarPartModel
{
  public:
    static constexpr uint32_t kHidden = 1;
    static constexpr uint32_t kLodMissing = 2;

    bool IsHidden() const { return (mWord & kHidden) != 0; }
    void Hide(bool hide) { mWord = hide ? (mWord | kHidden) : (mWord & ~kHidden); }
    bool IsLodMissing() const { return (mWord & kLodMissing) != 0; }
    void SetLodMissing(bool missing) { mWord = missing ? (mWord | kLodMissing) : (mWord & ~kLodMissing); }
    eModel *GetModel() const
    {
        return mWord < 4 ? nullptr : reinterpret_cast<eModel *>(static_cast<uintptr_t>(mWord & ~3u));
    }
    // Keeps the hidden flag.
    void SetModel(eModel *model)
    {
        const uint32_t address = bPtr32<eModel>(model).Raw();
        mWord = address | (mWord & kHidden);
    }
    void Clear() { mWord = 0; }
    uint32_t Word() const { return mWord; }

  private:
    uint32_t mWord = 0;
};
static_assert(sizeof(CarPartModel) == sizeof(bPtr32<eModel>), "a part model is one tagged 32-bit word");
static_assert(alignof(eModel) >= 4, "models leave the two low address bits to the flags");

enum eCullableCarParts : int
{
    CULLABLE_CAR_PART_TIRE_FL = 0,
    CULLABLE_CAR_PART_TIRE_FR,
    CULLABLE_CAR_PART_TIRE_RR,
    CULLABLE_CAR_PART_TIRE_RL,
    CULLABLE_CAR_PART_BRAKE_FL,
    CULLABLE_CAR_PART_BRAKE_FR,
    CULLABLE_CAR_PART_BRAKE_RR,
    CULLABLE_CAR_PART_BRAKE_RL,
    CULLABLE_CAR_PART_SIDE_FRONT,
    CULLABLE_CAR_PART_SIDE_REAR,
    CULLABLE_CAR_PART_UNDERNEATH,
    NUM_CULLABLE_CAR_PARTS,
};

enum eCullingPolarity : int
{
    CULLING_POLARITY_ANY_VISIBLE = 0,
    CULLING_POLARITY_ALL_MUST_BE_VISIBLE = 1,
};

// Car-space planes of one cullable part (x forward, y lateral, z up): a plane sees the part when
// dot(eye - part, normal) < distance.
struct CarPartCullingPlaneInfo
{
    eCullableCarParts Type;
    const char *Name;
    eCullingPolarity Polarity;
    int NumPlanes;
    bVector4 Normal[3];
    float NormalDistance[3];
};
extern CarPartCullingPlaneInfo CarPartCullingPlaneInfoTable[NUM_CULLABLE_CAR_PARTS];
extern float culldiv; // steering units per unit of the front tyres' first plane distance
extern CarPartCullingPlaneInfo *pCurrentPartCullingPlaneInfo; // set: normalise again at each test

struct CarPartInfo
{
    bVector3 Position; // car space
    int NumCulledNotVisible;
    int NumCulledVisible;
    bool IsVisible;
};

class CarPartCuller
{
  public:
    void InitPart(eCullableCarParts part, const bVector3 *position);
    // eye in car space; steer the front wheels' angle, 65536 to a turn.
    void CullParts(bVector3 *eye, unsigned short steer);
    bool IsPartVisible(eCullableCarParts part) const { return CarPartInfoTable[part].IsVisible; }
    const CarPartInfo &GetPartInfo(eCullableCarParts part) const { return CarPartInfoTable[part]; }

    CarPartInfo CarPartInfoTable[NUM_CULLABLE_CAR_PARTS];
};

// The car part model pool: 1024 slots of 24 bytes, made by InitCarRender.
extern SlotPool *CarPartModelPool;
extern bMatrix4 LeftTireRotateZMatrix; // half a turn about z
extern bMatrix4 LeftTireMirrorMatrix;  // y scale -1

constexpr int kNumCarEffectPositionLists = 28;
constexpr int kNumDecalReplacementTextures = 48;

class CarRenderInfo final : public CarDamageTarget
{
  public:
    // clang-format off
    enum CarReplacementTexID : int
    {
        REPLACETEX_CARSKIN = 0, REPLACETEX_CARSKINB, REPLACETEX_GLOBALSKIN, REPLACETEX_CARBONSKIN,
        REPLACETEX_GLOBALCARBONSKIN, REPLACETEX_BADGING, REPLACETEX_WHEEL, REPLACETEX_SPINNER,
        REPLACETEX_SPOILER, REPLACETEX_ROOF_SCOOP, REPLACETEX_DASHSKIN, REPLACETEX_DRIVER, REPLACETEX_TIRE,
        REPLACETEX_WINDOW_FRONT, REPLACETEX_WINDOW_REAR, REPLACETEX_WINDOW_LEFT_FRONT, REPLACETEX_WINDOW_LEFT_REAR,
        REPLACETEX_WINDOW_RIGHT_FRONT, REPLACETEX_WINDOW_RIGHT_REAR, REPLACETEX_WINDOW_REAR_DEFOST,
        REPLACETEX_WINDOW2_FRONT, REPLACETEX_WINDOW2_REAR, REPLACETEX_WINDOW2_LEFT_FRONT, REPLACETEX_WINDOW2_LEFT_REAR,
        REPLACETEX_WINDOW2_RIGHT_FRONT, REPLACETEX_WINDOW2_RIGHT_REAR, REPLACETEX_WINDOW2_REAR_DEFOST,
        REPLACETEX_HEADLIGHT_LEFT, REPLACETEX_HEADLIGHT_RIGHT, REPLACETEX_HEADLIGHT_GLASS_LEFT,
        REPLACETEX_HEADLIGHT_GLASS_RIGHT, REPLACETEX_BRAKELIGHT_LEFT, REPLACETEX_BRAKELIGHT_RIGHT,
        REPLACETEX_BRAKELIGHT_CENTRE, REPLACETEX_BRAKELIGHT_GLASS_LEFT, REPLACETEX_BRAKELIGHT_GLASS_RIGHT,
        REPLACETEX_BRAKELIGHT_GLASS_CENTRE,
        REPLACETEX_OLD_HEADLIGHT_LEFT, REPLACETEX_OLD_HEADLIGHT_RIGHT, REPLACETEX_OLD_HEADLIGHT_GLASS_LEFT,
        REPLACETEX_OLD_HEADLIGHT_GLASS_RIGHT, REPLACETEX_OLD_BRAKELIGHT_LEFT, REPLACETEX_OLD_BRAKELIGHT_RIGHT,
        REPLACETEX_OLD_BRAKELIGHT_CENTRE, REPLACETEX_OLD_BRAKELIGHT_GLASS_LEFT,
        REPLACETEX_OLD_BRAKELIGHT_GLASS_RIGHT, REPLACETEX_OLD_BRAKELIGHT_GLASS_CENTRE,
        REPLACETEX_BOTTOM_DECAL,
        REPLACETEX_RIGHT_REAR_WINDOW_DECAL = REPLACETEX_BOTTOM_DECAL + 25,
        REPLACETEX_NUM,
    };
    // clang-format on

    explicit CarRenderInfo(RideInfo *ride);
    ~CarRenderInfo();
    CarRenderInfo(const CarRenderInfo &) = delete;
    CarRenderInfo &operator=(const CarRenderInfo &) = delete;

    void Init();
    void Refresh();
    void SwitchSkin(RideInfo *ride);
    void UpdateCarReplacementTextures();
    void UpdateDecalTextures(RideInfo *ride);
    void UpdateWheelYRenderOffset();
    unsigned int FindCarPart(int slot) const;
    unsigned int HideCarPart(int slot, bool hide);
    void SetCarDamageState(bool on, unsigned int first, unsigned int last) override;
    void SetCarGlassDamageState(bool broken, CarReplacementTexID id, unsigned int intact, unsigned int brokenName);
    // A new damage word from the render connection: part damage for police cars, else the dented
    // shells and broken glass. Repeating the last word costs nothing.
    void SetDamageInfo(const DamageZone::Info &info);
    void SetPlayerDamage(const DamageZone::Info &info);

    // The shadows under the car; the projected one relies on the ambient one just before it.
    // shadow_scale has no effect.
    void DrawAmbientShadow(eView *view, const bVector3 *position, float shadow_scale, bMatrix4 *localWorld,
                           bMatrix4 *worldLocal, bMatrix4 *biasedIdentity);
    void DrawBrillProjShadow(eView *view, const bVector3 *position, bMatrix4 *localWorld, bMatrix4 *worldLocal,
                             bMatrix4 *biasedIdentity, int body_lod);

    // Draws the car in the view; 1 when drawn (or blinking off), 0 when skipped.
    int Render(eView *view, const bVector3 *world_position, const bMatrix4 *body_matrix, bMatrix4 *tire_matrices,
               bMatrix4 *brake_matrices, bMatrix4 *spinner_matrices, unsigned int extra_render_flags,
               int force_light_state, int reflexion, float shadow_scale, CARPART_LOD tireLOD, CARPART_LOD carLOD);
    void RenderPart(eView *view, CarPartModel *part, bMatrix4 *matrix, eLightContext *light_context,
                    unsigned int flags);
    // The pixel size the levels of detail are chosen by: in the horizontal split outside the front
    // end a car counts as 0.7 of its size.
    static int ScaleCarPixelSize(int pixel_size);
    // Body and tyre levels for a car of that pixel size, after ForceCarLOD and ForceTireLOD.
    void ChooseLodLevels(int pixel_size, int *body_lod, int *tire_lod) const;

    void SetDeltaTime(float dt) { mDeltaTime = dt; }
    float GetDeltaTime() const override { return mDeltaTime; }
    void SetRadius(float r) { mRadius = r; }
    float GetRadius() const { return mRadius; }
    void SetCollider(const WCollider *collider) { mWCollider = collider; }
    void SetAnimationTime(float t) { AnimTime = t; }
    void SetWheelWobble(int wheel, int on) { mWheelWobbleEnabled[wheel] = on; }
    int GetWheelWobble(int wheel) const { return mWheelWobbleEnabled[wheel]; }
    void SetFlashing(bool on) { mFlashing = on; }
    void UpdateFlashing(float interval) { mFlashInterval = interval; }
    void SetCarRenderFlags(unsigned int flags, int solid, int alpha, int shadows)
    {
        AAflags = flags, AAdraw_solid = solid, AAdraw_alpha = alpha, AAdraw_shadows = shadows;
    }
    void SetSpecialFX(int fx) { SpecialFX = fx; }
    int GetSpecialFX() const { return SpecialFX; }
    RideInfo *GetRideInfo() const override { return pRideInfo; }
    CARPART_LOD GetMinLodLevel() const override { return mMinLodLevel; }
    CARPART_LOD GetMaxLodLevel() const override { return mMaxLodLevel; }
    CARPART_LOD GetMinReflectionLodLevel() const { return mMinReflectionLodLevel; }
    void EnableAlphaWrites(int on) { AAdraw_alpha = on; }
    Attrib::Gen::ecar &GetAttributes() { return mAttributes; }
    void SetBrokenLights(unsigned int lights) { mBrokenLights = lights; }
    void SetLights(unsigned int lights) { mOnLights = lights; }
    bool IsLightBroken(unsigned int light) const { return (mBrokenLights & light) != 0; }
    bool IsLightOn(unsigned int light) const { return (mOnLights & light) != 0; }
    bool IsTraffic() const { return mIsTraffic; }

    // Lights (car_lights.cpp). The flares come from the models' light markers, once, at
    // construction; the light-state textures follow mOnLights and mBrokenLights at every draw.
    void CreateCarLightFlares();
    void UpdateLightStateTextures();
    // The car's flares in one view. force_light_state bits: 1 headlights on, 2 brake lights on,
    // 4 reverse lights on, 8 headlights off. renderFlareFlags bits: 1 only the police lights, as
    // environment-map flares ten times the size; 2 only the brake lights. A non-zero reflexion
    // draws the flares' road reflections and the headlight beam.
    void RenderFlaresOnCar(eView *view, const bVector3 *position, const bMatrix4 *body_matrix, int force_light_state,
                           int reflexion, int renderFlareFlags);
    // The split-screen fake headlight beam on the road ahead of the car placed by l_w; nothing
    // when the car leans more than 45 degrees. Accurate has no effect.
    void RenderTextureHeadlights(eView *view, bMatrix4 *l_w, unsigned int Accurate);

    // What the damage display reads and changes (CarDamageTarget).
    bool IsCarPartModelHidden(int slot, CARPART_LOD lod) const override;
    void UpdateCarParts() override;
    eReplacementTextureTable *GetGlassEntry(CarGlassTexture id) override;
    const bVector3 &GetVelocity() const override { return mVelocity; }
    const bVector3 &GetAngularVelocity() const override { return mAngularVelocity; }
    const bVector3 &GetAcceleration() const override { return mAcceleration; }

    float AnimTime = 0.0f; // s
    bVector3 mVelocity, mAngularVelocity, mAcceleration; // render axes
    IVehiclePartDamageBehaviour *mDamageBehaviour = nullptr;
    const WCollider *mWCollider = nullptr;
    WWorldPos mWorldPos; // ground queries of the shadows
    RideInfo *pRideInfo;
    CarTypeInfo *pCarTypeInfo = nullptr;
    short LastCarPartChanged = -1;
    bVector3 AABBMin, AABBMax; // car space, body parts only
    bVector3 ModelOffset;
    bVector3 PivotPosition;
    TextureInfo *ShadowTexture = nullptr;
    TextureInfo *ShadowRampTexture = nullptr;
    eLightMaterial *LightMaterial_CarSkin = nullptr;
    eLightMaterial *LightMaterial_Carbon = nullptr;
    eLightMaterial *LightMaterial_WindowTint = nullptr;
    eLightMaterial *LightMaterial_WheelRim = nullptr;
    eLightMaterial *LightMaterial_Caliper = nullptr;
    eLightMaterial *LightMaterial_Spoiler = nullptr;
    eLightMaterial *LightMaterial_Roof = nullptr;
    eLightMaterial *LightMaterial_Spinner = nullptr;
    int CarbonHood = 0;
    eDynamicLightContext *Car_light_context = nullptr;
    unsigned int CarFrame = 0;
    float CarTimebaseStart = 0.0f; // [0, 1)
    float WheelYRenderOffset[4] = {}; // FL, FR, RR, RL
    float WheelWidths[2] = {}, WheelRadius[2] = {}; // front, rear
    float WheelWidthScales[4] = {}, WheelRadiusScales[4] = {};
    float WheelBrakeMarkerY[2] = {};
    bool mEmitterPositionsInitialized = false;
    CarEmitterPosition *EmitterPositionList[kNumCarEffectPositionLists] = {};
    eReplacementTextureTable MasterReplacementTextureTable[REPLACETEX_NUM];
    eReplacementTextureTable CarbonReplacementTextureTable[REPLACETEX_NUM];
    eReplacementTextureTable DecalReplacementTextureTable[kNumDecalReplacementTextures];
    eReplacementTextureTable BrakeLeftReplacementTextureTable[2];
    eReplacementTextureTable BrakeRightReplacementTextureTable[2];
    CarPartModel mCarPartModels[CARSLOTID_MODEL_NUM][CARPART_LOD_NUM];
    int SpecialFX = 0;
    float mCar_elevation = 0.0f;
    int NOSstate = 0;
    unsigned short mSteeringR = 0, mSteeringL = 0;
    ePositionMarker *SpoilerPositionMarker = nullptr;
    ePositionMarker *SpoilerPositionMarker2 = nullptr;
    ePositionMarker *RoofScoopPositionMarker = nullptr;
    unsigned int AAflags = 0;
    int AAdraw_solid = 1, AAdraw_alpha = 1, AAdraw_shadows = 1;
    UsedCarTextureInfo mUsedTextureInfos;
    unsigned int mOnLights = 0, mBrokenLights = 0;
    eList32 LightFlareList; // of eLightFlare (48-byte gFastMem blocks), owned
    CARPART_LOD mMinLodLevel = CARPART_LOD_A, mMaxLodLevel = CARPART_LOD_A, mMinReflectionLodLevel = CARPART_LOD_A;
    CarPartCuller TheCarPartCuller;
    DamageZone::Info mDamageZoneInfo; // the damage word last applied
    float mDeltaTime = 0.0f;     // s
    float mRadius = 3.0f;        // for the view's pixel-size test
    Attrib::Gen::ecar mAttributes;
    bool mFlashing = false;
    float mFlashInterval = 0.0f;
    DamageZone::Info mDamageInfoCache; // the damage word last shown without part damage
    int mWheelWobbleEnabled[4] = {};
    bool mMirrorLeftWheels = false;
    bool mIsTraffic = false;
    // The last three render matrices and positions of the player views (the nitrous light trail);
    // matrixIndex is the latest entry, negative before the first.
    bMatrix4 LastFewMatrices[3] = {};
    bVector3 LastFewPositions[3] = {};
    int matrixIndex = -1;

  private:
    CarShadowCar ShadowCar();
    void FreeCarLightFlares();
    void InitTextureTables();
    void InitMasterOldNames();
    void InitBadging();
    void InitShadowTextures();
    void InitCuller(const bVector4 *tires);
    void SmoothNormals();
    void InitLightMaterials();
    void InitBrakeMarkers();
    void InitCopCarDoors();
    void FreePartModels();
    void LoadPartModels();
    void GrowBoundingBox();
    void FillMissingRearWheels();
    void ReadWheelSizes();
    void FindBodyMarkers();
    void SetReplacementName(eReplacementTextureTable *entry, unsigned int hash);
    void ReadTireOffsets(bVector4 *tires) const;
    float KitWheelOffset(bool rear, int kit) const;
    float WheelWidthScale(int wheel, int kit) const;
};

// Drawing switches (tweakables).
extern int DrawCars;
extern int DrawCarShadow;
extern int ForceCarLOD;  // -1: by pixel size
extern int ForceTireLOD; // -1: by pixel size
extern int AlphaWritesEnabled;
extern float WheelPivotTranslationAmount;
extern float TweakBrakeMarkerY[2];
extern int NISRaceDriverVisible;
extern int NISCopCarDriverVisible;
extern int TireFaceIt;
extern float FaceCos;
extern float enX, enY, enZ;
extern int PrintQueryLightMat;
// Level-of-detail swap sizes in pixels: entry i is where level i gives way to i + 1.
extern float CarBodyLodSwapSize[5];
extern float TrafficCarBodyLodSwapSize[5];
extern bMatrix4 CarScaleMatrix;
void SetNISRaceDriverVisible(int visible);
// 1 when TireFaceIt is 0; else the axis (enX, enY, enZ) turned by the wheel matrix, dotted with
// the view camera's direction.
float TireFace(bMatrix4 *wheel_matrix, eView *view);

// The decal names the master table's 26 decal entries replace, in enumerator order.
extern unsigned int CarReplacementDecalHash[26];

// Cut-scene police car doors (FL, FR, RR, RL): 0 closed to 1 open, written by the cut-scene code.
extern float NISCopCarDoorOpenAmount[4];
extern bMatrix4 NISCopCarDoorOpenMarkers[4];
extern bMatrix4 NISCopCarDoorClosedMarkers[4];
