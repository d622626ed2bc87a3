#pragma once
// What the engines share of the gearbox data: the gear count bound from GEAR_RATIO (held to the
// GearID values), the ratio of a gear, the shift points by GearID and the gear-change time. The
// over-long gear arrays in use are kept in one list, so that each is reported once however many
// engines bind it. Main thread only.
#include "attrib/attrib_classes.h"
#include "vehicle/itransmission.h"

constexpr int G_MAX = 10; // number of GearID values

// Unit conversions of the engines.
constexpr float kEngineRPMToRad = 0.104719765f; // rad/s per rpm
constexpr float kEngineRadToRPM = 9.54929638f;  // rpm per rad/s
constexpr float kEngineLbFtToNm = 1.3558f;
constexpr float kEngineNmToLbFt = 0.7376f;
constexpr float kEngineHorsepowerRPM = 5252.0f;

// The gear count of a transmission, at most G_MAX; held tells whether GEAR_RATIO was longer, in
// which case the collection is reported on its first binding and counted until
// Engine_ReleaseGearCount. who names the engine class in the report.
int Engine_BindGearCount(const Attrib::Gen::transmission &transmission, bool &held, const char *who);
void Engine_ReleaseGearCount(const Attrib::Gen::transmission &transmission);

// GEAR_RATIO[gear], 0 for a gear outside 0..numGears-1.
float Engine_GearRatio(const Attrib::Gen::transmission &transmission, int numGears, int gear);

// The shift rpm from one gear to another from the tables by GearID; 0 for a change from reverse,
// into neutral or reverse, or to the same gear.
float Engine_ShiftPoint(const float (&up)[G_MAX], const float (&down)[G_MAX], GearID from, GearID to);

// Seconds a change from gear to next takes: SHIFT_SPEED x the ratio of next, a quarter of that
// on a downshift.
float Engine_ShiftTime(const Attrib::Gen::transmission &transmission, int numGears, int gear, int next);

// Engine braking (N m, against engineTorque) at rpm: ENGINE_BRAKING, a load fraction over the
// curve from IDLE to MAX_RPM, with rpm held to IDLE..RED_LINE.
float Engine_BrakingTorque(const Attrib::Gen::engine &engine, float engineTorque, float rpm);

// The engine speed shown (rpm): a limited fall, then a blend of old and new. rpm in rpm, dT in s.
float Engine_SmoothRPM(bool isShifting, GearID gear, float dT, float oldRPM, float newRPM, float engineInertia);
