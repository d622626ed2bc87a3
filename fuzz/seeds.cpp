#include "seeds.h"

namespace fuzz
{
namespace
{
// A function-local list: registrations run from static objects of other files.
std::vector<RegisteredSeeds> &Registry()
{
    static std::vector<RegisteredSeeds> registry;
    return registry;
}
} // namespace

SeedRegistration::SeedRegistration(const char *target, void (*writer)(std::vector<std::vector<uint8_t>> &))
{
    Registry().push_back({target, writer});
}

const std::vector<RegisteredSeeds> &SeedWriters()
{
    return Registry();
}
} // namespace fuzz
