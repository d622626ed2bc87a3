#include "ai/ai_target.h"

// TODO: the AI-targets work walks its target list here; with no targets there is nothing to track.
void AITarget::TrackAll() {}
