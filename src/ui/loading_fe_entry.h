#pragma once
// The front-end engine as the loading chains reach it: the manager, the package stack, objects,
// localisation and the loading-screen packages.
// TODO: the front-end manager work completes the loading-screen name (the one the fade events
// keep); until then it is always the plain loading screen.
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/language.h"

#include <cstring>

