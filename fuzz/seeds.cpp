/*
 * Collects what static SeedRegistration objects register and turns an entry into seeds, either
 * through its own writer or by looking up the target it names.
 */
#include "seeds.h"

#include <cstring>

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
    Registry().push_back({target, writer, nullptr});
}

SeedRegistration::SeedRegistration(const char *target, const char *seedsOf)
{
    Registry().push_back({target, nullptr, seedsOf});
}

const std::vector<RegisteredSeeds> &SeedWriters()
{
    return Registry();
}

void WriteSeedsOf(const RegisteredSeeds &entry, std::vector<std::vector<uint8_t>> &seeds)
{
    if (entry.Writer)
    {
        entry.Writer(seeds);
        return;
    }
    // Borrowing goes one level deep: an entry with a null Writer is skipped, so naming a target
    // that itself borrows appends nothing.
    for (const RegisteredSeeds &other : Registry())
        if (other.Writer && strcmp(other.Target, entry.SeedsOf) == 0)
            other.Writer(seeds);
}
} // namespace fuzz
