#include "cars/cars_startup.h"

#include "base/string_hash.h"
#include "cars/car_effect_positions.h"
#include "render/models.h"

namespace
{
// The cube's name is not kept; only its hash is.
constexpr unsigned int kStandardCubeModelHash = 0x0C7395A8;
} // namespace

// Bound once; never released.
void InitStandardModels()
{
    StandardCubeModel.UnInit();
    StandardDebugModel.UnInit();
    StandardCubeModel.Init(kStandardCubeModelHash);
    StandardDebugModel.Init(bStringHash("DEBUG_LOD_CUBE"));
}
