#pragma once
// Whether a view's camera is inside a tunnel section, as the cameras ask it (the second argument
// is the kind of test; the cameras pass 1).
// TODO: the world-data subsystem completes this (the tunnel sections and the camera's position
// in them); until then a view is in a tunnel only while SetViewInTunnel says so. Main thread only.

bool AmIinATunnel(int view, int kind);
// Nothing for a view outside the view table.
void SetViewInTunnel(int view, bool inTunnel);
