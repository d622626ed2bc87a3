#include "support/road_block_props.h"

#include "base/chunk.h"
#include "physics/bounds_loader.h"
#include "support/bounds_writer.h"
#include "support/quad_mesh.h"
#include "support/smackable_vault.h"

#include <cctype>
#include <string>

namespace testsupport
{
namespace
{
const char kSawhorseRail[] = "SAWHORSE_RAIL";
const char kSawhorseTrestle[] = "SAWHORSE_TRESTLE";
const char kSpikeBeltBand[] = "SPIKEBELT_BAND";
const char kSpikeBeltSpikes[] = "SPIKEBELT_SPIKES";

// Diagonal stripes 8 texels wide, so that a rail or a band shows them however its quad is laid.
std::vector<uint8_t> Stripe(int x, int y, const uint8_t a[3], const uint8_t b[3])
{
    const uint8_t *c = ((x + y) / 8) % 2 == 0 ? a : b;
    return {c[0], c[1], c[2], 255};
}

std::vector<uint8_t> RailTexel(int x, int y)
{
    const uint8_t orange[3] = {240, 110, 20}, white[3] = {240, 240, 240};
    return Stripe(x, y, orange, white);
}

std::vector<uint8_t> BandTexel(int x, int y)
{
    const uint8_t yellow[3] = {240, 200, 20}, black[3] = {30, 30, 30};
    return Stripe(x, y, yellow, black);
}

// A solid's name hashes as written: the render hash of a model name is its upper case's.
std::string RenderName(const char *model)
{
    std::string name(model);
    for (char &c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The model's axes are the renderer's: x along the road the prop faces, y to its left, z up; the
// prop's simulation half sizes (x across, y up, z along) map onto them as (z, x, y).
UMath::Vector3 RenderHalf(const UMath::Vector3 &half)
{
    return {half.z, half.x, half.y};
}

// A rail across the top half and two trestles of two legs under it, near its ends.
SolidDesc SawhorseSolid()
{
    const UMath::Vector3 h = RenderHalf(kSawhorseHalf);
    const float railBottom = h.z * 0.4f, leg = 0.04f;
    QuadMesh mesh(true);
    mesh.Box({-leg, -h.y, railBottom}, {leg, h.y, h.z}, 0);
    for (float y : {-h.y * 0.8f, h.y * 0.8f})
        for (float x : {-h.x + leg, h.x - leg})
            mesh.Box({x - leg, y - leg, -h.z}, {x + leg, y + leg, railBottom}, 1);
    SolidDesc solid;
    solid.name = RenderName(kSawhorseModel);
    solid.textures = {kSawhorseRail, kSawhorseTrestle};
    solid.geometry = mesh.Desc();
    return solid;
}

// A band flat on the road (the box's floor) with two rows of spikes standing to the box's top,
// each spike two crossed blades.
SolidDesc SpikeBeltSolid()
{
    const UMath::Vector3 h = RenderHalf(kSpikeBeltHalf);
    const float bandTop = -h.z + 0.06f, blade = 0.06f;
    QuadMesh mesh(true);
    mesh.Box({-h.x, -h.y, -h.z}, {h.x, h.y, bandTop}, 0);
    constexpr int kSpikesPerRow = 9;
    for (float x : {-h.x * 0.5f, h.x * 0.5f})
        for (int i = 0; i < kSpikesPerRow; ++i)
        {
            const float y = -h.y * 0.9f + h.y * 1.8f * static_cast<float>(i) / (kSpikesPerRow - 1);
            const UMath::Vector3 along[4] = {
                {x - blade, y, bandTop}, {x + blade, y, bandTop}, {x, y, h.z}, {x, y, h.z}};
            const UMath::Vector3 across[4] = {
                {x, y - blade, bandTop}, {x, y + blade, bandTop}, {x, y, h.z}, {x, y, h.z}};
            mesh.Quad(along, 1);
            mesh.Quad(across, 1);
        }
    SolidDesc solid;
    solid.name = RenderName(kSpikeBeltModel);
    solid.textures = {kSpikeBeltBand, kSpikeBeltSpikes};
    solid.geometry = mesh.Desc();
    return solid;
}
} // namespace

void AddRoadBlockProps(VaultSchema &schema, VaultDesc &vault)
{
    AddSmackableClass(schema);
    vault.ExportClass("smackable");
    SmackableDesc sawhorse;
    sawhorse.name = "sawhorse";
    sawhorse.mass = 15.0f;
    // A full body: a simple one skips rigid bodies, so a car would drive through it untouched.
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

std::vector<SolidDesc> RoadBlockPropSolids()
{
    return {SawhorseSolid(), SpikeBeltSolid()};
}

std::vector<TextureDesc> RoadBlockPropTextures()
{
    return {PictureTexture(kSawhorseRail, 32, 32, &RailTexel), SolidTexture(kSawhorseTrestle, 8, 150, 150, 150),
            PictureTexture(kSpikeBeltBand, 32, 32, &BandTexel), SolidTexture(kSpikeBeltSpikes, 8, 200, 200, 210)};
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
