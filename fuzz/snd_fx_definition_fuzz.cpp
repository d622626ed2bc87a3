// Effects definitions as the global effects processor hands them to a bus: the bytes in game
// memory with nothing readable past them. The definition's own total size bounds what is read;
// the game refuses a file shorter than that size (MIX_fxdefinitionfits), so a size claiming more
// than the input holds is checked to be refused and then cut to the input. Accepted effects are
// run for a few slices on a stereo and a 6-channel mix and removed; the heap must be as it was.
#include "fuzz_check.h"
#include "game_buffer.h"
#include "sound/snd_fx.h"
#include "sound/snd_mix.h"
#include "sound/snd_sys.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
const int kHeapSize = 4 << 20;
unsigned char *gHeap;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "snd_fx_definition", what);
}

void Run(fuzz::GameBuffer &def, int outputs)
{
    MIXCONFIG cfg = {32000, nullptr, 2, static_cast<uint8_t>(outputs), 0};
    Check(MIX_create(&cfg) == 0, "mixer");
    int baseline = sndgs.mm->nummallocs;
    BUSNODE_INSTANCE *inst = MIX_initreverb(32000, 0, def.Data());
    if (inst != nullptr)
    {
        int32_t buf[6][SNDMIX_SLICEFRAMES];
        int32_t *out[6] = {buf[0], buf[1], buf[2], buf[3], buf[4], buf[5]};
        float *wet = MIX_getwetbuffer(0);
        for (int k = 0; k < 3; ++k)
        {
            for (int i = 0; i < SNDMIX_SLICEFRAMES; ++i)
                wet[i] = static_cast<float>((i * 37) % 2000 - 1000);
            MIX_audioslice(out, SNDMIX_SLICEFRAMES);
        }
        MIX_restorereverb(0, inst);
    }
    Check(sndgs.mm->nummallocs == baseline, "effect memory left behind");
    MIX_destroy();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gHeap = new (std::align_val_t(16)) unsigned char[kHeapSize];
    SNDMEMI_init(gHeap, kHeapSize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8 || size > (1u << 16))
        return 0;
    fuzz::GameBuffer def(data, size);
    uint8_t *b = def.Data();
    uint32_t claimed = static_cast<uint32_t>(b[4]) << 24 | static_cast<uint32_t>(b[5]) << 16 | b[6] << 8 | b[7];
    Check(MIX_fxdefinitionfits(b, size) == (size >= MIXFX_HEADERSIZE && claimed <= size), "fits");
    if (claimed > size)
    {
        b[4] = static_cast<uint8_t>(size >> 24);
        b[5] = static_cast<uint8_t>(size >> 16);
        b[6] = static_cast<uint8_t>(size >> 8);
        b[7] = static_cast<uint8_t>(size);
    }
    Run(def, 2);
    Run(def, 6);
    return 0;
}
