#pragma once
// WWorld: the world chunk (0x3B800) of the loaded region: its tagged data tree, opened in place,
// from which the collision assets, the trigger manager and the grid are built; other world parts
// read the tree through the root group. A damaged chunk is refused whole and installs nothing.
// Main thread only (start-up, region loads, chunk callbacks).
#include "attrib/attrib_classes.h"

struct bChunk;
class UGroup;

class WWorld
{
  public:
    static constexpr unsigned int kChunkId = 0x3B800;

    // Creates the world once, then initialises the surfaces.
    static void Init();
    static WWorld *Get() { return fgWorld; }
    static bool IsPresent() { return fgWorld != nullptr; }

    // 1 when the chunk is taken; 0 for another chunk or a refused one.
    int Loader(bChunk *chunk);
    // World chunks refused since start-up: the region's loader stops on one, as no track can be
    // driven without its ground.
    static unsigned int GetRefusedChunkCount() { return fgRefusedChunks; }
    // Closes the world when it was opened from this chunk.
    int Unloader(bChunk *chunk);
    bool Open();
    // Destroys the collision assets (and with them the triggers, managed elements and grid).
    void Close();

    bool IsValid() const { return fRootWorldGroup != nullptr; }
    // The world's "default" attributes.
    const Attrib::Gen::world &GetAttributes() const { return fAttributes; }
    const UGroup *GetMapGroup() const { return fRootWorldGroup; }
    const void *GetBrisqData() const { return fBrisqData; }
    unsigned int GetBrisqDataSize() const { return fBrisqDataSize; }

  private:
    WWorld();

    Attrib::Gen::world fAttributes;
    const UGroup *fRootWorldGroup = nullptr;
    void *fBrisqData = nullptr;
    unsigned int fBrisqDataSize = 0;
    void *fMap = nullptr;

    static WWorld *fgWorld;
    static unsigned int fgRefusedChunks;
};

int LoaderBrisqWGrid(bChunk *chunk);
int UnloaderBrisqWGrid(bChunk *chunk);
// The collision-pack chunk pair (0x3B801).
int LoaderCollisionPack(bChunk *chunk);
int UnloaderCollisionPack(bChunk *chunk);
