#pragma once
// Car damage and collision-effect data for tests, beside the car writer: "damagespecs"
// collections (a DamageScaleRecord per zone and the scalars), effect tables of a car's
// "pvehicle" collection (EffectLinkageRecord arrays named after the events), surfaces with
// parents, the effect collections the tables name, and the event-sequence engine whose ten zone
// systems answer every damage stimulus by firing a mark event that carries the stimulus.
//
//   testsupport::DamageSpecsDesc specs("racer");          // the car's own key: found by name
//   specs.Zone("DZ_FRONT", 1.0f, 2.0f).Set("FORCE", 10.0f).Set("HIT_POINTS", 100.0f);
//   testsupport::EffectsDesc effects;
//   effects.Surface("grass", "ground").Effect("fx_dust");
//   car.SetArray("pvehicle", "OnScrapeWorld",
//                 testsupport::EffectTableValues({{"ground", "fx_dust", 5.0f, 10.0f}}));
//   ... CarAttributes({car}, DamageAttributes({specs}, effects)) ...
#include "support/sim_fixture.h"
#include "support/vault_writer.h"

#include <map>
#include <string>
#include <vector>

namespace testsupport
{
// The ten zone attributes of damagespecs, in zone order.
const std::vector<std::string> &DamageZoneNames();

class DamageSpecsDesc
{
  public:
    explicit DamageSpecsDesc(const std::string &name) : mName(name) {}
    // A zone's {VisualScale, HitPointScale}; zones not given are not written.
    DamageSpecsDesc &Zone(const char *zone, float visualScale, float hitPointScale);
    // SHOCK_TIME, HP_THRESHOLD, SUPPRESS_DIST, SHOCK_FORCE, FORCE or HIT_POINTS.
    DamageSpecsDesc &Set(const char *attribute, float value);

    const std::string &Name() const { return mName; }
    const std::map<std::string, std::pair<float, float>> &Zones() const { return mZones; }
    const std::map<std::string, float> &Scalars() const { return mScalars; }

  private:
    std::string mName;
    std::map<std::string, std::pair<float, float>> mZones;
    std::map<std::string, float> mScalars;
};

// One element of an effect table.
struct EffectLinkDesc
{
    std::string surface; // simsurface collection
    std::string effect;  // effects collection
    float minSpeed;
    float maxSpeed;
};

class EffectsDesc
{
  public:
    // A simsurface collection (parent empty: none; a parent must be described first).
    EffectsDesc &Surface(const char *name, const char *parent = "");
    // An effects collection.
    EffectsDesc &Effect(const char *name);

    std::vector<std::pair<std::string, std::string>> surfaces;
    std::vector<std::string> effects;
};

// The nine effect table names.
const std::vector<std::string> &EffectTableNames();

// Declares damagespecs, effects, the table arrays on pvehicle and the simsurface class, and writes
// the collections; a car's tables are CarDesc settings of its "pvehicle" record. Pass this as the
// Extra of CarAttributes (surfaces named as parents must exist by then or be described here).
// props: "smackable" collections and their NO_CAR_EFFECT value.
SimHarness::Extra DamageAttributes(const std::vector<DamageSpecsDesc> &specs, const EffectsDesc &effects = {},
                                   const std::map<std::string, int> &props = {});
// The table values of a car as AttribValues, to hand to CarDesc::SetArray.
std::vector<AttribValue> EffectTableValues(const std::vector<EffectLinkDesc> &links);

// The mark event every zone system fires: its data words are {id, stimulus}.
unsigned int DamageMarkEventId();
// A sequence block (for WriteSequenceChunk) of an engine of this name with the ten zone systems,
// each answering COLLISION, COLLISION_VEHICLE, COLLISION_COP, COLLISION_PLAYER, RESET_DAMAGE,
// IMPACT_1..7 and DAMAGE_1..7 with a zero-length action whose start list fires the mark event.
std::vector<uint8_t> DamageSequenceBlock(const char *engineName);
} // namespace testsupport
