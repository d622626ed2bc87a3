#pragma once
// The spark sprites drawn after the particles.
// TODO: the spark-effects work completes this; until then there are no sparks to draw.

class XSpriteManager
{
  public:
    void RenderAll() {}
};

inline XSpriteManager NGSpriteManager;
