/*
 * Spins props by rewriting their pivot matrices instead of playing animation data. Init fills in
 * the hashes that Animate matches against a solid, so until it has run the entries hold hash 0.
 * Update turns elapsed world time into an angle per table entry, and Animate applies the stored
 * angle without advancing it, so a model drawn several times in a frame shows the same pose.
 */
#include "track/simple_model_anim.h"

#include "base/bvector.h"
#include "base/string_hash.h"
#include "main/timer.h"
#include "render/ematrix.h"
#include "render/models.h"
#include "render/render_maths.h"

SimpleModelAnimInfo gSimpleSolidHashList[kNumSimpleModelAnims] = {
    {0, SIMPLEMODELANIM_ROTATEY, 50.0f, 0.0f, 0.0f},
    {0, SIMPLEMODELANIM_ROTATEZ, 50.0f, 0.0f, 0.0f},
};

namespace
{
const char *const kSimpleSolidNames[kNumSimpleModelAnims] = {"XO_WINDMILL_BLADE_1B_JG_00", "XB_DONUTSIGNB_1B_BK_00"};
constexpr float kFullTurnDegrees = 360.0f;

float WorldSeconds()
{
    return WorldTimer.GetSeconds();
}

// Converts to 65536 units per turn: 90 degrees becomes 5898240, and dividing by 360 gives 16384.
// The cast to 16 bits drops whole turns, so an angle of 360 or more still maps correctly; the
// product fits an int up to just under 32768 degrees.
unsigned short ToAngle16(float degrees)
{
    const int scaled = static_cast<int>(degrees * 65536.0f);
    return static_cast<unsigned short>(scaled / static_cast<int>(kFullTurnDegrees));
}
} // namespace

void SimpleModelAnim::Init()
{
    for (int i = 0; i < kNumSimpleModelAnims; ++i)
        gSimpleSolidHashList[i].mHash = bStringHash(kSimpleSolidNames[i]);
}

void SimpleModelAnim::Reset()
{
    const float t = WorldSeconds();
    for (SimpleModelAnimInfo &info : gSimpleSolidHashList)
        info.mLastAnimTime = t;
}

void SimpleModelAnim::Update()
{
    const float t = WorldSeconds();
    for (SimpleModelAnimInfo &info : gSimpleSolidHashList)
    {
        info.mRotationAngle += (t - info.mLastAnimTime) * info.mRotationSpeed;
        info.mLastAnimTime = t;
        // One turn is taken off even when a long frame added more; the angle stays in range
        // again from the next update (kept as the game does it).
        if (info.mRotationAngle >= kFullTurnDegrees)
            info.mRotationAngle -= kFullTurnDegrees;
    }
}

void SimpleModelAnim::Animate(eModel *model, eSolid *solid, bMatrix4 *matrix)
{
    if (!model || !solid || !matrix)
        return;
    for (const SimpleModelAnimInfo &info : gSimpleSolidHashList)
    {
        if (info.mHash != solid->NameHash)
            continue;
        bMatrix4 *pivot = model->GetPivotMatrix();
        if (!pivot)
            return;
        // The stored angle is absolute, so the pivot restarts from identity; otherwise each draw
        // would add its turn to the last one.
        eCopyMatrix(pivot, &eMathIdentityMatrix);
        const unsigned short angle = ToAngle16(info.mRotationAngle);
        if (info.mRotationType & SIMPLEMODELANIM_ROTATEX)
            eRotateX(pivot, pivot, angle);
        if (info.mRotationType & SIMPLEMODELANIM_ROTATEY)
            eRotateY(pivot, pivot, angle);
        if (info.mRotationType & SIMPLEMODELANIM_ROTATEZ)
            eRotateZ(pivot, pivot, angle);
        eMulMatrix(matrix, pivot, matrix);
    }
}
