#pragma once
// Sound stitches: the chunk of the stitch descriptions that the older loader table hands on
// (entry 18). The container holds pairs of a stitch chunk (one SND_Stich) and the chunk of its
// sample references; the records are put into host order and used where they lie, so the chunk
// must stay loaded while its stitches are listed. A pair that does not fit the container is
// skipped with a report. Main thread only.
#include <cstdint>

struct bChunk;
class cSTICH_PlayBack;

constexpr uint32_t BCHUNK_SOUND_STICHS = 0x8003B500;
constexpr uint32_t BCHUNK_SOUND_STICH = 0x0003B502;

// Bytes of sample references loaded, over every container.
extern int GlobalStichSizes;

// Walks the container, readies its records and lists them in playback (none when null); the
// number of stitches readied.
int LoadSoundStichContainer(bChunk *container, cSTICH_PlayBack *playback);

// Both return 1 for BCHUNK_SOUND_STICHS and 0 for any other chunk.
int LoaderSoundStichs(bChunk *chunk);
int UnloaderSoundStichs(bChunk *chunk);
