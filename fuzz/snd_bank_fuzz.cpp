// Sample banks as a file or a module bank hands them to the library: the bytes in a block of
// exactly their size (8-byte aligned, as banks are loaded), checked whole; a bank that passes is
// parsed timbre by timbre without bounds, as playing it does, and its addresses resolved. Every
// pointer a parsed timbre carries must then lie inside the bank.
#include "fuzz_check.h"
#include "sound/snd_bank.h"
#include "sound/snd_sys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "snd_bank", what);
}

const uint8_t *gLo;
const uint8_t *gHi;

void Inside(const void *p, size_t bytes, const char *what)
{
    if (p == nullptr || p == &snddefaultenvelope)
        return;
    const auto *b = static_cast<const uint8_t *>(p);
    Check(b >= gLo && b <= gHi && static_cast<size_t>(gHi - b) >= bytes, what);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto *bytes = static_cast<uint8_t *>(aligned_alloc(8, (size + 7) & ~size_t(7)));
    if (size)
        memcpy(bytes, data, size);
    auto *bank = reinterpret_cast<BANKVER5 *>(bytes);
    if (size > 0 && SNDBANKI_check(bank, size) == 0)
    {
        gLo = bytes;
        gHi = bytes + SNDBANKI_hdrsize(bank);
        int n = SNDBANKI_numpatches(bank);
        for (int p = 0; p < n; ++p)
        {
            const TAGGEDPATCH *patch = SNDBANKI_getppatch(bank, p);
            if (patch == nullptr)
                continue;
            const void *stream = patch->bytes + 4;
            bool more = true;
            while (more)
            {
                SNDIPATCHHEADER h;
                more = SNDI_parsetimbre(&stream, &h);
                Check(h.numchan >= 1 && h.numchan <= 6, "channel count");
                Inside(h.pvoltable, 128, "volume table");
                Inside(h.pbendtable, 128, "bend table");
                Inside(h.plfovol, 128, "volume LFO");
                Inside(h.plfopitch, 128, "pitch LFO");
                Inside(h.penvelope, 8u * static_cast<size_t>(h.numenvelopes), "envelope");
                Inside(h.paudioramaddr, 4, "address tag");
                for (int i = 0; i < h.numuserdata; ++i)
                    Inside(h.puserdata[i], static_cast<size_t>(h.userdatasize[i]), "user data");
                for (int c = 0; c < h.numchan; ++c)
                {
                    Inside(h.pcodebookdata[c], 33, "codebook");
                    Inside(h.ploopstatedata[c], 5, "loop context");
                    Inside(h.ptimestretchdata[c], h.timestretchsize[c], "time-stretch data");
                    bool any = (h.rendermode & 0x70C) == 0;
                    bool soft = (h.rendermode & 4) || any;
                    bool dsp = (h.rendermode & 0x308) || any;
                    if (soft || (dsp && c == 0))
                        Check(h.sampleoffset[c] >= 0 && static_cast<size_t>(h.sampleoffset[c]) <= size,
                              "sample offset");
                }
            }
        }
        SNDBANKI_resolve(bank, 0x10000, false);
    }
    free(bytes);
    return 0;
}
