#pragma once
// The front end's flow after an arrest outside a race, as the arrest cut-scene reaches it.
// TODO: the front-end menus complete this (the car-select screen that follows an arrest reads and
// clears the flag); until then the flag is only kept.

class QRCarSelectBustedManager
{
  public:
    // Set when the player was arrested outside a race.
    static inline bool bPlayerJustGotBusted = false;
};
