#include "cars/cars_startup.h"

void InitCarRender() {}

void InitStandardModels() {}
