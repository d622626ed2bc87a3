#pragma once
// JVXCharacter: a voice of the police radio (a cop, the helicopter, the dispatcher), the actor of
// the speech events it schedules. The speech manager asks it how far it is from the player,
// whether it sees the player, which speaker it is and which simulation object it speaks for.
// TODO: the character and cop voice work completes this (its distance and line of sight kept up
// to date from its car, its speaker id from its call sign); until then whoever makes a voice sets
// these fields. Main thread only.
struct HSIMABLE__;

class JVXCharacter
{
  public:
    virtual ~JVXCharacter() = default;

    float GetDistance() const { return mDistance; } // m to the player
    bool HasLOS() const { return mLOS; }
    int GetSpeakerID() const { return mSpeakerID; } // a SpeakerID, 0 for none
    HSIMABLE__ *GetHandle() const { return mHandle; }

    float mDistance = 0.0f;
    bool mLOS = false;
    int mSpeakerID = 0;
    HSIMABLE__ *mHandle = nullptr;
};
