#include "track/tunnel.h"

namespace
{
constexpr int kNumViews = 22;
bool gInTunnel[kNumViews] = {};

bool ValidView(int view)
{
    return view >= 0 && view < kNumViews;
}
} // namespace

bool AmIinATunnel(int view, int)
{
    return ValidView(view) && gInTunnel[view];
}

void SetViewInTunnel(int view, bool inTunnel)
{
    if (ValidView(view))
        gInTunnel[view] = inTunnel;
}
