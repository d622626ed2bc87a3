// Script text as it arrives from disc: the whole file, tokenised and walked with every typed
// reader. Errors are only recorded; an include names a file this program does not have.
#include "base/bvector.h"
#include "base/vell_script.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 18)
        return 0;
    char *text = static_cast<char *>(malloc(size ? size : 1));
    if (size > 0)
        memcpy(text, data, size);
    {
        VellScript script;
        script.Init("fuzz.txt", text, static_cast<int>(size));
        int turn = 0;
        while (script.GetNextCommand())
        {
            switch (turn++ % 4)
            {
                case 0:
                    script.GetNextArgumentInt();
                    script.GetNextArgumentShort();
                    break;
                case 1:
                {
                    bVector3 v;
                    script.GetNextArgumentVector3(v);
                    break;
                }
                case 2:
                    while (script.GetNextArgumentString())
                    {
                    }
                    break;
                default:
                    script.GetNextArgument();
                    break;
            }
            script.GetPositionName();
        }
    }
    free(text);
    return 0;
}
