#include "support/road_block_props.h"

#include "base/chunk.h"
#include "physics/bounds_loader.h"
#include "support/bounds_writer.h"
#include "support/smackable_vault.h"

namespace testsupport
{
void AddRoadBlockProps(VaultSchema &schema, VaultDesc &vault)
{
    AddSmackableClass(schema);
    vault.ExportClass("smackable");
    SmackableDesc sawhorse;
    sawhorse.name = "sawhorse";
    sawhorse.mass = 15.0f;
    sawhorse.simplePhysics = true;
    AddSmackableCollection(vault, sawhorse);
    SmackableDesc spikes;
    spikes.name = "spikestrip";
    spikes.mass = 8.0f;
    spikes.simplePhysics = true;
    spikes.behaviors = {"SpikeStrip"};
    AddSmackableCollection(vault, spikes);
}

std::vector<uint8_t> RoadBlockPropBoundsChunk()
{
    BoundsWriter bounds;
    bounds.Add({kSawhorseModel, {BoundsBox("ROOT", kSawhorseHalf, {0, 0, 0}, 0)}, {}});
    bounds.Add({kSpikeBeltModel, {BoundsBox("ROOT", kSpikeBeltHalf, {0, 0, 0}, 0)}, {}});
    return bounds.Chunk();
}

RoadBlockPropBounds::RoadBlockPropBounds()
{
    mChunk = std::make_unique<UBlock>(RoadBlockPropBoundsChunk());
    mLoaded = LoaderBounds(reinterpret_cast<bChunk *>(mChunk->Data())) == 1;
}

RoadBlockPropBounds::~RoadBlockPropBounds()
{
    if (mLoaded)
        UnloaderBounds(reinterpret_cast<bChunk *>(mChunk->Data()));
}
} // namespace testsupport
