/*
 * Both handlers ignore their chunk and return 0, changing no state.
 */
#include "world/trigger_loader.h"

int LoaderTrigger(bChunk *)
{
    return 0;
}

int UnloaderTrigger(bChunk *)
{
    return 0;
}
