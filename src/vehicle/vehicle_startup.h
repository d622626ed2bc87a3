#pragma once
// The vehicle physics information as start-up calls it (Physics::Info::Init).
#include "vehicle/performance_info.h"
