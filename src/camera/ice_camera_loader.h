#pragma once
// Cinematic cameras: the camera shakes and camera sets that the older loader table hands on
// (entry 17).
// TODO: the camera subsystem completes this (the shake envelopes and the cinematic camera sets);
// until then the loader accepts its chunks and keeps nothing.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_ICE_CAMERA_SHAKES = 0x0003B211;
constexpr uint32_t BCHUNK_ICE_CAMERA_SET_FIRST = 0x8003B200;
constexpr uint32_t BCHUNK_ICE_CAMERA_SET_LAST = 0x8003B203;

int LoaderICECameras(bChunk *chunk);
int UnloaderICECameras(bChunk *chunk);
