#pragma once
// The world-query singleton as the region load and unload reach it.
// TODO: the world-collision subsystem completes this (the query state, and SimSurface::InitSystem
// once the attribute data is present); until then Init makes the singleton and Close clears it.

class WWorld
{
  public:
    static void Init()
    {
        static WWorld world;
        fgWorld = &world;
    }
    void Close() { fgWorld = nullptr; }

    static inline WWorld *fgWorld = nullptr;
};
