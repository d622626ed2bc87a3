// Stream chunks ("SCHl" headers, "SCDl" data, others) as a memory request hands them to a sound
// stream: the bytes in a block of exactly their size, queued on a stream of the running library
// (frame clock stopped), held or not, served and pumped until the streaming layer and the player
// have nothing left, then purged. Every chunk must be back with the streaming layer afterwards.
#include "core/threads.h"
#include "data/tern_stream.h"
#include "fuzz_check.h"
#include "host/ax.h"
#include "sound/snd_strm.h"
#include "sound/snd_sys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "snd_stream", what);
}

const int kHeapSize = 256 * 1024;
unsigned char *gHeap;
uint64_t *gMem;
int gStream = -1;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    THREAD_init();
    SNDSYS_hostreset();
    AXHostStopClock(true);
    gHeap = new (std::align_val_t(16)) unsigned char[kHeapSize];
    Snd::Memory::SetHeap(Snd::DEVICE_MAIN, gHeap, kHeapSize);
    Check(Snd::System::Init(0) == Snd::RESULT_OK, "library start");
    SNDPLAYOPTS po;
    SNDplaysetdef(&po);
    int size = SNDSTRM_overhead(4, 16) + 32 * 1024;
    gMem = new uint64_t[static_cast<size_t>(size) / 8 + 1];
    gStream = SNDSTRM_create(&po, 4, 16, gMem, size);
    Check(gStream >= 0, "stream");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > (1u << 16))
        return 0;
    auto *bytes = static_cast<uint8_t *>(malloc(size));
    memcpy(bytes, data, size);
    SNDSTREAMCHANNEL *s = SNDSTRMI_stream(gStream);
    int id = STREAM_queuemem(s->streamhandle, bytes, static_cast<int>(size), SNDSTRM_ENDTAG);
    // Inputs of an odd size are held, as a cut-scene's piece is until its owner starts it.
    const int hold = (size & 1) != 0 ? -1 : 0;
    if (id != 0 && SNDSTRM_queuerequestid(gStream, hold, id) >= 0)
    {
        for (int step = 0; step < 200; ++step)
        {
            SNDSYS_service();
            AXHostPumpFrames(2);
            if (STREAM_state(s->streamhandle) == 0 && STREAM_gettable(s->streamhandle) == 0 &&
                SNDPKTPLAY_framesoutstanding(s->packetinstancehandle) == 0)
                break;
        }
    }
    SNDSTRM_purge(gStream);
    Check(s->streamhandle->stream->bufferusage == 0, "chunks left with the stream");
    for (int i = 0; i < s->mapsize; ++i)
        Check(s->map[i].chunk == nullptr, "packet map entry left");
    free(bytes);
    return 0;
}
