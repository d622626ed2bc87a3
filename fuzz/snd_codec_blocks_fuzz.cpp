// Encoded sample data as a bank or packet hands it to the decoders: the first byte picks the codec
// (0 JV-XA, 1 Parlix version 0, 2 Parlix version 1) and the rest lies in game memory with nothing
// readable past it. It is fed with a frame count of four per byte and decoded in uneven pieces.
#include "game_buffer.h"
#include "sound/snd_codec_parlix.h"
#include "sound/snd_codec_xa.h"
#include "sound/snd_quandel.h"
#include "sound/snd_sys.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
const int kHeapSize = 1 << 20;
unsigned char *gHeap;

template <typename D>
void Run(D *d, const uint8_t *bytes, int size)
{
    int frames = size * 4 < 20000 ? size * 4 : 20000;
    if (d->Feed(bytes, size, frames) != 0)
        abort();
    std::vector<float> out(1000);
    static const int kPieces[] = {1, 27, 300, 431, 433, 990};
    for (int k = 0, got = 1; got > 0; ++k)
    {
        float *p = out.data() + 2;
        got = d->Decode(&p, kPieces[k % 6]);
        if (got < 0 || got > kPieces[k % 6])
            abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    gHeap = new (std::align_val_t(16)) unsigned char[kHeapSize];
    SNDMEMI_init(gHeap, kHeapSize);
    Snd::QUANDELSetNew(SNDMEMI_allocz);
    Snd::QUANDELSetDelete(SNDMEMI_free);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > (1u << 14))
        return 0;
    fuzz::GameBuffer blocks(data + 1, size - 1);
    int n = static_cast<int>(size - 1);
    if (data[0] % 3 == 0)
    {
        Snd::CJVXABLKDecf *d = new Snd::CJVXABLKDecf;
        Run(d, blocks.Data(), n);
        delete d;
    }
    else
    {
        Snd::CPXBLKDecf *d = new Snd::CPXBLKDecf;
        d->SetCodecVersion(data[0] % 3 == 2 ? 1 : 0);
        d->SetState(Snd::PXFSTATE{0, 0, 1});
        Run(d, blocks.Data(), n);
        delete d;
    }
    if (sndgs.mm->nummallocs != 0)
    {
        fprintf(stderr, "snd_codec_blocks: decoder left behind\n");
        abort();
    }
    return 0;
}
