// Seeds: a stored and a compressed package chunk of the package writer ("MainMenu.fng", an image
// and a string), each behind its selector byte (0 plain, 1 compressed).
#include "seeds.h"
#include "support/fe_package_chunk_writer.h"
#include "support/fng_writer.h"

namespace fe_package_chunk_seeds
{
std::vector<uint8_t> Package()
{
    testsupport::FngPackage p;
    p.name = "MainMenu.fng";
    p.fileName = "MainMenu.fng";
    testsupport::FngObject image;
    image.type = 2;
    image.guid = 1;
    image.nameHash = 0x1234;
    p.objects.push_back(image);
    return p.Write();
}

std::vector<uint8_t> Seed(uint8_t selector, const std::vector<uint8_t> &chunk)
{
    std::vector<uint8_t> seed = {selector};
    seed.insert(seed.end(), chunk.begin() + 8, chunk.end());
    return seed;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(Seed(0, testsupport::FEPlainPackageChunk(Package())));
    seeds.push_back(Seed(1, testsupport::FECompressedPackageChunk("MainMenu.fng", Package())));
}

fuzz::SeedRegistration reg("fe_package_chunk", &WriteSeeds);
} // namespace fe_package_chunk_seeds
