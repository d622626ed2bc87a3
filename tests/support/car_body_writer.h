#pragma once
// Data of the vehicle-body tests: "collisionreactions" collections, a tractor whose "Trailer"
// refers to its trailer car, and the two cars' bounds with their "5THWHEEL" hitch nodes.
//
//   testsupport::CarDesc tractor("rig"), trailer("box");
//   testsupport::SetTrailer(tractor, trailer);
//   tractor.NoBounds();  trailer.NoBounds();           // the hitch bounds replace the root boxes
//   testsupport::BoundsChunkHolder bounds(testsupport::HitchBounds(
//       {{tractor, true, {0.0f, 0.5f, -1.5f}}, {trailer, false, {0.0f, 0.5f, 4.0f}}}));
#include "support/bounds_writer.h"
#include "support/car_writer.h"
#include "support/sim_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport
{
// One CollisionReactionRecord.
struct CollisionReactionDesc
{
    float elasticity = 0.0f;
    float rollHeight = 0.0f;
    float weightBias = 0.0f;
    float massScale = 0.0f;
    float stunSpeed = 0.0f;
    float stunTime = 0.0f;
};

struct CollisionReactionsDesc
{
    std::string name;
    CollisionReactionDesc front, frontSide, rear, rearSide;
};

// Declares the type "CollisionReactionRecord" (24 bytes) and the class "collisionreactions" with
// its four reactions, and adds the collections (then more, when given).
SimHarness::Extra CollisionReactions(const std::vector<CollisionReactionsDesc> &collections,
                                     const SimHarness::Extra &more = {});

// The tractor's "Trailer" reference names the trailer's vehicle collection.
CarDesc &SetTrailer(CarDesc &tractor, const CarDesc &trailer);

// One car's hitch: its root box (the car's half dimensions) with a "5THWHEEL" joint child at the
// position (body frame, m), female on the tractor, male on the trailer.
struct HitchDesc
{
    const CarDesc &car;
    bool female;
    UMath::Vector3 position;
};
BoundsWriter HitchBounds(const std::vector<HitchDesc> &hitches);

// A bounds chunk loaded as the game loads it, unloaded by the destructor.
class BoundsChunkHolder
{
  public:
    explicit BoundsChunkHolder(BoundsWriter writer);
    ~BoundsChunkHolder();
    BoundsChunkHolder(const BoundsChunkHolder &) = delete;
    BoundsChunkHolder &operator=(const BoundsChunkHolder &) = delete;
    bool IsLoaded() const { return mLoaded; }

  private:
    std::unique_ptr<unsigned char[]> mBytes;
    bool mLoaded = false;
};
} // namespace testsupport
