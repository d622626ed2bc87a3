#pragma once
// The cinematic camera chunks as the older loader table hands them on (entry 17): camera sets per
// context (0x8003B200 cut-scene, 0x8003B201 movie, 0x8003B202 replay, 0x8003B203 generic) and camera
// shakes (0x0003B211), loaded into TheICEManager's groups.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_ICE_CAMERA_SHAKES = 0x0003B211;
constexpr uint32_t BCHUNK_ICE_CAMERA_SET_FIRST = 0x8003B200;
constexpr uint32_t BCHUNK_ICE_CAMERA_SET_LAST = 0x8003B203;

// 1 for the five ids (a refused chunk too: its reason is in TheICEManager.GetLoadError()), 0 for
// any other.
int LoaderICECameras(bChunk *chunk);
int UnloaderICECameras(bChunk *chunk);
