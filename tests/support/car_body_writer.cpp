/*
 * Builds vehicle-body test data in two forms: a function that fills an attribute vault, and a
 * bounds chunk that goes through the real loader. The vault function declares its schema first,
 * then writes the collections, then hands over to a further function if there is one. For bounds,
 * a description of each car's box and joint is serialised, and a holder object loads the bytes and
 * keeps them until it unloads them.
 */
#include "support/car_body_writer.h"

#include "base/chunk.h"
#include "physics/bounds_loader.h"
#include "physics/collision_bounds.h"

#include <gtest/gtest.h>

#include <cstring>

namespace testsupport
{
namespace
{
// Its size must equal the 24 bytes declared for CollisionReactionRecord below; Record fixes the
// order of the six values.
struct ReactionRecord
{
    float values[6];
};
static_assert(sizeof(ReactionRecord) == 24, "a reaction record is six floats");

AttribValue Record(const CollisionReactionDesc &r)
{
    return AttribValue::Of(
        ReactionRecord{{r.elasticity, r.rollHeight, r.weightBias, r.massScale, r.stunSpeed, r.stunTime}});
}
} // namespace

SimHarness::Extra CollisionReactions(const std::vector<CollisionReactionsDesc> &collections,
                                     const SimHarness::Extra &more)
{
    // The lambda holds copies of both arguments, so it can run after the caller's own are gone.
    return [collections, more](VaultSchema &schema, VaultDesc &vault)
    {
        if (!schema.HasType("CollisionReactionRecord"))
            schema.Type("CollisionReactionRecord", 24);
        ClassDesc &c = schema.Class("collisionreactions");
        // Another Extra may have declared some of these fields on the same schema, so only missing
        // ones are added.
        for (const char *name : {"FRONT_REACTION", "FRONTSIDE_REACTION", "REAR_REACTION", "REARSIDE_REACTION"})
            if (c.Find(name) == nullptr)
                c.Field(name, "CollisionReactionRecord");
        vault.ExportClass("collisionreactions");
        for (const CollisionReactionsDesc &d : collections)
            vault.Collection("collisionreactions", d.name.c_str())
                .Set("FRONT_REACTION", Record(d.front))
                .Set("FRONTSIDE_REACTION", Record(d.frontSide))
                .Set("REAR_REACTION", Record(d.rear))
                .Set("REARSIDE_REACTION", Record(d.rearSide));
        if (more)
            more(schema, vault);
    };
}

CarDesc &SetTrailer(CarDesc &tractor, const CarDesc &trailer)
{
    return tractor.Set("pvehicle", "Trailer", AttribValue::Ref("pvehicle", trailer.Name().c_str()));
}

BoundsWriter HitchBounds(const std::vector<HitchDesc> &hitches)
{
    BoundsWriter writer;
    for (const HitchDesc &h : hitches)
    {
        BoundsCollectionDesc collection;
        collection.name = h.car.ModelName();
        BoundsNode root =
            BoundsBox(h.car.ModelName(), h.car.HalfDimensions(), {0.0f, 0.0f, 0.0f},
                      CollisionGeometry::kBounds_Box | CollisionGeometry::kBounds_PrimVsWorld |
                          CollisionGeometry::kBounds_PrimVsObjects | CollisionGeometry::kBounds_PrimVsGround);
        // The joint must be attached before root is pushed into the collection, because push_back
        // copies the node as it is then.
        root.children.push_back(BoundsJoint(
            "5THWHEEL", h.female ? CollisionGeometry::kBounds_Joint_Female : CollisionGeometry::kBounds_Joint_Male,
            h.position));
        collection.nodes.push_back(root);
        writer.Add(collection);
    }
    return writer;
}

BoundsChunkHolder::BoundsChunkHolder(BoundsWriter writer)
{
    // The vector dies with this constructor, so the chunk is copied to a buffer the holder owns;
    // UnloaderBounds is later given the same address.
    std::vector<uint8_t> bytes = writer.Chunk();
    mBytes.reset(new unsigned char[bytes.size()]);
    memcpy(mBytes.get(), bytes.data(), bytes.size());
    mLoaded = LoaderBounds(reinterpret_cast<bChunk *>(mBytes.get())) == 1;
    EXPECT_TRUE(mLoaded) << "the hitch bounds chunk was refused";
}

BoundsChunkHolder::~BoundsChunkHolder()
{
    // A chunk that LoaderBounds did not accept with 1 is not passed to the unloader.
    if (mLoaded)
        UnloaderBounds(reinterpret_cast<bChunk *>(mBytes.get()));
}
} // namespace testsupport
