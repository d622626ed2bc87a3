#include "track/track_chunk_loaders.h"

#include "base/chunk.h"

int LoaderEventManager(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_EVENT_MANAGER ? 1 : 0;
}

int UnloaderEventManager(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_EVENT_MANAGER ? 1 : 0;
}

int LoaderVisibleSections(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_VISIBLE_SECTIONS ? 1 : 0;
}

int UnloaderVisibleSections(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_VISIBLE_SECTIONS ? 1 : 0;
}

int LoaderWeatherMan(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WEATHER_MAN ? 1 : 0;
}

int UnloaderWeatherMan(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_WEATHER_MAN ? 1 : 0;
}
