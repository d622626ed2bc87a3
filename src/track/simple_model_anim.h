#pragma once
// Simple animations of world models (spinning, swinging props).
// TODO: the world-model animation work completes this; until then nothing animates.

class SimpleModelAnim
{
  public:
    static void Init() {}
    static void Update() {}
};
