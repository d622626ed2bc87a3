#pragma once
// The prop spawners as start-up calls them.
// TODO: the prop-spawner work completes this; until then it does nothing.

class SmokeableSpawner
{
  public:
    static void Init();
};
