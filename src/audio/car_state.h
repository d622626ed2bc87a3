#pragma once
// The audio's copies of the vehicles' states: one JVX_CarState per car sound connection and one
// JVX_HeliState per helicopter, listed while they live so that the sound states and the game can
// find a car's sound by the world id of its body. Every car sound state, controller and object
// reads only these. Positions are in render axes (z up); the body matrix's translation is its row
// v3. Main thread only.
// TODO: the sound connections complete these (the per-frame copy of the car's service packet:
// velocities, acceleration, wheels, engine and driveline; the engine description from the upgrade
// levels); until then a state carries what its maker sets: context, world id, vehicle collection,
// body matrix, velocity, health and whether the car is simulated.
#include "attrib/instance.h"
#include "audio/audio_memory.h"
#include "audio/sound_conn.h"
#include "base/bvector.h"
#include "base/utl_listable.h"

struct HSIMABLE__;

class JVX_CarState : public AudioMemBase, public UTL::Collections::Listable<JVX_CarState, 32>
{
  public:
    explicit JVX_CarState(Sound::Context context, unsigned int worldID = 0)
        : Listable(this), mContext(context), mWorldID(worldID)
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
    const bVector4 &GetPosition() const { return mMatrix.v3; }

    bMatrix4 mMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}; // the body's
    bVector3 mVel0 = {0.0f, 0.0f, 0.0f};                                         // m/s
    float mHealth = 1.0f;                                                        // 0 when wrecked
    bool mNosEmptyFlag = false;   // set: the sound plays the empty-nitrous cue
    Attrib::Instance mAttributes; // the car's vehicle collection
    Sound::Context mContext;
    bool mSimUpdating = true; // the car's last service was answered
    bool mAssetsLoaded = false;
    unsigned int mWorldID;
    HSIMABLE__ *mHandle = nullptr;
};

class JVX_HeliState : public AudioMemBase, public UTL::Collections::Listable<JVX_HeliState, 10>
{
  public:
    JVX_HeliState() : Listable(this) {}
    bMatrix4 mMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bVector3 mVel0 = {0.0f, 0.0f, 0.0f}; // m/s
    bool mSimUpdating = true;            // the helicopter's last service was answered
};
