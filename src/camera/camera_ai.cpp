#include "camera/camera_ai.h"

namespace
{
IBody *gAvoidables[CameraAI::kMaxAvoidables];
unsigned int gNumAvoidables = 0;
} // namespace

namespace CameraAI
{
void AddAvoidable(IBody *body)
{
    if (body == nullptr || IsAvoidable(body) || gNumAvoidables >= kMaxAvoidables)
        return;
    gAvoidables[gNumAvoidables++] = body;
}

void RemoveAvoidable(IBody *body)
{
    unsigned int kept = 0;
    for (unsigned int i = 0; i < gNumAvoidables; ++i)
        if (gAvoidables[i] != body)
            gAvoidables[kept++] = gAvoidables[i];
    gNumAvoidables = kept;
}

bool IsAvoidable(const IBody *body)
{
    for (unsigned int i = 0; i < gNumAvoidables; ++i)
        if (gAvoidables[i] == body)
            return true;
    return false;
}

unsigned int NumAvoidables()
{
    return gNumAvoidables;
}

IBody *GetAvoidable(unsigned int index)
{
    return index < gNumAvoidables ? gAvoidables[index] : nullptr;
}

void Reset() {}

void MaybeDoPursuitCam(IVehicle *) {}
void MaybeDoTotaledCam(IPlayer *) {}
} // namespace CameraAI
