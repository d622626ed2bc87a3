#include "camera/ice_manager.h"

ICEManager TheICEManager;

// TODO: the cinematic camera work allocates the four group arrays and the shake group here.
void ICEManager::Init() {}

void ICEManager::Resolve() {}

// TODO: the cinematic camera work answers from the pending generic request and its track; until
// then no generic track is ever requested.
bool ICEManager::IsGenericCameraPlaying() const
{
    return false;
}
