#pragma once
// The world's collision and query layer as start-up calls it.
// TODO: the world-collision work completes this; until then it does nothing.

class WWorld
{
  public:
    static void Init();
};
