#include "camera/camera.h"

#include <cstring>

int Camera::StopUpdating = 0;

namespace
{
CameraParams StartKey()
{
    CameraParams key;
    std::memset(&key, 0, sizeof(key));
    key.Matrix[0][0] = key.Matrix[1][1] = key.Matrix[2][2] = key.Matrix[3][3] = 1.0f;
    key.Direction = bVector3(0.0f, 0.0f, 1.0f);
    return key;
}
} // namespace

Camera::Camera() : CurrentKey(StartKey()), PreviousKey(StartKey()), VelocityKey(StartKey())
{
    VelocityKey.Direction = bVector3(0.0f, 0.0f, 0.0f);
}

void Camera::UpdateAll(float) {}

void Camera::SetCameraMatrix(const bMatrix4 &m, float elapsed)
{
    if (StopUpdating)
        return;
    PreviousKey = CurrentKey;
    CurrentKey.Matrix = m;
    // m = T(-eye) x R with R orthonormal: row 3 is -eye x R, so eye = -(row 3) x transpose(R);
    // the view direction is R's third column.
    for (int i = 0; i < 3; ++i)
    {
        CurrentKey.Position[i] = -(m[3][0] * m[i][0] + m[3][1] * m[i][1] + m[3][2] * m[i][2]);
        CurrentKey.Direction[i] = m[i][2];
    }
    CurrentKey.Target = CurrentKey.Position + CurrentKey.Direction * CurrentKey.TargetDistance;
    if (elapsed > 0.0f)
        VelocityKey.Position = (CurrentKey.Position - PreviousKey.Position) * (1.0f / elapsed);
}
