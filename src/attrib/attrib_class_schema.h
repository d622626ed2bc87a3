#pragma once
// The attribute schema as the generated classes see it: one table per attribute class, expanded
// by attrib_classes.h into the class, its layout struct and its accessors. A table lists
//   LAID(type, name, offset)                laid out at the byte offset the data tools assigned
//   LAID_ARRAY(type, name, offset, max)     laid-out array: 8-byte header at offset, room for max
//   ATTR(type, name)                        held in a node, read by key through the parent chain
//   ATTR_ARRAY(type, name)                  array held in a node
// Laid-out entries come in ascending offset order. An attribute reached by key is found wherever
// the data keeps it (own node, parent, or the class layout), so a class whose offsets are not
// fixed here lists its attributes as ATTR; a subsystem that reads a class adds the attributes it
// reads to that class's table. Keys are the 32-bit name hashes, computed at compile time.
#include "attrib/attrib_key.h"
#include "base/lookup_hash.h"

#include <cstdint>

namespace Attrib
{
namespace Gen
{
// StringHash32 at compile time (0 for an empty name).
constexpr uint32_t Hash32(const char *name)
{
    unsigned int n = 0;
    while (name[n] != '\0')
        ++n;
    return n == 0 ? 0 : HashDetail::Lookup2(name, n, kInitialValue32);
}
} // namespace Gen
} // namespace Attrib

// A per-axle value of the car data: front axle first, then rear.
struct AxlePair
{
    float Front;
    float Rear;
};
static_assert(sizeof(AxlePair) == 8, "AxlePair is 8 bytes");

// One segment of a gear change's RPM curve: the curve's y scaled to RPM, its x to ms.
struct stShiftPair
{
    int16_t RPM;
    int16_t Time;
};
static_assert(sizeof(stShiftPair) == 4, "stShiftPair is 4 bytes");

// One value a junkman part scales: the class and attribute it names, and the factor.
struct JunkmanMod
{
    uint32_t ClassKey;
    uint32_t DefinitionKey;
    float Scale;
};
static_assert(sizeof(JunkmanMod) == 12, "JunkmanMod is 12 bytes");

// One cop type a heat level fields: the cop vehicle's name, how many, and the relative weight of
// choosing it (0 counts as 100).
struct CopCountRecord
{
    Attrib::StringKey CopType;
    unsigned int Count;
    unsigned int Chance;
};
static_assert(sizeof(CopCountRecord) == 24, "CopCountRecord is 24 bytes");

// How one damage zone of a car takes impacts: factors on the visual level and on the hit points.
struct DamageScaleRecord
{
    float VisualScale;
    float HitPointScale;
};
static_assert(sizeof(DamageScaleRecord) == 8, "DamageScaleRecord is 8 bytes");

// Texture animation of a particle emitter: grid side (0, 2, 4, 8 or 16), frames per second and
// whether each particle starts on a random frame.
struct ParticleAnimationInfo
{
    uint8_t AnimType;
    uint8_t FPS;
    uint8_t RandomStartFrame;
    uint8_t _Pad;
};
static_assert(sizeof(ParticleAnimationInfo) == 4, "ParticleAnimationInfo is 4 bytes");

// A particle texture: its name hash and its index in the particle texture list.
struct ParticleTextureRecord
{
    uint32_t mEnum;
    uint32_t mIndex;
};
static_assert(sizeof(ParticleTextureRecord) == 8, "ParticleTextureRecord is 8 bytes");

// The group intensities between which one emitter spawns.
struct EmitterIntensityRange
{
    float Min;
    float Max;
};
static_assert(sizeof(EmitterIntensityRange) == 8, "EmitterIntensityRange is 8 bytes");

// One formation a pursuit may choose at a heat level: its FormationType, how long it lasts (s) and
// its relative weight in the random choice.
struct CopFormationRecord
{
    int32_t Formation;
    float Duration;
    float Frequency;
};
static_assert(sizeof(CopFormationRecord) == 12, "CopFormationRecord is 12 bytes");

// clang-format off

// Every generated class: X(name, layout block size in bytes, 0 when nothing is laid out).
#define ATTRIB_GEN_CLASSES(X) \
    X(acceltrans, 0) \
    X(aivehicle, 12) \
    X(aud_moment_strm, 0) \
    X(aud_stitch_loop, 0) \
    X(audioimpact, 0) \
    X(audioscrape, 0) \
    X(audiosystem, 64) \
    X(brakes, 20) \
    X(camerainfo, 132) \
    X(chassis, 116) \
    X(chopperspecs, 108) \
    X(collisionreactions, 0) \
    X(controller, 0) \
    X(damagespecs, 104) \
    X(ecar, 288) \
    X(effects, 16) \
    X(emitterdata, 292) \
    X(emittergroup, 136) \
    X(emitteruv, 0) \
    X(engine, 96) \
    X(engineaudio, 176) \
    X(explosion, 0) \
    X(fecooling, 0) \
    X(frontend, 100) \
    X(fuelcell_effect, 0) \
    X(fuelcell_emitter, 148) \
    X(gameplay, 8) \
    X(induction, 28) \
    X(infractions, 0) \
    X(junkman, 0) \
    X(light_flares_cg, 44) \
    X(lightmaterials, 144) \
    X(lightshaders, 0) \
    X(milestonetypes, 0) \
    X(music, 56) \
    X(nos, 0) \
    X(ocean, 0) \
    X(presetride, 0) \
    X(pursuitescalation, 0) \
    X(pursuitlevels, 200) \
    X(pursuitsupport, 0) \
    X(pvehicle, 80) \
    X(rigidbodyspecs, 272) \
    X(shiftpattern, 88) \
    X(simsurface, 252) \
    X(smackable, 40) \
    X(speech, 32) \
    X(speechtune, 180) \
    X(system, 232) \
    X(timeofdaylighting, 0) \
    X(tires, 0) \
    X(trafficpattern, 4) \
    X(transmission, 0) \
    X(turbosfx, 0) \
    X(visuallook, 224) \
    X(visuallookeffect, 0) \
    X(visuallooktransition, 0) \
    X(visualrgbtweaker, 0) \
    X(world, 0)

#define ATTRIB_GEN_SCHEMA_visuallook(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    LAID(UMath::Matrix4, DetailMapCurve, 0) \
    LAID(UMath::Matrix4, BlackBloomCurve, 64) \
    LAID(UMath::Matrix4, ColourBloomCurve, 128) \
    LAID(UMath::Vector4, ColourBloomTint, 192) \
    LAID(float, ColourBloomIntensity, 208) \
    LAID(float, Desaturation, 212) \
    LAID(float, DetailMapIntensity, 216) \
    LAID(float, BlackBloomIntensity, 220)

// SimControls (an array in a node) is not read by the program; its element type is not listed.
#define ATTRIB_GEN_SCHEMA_system(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    LAID_ARRAY(Attrib::StringKey, SimTasks, 0, 14) \
    ATTR_ARRAY(Attrib::StringKey, SimSubSystems)

// VerbalType is a bit of the speech system's car-type enumeration, stored in 4 bytes.
#define ATTRIB_GEN_SCHEMA_pvehicle(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    LAID(UMath::Vector4, TENSOR_SCALE, 0) \
    LAID(Attrib::StringKey, MODEL, 16) \
    LAID(bPtr32<const char>, DefaultPresetRide, 32) \
    LAID(bPtr32<const char>, CollectionName, 36) \
    LAID(int, engine_upgrades, 40) \
    LAID(int, transmission_upgrades, 44) \
    LAID(int, nos_upgrades, 48) \
    LAID(int, brakes_upgrades, 52) \
    LAID(float, MASS, 56) \
    LAID(int, tires_upgrades, 60) \
    LAID(uint32_t, VerbalType, 64) \
    LAID(int, induction_upgrades, 68) \
    LAID(int, chassis_upgrades, 72) \
    LAID(unsigned char, HornType, 76) \
    LAID(unsigned char, TrafficEngType, 77) \
    ATTR(Attrib::StringKey, CLASS) \
    ATTR(Attrib::RefSpec, frontend) \
    ATTR(bool, NotInstantiable) \
    ATTR(Attrib::RefSpec, Trailer) \
    ATTR(Attrib::StringKey, EventSequencer) \
    ATTR_ARRAY(Attrib::StringKey, BEHAVIOR_ORDER) \
    ATTR(Attrib::StringKey, BEHAVIOR_MECHANIC_AI) \
    ATTR(Attrib::StringKey, BEHAVIOR_MECHANIC_RIGIDBODY) \
    ATTR(Attrib::StringKey, BEHAVIOR_MECHANIC_INPUT) \
    ATTR(Attrib::StringKey, BEHAVIOR_MECHANIC_SUSPENSION) \
    ATTR(Attrib::StringKey, BEHAVIOR_MECHANIC_ENGINE) \
    ATTR(Attrib::StringKey, BEHAVIOR_MECHANIC_DAMAGE) \
    ATTR(Attrib::StringKey, BEHAVIOR_MECHANIC_DRAW) \
    ATTR(Attrib::StringKey, BEHAVIOR_MECHANIC_AUDIO) \
    ATTR(Attrib::StringKey, BEHAVIOR_MECHANIC_EFFECTS) \
    ATTR(Attrib::StringKey, BEHAVIOR_MECHANIC_RESET) \
    ATTR(Attrib::RefSpec, rigidbodyspecs) \
    ATTR(Attrib::RefSpec, damagespecs) \
    ATTR(Attrib::RefSpec, aivehicle) \
    ATTR_ARRAY(float, HandlingRating) \
    ATTR(Attrib::RefSpec, junkman) \
    ATTR(int, junkman_current) \
    ATTR_ARRAY(Attrib::RefSpec, tires) \
    ATTR_ARRAY(Attrib::RefSpec, brakes) \
    ATTR_ARRAY(Attrib::RefSpec, chassis) \
    ATTR_ARRAY(Attrib::RefSpec, transmission) \
    ATTR_ARRAY(Attrib::RefSpec, engine) \
    ATTR_ARRAY(Attrib::RefSpec, induction) \
    ATTR_ARRAY(Attrib::RefSpec, nos) \
    ATTR_ARRAY(Attrib::RefSpec, engineaudio) \
    ATTR(int, tires_current) \
    ATTR(int, brakes_current) \
    ATTR(int, chassis_current) \
    ATTR(int, transmission_current) \
    ATTR(int, engine_current) \
    ATTR(int, induction_current) \
    ATTR(int, nos_current)

// A car's part records, read by key (the data may lay them out; the key finds them either way).
#define ATTRIB_GEN_SCHEMA_engine(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR_ARRAY(float, TORQUE) \
    ATTR_ARRAY(float, SPEED_LIMITER) \
    ATTR(float, FLYWHEEL_MASS) \
    ATTR(float, MAX_RPM) \
    ATTR(float, RED_LINE) \
    ATTR(float, IDLE) \
    ATTR_ARRAY(float, ENGINE_BRAKING)

#define ATTRIB_GEN_SCHEMA_induction(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(float, LOW_BOOST) \
    ATTR(float, HIGH_BOOST) \
    ATTR(float, SPOOL) \
    ATTR(float, VACUUM) \
    ATTR(float, PSI) \
    ATTR(float, SPOOL_TIME_UP) \
    ATTR(float, SPOOL_TIME_DOWN)

#define ATTRIB_GEN_SCHEMA_nos(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(float, TORQUE_BOOST) \
    ATTR(float, NOS_CAPACITY) \
    ATTR(float, FLOW_RATE) \
    ATTR(float, NOS_DISENGAGE) \
    ATTR(float, RECHARGE_MIN) \
    ATTR(float, RECHARGE_MAX) \
    ATTR(float, RECHARGE_MIN_SPEED) \
    ATTR(float, RECHARGE_MAX_SPEED)

#define ATTRIB_GEN_SCHEMA_transmission(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR_ARRAY(float, GEAR_RATIO) \
    ATTR_ARRAY(float, GEAR_EFFICIENCY) \
    ATTR(float, FINAL_GEAR) \
    ATTR(float, TORQUE_CONVERTER) \
    ATTR(float, TORQUE_SPLIT) \
    ATTR_ARRAY(float, DIFFERENTIAL) \
    ATTR(float, CLUTCH_SLIP) \
    ATTR(float, SHIFT_SPEED) \
    ATTR(float, OPTIMAL_SHIFT)

#define ATTRIB_GEN_SCHEMA_tires(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(AxlePair, RIM_SIZE) \
    ATTR(AxlePair, SECTION_WIDTH) \
    ATTR(AxlePair, ASPECT_RATIO) \
    ATTR(AxlePair, STATIC_GRIP) \
    ATTR(AxlePair, DYNAMIC_GRIP) \
    ATTR(AxlePair, GRIP_SCALE) \
    ATTR(float, YAW_SPEED) \
    ATTR_ARRAY(float, YAW_CONTROL) \
    ATTR(float, STEERING)

#define ATTRIB_GEN_SCHEMA_brakes(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(AxlePair, BRAKES) \
    ATTR(AxlePair, BRAKE_LOCK) \
    ATTR(float, EBRAKE)

// The chassis and suspension record. Per axle: RIDE_HEIGHT, TRAVEL and SHOCK_VALVING in inches,
// the stiffnesses in lb/in, TRACK_WIDTH in metres; FRONT_AXLE and WHEEL_BASE in metres,
// ROLL_CENTER in inches, FRONT_WEIGHT_BIAS and AERO_CG in percent.
#define ATTRIB_GEN_SCHEMA_chassis(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(float, AERO_COEFFICIENT) \
    ATTR(float, DRAG_COEFFICIENT) \
    ATTR(AxlePair, RIDE_HEIGHT) \
    ATTR(AxlePair, TRACK_WIDTH) \
    ATTR(AxlePair, SPRING_STIFFNESS) \
    ATTR(AxlePair, SPRING_PROGRESSION) \
    ATTR(AxlePair, SHOCK_STIFFNESS) \
    ATTR(AxlePair, SHOCK_EXT_STIFFNESS) \
    ATTR(AxlePair, SHOCK_VALVING) \
    ATTR(AxlePair, SHOCK_DIGRESSION) \
    ATTR(AxlePair, SWAYBAR_STIFFNESS) \
    ATTR(AxlePair, TRAVEL) \
    ATTR(float, SHOCK_BLOWOUT) \
    ATTR(float, ROLL_CENTER) \
    ATTR(float, WHEEL_BASE) \
    ATTR(float, FRONT_AXLE) \
    ATTR(float, FRONT_WEIGHT_BIAS) \
    ATTR(float, AERO_CG) \
    ATTR(float, RENDER_MOTION)

// A junkman part: per part type, the values it scales.
#define ATTRIB_GEN_SCHEMA_junkman(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR_ARRAY(JunkmanMod, tires_package) \
    ATTR_ARRAY(JunkmanMod, brakes_package) \
    ATTR_ARRAY(JunkmanMod, chassis_package) \
    ATTR_ARRAY(JunkmanMod, transmission_package) \
    ATTR_ARRAY(JunkmanMod, engine_package) \
    ATTR_ARRAY(JunkmanMod, induction_package) \
    ATTR_ARRAY(JunkmanMod, nos_package)

// A preset ride: the upgrade level of each part type.
#define ATTRIB_GEN_SCHEMA_presetride(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(int, tires) \
    ATTR(int, brakes) \
    ATTR(int, chassis) \
    ATTR(int, transmission) \
    ATTR(int, engine) \
    ATTR(int, induction) \
    ATTR(int, nos)

#define ATTRIB_GEN_SCHEMA_trafficpattern(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(bPtr32<const char>, CollectionName) \
    ATTR(float, SpawnTime) \
    ATTR(float, SpeedHighway) \
    ATTR(float, SpeedStreet) \
    ATTR_ARRAY(TrafficPatternRecord, Vehicles)

// The surface tuning; where the data lays these out is not fixed here, so they are read by key.
#define ATTRIB_GEN_SCHEMA_simsurface(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(float, GROUND_FRICTION) \
    ATTR(float, ROLLING_RESISTANCE) \
    ATTR(float, WORLD_FRICTION) \
    ATTR(float, DRIVE_GRIP) \
    ATTR(float, LATERAL_GRIP) \
    ATTR(float, STICK) \
    ATTR(float, MATERIAL_STRENGTH) \
    ATTR(uint16_t, WheelEffectFrequency) \
    ATTR(uint8_t, WheelEffectIntensity) \
    ATTR(int32_t, WheelSurfaceEffect) \
    ATTR_ARRAY(float, CAMERA_NOISE)

// A car's cameras: the camerainfo collection of each point of view.
#define ATTRIB_GEN_SCHEMA_ecar(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(Attrib::RefSpec, CameraInfo_Bumper) \
    ATTR(Attrib::RefSpec, CameraInfo_Hood) \
    ATTR(Attrib::RefSpec, CameraInfo_Close) \
    ATTR(Attrib::RefSpec, CameraInfo_Far) \
    ATTR(Attrib::RefSpec, CameraInfo_SuperFar) \
    ATTR(Attrib::RefSpec, CameraInfo_Drift) \
    ATTR(Attrib::RefSpec, CameraInfo_Pursuit)

// One point of view: entry 0 full screen, entry 1 the horizontally split two-player screen.
// FOV and ANGLE in degrees, distances in metres.
#define ATTRIB_GEN_SCHEMA_camerainfo(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR_ARRAY(float, STIFFNESS) \
    ATTR_ARRAY(float, LATOFFSET) \
    ATTR_ARRAY(float, LAG) \
    ATTR_ARRAY(float, FOV) \
    ATTR_ARRAY(float, HEIGHT) \
    ATTR_ARRAY(float, ANGLE) \
    ATTR_ARRAY(bool, TILTING) \
    ATTR_ARRAY(bool, SELECTABLE) \
    ATTR(bPtr32<const char>, CollectionName)

// The pursuit tuning by heat level: each array, indexed by heat level - 1, names one collection of
// "pursuitlevels" or "pursuitsupport"; the race tables serve while a race runs.
#define ATTRIB_GEN_SCHEMA_pursuitescalation(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR_ARRAY(Attrib::RefSpec, heattable) \
    ATTR_ARRAY(Attrib::RefSpec, racetable) \
    ATTR_ARRAY(Attrib::RefSpec, supporttable) \
    ATTR_ARRAY(Attrib::RefSpec, supportracetable)

// Gameplay objects: a character's driving skill, percent.
#define ATTRIB_GEN_SCHEMA_gameplay(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(int, SkillLevel)

// A vehicle's damage tuning: a scale record per damage zone, then the scalars (seconds, hit
// points, metres, force per unit mass, thousands of force units), read by key.
#define ATTRIB_GEN_SCHEMA_damagespecs(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(DamageScaleRecord, DZ_FRONT) \
    ATTR(DamageScaleRecord, DZ_REAR) \
    ATTR(DamageScaleRecord, DZ_LEFT) \
    ATTR(DamageScaleRecord, DZ_RIGHT) \
    ATTR(DamageScaleRecord, DZ_LFRONT) \
    ATTR(DamageScaleRecord, DZ_RFRONT) \
    ATTR(DamageScaleRecord, DZ_LREAR) \
    ATTR(DamageScaleRecord, DZ_RREAR) \
    ATTR(DamageScaleRecord, DZ_TOP) \
    ATTR(DamageScaleRecord, DZ_BOTTOM) \
    ATTR(float, SHOCK_TIME) \
    ATTR(float, HP_THRESHOLD) \
    ATTR(float, SUPPRESS_DIST) \
    ATTR(float, SHOCK_FORCE) \
    ATTR(float, FORCE) \
    ATTR(float, HIT_POINTS)

// A prop's tuning: NO_CAR_EFFECT (non-zero) spares the car that hits it; the rest is the prop's
// own body, population and reactions (MASS kg, AUTO_SIMPLIFY s, DROPOUT {s, m/s}, DETACH_FORCE N).
#define ATTRIB_GEN_SCHEMA_smackable(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(uint8_t, NO_CAR_EFFECT) \
    ATTR(float, MASS) \
    ATTR(UMath::Vector3, MOMENT) \
    ATTR(bool, SimplePhysics) \
    ATTR(float, AUTO_SIMPLIFY) \
    ATTR(int, CAN_SIMPLIFY) \
    ATTR_ARRAY(float, DROPOUT) \
    ATTR(bool, ALLOW_OFF_WORLD) \
    ATTR(float, ExplosionEffect) \
    ATTR(float, DETACH_FORCE) \
    ATTR_ARRAY(Attrib::StringKey, BEHAVIORS) \
    ATTR(bool, AI_AVOIDABLE) \
    ATTR(bool, CAMERA_AVOIDABLE) \
    ATTR(float, KILL_OFF_SCREEN) \
    ATTR(bool, start_sequencer) \
    ATTR(bool, no_trigger) \
    ATTR(int, COST_TO_STATE) \
    ATTR(Attrib::StringKey, EventSequencer) \
    ATTR(Attrib::RefSpec, rigidbodyspecs)

// How an AI car reacts to collisions with the player, per goal name key, and otherwise; its
// speed ceiling (MAXIMUM_AI_SPEED, km/h) and the factors on its potential speed and acceleration.
#define ATTRIB_GEN_SCHEMA_aivehicle(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR_ARRAY(AICollisionReactionRecord, PlayerCollisions) \
    ATTR(Attrib::RefSpec, PlayerCollisionsDefault) \
    ATTR(float, MAXIMUM_AI_SPEED) \
    ATTR(float, TopSpeedMultiplier) \
    ATTR(float, AccelerationMultiplier) \
    ATTR_ARRAY(int, RepPointsForDestroying)

// One set of light-flare drawing parameters: colour 0 to 1 (red, green, blue, alpha), sizes in world
// units, flare_texture an eLightFlareTextures value.
#define ATTRIB_GEN_SCHEMA_light_flares_cg(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    LAID(UMath::Vector4, colour, 0) \
    LAID(float, MinSize, 16) \
    LAID(float, MinScale, 20) \
    LAID(float, Power, 24) \
    LAID(uint32_t, flare_texture, 28) \
    LAID(float, Maxscale, 32) \
    LAID(float, MaxSize, 36) \
    LAID(float, ZBias, 40)

// A world effect: its emitter group, the intensities of emitters and sound as cubics of the effect's
// magnitude, how much of the owner's velocity the particles take, the cull distances (m) and the
// sound's attributes by the side of the owner it comes from.
#define ATTRIB_GEN_SCHEMA_effects(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(Attrib::RefSpec, emittergroup) \
    ATTR(UMath::Vector4, EmitterQuadratic) \
    ATTR(UMath::Vector4, AudioQuadratic) \
    ATTR(float, InheritVelocity) \
    ATTR(float, VisualCullDist) \
    ATTR(float, AudioCullDist) \
    ATTR(Attrib::RefSpec, AudioFX_DEFAULT) \
    ATTR(Attrib::RefSpec, AudioFX_FRONT) \
    ATTR(Attrib::RefSpec, AudioFX_REAR) \
    ATTR(Attrib::RefSpec, AudioFX_TOP) \
    ATTR(Attrib::RefSpec, AudioFX_BOTTOM) \
    ATTR(Attrib::RefSpec, AudioFX_SIDE)

// An engine sound description: its engine group, how strongly it keeps a bank of its own when the
// AI engine slots run short (higher first), and whether a car of it may borrow the cops' V8.
enum eENGINE_GROUP : int32_t
{
    eENGINE_V4 = 0,
    eENGINE_V6 = 1,
    eENGINE_V8 = 2,
};
// The rest tunes the engine sound: its master level (Q15), the synthesiser's frequency range,
// the RPM-change thresholds and mix levels (0 to 1) of the hybrid mix, the volumes (Q15) and the
// deceleration sweep's range and fades (fractions of that range).
#define ATTRIB_GEN_SCHEMA_engineaudio(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(eENGINE_GROUP, EngType) \
    ATTR(float, Priority) \
    ATTR(bool, MaybeV8) \
    ATTR(int, Master_Vol) \
    ATTR(float, MinRPM) \
    ATTR(float, MaxRPM) \
    ATTR(float, AccelDeltaRPMThreshold) \
    ATTR(float, DecelDeltaRPMThreshold) \
    ATTR(float, SORQMix_S_RPM) \
    ATTR(float, SORQMix_L_RPM) \
    ATTR(float, MANDOLOMix_S_RPM) \
    ATTR(float, MANDOLOMix_L_RPM) \
    ATTR(float, DECEL_SORQMix_S_RPM) \
    ATTR(float, DECEL_SORQMix_L_RPM) \
    ATTR(float, DECEL_MANDOLOMix_S_RPM) \
    ATTR(float, DECEL_MANDOLOMix_L_RPM) \
    ATTR(int, SORQVol) \
    ATTR(int, DECEL_SORQVol) \
    ATTR(int, MANDOLOAccelVol) \
    ATTR(int, MandoloDecelVol) \
    ATTR(float, MANDOLO_Decel_MinRPM) \
    ATTR(float, MANDOLO_Decel_MaxRPM) \
    ATTR(float, MANDOLO_DECEL_FADE_IN) \
    ATTR(float, MANDOLO_DECEL_FADE_OUT) \
    ATTR(float, Mandolo_ACL_Neg_S_RPM) \
    ATTR(int, MANDOLO_LowPassCutoff)

#define ATTRIB_GEN_SCHEMA_NONE(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY)
// The rev flare from idle: time to the peak and back (ms), the RPM added at the peak, the
// volume swell at the peak; and how fast a released throttle fades a transition out (ms).
#define ATTRIB_GEN_SCHEMA_acceltrans(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(float, AccelFromIdle_PEAK_T) \
    ATTR(float, AccelFromIdle_RESUME_T) \
    ATTR(float, AccelFromIdle_PEAK_RPM) \
    ATTR(float, AccelFromIdle_PEAK_VOL) \
    ATTR(float, AccelFromIdle_INTERUPT_T)
// A gear change as the engine sound plays it: times in ms unless marked s, RPM depths, levels 0
// to 1; the up-shift disengage as Bezier segments (one matrix and one scale pair each), the
// engage as one more.
#define ATTRIB_GEN_SCHEMA_shiftpattern(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(Attrib::StringKey, BankName) \
    ATTR(float, Down_Shift_Sound_Delay) \
    ATTR(float, Up_Engaging_Attack_Vol) \
    ATTR(float, LFO_RPM_Amp) \
    ATTR(float, LFO_Vol_Amp) \
    ATTR(float, Down_Engaging_Rise_T) \
    ATTR(float, Up_Engaging_Attack_T) \
    ATTR(float, LFO_RPM_Decay_Time) \
    ATTR(float, Down_Reattach_Scale) \
    ATTR(float, Down_Engaging_Fall_T) \
    ATTR(float, Up_Shift_Sound_Delay) \
    ATTR(float, Up_Vol_Shift) \
    ATTR(float, Down_Disengage_Fall_T) \
    ATTR(float, LFO_Vol_Freq) \
    ATTR(float, Down_Disengage_Fall_RPM) \
    ATTR(float, Down_Vol_Shift) \
    ATTR(float, Down_Engaging_Rise_RPM) \
    ATTR(float, LFO_RPM_Freq) \
    ATTR(float, LFO_Vol_Decay_Time) \
    ATTR_ARRAY(UMath::Matrix4, Up_DisengageFall_Curve) \
    ATTR_ARRAY(stShiftPair, Up_DisengageFall) \
    ATTR(UMath::Matrix4, Up_Engage_Curve) \
    ATTR(stShiftPair, Up_Engage) \
    ATTR(int, Down_Engaging_Fall_RPM)
// A gameplay moment's stream: the stream selection handed to the sound library (a sound-effect
// type and parameter), the mixer output of its volume, its priority, whether a player's approach
// may interrupt another moment for it, and whether it is placed in the world.
#define ATTRIB_GEN_SCHEMA_aud_moment_strm(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(int32_t, stream) \
    ATTR(int32_t, param) \
    ATTR(int32_t, VolSlot) \
    ATTR(int8_t, strmpriority) \
    ATTR(bool, CanInterupt) \
    ATTR(bool, IsPositioned)
// A looping stitch: the index of its stitch in the collision list and the interval at which it
// starts again (ms, low 16 bits).
#define ATTRIB_GEN_SCHEMA_aud_stitch_loop(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(int, stitch) \
    ATTR(int, overlap)
// A collision sound's volumes (Q15) of its strength levels 0 to 3.
struct StitchCollisionVol
{
    int16_t Vol1;
    int16_t Vol2;
    int16_t Vol3;
    int16_t Vol4;
};
static_assert(sizeof(StitchCollisionVol) == 8, "StitchCollisionVol is 8 bytes");
// The index of a stitch in the collision stitch list (audio/stitch_collision_types.h names them).
enum STICH_COLLISION_TYPE : int32_t;
// A one-off hit: what it hit (DESCRIPTION keywords), its stitches by strength level (weakest
// first) with their volumes, and the moment streams it may start. A sustained contact: the
// PLEXO effect class it runs.
#define ATTRIB_GEN_SCHEMA_audioimpact(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR_ARRAY(Attrib::StringKey, DESCRIPTION) \
    ATTR_ARRAY(STICH_COLLISION_TYPE, STITCH_LEVEL_0) \
    ATTR_ARRAY(STICH_COLLISION_TYPE, STITCH_LEVEL_1) \
    ATTR_ARRAY(STICH_COLLISION_TYPE, STITCH_LEVEL_2) \
    ATTR_ARRAY(STICH_COLLISION_TYPE, STITCH_LEVEL_3) \
    ATTR_ARRAY(StitchCollisionVol, Volumes) \
    ATTR_ARRAY(CollisionStream, StreamSweetner)
#define ATTRIB_GEN_SCHEMA_audioscrape(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(bPtr32<const char>, PLEXO_EFFECT) \
    ATTR_ARRAY(Attrib::StringKey, DESCRIPTION)
#define ATTRIB_GEN_SCHEMA_audiosystem ATTRIB_GEN_SCHEMA_NONE
#define ATTRIB_GEN_SCHEMA_chopperspecs ATTRIB_GEN_SCHEMA_NONE
#define ATTRIB_GEN_SCHEMA_collisionreactions ATTRIB_GEN_SCHEMA_NONE
#define ATTRIB_GEN_SCHEMA_controller ATTRIB_GEN_SCHEMA_NONE
#define ATTRIB_GEN_SCHEMA_explosion ATTRIB_GEN_SCHEMA_NONE
// The heat factors of the customisation shop's visual changes.
#define ATTRIB_GEN_SCHEMA_fecooling(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(float, NewDecal) \
    ATTR(float, NewPaint) \
    ATTR(float, NewVinyl) \
    ATTR(float, NewBodyKit) \
    ATTR(float, NewHood) \
    ATTR(float, NewRim) \
    ATTR(float, NewRimPaint) \
    ATTR(float, NewRoofScoop) \
    ATTR(float, NewSpoiler) \
    ATTR(float, NewWindowTint)
// A car as the front end lists it (region group 0..3, maker code from 1, price, the bin it is
// available from); the collection "default" names the default car. The garage's camera views are
// collections of this class too: a menu's entry refers (cam_angle) to the view it frames, whose
// orbit (degrees, metres), look-at (world), field of view and roll (degrees), move time (s),
// damping and periods the garage camera takes.
#define ATTRIB_GEN_SCHEMA_frontend(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(Attrib::RefSpec, default_car) \
    ATTR(unsigned char, region) \
    ATTR(bool, IsCustomizable) \
    ATTR(int, Cost) \
    ATTR(unsigned char, UnlockedAt) \
    ATTR(int, manufacturer) \
    ATTR(bPtr32<const char>, CollectionName) \
    ATTR(Attrib::RefSpec, cam_angle) \
    ATTR(float, cam_damping) \
    ATTR(float, cam_anim_speed) \
    ATTR(float, cam_fov) \
    ATTR(float, cam_blur) \
    ATTR(float, cam_lookat_x) \
    ATTR(float, cam_lookat_y) \
    ATTR(float, cam_lookat_z) \
    ATTR(float, cam_orbit_vertical) \
    ATTR(float, cam_roll_angle) \
    ATTR(int, cam_periods) \
    ATTR(float, cam_orbit_radius) \
    ATTR(float, cam_orbit_horizontal) \
    ATTR(bool, cam_user_rotate)
// The fine of one infraction type.
#define ATTRIB_GEN_SCHEMA_infractions(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(int, amount)
#define ATTRIB_GEN_SCHEMA_lightmaterials ATTRIB_GEN_SCHEMA_NONE
#define ATTRIB_GEN_SCHEMA_lightshaders ATTRIB_GEN_SCHEMA_NONE
#define ATTRIB_GEN_SCHEMA_milestonetypes ATTRIB_GEN_SCHEMA_NONE
#define ATTRIB_GEN_SCHEMA_music ATTRIB_GEN_SCHEMA_NONE
#define ATTRIB_GEN_SCHEMA_ocean ATTRIB_GEN_SCHEMA_NONE
// The pursuit tuning of one heat level: patrol count, 911 lockout (s), the cops' sight distances
// (m), the siren's timing (s) and the search-mode cruising speeds (mph).
#define ATTRIB_GEN_SCHEMA_pursuitlevels(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(int, NumPatrolCars) \
    ATTR(float, EventWinHeatAdjust) \
    ATTR(float, EvadeSuccessHeatAdjust) \
    ATTR(float, TimeInactiveFor911) \
    ATTR(float, frontLOSdistance) \
    ATTR(float, rearLOSdistance) \
    ATTR_ARRAY(CopFormationRecord, CopFormations) \
    ATTR(float, StaggerFormationTime) \
    ATTR(float, CollapseSpeed) \
    ATTR(int, MaxCopsCollapsing) \
    ATTR(int, CollapseInnerRadius) \
    ATTR(float, CollapseOuterRadius) \
    ATTR_ARRAY(float, BoxinTightness) \
    ATTR_ARRAY(float, BoxinDuration) \
    ATTR_ARRAY(float, RollingBlockTightness) \
    ATTR_ARRAY(float, RollingBlockDuration) \
    ATTR(float, SirenInitVariation) \
    ATTR(float, SirenInitMinPeriod) \
    ATTR(float, SirenScreamPeriod) \
    ATTR(float, SirenMaxScreamTime) \
    ATTR(float, SirenWailPeriod) \
    ATTR(float, SirenMaxYelpTime) \
    ATTR(float, SearchModeCityMPH) \
    ATTR(float, SearchModeHwyMPH) \
    ATTR_ARRAY(CopCountRecord, cops) \
    ATTR_ARRAY(float, TimeBetweenFirstFourSpawn) \
    ATTR(float, TimeBetweenCopSpawn) \
    ATTR(float, TimeBetweenHeliActive) \
    ATTR(float, SearchModeHeliSpawnChance) \
    ATTR(float, roadblockprobability) \
    ATTR(float, SearchModeRoadblockChance) \
    ATTR(float, SearchModeRoadblockRadius) \
    ATTR(int, RepPointsPerMinute) \
    ATTR(float, TimePerHeatLevel) \
    ATTR_ARRAY(float, ScaleEscalationPerBucket) \
    ATTR(float, evadetimeout) \
    ATTR(int, FullEngagementCopCount) \
    ATTR(int, NumCopsToTriggerBackup) \
    ATTR(float, BackupCallTimer) \
    ATTR(float, FullEngagementRadius) \
    ATTR(float, BustSpeed) \
    ATTR(float, HiddenZoneTimeMultiplier) \
    ATTR(float, MeterDeadZoneBustedDistance) \
    ATTR(float, MeterDeadZoneEvadeDist) \
    ATTR(float, DestroyCopBonusTime)
// The ground support of one heat level: the pursuit time before any support is called (s).
#define ATTRIB_GEN_SCHEMA_pursuitsupport(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR_ARRAY(float, MinimumSupportDelay)
#define ATTRIB_GEN_SCHEMA_rigidbodyspecs ATTRIB_GEN_SCHEMA_NONE
// One speech event, keyed by the lower-case key of its interface name. SpeechID is a speech event
// id; the 32-bit flags (interrupt, Pan and the like) are true when non-zero; times in seconds.
#define ATTRIB_GEN_SCHEMA_speech(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    LAID(bPtr32<const char>, CollectionName, 0) \
    LAID(uint32_t, SpeechID, 4) \
    LAID(float, BackTime, 8) \
    LAID(float, expiry, 12) \
    LAID(float, CullingRange, 16) \
    LAID(float, Interval, 20) \
    LAID(uint16_t, priority, 24) \
    LAID(bool, DoNotDropout, 26) \
    ATTR(int, interrupt) \
    ATTR(int, Interruptable) \
    ATTR(float, InitDelay) \
    ATTR(float, DeadAir) \
    ATTR(float, EnforceDeadAir) \
    ATTR(int, MaxPlayback) \
    ATTR(signed char, MinHeat) \
    ATTR(signed char, MaxHeat) \
    ATTR(float, MinPlayerSpeed) \
    ATTR(float, MaxPlayerSpeed) \
    ATTR(int, OnScreenOnly) \
    ATTR(int, reqLOS) \
    ATTR_ARRAY(Attrib::RefSpec, DepFollow) \
    ATTR_ARRAY(Attrib::RefSpec, RecallList) \
    ATTR(int, cache_OnCreate) \
    ATTR(unsigned char, Clarity) \
    ATTR(int, Pan) \
    ATTR(int, RadioChirp) \
    ATTR(int, cache_SysInit) \
    ATTR(int, RedundancyCheckIsGlobal)
// The sound AI's tuning. SpeechDropoffRamp (x, y): the pursuit durations (s) between which the
// repeat probability of a line falls from 1 to 0.
#define ATTRIB_GEN_SCHEMA_speechtune(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    LAID_ARRAY(float, PlayerSmashSpeedRange, 0, 2) \
    LAID_ARRAY(float, PursuitInactivityTimer, 16, 3) \
    LAID(bVector2, SpeechDropoffRamp, 36) \
    LAID(float, OutcomeFailSpeed, 44) \
    LAID(float, MinIntensitySideswipe, 48) \
    LAID(float, SpeedDiffForBlowby, 52) \
    LAID(float, BlowbyInterval, 56) \
    LAID(float, HangTimeForCommentary, 60) \
    LAID(float, BURemindTime, 64) \
    LAID(float, AIRacerProximity, 68) \
    LAID(float, MinIntensityCopSmash, 72) \
    LAID(float, MaxRangeFor180, 76) \
    LAID(float, MaxRangeForPrimaryBranch, 80) \
    LAID(float, MinIntensityTrafficSmash, 84) \
    LAID(float, MinPursuitDurationForBailouts, 88) \
    LAID(float, FlipTimeForCommentary, 92) \
    LAID(float, PriorityWeight, 96) \
    LAID(float, OutcomeTrackTime, 100) \
    LAID(float, RangeForSpotterBranch, 104) \
    LAID(float, RBOutcomeTimer, 108) \
    LAID(float, SpeedThreshFlyFlipIntensity, 112) \
    LAID(float, PursuitInitDelay, 116) \
    LAID(float, TimeWaitForSpotterReply, 120) \
    LAID(float, TimeConsideredLostNoLOS, 124) \
    LAID(float, RBPostOutcomeResetTime, 128) \
    LAID(float, MinHeightAirborne, 132) \
    LAID(int, MinHavocForSuspectBehavior, 136) \
    LAID(float, MinSpeedConsideredStopped, 140) \
    LAID(float, MinTimeConsideredStopped, 144) \
    LAID(float, PursuitDurationHighIntensity, 148) \
    LAID(float, CrashSlowdownPct, 152) \
    LAID(float, MinHealthForCommentary, 156) \
    LAID(float, CollisionMinClosingVelSq, 160) \
    LAID(float, MaxTimeFor180, 164) \
    LAID(float, SuspectOutrunRange, 168) \
    LAID(float, NoLOSCommentaryTime, 172) \
    LAID(signed char, HighIntensityMark, 176) \
    LAID(signed char, MinContigFramesFor180, 177)
#define ATTRIB_GEN_SCHEMA_timeofdaylighting ATTRIB_GEN_SCHEMA_NONE
#define ATTRIB_GEN_SCHEMA_turbosfx ATTRIB_GEN_SCHEMA_NONE
// A timed screen-look effect: column 1 of graph holds the curve's four control values; length in
// seconds.
#define ATTRIB_GEN_SCHEMA_visuallookeffect(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(UMath::Matrix4, graph) \
    ATTR(float, length) \
    ATTR(float, magnitude) \
    ATTR(float, heattrigger) \
    ATTR(float, radialblur_scale)
#define ATTRIB_GEN_SCHEMA_visuallooktransition ATTRIB_GEN_SCHEMA_NONE
#define ATTRIB_GEN_SCHEMA_visualrgbtweaker ATTRIB_GEN_SCHEMA_NONE
#define ATTRIB_GEN_SCHEMA_world ATTRIB_GEN_SCHEMA_NONE

// A particle effect and its emitters. Vectors are in the emitter's local axes; four-key values
// hold one key per component, at the times of KeyPositions (thirds of the life). Seconds, world
// units and degrees; AxisConstraint is an EffectParticleConstraint.
#define ATTRIB_GEN_SCHEMA_emittergroup(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR_ARRAY(Attrib::RefSpec, Emitters) \
    ATTR_ARRAY(EmitterIntensityRange, IntensityRanges) \
    ATTR(bPtr32<const char>, CollectionName) \
    ATTR(float, FarClip)

#define ATTRIB_GEN_SCHEMA_emitterdata(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(UMath::Vector4, VelocityStart) \
    ATTR(UMath::Vector4, VelocityDelta) \
    ATTR(UMath::Vector4, AccelStart) \
    ATTR(UMath::Vector4, AccelDelta) \
    ATTR(UMath::Vector4, RelativeAngle) \
    ATTR(UMath::Vector4, Size) \
    ATTR(UMath::Vector4, KeyPositions) \
    ATTR(UMath::Vector4, VolumeExtent) \
    ATTR(UMath::Vector4, VolumeCenter) \
    ATTR(ParticleAnimationInfo, TextureAnimation) \
    ATTR(ParticleTextureRecord, Texture) \
    ATTR(float, InitialAngleRange) \
    ATTR(float, Drag) \
    ATTR(uint32_t, Color1) \
    ATTR(uint32_t, Color2) \
    ATTR(uint32_t, Color3) \
    ATTR(uint32_t, Color4) \
    ATTR(float, Life) \
    ATTR(float, LifeVariance) \
    ATTR(float, NumParticles) \
    ATTR(float, NumParticlesVariance) \
    ATTR(int32_t, AxisConstraint) \
    ATTR(float, OnCycle) \
    ATTR(float, OnCycleVariance) \
    ATTR(float, OffCycle) \
    ATTR(float, OffCycleVariance) \
    ATTR(float, StartDelay) \
    ATTR(bool, StartDelayRandomVariance) \
    ATTR(float, FarClip) \
    ATTR(float, RotationVariance) \
    ATTR(int32_t, RandomRotationDirection) \
    ATTR(int32_t, MotionLive) \
    ATTR(float, MotionInherit) \
    ATTR(float, MotionInheritVariance) \
    ATTR(float, Speed) \
    ATTR(float, SpeedVariance) \
    ATTR(float, SpreadAngle) \
    ATTR(int32_t, SpreadAsDisc) \
    ATTR(float, Gravity) \
    ATTR(signed char, AlphaToKillAt) \
    ATTR(bool, NoKillAtAlpha) \
    ATTR(bool, IsOneShot) \
    ATTR(bool, EliminateUnnecessaryRandomness)

// A spark effect and its bursts. Vectors in the effect's axes, seconds, world units; colour
// components 0..1. The "emitteruv" rectangle is start (u, v) and end (u, v), 0..1.
#define ATTRIB_GEN_SCHEMA_fuelcell_effect(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR_ARRAY(Attrib::RefSpec, NGEmitter)

#define ATTRIB_GEN_SCHEMA_fuelcell_emitter(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    LAID(UMath::Vector4, VolumeCenter, 0) \
    LAID(UMath::Vector4, VolumeExtent, 16) \
    LAID(UMath::Vector4, VelocityStart, 32) \
    LAID(UMath::Vector4, VelocityInherit, 48) \
    LAID(UMath::Vector4, VelocityDelta, 64) \
    LAID(UMath::Vector4, Colour1, 80) \
    LAID(Attrib::RefSpec, emitteruv, 96) \
    LAID(float, Life, 108) \
    LAID(float, LifeVariance, 112) \
    LAID(float, NumParticles, 116) \
    LAID(float, NumParticlesVariance, 120) \
    LAID(float, GravityStart, 124) \
    LAID(float, GravityDelta, 128) \
    LAID(float, HeightStart, 132) \
    LAID(float, LengthStart, 136) \
    LAID(float, LengthDelta, 140) \
    LAID(int16_t, Spin, 144) \
    LAID(signed char, zSprite, 146) \
    LAID(signed char, zContrail, 147)

#define ATTRIB_GEN_SCHEMA_emitteruv(LAID, LAID_ARRAY, ATTR, ATTR_ARRAY) \
    ATTR(float, StartU) \
    ATTR(float, StartV) \
    ATTR(float, EndU) \
    ATTR(float, EndV)

// clang-format on
