// A race's glue number list as its vault text holds it: the input is the text (a terminator is
// added), read into tables of every capacity from 1 to 11.
#include "gameplay/g_race_status.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    // malloc: exactly sized for the sanitizer; no game pointers here.
    auto *text = static_cast<char *>(malloc(size + 1));
    memcpy(text, data, size);
    text[size] = '\0';
    for (int capacity = 1; capacity <= GRaceStatus::kMaxCatchUpEntries; ++capacity)
    {
        auto *out = static_cast<float *>(malloc(sizeof(float) * static_cast<size_t>(capacity)));
        const int n = GRaceStatus::ParseArray(text, out, capacity);
        if (n < 0 || n > capacity)
            abort();
        free(out);
    }
    free(text);
    return 0;
}
