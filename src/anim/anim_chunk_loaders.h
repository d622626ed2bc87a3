#pragma once
// Chunks of the animation library that the older loader table hands on (entries 3 to 10):
// animation banks, skeletons, animation scenes and their directory, and the world animations.
// Banks and skeletons are registered by anim/anim_bank.h, the cut-scene directory by
// anim/anim_directory.h.
// World animation chunks are taken by anim/world_anim.h, the scene data by anim/anim_scene_data.h.
#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_JVGL_ANIMATIONS = 0x00E34010;
constexpr uint32_t BCHUNK_JVGL_SKELETONS = 0x00E34009;
constexpr uint32_t BCHUNK_ANIM_SCENE_DATA = 0x80037020;
constexpr uint32_t BCHUNK_ANIM_DIRECTORY_DATA = 0x80037050;
constexpr uint32_t BCHUNK_WORLD_ANIM_ENTITY_DATA = 0x00037080;
constexpr uint32_t BCHUNK_WORLD_ANIM_DIRECTORY_DATA = 0x00037090;
constexpr uint32_t BCHUNK_WORLD_ANIM_TREE_MARKER = 0x00037110;
constexpr uint32_t BCHUNK_WORLD_ANIM_INSTANCE_ENTRY = 0x00037150;

int LoaderJVGLAnimations(bChunk *chunk);
int UnloaderJVGLAnimations(bChunk *chunk);
int LoaderJVGLSkeletons(bChunk *chunk);
int UnloaderJVGLSkeletons(bChunk *chunk);
int LoaderAnimSceneData(bChunk *chunk);
int UnloaderAnimSceneData(bChunk *chunk);
int LoaderAnimDirectoryData(bChunk *chunk);
int UnloaderAnimDirectoryData(bChunk *chunk);
int LoaderWorldAnimEntityData(bChunk *chunk);
int UnloaderWorldAnimEntityData(bChunk *chunk);
int LoaderWorldAnimDirectoryData(bChunk *chunk);
int UnloaderWorldAnimDirectoryData(bChunk *chunk);
int LoaderWorldAnimTreeMarker(bChunk *chunk);
int UnloaderWorldAnimTreeMarker(bChunk *chunk);
int LoaderWorldAnimInstanceEntry(bChunk *chunk);
int UnloaderWorldAnimInstanceEntry(bChunk *chunk);
