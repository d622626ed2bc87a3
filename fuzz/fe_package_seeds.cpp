// Seeds: the package with one of everything, the same package with names and with libraries
// (whose data the fuzz target never has, so they are refused), a minimal package, and a package
// with a library-object reference and a track added by index.
#include "seeds.h"
#include "support/fng_writer.h"

namespace fe_package_seeds
{
using testsupport::FngObject;
using testsupport::FngPackage;
using testsupport::FngScript;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    FngPackage sample = testsupport::FngSamplePackage();
    seeds.push_back(sample.Write());

    FngPackage minimal;
    seeds.push_back(minimal.Write());

    FngPackage libraries = testsupport::FngSamplePackage();
    libraries.libraries = {"LIB.FNG"};
    libraries.libraryRefs = {{20, 0x1234, 1}};
    seeds.push_back(libraries.Write());

    FngPackage tracks;
    FngObject colored;
    colored.type = 9;
    colored.guid = 1;
    colored.scripts.push_back(FngScript()
                                  .Name("INIT")
                                  .Header(0x001744B3, 10, 0, 1)
                                  .TrackInfo(4, 12, 1, 0, 10)
                                  .TrackIndex(7)
                                  .BaseKey(0, {1, 2, 3, 4})
                                  .Keys({{0, {1, 2, 3, 4}}, {5, {5, 6, 7, 8}}}));
    tracks.objects.push_back(colored);
    tracks.targetCount = 1;
    tracks.writeTargets = true;
    seeds.push_back(tracks.Write());
}

fuzz::SeedRegistration reg("fe_package", &WriteSeeds);
} // namespace fe_package_seeds
