#pragma once
// Car rendering, standard models, the car loader and vehicle damage as start-up calls them.
// TODO: the car loading and rendering work completes these; until then they do nothing.

void InitCarRender();
void InitStandardModels();
void InitCarLoader();
void InitVehicleDamage();
