#pragma once
// Chunks of the car database that the older loader table hands on: car infos (entry 12) and
// the front end's preset cars (entry 19).
// TODO: the car subsystem completes these (the car-type table and the preset-car records); until
// then each loader accepts its own chunk and keeps nothing.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_CAR_INFO = 0x00034600;
constexpr uint32_t BCHUNK_FE_PRESET_CARS = 0x00030220;

int LoaderCarInfo(bChunk *chunk);
int UnloaderCarInfo(bChunk *chunk);
int LoaderFEPresetCars(bChunk *chunk);
int UnloaderFEPresetCars(bChunk *chunk);
