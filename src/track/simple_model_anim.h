#pragma once
// Simple animations of world models: two scenery props (a windmill's blade and a donut sign) that
// spin without animation data. One angle per prop advances from the world time each frame; the
// model drawing asks Animate to turn a model whose solid is one of them before it is drawn. The
// table is static data; nothing is allocated. Main thread only.
#include <cstdint>

class eModel;
struct eSolid;
struct bMatrix4;

enum SimpleModelAnimType
{
    SIMPLEMODELANIM_ROTATEX = 1,
    SIMPLEMODELANIM_ROTATEY = 2,
    SIMPLEMODELANIM_ROTATEZ = 4,
};

struct SimpleModelAnimInfo
{
    uint32_t mHash;       // bStringHash of the solid's name
    int mRotationType;    // SimpleModelAnimType bits
    float mRotationSpeed; // degrees per second
    float mRotationAngle; // degrees, below 360 after each update but a long frame's
    float mLastAnimTime;  // seconds of world time at the last update
};

constexpr int kNumSimpleModelAnims = 2;
extern SimpleModelAnimInfo gSimpleSolidHashList[kNumSimpleModelAnims];

class SimpleModelAnim
{
  public:
    // Computes the two solid name hashes.
    static void Init();
    // The next update counts world time from now (after loads and pauses).
    static void Reset();
    // Advances both angles by the world time since the last update.
    static void Update();
    // When the solid is one of the two: the solid's pivot matrix becomes the prop's rotation and
    // matrix (the caller's per-draw copy of the model's placement) becomes pivot x matrix.
    static void Animate(eModel *model, eSolid *solid, bMatrix4 *matrix);
};
