#include "track/scenery_group.h"

unsigned char SceneryGroupEnabledTable[kNumSceneryGroups];
