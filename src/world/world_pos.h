#pragma once
// WWorldPos: the face cache of one probe (a wheel, a body's corner, a camera): the world face
// last found under it, whether that face is valid, and the tolerance by which the probe point is
// raised before a search. Lives with its owner; allocated from the small-object allocator.
// TODO: the world height and surface queries complete this (the cached face, the surface, the
// miss and usage counts, FindClosestFace, Update and HeightAtPoint); until then no face is ever
// found, so OnValidFace stays false.
#include "base/fastmem.h"

#include <cstddef>

class WWorldPos
{
  public:
    static constexpr float kDefaultTolerance = 0.025f;

    explicit WWorldPos(float yOffset = kDefaultTolerance) : fYOffset(yOffset) {}

    static void *operator new(std::size_t size) { return gFastMem.Alloc(static_cast<unsigned>(size), "WWorldPos"); }
    static void operator delete(void *pos, std::size_t size)
    {
        gFastMem.Free(pos, static_cast<unsigned>(size), "WWorldPos");
    }

    bool OnValidFace() const { return false; }
    void SetTolerance(float yOffset) { fYOffset = yOffset; }
    float GetTolerance() const { return fYOffset; }

  private:
    float fYOffset; // metres the probe point is raised before a search
};
