#pragma once
// Whether a view's camera is in a tunnel (or, with include_overpass non-zero, also under an
// overpass), as the cameras ask it by view id: the tunnel flags of the view's rain
// (track/rain.h). False for a view without rain or outside the view table. Main thread only.

bool AmIinATunnel(int view, int include_overpass);
