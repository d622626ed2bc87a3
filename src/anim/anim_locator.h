#pragma once
// CAnimLocator: the cut-scene origin the cut-scene activity sets (a world position and a 16-bit
// heading, 65536 to a turn) and the rotation and translation that place a scene there, the origin
// dropped onto the ground below it. ANIM_GetWorldHeight finds that ground. Main thread only.
#include "base/bvector.h"
#include "base/umath.h"

struct WCollisionTri;

extern bVector3 gNISSceneOrigin;
extern unsigned short gNISSceneAngle;

class CAnimLocator
{
  public:
    static void SetAnimOriginPosition(const bVector3 &position, unsigned short angle);
    // The origin, or the zero position and angle 0 without useOrigin; always true.
    static bool GetAnimOriginPosition(bVector3 &position, unsigned short &angle, bool useOrigin);
    // translation: the origin on the ground; rotation: about z by (angle - a quarter turn) with
    // useOrigin, else identity. Always true.
    static bool GetInitialAnimMatricies(bMatrix4 &rotation, bMatrix4 &translation, bool useOrigin);
};

// The ground under a point (simulation axes, y up): height and upward normal (y at most 0.9999);
// false (outputs unchanged) when neither a face below nor a hit above is found.
bool ANIM_GetWorldHeight(const UMath::Vector3 &point, float &height, UMath::Vector3 &normal);
// The upward unit normal of a collision face as the ground search takes it: (0, 1, 0) for a face
// not marked valid or a degenerate one, y limited to 0.9999.
UMath::Vector3 ANIM_GroundFaceNormal(const WCollisionTri &face, bool valid);
