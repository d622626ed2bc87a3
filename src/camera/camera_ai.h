#pragma once
// The bodies the cameras steer around.
// TODO: the camera work completes this (the cameras' avoidance of these bodies, and the snap of
// every camera to its target, Reset, after a car reset); until then the bodies are only kept in a
// list, at most kMaxAvoidables.
class IBody;

namespace CameraAI
{
constexpr unsigned int kMaxAvoidables = 32;

// Nothing when the body is already listed or the list is full.
void AddAvoidable(IBody *body);
// Nothing when the body is not listed.
void RemoveAvoidable(IBody *body);
bool IsAvoidable(const IBody *body);
} // namespace CameraAI
