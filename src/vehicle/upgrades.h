#pragma once
// Physics::Upgrades: performance parts installed by editing a vehicle's pvehicle instance. For
// each of seven part types the vehicle refers to its stock and top part collections; level n of N
// replaces the reference by a generated collection blended between them at n / N, and a junkman
// part further scales chosen values of the installed part. Every change is made on a private copy
// of the instance and assigned back only when the whole edit succeeded, so a failure leaves the
// vehicle exactly as it was. Generated collections stay in the database until Flush collects the
// unreferenced ones. Main thread only.
#include <cstdint>

namespace Attrib
{
namespace Gen
{
class pvehicle;
class presetride;
} // namespace Gen
} // namespace Attrib

namespace Physics
{
namespace Info
{
struct Performance;
}

namespace Upgrades
{
enum Type
{
    PUT_TIRES = 0,
    PUT_BRAKES = 1,
    PUT_CHASSIS = 2,
    PUT_TRANSMISSION = 3,
    PUT_ENGINE = 4,
    PUT_INDUCTION = 5,
    PUT_NOS = 6,
    PUT_MAX = 7,
};

// The installed parts as customisation records and saves store them.
struct Package
{
    int32_t Part[PUT_MAX]; // level per Type
    int32_t Junkman;       // bit t set: the junkman part of type t is installed
};
static_assert(sizeof(Package) == 32, "Package is 32 bytes");

int GetLevel(const Attrib::Gen::pvehicle &vehicle, Type type);
int GetMaxLevel(const Attrib::Gen::pvehicle &vehicle, Type type);
float GetPercent(const Attrib::Gen::pvehicle &vehicle, Type type);
bool GetJunkman(const Attrib::Gen::pvehicle &vehicle, Type type);
bool CanInstallJunkman(const Attrib::Gen::pvehicle &vehicle, Type type);
bool SetLevel(Attrib::Gen::pvehicle &vehicle, Type type, int level);
void RemovePart(Attrib::Gen::pvehicle &vehicle, Type type);
bool SetJunkman(Attrib::Gen::pvehicle &vehicle, Type type);
void RemoveJunkman(Attrib::Gen::pvehicle &vehicle, Type type);
void GetPackage(const Attrib::Gen::pvehicle &vehicle, Package &package);
bool SetPackage(Attrib::Gen::pvehicle &vehicle, const Package &package);
bool SetMaximum(Attrib::Gen::pvehicle &vehicle);
bool ApplyPreset(Attrib::Gen::pvehicle &vehicle, const Attrib::Gen::presetride &preset);
bool MatchPerformance(Attrib::Gen::pvehicle &vehicle, const Physics::Info::Performance &target);
bool Validate(const Attrib::Gen::pvehicle &vehicle, Type type);
bool Validate(const Attrib::Gen::pvehicle &vehicle);
// Back to stock: drops every modification of the instance.
void Clear(Attrib::Gen::pvehicle &vehicle);
// Collects the database's unreferenced generated collections.
void Flush();
} // namespace Upgrades
} // namespace Physics
