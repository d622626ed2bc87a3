#pragma once
// The cut-scene data chunk (container 0x80037020): scene headers (0x00037030, the NisScene record
// then its description text) and entity records (0x00037040, from the first 16-byte boundary of
// their data), little-endian on disc and converted in place. Each header registers one
// CAnimSceneData on g_loadedAnimSceneDataList; entity records attach to the latest header. The
// records stay inside the chunk and are used in place, so a scene data lives exactly as long as
// its container: unloading the container removes every scene data made from it. A container whose
// sub-chunks do not tile it, or whose header is short or misaligned, is refused whole with a
// report. Main thread only.
#include "base/blist.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct bChunk;

constexpr uint32_t BCHUNK_ANIM_SCENE_HEADER = 0x00037030;
constexpr uint32_t BCHUNK_ANIM_SCENE_ENTITY = 0x00037040;

// The scene header as it lies in the chunk (64 bytes, then the description text).
struct NisScene
{
    static constexpr int kNameLength = 16;

    uint32_t mSceneNameHash;
    char mSceneName[kNameLength]; // NUL-padded; prefix of the car animation names
    uint32_t Description;         // unused on disc and kept as loaded: the text is held beside
    int32_t SceneType;            // 0 race start .. 4
    int32_t HaveLayout;
    int32_t HaveCarAnimation; // non-zero: the scene animates cars
    int32_t NumberOfCars;
    int32_t StartFrame;                    // 30 frames per second
    int32_t VanishFrame;                   // 30 frames per second
    char SightrixOverlayName[kNameLength]; // NUL-padded; empty: no overlay
};
static_assert(sizeof(NisScene) == 64, "NisScene is 64 bytes");

struct CAnimEntityData
{
    int mType; // eAnimEntityType, the record's first word
    void *mData;
    int mSize; // bytes
};

class CAnimSceneData : public bTNode<CAnimSceneData>
{
  public:
    CAnimSceneData(bChunk *chunk, NisScene *header, const char *description, int descriptionLength)
        : mChunk(chunk), mNisScene(header), mDescription(description), mDescriptionLength(descriptionLength)
    {
    }

    // The first registered scene data with that hash, or null.
    static CAnimSceneData *FindAnimSceneData(unsigned int sceneHash);

    bChunk *mChunk;
    NisScene *mNisScene;
    const char *mDescription; // the text after the header, mDescriptionLength bytes, maybe unterminated
    int mDescriptionLength;
    std::vector<CAnimEntityData> mAnimEntityDataList; // chunk order
};

extern bTList<CAnimSceneData> g_loadedAnimSceneDataList;

// Registers a scene data for the header sub-chunk of the container (converted in place).
CAnimSceneData *CreateAnimSceneData(bChunk *container, bChunk *header);
