#pragma once
// Chunks of the world data that the older loader table hands on: world events (entry 1), visible
// sections (2), weather (14) and parameter maps (20).
// The world event triggers load in track/event_trigger_pack.cpp; the visible sections into
// TheVisibleSectionManager (track/visible_section.h), the overlays (0x34158) too; the weather
// regions' loader lives in track/weather_region.cpp, the parameter maps' in track/parameter_map.cpp.
#include <cstdint>

struct bChunk;

// In track/event_trigger_pack.cpp.
int LoaderEventManager(bChunk *chunk);
int UnloaderEventManager(bChunk *chunk);

constexpr uint32_t BCHUNK_EVENT_MANAGER = 0x80036000;
constexpr uint32_t BCHUNK_VISIBLE_SECTIONS = 0x80034150;
constexpr uint32_t BCHUNK_WEATHER_MAN = 0x00034250;
constexpr uint32_t BCHUNK_PARAMETER_MAPS = 0x8003B600;

int LoaderVisibleSections(bChunk *chunk);
int UnloaderVisibleSections(bChunk *chunk);
int LoaderWeatherMan(bChunk *chunk);
int UnloaderWeatherMan(bChunk *chunk);
int LoaderParameterMaps(bChunk *chunk);
int UnloaderParameterMaps(bChunk *chunk);
