// Seeds: a font of each kerning format with a texture, palette and comment shape, and a bare
// shape block with hot spots.
#include "seeds.h"
#include "support/shape_writer.h"

namespace tern_shape_seeds
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(testsupport::WriteSampleFont(true));
    seeds.push_back(testsupport::WriteSampleFont(false));
    testsupport::ShapeElementSpec texture{20, 32, {0, 0, 2, 2}, std::vector<uint8_t>(8, 1)};
    testsupport::ShapeElementSpec hot{124, 32, {1, 1, 2, 2}, std::vector<uint8_t>(16, 0)};
    testsupport::ShapeElementSpec blob{105, 16, {}, {'J', 'V', 'G', 'L', '4'}};
    seeds.push_back(testsupport::WriteShapeBlock({texture, hot, blob}));
}

fuzz::SeedRegistration reg("tern_shape", &WriteSeeds);
} // namespace tern_shape_seeds
