#pragma once
// Car rendering, standard models, the car loader and vehicle damage as start-up calls them.
// TODO: the car effect-position work completes InitStandardModels; until then it does nothing.

void InitCarRender();
void InitStandardModels();
void InitCarLoader();
void InitVehicleDamage();
