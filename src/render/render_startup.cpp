/*
 * Supplies a start-up call with an empty body, so calling it has no effect.
 */
#include "render/render_startup.h"

void MaybePrintUnusedTextures() {}
