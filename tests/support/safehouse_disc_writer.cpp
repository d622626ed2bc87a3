#include "support/safehouse_disc_writer.h"

#include "support/fe_disc_writer.h"

#include <algorithm>
#include <iterator>

namespace testsupport
{
std::vector<uint8_t> SafehouseBackdropFile()
{
    GarageBackdropDesc desc;
    desc.pack = "CAREER_SAFEHOUSE";
    desc.file = safehousedisc::kBackdropFile;
    // Names apart from the main garage's, so that nothing keyed by a name mixes the two rooms.
    desc.floorSolid = "BACKDROP_SAFEHOUSE_FLOOR";
    desc.wallSolid = "BACKDROP_SAFEHOUSE_WALLS";
    desc.floorTexture = "SAFEHOUSE_FLOOR_TEX";
    desc.wallTexture = "SAFEHOUSE_WALL_TEX";
    std::copy(std::begin(safehousedisc::kFloor), std::end(safehousedisc::kFloor), desc.floor);
    std::copy(std::begin(safehousedisc::kWall), std::end(safehousedisc::kWall), desc.wall);
    return GarageBackdropFile(desc);
}
} // namespace testsupport
