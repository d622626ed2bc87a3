#pragma once
// A view's rain: how overcast the sky is, read by the display frame's shadow and sky colours.
// TODO: the rain work completes this (drops, splashes, wind sway, the weather regions); until
// then only the cloud intensity exists.

class Rain
{
  public:
    float CloudIntensity = 0.0f; // 0 clear to 1 fully overcast
};
