#pragma once
// The front-end engine as the loading chains reach it: the manager, the package stack, objects,
// localisation and the loading-screen package's name.
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/language.h"
