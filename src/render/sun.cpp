#include "render/sun.h"

#include "base/chunk.h"

int LoaderSun(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SUN ? 1 : 0;
}

int UnloaderSun(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SUN ? 1 : 0;
}
