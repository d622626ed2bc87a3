/*
 * Gives the frame loop's pre-culler service call an empty body.
 */
#include "track/track_startup.h"

void ServicePreculler() {}
