#pragma once
// The reduced frame the loading chains run while they wait.
#include "main/main_loop.h"
