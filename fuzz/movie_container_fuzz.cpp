// A movie file as the movie player streams it from memory: copied into a block of its size, walked
// chunk by chunk, its "MVhd" read and its frames decoded through the MAD codec or the VP6 adapter
// (audio off), with goals that make both codecs skip, every frame given back.
#include "fuzz_check.h"
#include "movie_memory.h"
#include "menus/vidra_av_player.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    fuzz::MovieMemory::Install();
    unsigned char *file = static_cast<unsigned char *>(malloc(size));
    memcpy(file, data, size);
    {
        Vidra::AV_PLAYER player(file, int(size), 64 * 1024, Vidra::AV_PLAYER::SOUND_OFF);
        Vidra::FRAME *held = player.GetFirstFrame(2, 0);
        static const float kGoals[] = {1, 2, 3, 3, 6, 7, 30, 31, 32, 60, 61, 62, 63, 64, 100};
        for (float goal : kGoals)
        {
            Vidra::FRAME *f = player.GetFrame(goal);
            player.ReleaseFrame(held);
            held = f;
            if (!f)
                break;
            const Vidra::PICTURE &p = f->m_Picture;
            if (p.planes[0])
            {
                // Touch the corners of every plane: the picture lies where the frame says.
                volatile uint8_t sink = 0;
                for (int i = 0; i < 3; ++i)
                {
                    int w = i ? p.width / 2 : p.width, h = i ? p.height / 2 : p.height;
                    if (w > 0 && h > 0)
                        sink = sink + p.planes[i][0] + p.planes[i][size_t(h - 1) * p.strides[i] + size_t(w - 1)];
                }
                (void)sink;
            }
        }
        player.ReleaseFrame(held);
    }
    free(file);
    fuzz::Check(fuzz::MovieMemory::sOutstanding == 0, "movie_container", "movie library blocks not given back");
    return 0;
}
