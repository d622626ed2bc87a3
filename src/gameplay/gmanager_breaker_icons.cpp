#include "gameplay/gmanager.h"

// TODO: the pursuit-breaker gameplay work restores the section's breaker icons here; until then no
// section has icons to restore.
void GManager::RestorePursuitBreakerIcons(int) {}
