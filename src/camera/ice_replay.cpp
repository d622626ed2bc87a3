/*
 * Picks the replay track that suits what the followed car is doing. ChooseGoodCamera goes through
 * the groups twice, first to sum their scores and size a scratch array, then to collect the tracks
 * whose opening shot passes CameraCutIsGood and which were not recently used. One candidate is
 * then drawn at random by weight. The choice leaves through two channels, the returned track and
 * the shared flag bMirrorICEData, so a caller has to take both together. The early null returns
 * leave that flag as it was.
 */
#include "camera/ice_replay.h"

#include "base/bmath.h"
#include "base/string_hash.h"
#include "camera/camera.h"
#include "camera/ice_mover.h"
#include "render/eview.h"

#include <algorithm>
#include <cmath>

int Tweak_ForceICEReplay = 0;

ICETrack *ICEReplay::RecentlyUsedTracks[3] = {nullptr, nullptr, nullptr};
int ICEReplay::nRecentlyUsedIndex = 0;

namespace ICE
{
namespace
{
// Added to a slip score of 0 to 1, this always passes kCertainScore (10), so a standing burnout
// skips both the cut test and the recently-used test.
constexpr float kStandingBurnoutBonus = 10.9999895f;
constexpr float kStandingBurnoutRPM = 3000.0f;

float Clamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

bool NoMirror(const ICEAnchor *)
{
    return false;
}

ReplayCategory MakeCategory(const char *name, const char *camera, float (*score)(const ICEAnchor *),
                            bool (*mirror)(const ICEAnchor *))
{
    return ReplayCategory{name, bStringHash(name), camera, bStringHash(camera), score, mirror};
}

const ReplayCategory *Table()
{
    // Rows stay in the order of eICEReplayCategoryList, because callers index them, and their
    // number must match GetReplayCategoryNumElements.
    static const ReplayCategory table[] = {
        MakeCategory("NOS", "ReplaySpeed", &ReplayNosScore, &NoMirror),
        MakeCategory("Jump", "ReplaySpeed", &ReplayJumpScore, &NoMirror),
        MakeCategory("Speed", "ReplaySpeed", &ReplaySpeedScore, &NoMirror),
        MakeCategory("Corner", "ReplayCorner", &ReplayCornerScore, &ReplayCornerMirror),
        MakeCategory("Burnout", "ReplayBurnout", &ReplayBurnoutScore, &NoMirror),
        MakeCategory("PowerSlide", "ReplaySlide", &ReplayPowerSlideScore, &ReplayPowerSlideMirror),
    };
    return table;
}
} // namespace

int GetReplayCategoryNumElements()
{
    return 6;
}

unsigned int GetReplayCategoryHash(int index)
{
    return index >= 0 && index < GetReplayCategoryNumElements() ? Table()[index].NameHash : 0;
}

const ReplayCategory *GetReplayCategory(unsigned int hash)
{
    for (int i = 0; i < GetReplayCategoryNumElements(); ++i)
        if (Table()[i].NameHash == hash)
            return &Table()[i];
    return nullptr;
}

float GetRecentCurvature(const ICEAnchor *)
{
    return 0.0f;
}

float ReplayNosScore(const ICEAnchor *a)
{
    return a->mIsNosEngaged ? 0.5f + 0.25f * a->mNosPercentageLeft : 0.0f;
}

float ReplayJumpScore(const ICEAnchor *a)
{
    return a->GetUp().z < 0.0f ? 5.0f : 0.0f;
}

float ReplaySpeedScore(const ICEAnchor *a)
{
    if (a->mVelMag <= 10.0f)
        return 0.0f;
    // At half the top speed this gives 0.3 + 0.35 = 0.65; it reaches 1 at top speed.
    return Clamp01(0.3f + 0.7f * a->mVelMag / a->mTopSpeed);
}

float ReplayCornerScore(const ICEAnchor *a)
{
    if (a->mVelMag <= 5.0f)
        return 0.0f;
    return Clamp01(20.0f * std::fabs(GetRecentCurvature(a)));
}

float ReplayBurnoutScore(const ICEAnchor *a)
{
    if (a->mVelMag < -10.0f || a->mVelMag > 20.0f)
        return 0.0f;
    // Slip of 10 or less scores 0, 15 scores 0.5, and 20 or more scores 1.
    const float s = Clamp01(0.1f * a->mForwardSlip - 1.0f);
    if (a->mVelMag < -1.0f || a->mVelMag > 1.0f)
        return s;
    return a->mRPM > kStandingBurnoutRPM ? s + kStandingBurnoutBonus : s;
}

float ReplayPowerSlideScore(const ICEAnchor *a)
{
    if (a->mVelMag <= 4.0f)
        return 0.0f;
    // Slip is in turns, so 360 makes it degrees; the first 5 degrees count for nothing. At 25
    // degrees x is 0.5 and the score 0.6; from 41 degrees it is 1. The added 0.1 lifts the
    // smallest counted slide to kMinScore.
    const float x = (std::fabs(a->mSlipAngle) * 360.0f - 5.0f) * 0.025f;
    return x <= 0.0f ? 0.0f : Clamp01(x + 0.1f);
}

bool ReplayCornerMirror(const ICEAnchor *a)
{
    return GetRecentCurvature(a) < 0.0f;
}

bool ReplayPowerSlideMirror(const ICEAnchor *a)
{
    return a->mSlipAngle < 0.0f;
}
} // namespace ICE

Camera *GetCurrentCamera()
{
    return eGetView(EVIEW_PLAYER1)->GetCamera();
}

namespace
{
constexpr float kCutOpposite = -0.5f;
constexpr float kCutSimilar = 0.866f; // within 30 degrees
constexpr float kCutScaleChange = 0.5f;
constexpr float kMinScore = 0.1f;
constexpr float kCertainScore = 10.0f;

float FovTan(unsigned short fov)
{
    // A full turn is 65536, so this factor also halves the angle: 16384 (90 degrees) gives tan 45
    // = 1.
    return std::tan(static_cast<float>(fov) * (3.14159265f / 65536.0f));
}

bVector3 Unit(const bVector3 &v)
{
    bVector3 out;
    bNormalize(&out, &v);
    return out;
}

bVector3 TurnedBy(const bMatrix4 &m, const bVector3 &v)
{
    // Row 3 is left out because a direction must turn with the matrix but not move with it.
    return bVector3(v.x * m[0].x + v.y * m[1].x + v.z * m[2].x, v.x * m[0].y + v.y * m[1].y + v.z * m[2].y,
                    v.x * m[0].z + v.y * m[1].z + v.z * m[2].z);
}

// The group's category score on the anchor (forced replays add 0.1); below 0.1 it counts as 0.
float CategoryScore(const ICEGroup &group, const ICEAnchor *anchor, const ICE::ReplayCategory **out)
{
    const ICE::ReplayCategory *category = ICE::GetReplayCategory(group.Handle);
    if (out != nullptr)
        *out = category;
    // An unknown handle scores 0, yet under the forced switch it reaches 0.1 and still takes part,
    // unmirrored.
    float s = category != nullptr && category->Score != nullptr ? category->Score(anchor) : 0.0f;
    if (Tweak_ForceICEReplay != 0)
        s += 0.1f;
    return s >= kMinScore ? s : 0.0f;
}

struct Candidate
{
    ICETrack *track;
    float weight;
    bool mirror;
};
} // namespace

bool ICEReplay::CameraCutIsGood(const ICEData *key, float, const ICEAnchor *anchor)
{
    Camera *camera = GetCurrentCamera();
    if (camera == nullptr || key == nullptr || anchor == nullptr)
        return false;
    bMatrix4 car = anchor->mGeomRot;
    // mGeomRot carries no translation, so the position goes in before the inversion; otherwise eye
    // and target would not be relative to the car.
    car[3] = bVector4(anchor->mGeomPos.x, anchor->mGeomPos.y, anchor->mGeomPos.z, 1.0f);
    bMatrix4 toCar;
    bInvertMatrix(&toCar, &car);

    bVector3 eye, target;
    bMulMatrix(&eye, &toCar, camera->GetPosition());
    bMulMatrix(&target, &toCar, camera->GetTarget());
    const bVector3 d0 = Unit(target - eye);
    const bVector3 m0 = Unit(TurnedBy(toCar, *camera->GetVelocityPosition()));

    ICE::Vector3 e0, l0, e1;
    key->GetEye(0, &e0);
    key->GetLook(0, &l0);
    key->GetEye(1, &e1);
    const bVector3 ce0 = ICE::ToB(e0);
    const bVector3 d1 = Unit(ICE::ToB(l0) - ce0);
    const bVector3 m1 = Unit(ICE::ToB(e1) - ce0);

    if (d0.y * d1.y < 0.0f)
        return false; // looking across the car from the other side
    // c is the cosine between the two viewing directions; k compares the live camera's motion with
    // the key's eye path from start to end.
    const float c = bDot(&d0, &d1);
    const float k = bDot(&m0, &m1);
    if (c <= kCutOpposite)
        return false;
    if (c >= kCutSimilar)
    {
        // Distance times the tangent of the half angle is inversely related to the car's size on
        // screen. With a tangent of 1, going from 5 to 12 units gives 0.2 and 0.083, a change of
        // 0.58, which passes; 5 to 8 gives 0.375, which fails. The negated comparison also rejects
        // a NaN.
        const float a = 1.0f / (bLength(&eye) * FovTan(camera->GetFov()));
        const float b = 1.0f / (bLength(&ce0) * FovTan(ConvertLensLengthToFovAngle(key->fLens[0])));
        // The car's size on screen must change by more than half.
        if (!(std::fabs(a - b) / std::max(a, b) > kCutScaleChange))
            return false;
        return k > 0.0f;
    }
    // Views 30 to 90 degrees apart need motion in a similar direction; from 90 up to 120 degrees
    // any motion will do.
    if (c > 0.0f)
        return k > 0.0f;
    return true;
}

ICETrack *ICEReplay::ChooseGoodCamera(const ICEAnchor *anchor, ICEGroup *groups, int count)
{
    if (anchor == nullptr || groups == nullptr || count <= 0)
        return nullptr;
    float total = 0.0f;
    int capacity = 0;
    for (int i = 0; i < count; ++i)
    {
        const float s = CategoryScore(groups[i], anchor, nullptr);
        if (s > 0.0f)
        {
            total += s;
            capacity += groups[i].NumTracks;
        }
    }
    if (!(total > 0.0f) || capacity <= 0)
        return nullptr;

    Candidate *candidates = new Candidate[capacity];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        const ICE::ReplayCategory *category = nullptr;
        const float s = CategoryScore(groups[i], anchor, &category);
        if (s <= 0.0f)
            continue;
        // Marks where this category's candidates begin, so its score can be split among them: 0.6
        // over three tracks is 0.2 each.
        const int first = n;
        for (ICETrack *t = groups[i].TrackList.Head; t != nullptr && n < capacity; t = t->next)
        {
            const ICEData *key = t->GetKey(0);
            if (key == nullptr || key->nType == 0)
                continue;
            const bool mirror = category != nullptr && category->Mirror != nullptr && category->Mirror(anchor);
            // Set during the cut test so that the key is judged under the same flag it would play
            // with, then cleared for the next track.
            bMirrorICEData = mirror;
            if (s >= kCertainScore || (CameraCutIsGood(key, 0.0f, anchor) && !WasRecentlyUsed(t)))
                candidates[n++] = Candidate{t, s, mirror};
            bMirrorICEData = false;
        }
        // A category's chance does not depend on how many of its tracks passed.
        for (int j = first; j < n; ++j)
            candidates[j].weight = s / static_cast<float>(n - first);
    }
    ICETrack *chosen = nullptr;
    if (n > 0)
    {
        // With weights 0.2, 0.2, 0.2 and r = 0.5, two subtractions leave 0.1, which picks the
        // third.
        float r = bRandom(total);
        int pick = 0; // past every candidate (rejected categories still count in total): the first
        for (int j = 0; j < n; ++j)
        {
            if (candidates[j].weight > r)
            {
                pick = j;
                break;
            }
            r -= candidates[j].weight;
        }
        chosen = candidates[pick].track;
        bMirrorICEData = candidates[pick].mirror;
    }
    delete[] candidates;
    return chosen;
}

bool ICEReplay::WasRecentlyUsed(const ICETrack *track)
{
    for (const ICETrack *t : RecentlyUsedTracks)
        if (t != nullptr && t == track)
            return true;
    return false;
}

void ICEReplay::ClearRecentlyUsed()
{
    nRecentlyUsedIndex = 0;
    for (ICETrack *&t : RecentlyUsedTracks)
        t = nullptr;
}
