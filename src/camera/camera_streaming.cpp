/*
 * Stores the latest streaming prediction per slot. A writer clears the slots and then fills those
 * in use; a reader tests Valid, since a cleared slot holds defaults.
 */
#include "camera/camera_streaming.h"

bool bStreamingPositionFromICE = false;

namespace
{
CameraStreamingPrediction gPredictions[kNumCameraStreamingSlots];
} // namespace

void TrackStreamerClearStreamingPositions()
{
    for (CameraStreamingPrediction &p : gPredictions)
        p = CameraStreamingPrediction();
}

void TrackStreamerPredictStreamingPosition(int slot, const bVector3 *position, const bVector3 *velocity,
                                           const bVector3 *direction, bool followingCar)
{
    if (slot < 0 || slot >= kNumCameraStreamingSlots)
        return;
    CameraStreamingPrediction &p = gPredictions[slot];
    p.Valid = true;
    // The values are copied, so the caller may pass pointers to locals.
    p.Position = *position;
    p.Velocity = *velocity;
    p.Direction = *direction;
    p.FollowingCar = followingCar;
}

const CameraStreamingPrediction &TrackStreamerGetStreamingPrediction(int slot)
{
    // Returned for a bad slot, with Valid false; being static, the reference stays usable.
    static const CameraStreamingPrediction none;
    if (slot < 0 || slot >= kNumCameraStreamingSlots)
        return none;
    // Refers to the live slot, so a later clear or prediction shows through it.
    return gPredictions[slot];
}
