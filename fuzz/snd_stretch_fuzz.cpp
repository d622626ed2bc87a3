// Time-stretch sidebands as a sample bank or packet stream holds them: the bytes in game memory
// with nothing readable past them, read in place by the stretcher over a steady source. The
// sideband's unused first byte picks the stretch ratio. At most 64 slices are pulled.
#include "game_buffer.h"
#include "sound/snd_stretch.h"
#include "sound/snd_sys.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
const int kHeapSize = 1 << 20;
unsigned char *gHeap;

int Source(void *, int frames, float *, float *out, int)
{
    for (int i = 0; i < frames; ++i)
        out[i] = static_cast<float>(i % 97);
    return frames;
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
    if (size > (1u << 16))
        return 0;
    fuzz::GameBuffer sideband(data, size);
    TIMESTRETCHSTATE *ts = new TIMESTRETCHSTATE();
    if (SFILTER_timestretchinit(ts, sideband.Data(), static_cast<int>(size), -1) == 0)
    {
        SFILTERNODE source = {};
        source.filterfn = Source;
        ts->sfn.pfnnext = &source;
        SFILTER_timestretchsetratio(ts, 1024 + 32 * sideband.Data()[0]);
        std::vector<float> scratch(700), out(700);
        for (int k = 0; k < 64 && ts->framesleft > 0; ++k)
            if (ts->sfn.filterfn(ts, 160, scratch.data() + 2, out.data() + 2, 0) != 160)
                abort();
        SFILTER_timestretchrestore(ts);
    }
    if (sndgs.mm->nummallocs != 0)
    {
        fprintf(stderr, "snd_stretch: buffer left behind\n");
        abort();
    }
    delete ts;
    return 0;
}
