#pragma once
// The spark sprites drawn after the particles.
#include "render/spark_effects.h"
