#pragma once
// Entry 23 of the older loader table, the triggers' pair. It answers no chunk at all; kept on
// purpose, so that the table keeps its 26 entries in their order.

struct bChunk;

int LoaderTrigger(bChunk *chunk);
int UnloaderTrigger(bChunk *chunk);
