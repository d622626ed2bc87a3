#include "physics/bounds_loader.h"

#include "base/chunk.h"
#include "physics/collision_bounds.h"

int LoaderBounds(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_BOUNDS)
        return 0;
    // A refused chunk is still this loader's: no other loader may take it.
    if (CollisionGeometry::BoundsPack *pack = CollisionGeometry::BoundsPack::Load(chunk))
        CollisionGeometry::TheCollections.AddHead(pack);
    return 1;
}

int UnloaderBounds(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_BOUNDS)
        return 0;
    if (CollisionGeometry::BoundsPack *pack = CollisionGeometry::TheCollections.Find(chunk))
    {
        CollisionGeometry::TheCollections.Remove(pack);
        delete pack;
    }
    return 1;
}
