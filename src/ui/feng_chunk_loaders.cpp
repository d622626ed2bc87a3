#include "ui/feng_chunk_loaders.h"

#include "base/chunk.h"
#include "data/resource_file.h"
#include "ui/fe_package_manager.h"
#include "ui/feng_font.h"
#include "ui/language.h"

namespace
{
bool IsFEngPackageChunk(uint32_t id)
{
    return id == BCHUNK_FENG_PACKAGE || id == BCHUNK_FENG_PACKAGE_COMPRESSED;
}
} // namespace

int LoaderFEngFont(bChunk *chunk)
{
    return LoadFEngFontChunk(chunk);
}

int UnloaderFEngFont(bChunk *chunk)
{
    return UnloadFEngFontChunk(chunk);
}

int LoaderLanguage(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_LANGUAGE)
        return 0;
    // A refused chunk is still taken: no other loader reads it.
    InstallStringTable(chunk);
    return 1;
}

int UnloaderLanguage(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_LANGUAGE)
        return 0;
    RemoveStringTable(chunk);
    return 1;
}

int LoaderFEngPackage(bChunk *chunk)
{
    if (!IsFEngPackageChunk(chunk->GetID()))
        return 0;
    // A refused chunk is still taken: no other loader reads it.
    FEPackageManager::Loader(chunk, IsCurrentlyHotChunking());
    return 1;
}

int UnloaderFEngPackage(bChunk *chunk)
{
    if (!IsFEngPackageChunk(chunk->GetID()))
        return 0;
    FEPackageManager::UnLoader(chunk, IsCurrentlyHotChunking());
    return 1;
}
