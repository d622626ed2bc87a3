#pragma once
// The world's time of day as gameplay sets it (0 to 1 across a day). This platform keeps one
// lighting set for the whole day, so setting it changes nothing; the races still ask for their
// time so that the call stays where the game makes it.
inline void SetCurrentTimeOfDay(float) {}
