// Seeds: the world chunks' files, whose packs after the world move as a section's would.
#include "seeds.h"

namespace world_move_seeds
{
fuzz::SeedRegistration reg("world_move", "world_chunks");
} // namespace world_move_seeds
