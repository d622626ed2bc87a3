#pragma once
// The arrest cut-scene choice: one of the arrest scenes by the player's heat level and a draw of
// the shared default generator, and the spot on the road beside the player's car where it plays.
// CAnimChooser names the kinds of cut-scene. Main thread only.
namespace UMath
{
struct Vector3;
}

class CAnimChooser
{
  public:
    enum eType
    {
        Intro = 0,
        Arrest = 1,
        Ending = 2,
        World = 3,
        Moment = 4,
        MaxTypes = 5,
    };
    enum eTrackDirection
    {
        NoDir = 0,
        ForwardDir = 1,
        BackwardDir = 2,
        MaxTrackDirections = 3,
    };
    virtual ~CAnimChooser() {}
};
extern CAnimChooser TheAnimChooser;

// The scene of a heat level (truncated) and a draw r from 0 to 7: heats 0 and 1 share the first
// row, 2 and 3 have their own, every other heat (higher or negative) the last.
const char *ArrestSceneName(int heat, int r);
// Copies the chosen scene name (at most capacity bytes, always terminated when capacity > 0)
// and gives camera track 0. The heat is the first player car's, 0 without one.
void ChooseArrestAnimation(int *cameraTrack, char *name, int capacity);
// The middle of the road beside the first player car (simulation axes) and the heading the scene
// faces (turns); false without a player car or a road under it (position is then the car's).
bool ChooseArrestLocation(UMath::Vector3 &position, float &heading);
