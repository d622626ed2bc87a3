#include "physics/scenery_model.h"

// TODO: the scenery-models work sets up and tears down its system here.
void SceneryModel::InitSystem() {}

void SceneryModel::RestoreSystem() {}
