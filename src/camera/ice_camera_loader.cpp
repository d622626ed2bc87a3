#include "camera/ice_camera_loader.h"

#include "base/chunk.h"

namespace
{
bool IsICECameraChunk(uint32_t id)
{
    return id == BCHUNK_ICE_CAMERA_SHAKES || (id >= BCHUNK_ICE_CAMERA_SET_FIRST && id <= BCHUNK_ICE_CAMERA_SET_LAST);
}
} // namespace

int LoaderICECameras(bChunk *chunk)
{
    return IsICECameraChunk(chunk->GetID()) ? 1 : 0;
}

int UnloaderICECameras(bChunk *chunk)
{
    return IsICECameraChunk(chunk->GetID()) ? 1 : 0;
}
