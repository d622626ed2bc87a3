#pragma once
// The props a police road block lays, for tests: the "smackable" collections "sawhorse" and
// "spikestrip" (the sawhorse a full body, which a car knocks aside; the strip a simple one carrying
// the "SpikeStrip" behaviour) as a simulation's extra vault content, the collision bounds of their
// models, loaded while a RoadBlockPropBounds lives, and the models drawn for them with their
// textures (the city's shared section holds them). Half sizes in metres.
#include "base/umath.h"
#include "support/render_writer.h"
#include "support/udata_writer.h"
#include "support/vault_writer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace testsupport
{
constexpr const char *kSawhorseModel = "XO_Sawhorse_1b_00";
constexpr const char *kSpikeBeltModel = "XO_SpikeBelt_1b_DW_00";
constexpr UMath::Vector3 kSawhorseHalf = {1.0f, 0.5f, 0.25f};
// Across the road along its x; as tall as the spikes reach, above the floor of a car's body (0.1 m
// up), which a car must touch for the strip to test its wheels.
constexpr UMath::Vector3 kSpikeBeltHalf = {2.0f, 0.15f, 0.3f};

void AddRoadBlockProps(VaultSchema &schema, VaultDesc &vault);
// The bounds chunk of both models, as a bundle holds it.
std::vector<uint8_t> RoadBlockPropBoundsChunk();

// The drawn models, named as the props' render hashes ask (bStringHashUpper of the model names),
// each filling its collision box about the prop's centre: the sawhorse a striped rail on two
// trestles, the belt a striped band low on the road with its spikes standing up from it.
std::vector<SolidDesc> RoadBlockPropSolids();
// Their textures: the rail's orange and white stripes, the trestles' grey, the belt's yellow and
// black, the spikes' steel.
std::vector<TextureDesc> RoadBlockPropTextures();

class RoadBlockPropBounds
{
  public:
    RoadBlockPropBounds();
    ~RoadBlockPropBounds();
    RoadBlockPropBounds(const RoadBlockPropBounds &) = delete;
    RoadBlockPropBounds &operator=(const RoadBlockPropBounds &) = delete;
    bool IsLoaded() const { return mLoaded; }

  private:
    std::unique_ptr<UBlock> mChunk;
    bool mLoaded = false;
};
} // namespace testsupport
