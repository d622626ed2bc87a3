#include "cars/cars_startup.h"

void InitStandardModels() {}
