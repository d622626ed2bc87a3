#include "profile/profile_startup.h"

void InitMemoryCard() {}

void InitFrontendDatabase() {}
