#pragma once
// SoundAI ("SoundAI"): the police-speech activity, the one current instance, absent when police
// speech is not running. The police AI reads what the speech is about (focus), the pursuits it
// follows and their tuning, and whether it is at high intensity.
// TODO: the speech work builds the activity itself (created by its factory name, listening for
// MUnspawnCop on the port "SoundAI", following the vehicles attached to it and choosing its focus
// and intensity); until then whoever runs police speech makes one and sets these fields.
#include "attrib/attrib_classes.h"
#include "base/utl_listable.h"

class SoundAI : public UTL::Collections::Singleton<SoundAI>
{
  public:
    SoundAI() : UTL::Collections::Singleton<SoundAI>(this) {}
    SoundAI(const SoundAI &) = delete;
    SoundAI &operator=(const SoundAI &) = delete;

    bool IsHighIntensity() const { return mHighIntensity; }

    int mFocus = 0;                           // what the speech is about; 1 and 666 matter to the sirens
    int mPursuitCount = 0;                    // live pursuits it follows
    float mPursuitDuration = 0.0f;            // s of the pursuit it follows
    Attrib::Gen::pursuitlevels mPursuitLevel; // the followed pursuit's level
    bool mHighIntensity = false;
};
