#pragma once
// The vehicle classes: each the key of its own name, compared with the hash of a vehicle's CLASS
// attribute.
#include "base/string_hash.h"

struct VehicleClass
{
    static const UCrc32 CAR;
    static const UCrc32 SUBMARINE;
    static const UCrc32 CHOPPER;
    static const UCrc32 BIKE;
    static const UCrc32 BOAT;
    static const UCrc32 SNOWMOBILE;
    static const UCrc32 HOVER;
    static const UCrc32 PLANE;
    static const UCrc32 TANK;
    static const UCrc32 TRAILER;
    static const UCrc32 TRAIN;
    static const UCrc32 TRANSPORT;
    static const UCrc32 RC;
    static const UCrc32 TRACTOR;
};
