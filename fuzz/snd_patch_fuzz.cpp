// Patch and generic stream headers as the bank and stream code hand them to the converter: the
// header's bytes in a buffer of exactly their size, converted with that size. A converted header
// must describe 1 to 6 channels, and its user data and time-stretch copies lie where they should.
#include "fuzz_check.h"
#include "sound/snd_sys.h"
#include "sound/snd_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "snd_patch", what);
}

const int kHeapSize = 1 << 20;
unsigned char *gHeap;
unsigned char gBank[64];
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The heap lies in game memory, as the library's heap does.
    gHeap = new (std::align_val_t(16)) unsigned char[kHeapSize];
    SNDMEMI_init(gHeap, kHeapSize);
    Snd::gTotalOutputChannels = 2;
    SNDI_spkrconfig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 16) || size == 0)
        return 0;
    auto *patch = static_cast<unsigned char *>(malloc(size));
    memcpy(patch, data, size);
    SNDSAMPLEFORMAT sf;
    SNDSAMPLEATTR sa;
    SNDSAMPLEDESC sd;
    uint8_t generic = 0;
    int result = SNDI_patchtohdr(gBank, reinterpret_cast<const TAGGEDPATCH *>(patch), &sf, &sa, &sd, &generic,
                                 static_cast<uint32_t>(size));
    if (result == 0)
    {
        Check(sf.channels >= 1 && sf.channels <= 6, "channel count");
        for (int i = 0; i < 4; ++i)
            if (sa.puserdata[i])
            {
                const auto *at = static_cast<const unsigned char *>(sa.puserdata[i]);
                Check(at >= patch && at + sa.userdatasize[i] <= patch + size, "user data outside the patch");
            }
        for (int c = 0; c < 6; ++c)
            SNDMEMI_free(sa.ptsdata[c]);
    }
    Check(sndgs.mm->nummallocs == 0, "time-stretch copies left behind");
    free(patch);
    return 0;
}
