#pragma once
// The track streamer's predicted positions as the cameras feed them: up to two slots (the two
// player cameras) of where the world is to be streamed around next.
// TODO: the track-streaming subsystem completes this (TrackStreamer::ClearStreamingPositions and
// PredictStreamingPosition on TheTrackStreamer, and bStreamingPositionFromICE beside them); until
// then the predictions are only kept here for the streamer to read. Main thread only.
#include "base/bvector.h"

struct CameraStreamingPrediction
{
    bool Valid = false;
    bVector3 Position = bVector3(0.0f, 0.0f, 0.0f);  // world space
    bVector3 Velocity = bVector3(0.0f, 0.0f, 0.0f);  // m/s
    bVector3 Direction = bVector3(0.0f, 0.0f, 0.0f); // unit view direction
    bool FollowingCar = false;                       // the chase camera drives the view
};

constexpr int kNumCameraStreamingSlots = 2;

// Set while a cut-scene's start camera, not the player camera, is where the world streams.
extern bool bStreamingPositionFromICE;

void TrackStreamerClearStreamingPositions();
// Nothing for a slot outside 0..1.
void TrackStreamerPredictStreamingPosition(int slot, const bVector3 *position, const bVector3 *velocity,
                                           const bVector3 *direction, bool followingCar);
const CameraStreamingPrediction &TrackStreamerGetStreamingPrediction(int slot);
