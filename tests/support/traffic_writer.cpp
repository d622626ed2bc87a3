/*
 * Describes the "trafficpattern" class to a schema and fills vault collections with patterns.
 * AddTrafficPatternClass declares the fields and the record type, and AddTrafficPattern then
 * writes one collection, turning each vehicle into record bytes through TrafficRecord. The class
 * must be in the schema by the time the vault is compiled, because values are checked against it
 * there and not here.
 */
#include "support/traffic_writer.h"

#include "attrib/refspec.h"

#include <cstdint>

namespace testsupport
{
void AddTrafficPatternClass(VaultSchema &schema, VaultDesc &vault)
{
    schema.AddCommonTypes();
    if (!schema.HasType("TrafficPatternRecord"))
        schema.Type("TrafficPatternRecord", sizeof(TrafficPatternRecord));
    schema.Class("trafficpattern")
        .Field("CollectionName", "const char*")
        .Field("SpawnTime", "float")
        .Field("SpeedStreet", "float")
        .Field("SpeedHighway", "float")
        .Array("Vehicles", "TrafficPatternRecord");
    vault.ExportClass("trafficpattern");
}

AttribValue TrafficRecord(const TrafficVehicleDesc &vehicle)
{
    // The record opens with the 12 bytes of the reference; the rate and two limits are appended in
    // that order, giving 12 + 4 + 8 = 24 bytes. The total must equal the size registered for
    // TrafficPatternRecord.
    AttribValue v = AttribValue::Ref("pvehicle", vehicle.vehicle.c_str());
    const float rate = vehicle.rate;
    const uint32_t limits[2] = {vehicle.maxInstances, vehicle.percent};
    const AttribValue tail[] = {AttribValue::Of(rate), AttribValue::Of(limits)};
    for (const AttribValue &t : tail)
        v.bytes.insert(v.bytes.end(), t.bytes.begin(), t.bytes.end());
    return v;
}

CollectionDesc &AddTrafficPattern(VaultDesc &vault, const TrafficPatternDesc &pattern)
{
    CollectionDesc &c = vault.Collection("trafficpattern", pattern.name.c_str());
    if (pattern.writeName)
        c.Set("CollectionName", AttribValue::String(pattern.name.c_str()));
    c.Set("SpawnTime", pattern.spawnTime).Set("SpeedStreet", pattern.speedStreet).Set("SpeedHighway", pattern.speedHighway);
    std::vector<AttribValue> records;
    for (const TrafficVehicleDesc &vehicle : pattern.vehicles)
        records.push_back(TrafficRecord(vehicle));
    // A pattern without vehicles leaves "Vehicles" unset, so its collection gets no array entry at
    // all rather than an empty one.
    if (!records.empty())
        c.SetArray("Vehicles", records);
    return c;
}
} // namespace testsupport
