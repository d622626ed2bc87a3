/*
 * Registers RepairCounter's factory under the hash of kRepairCounter, the same name
 * RepairCountingCar gives as damage mechanic.
 */
#include "support/repair_counter.h"

namespace testsupport
{
namespace
{
Behavior::Prototype gRepairCounter(UCrc32(kRepairCounter), &RepairCounter::Construct);
} // namespace

CarDesc RepairCountingCar(const std::string &name)
{
    return ScenarioCar(name).Mechanic("BEHAVIOR_MECHANIC_DAMAGE", kRepairCounter);
}
} // namespace testsupport
