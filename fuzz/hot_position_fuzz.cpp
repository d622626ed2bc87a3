// Hot-position files as they arrive from disc: the whole text walked for at most five slots;
// every slot past the count read stays cleared.
#include "track/debug_world.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    char *text = static_cast<char *>(malloc(size ? size : 1));
    if (size > 0)
        memcpy(text, data, size);
    SavedHotPosition items[kMaxHotPositions] = {};
    const int count = ParseHotPositionScript("fuzz.HOT", text, static_cast<int>(size), items, kMaxHotPositions);
    if (count < 0 || count > kMaxHotPositions)
        abort();
    for (int i = count; i < kMaxHotPositions; ++i)
        if (items[i].Angle != 0 || items[i].Speed != 0.0f)
            abort();
    free(text);
    return 0;
}
