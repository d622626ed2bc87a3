#include "audio/sound_stitch_loader.h"

#include "base/chunk.h"

int LoaderSoundStichs(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SOUND_STICHS ? 1 : 0;
}

int UnloaderSoundStichs(bChunk *chunk)
{
    return chunk->GetID() == BCHUNK_SOUND_STICHS ? 1 : 0;
}
