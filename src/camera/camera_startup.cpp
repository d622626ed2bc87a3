#include "camera/camera_startup.h"

ICEManager TheICEManager;

void ICEManager::Init() {}

void CameraAI::Update(float) {}
