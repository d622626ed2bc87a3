#include "physics/bounds_loader.h"

#include "base/chunk.h"

int LoaderBounds(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_BOUNDS ? 1 : 0;
}

int UnloaderBounds(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_BOUNDS ? 1 : 0;
}
