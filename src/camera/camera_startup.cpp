/*
 * Defines TheICEManager and empty bodies, so calling them changes nothing.
 */
#include "camera/camera_startup.h"

ICEManager TheICEManager;

void ICEManager::Init() {}

void ICEManager::Resolve() {}

void CameraAI::Update(float) {}
