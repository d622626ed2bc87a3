#pragma once
// A player's settings as the profile keeps them.
// TODO: the profile work completes this (the controller configuration and its attribute keys, the
// camera, gauges and the rest of the saved options); until then only the rumble switch exists.

struct PlayerSettings
{
    bool Rumble = true; // force feedback and pad vibration on
    // Driving aid: 0 gives the racer's yaw control 2.5 more (PlayerSettings::Default sets 1).
    unsigned char Handling = 1;
};
