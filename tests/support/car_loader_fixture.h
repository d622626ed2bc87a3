#pragma once
// A disc and a car database for the car loader's tests. Car types: RACER00 and RACER02 (each with
// its streamed geometry, its texture pack and a vinyl pack), RACER01 (no texture pack), TRAFTAXI
// (traffic: geometry as a resource file). Parts: a body per type with a model at level A, the shared wheel "WHEEL_5"
// (model "WHEEL5_A", texture "RIM5_WHEEL") and the vinyl "STRIPES". The shared packs "CARS\TEXTURES.BIN" (AUDIO_SKIN),
// "CARS\WHEELS\TEXTURES.BIN" and "CARS\WHEELS\GEOMETRY.BIN" are open, the track-streaming pool
// exists and the "Cars" pool holds kCarPool bytes of it. Tear-down unloads every car, closes the
// pools and packs and gives the loader back fresh.
#include "cars/car_loader_entry.h"
#include "data/file_fixture.h"
#include "support/car_writer.h"

#include <memory>
#include <string>

namespace testsupport
{
class CarLoaderTest : public FileLayerTest
{
  protected:
    // Room for the largest cars pool (one player's 3500 KB) and no more: the GL driver's lasting
    // allocations, made by whatever case drew first, share the region with it.
    static constexpr int kTrackPool = 4 << 20; // bytes
    static constexpr int kCarPool = 1 << 20;   // bytes

    void SetUp() override;
    void TearDown() override;
    // The car database's chunks into mData and the cars' files, with the shared packs
    // "CARS\TEXTURES.BIN", "CARS\WHEELS\TEXTURES.BIN" and "CARS\WHEELS\GEOMETRY.BIN", on the
    // memory disc; the racers above unless a fixture writes its own.
    virtual void WriteCars();

    // A ride of the type with its body (and, when asked, the shared wheel), drawn at level A.
    RideInfo Ride(CarType type, bool wheel = false, CarRenderUsage usage = CarRenderUsage_AIRacer);
    // The ride with the vinyl, composited into "DUMMY_SKIN1".
    RideInfo CompositeRide(CarType type);
    CarPart *Part(const char *name);
    // Starts loading with the counting callback and services until it has run; false when it
    // did not within the service budget.
    bool LoadAll();
    // One round of the read and resource services.
    static void Service();
    int ReadsOf(const std::string &name);

    static void CountCallback(unsigned int param);
    static inline int sCallbacks = 0;
    static inline unsigned int sLastParam = 0;
    // The handle whose IsLoaded the callback records; 0 for none.
    static inline int sWatchedHandle = 0;
    static inline bool sWatchedLoaded = false;

    std::unique_ptr<CarDataChunks> mData;
};
} // namespace testsupport
