#pragma once

// The control record of a vehicle, written by its driver (player, AI or cut-scene) through IInput
// and read by the suspension, engine and sound behaviours. Axes 0 to 1; steering -1 full left to
// +1 full right.
struct InputControls
{
    float fBanking;          // flying vehicles; the player's input leaves it 0
    float fSteering;         // -1 to 1
    float fSteeringVertical; // flying vehicles
    float fStrafeVertical;
    float fStrafeHorizontal;
    float fGas;         // 0 to 1
    float fBrake;       // 0 to 1
    float fHandBrake;   // 0 to 1
    bool fActionButton; // game breaker engaged
    bool fNOS;          // nitrous button held
};
