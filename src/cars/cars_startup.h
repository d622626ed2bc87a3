#pragma once
// Car rendering, standard models, the car loader and vehicle damage as start-up calls them.

void InitCarRender();
void InitStandardModels();
void InitCarLoader();
void InitVehicleDamage();
