#pragma once
// What the track data tells gameplay when its zones or markers come and go: the gameplay
// manager, when there is one, refreshes the icons placed from them. Main thread only.
void NotifyGameZonesChanged();
void NotifyTrackMarkersChanged();
