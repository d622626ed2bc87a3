#pragma once
// Chunks of the car database that the older loader table hands on: car infos (entry 12: the car
// types, slot types, slot animation tables and part packs) and the front end's preset cars
// (entry 19). Each returns 1 for a chunk id of its own (also when it refuses the chunk's data,
// with a report), else 0.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_CAR_INFO = 0x00034600;
constexpr uint32_t BCHUNK_FE_PRESET_CARS = 0x00030220;

int LoaderCarInfo(bChunk *chunk);
int UnloaderCarInfo(bChunk *chunk);
int LoaderFEPresetCars(bChunk *chunk);
int UnloaderFEPresetCars(bChunk *chunk);
