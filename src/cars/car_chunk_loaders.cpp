/*
 * Claims chunks by id alone: loader and unloader of a kind make the same comparison, and the
 * chunk's contents are not read.
 */
#include "cars/car_chunk_loaders.h"

#include "base/chunk.h"

int LoaderCarInfo(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_CAR_INFO ? 1 : 0;
}

int UnloaderCarInfo(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_CAR_INFO ? 1 : 0;
}

int LoaderFEPresetCars(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_FE_PRESET_CARS ? 1 : 0;
}

int UnloaderFEPresetCars(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_FE_PRESET_CARS ? 1 : 0;
}
