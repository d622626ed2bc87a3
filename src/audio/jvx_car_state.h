#pragma once
// JVX_CarState: the audio's copy of one car's state, listed while it lives (room for 10, in
// creation order) so the game can find a car's sound by the world id of its body. Main thread
// only.
// TODO: the sound connections and audio car state work fills the rest of the state from the car's
// sound connection every frame; until then a state holds only the car's world id and the
// empty-nitrous cue.
#include "base/utl_listable.h"

struct JVX_CarState : public UTL::Collections::Listable<JVX_CarState, 10>
{
    explicit JVX_CarState(unsigned int worldID) : UTL::Collections::Listable<JVX_CarState, 10>(this), mWorldID(worldID)
    {
    }

    // The first listed state of that world id, or null.
    static JVX_CarState *Find(unsigned int worldID)
    {
        for (JVX_CarState *state : GetList())
            if (state->mWorldID == worldID)
                return state;
        return nullptr;
    }

    unsigned int mWorldID;
    bool mNosEmptyFlag = false; // set: the sound plays the empty-nitrous cue
};
