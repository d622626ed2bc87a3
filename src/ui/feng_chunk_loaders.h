#pragma once
// Chunks of the front-end engine that the older loader table hands on: fonts (entry 0), the
// language table (13) and front-end packages (15, plain and compressed, through the package
// manager). Each takes only its own chunk IDs.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_FENG_FONT = 0x00030201;
constexpr uint32_t BCHUNK_LANGUAGE = 0x00039000;
constexpr uint32_t BCHUNK_FENG_PACKAGE = 0x00030203;
constexpr uint32_t BCHUNK_FENG_PACKAGE_COMPRESSED = 0x00030210;

int LoaderFEngFont(bChunk *chunk);
int UnloaderFEngFont(bChunk *chunk);
int LoaderLanguage(bChunk *chunk);
int UnloaderLanguage(bChunk *chunk);
int LoaderFEngPackage(bChunk *chunk);
int UnloaderFEngPackage(bChunk *chunk);
