#pragma once
// Sound stitches: the chunk of the game audio framework that the older loader table hands on
// (entry 18).
// TODO: the game audio framework completes this (the stitch tables of the sound banks); until
// then the loader accepts its chunk and keeps nothing.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_SOUND_STICHS = 0x8003B500;

int LoaderSoundStichs(bChunk *chunk);
int UnloaderSoundStichs(bChunk *chunk);
