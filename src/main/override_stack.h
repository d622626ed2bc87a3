#pragma once
// Stomper: the variable-override stack. Each mode has a list of typed entries that overwrite game
// variables, saving the old values in a 1024-byte save area so Clear can put them back. Nothing in
// this program applies a mode, so only the reset path runs; restoring never reads past the save
// area. One Stomper (pStomper), created at start-up. Main thread only.
#include <cstdint>

enum eStomperTypes
{
    eSTOMPER_DATA_INT8 = 0,
    eSTOMPER_DATA_INT16 = 1,
    eSTOMPER_DATA_INT32 = 2,
    eSTOMPER_DATA_FLOAT = 3,
    eSTOMPER_FUNCTION_INT = 4,
    eSTOMPER_FUNCTION_FLOAT = 5,
    eSTOMPER_NESTED = 6,
    eSTOMPER_END = 7,
};

enum eStomper
{
    eSTOMPER_NONE = 0,
    eSTOMPER_CARTOON = 1,
    eSTOMPER_WIRE_ORANGE = 2,
    eSTOMPER_NEGATIVE_BLUE_FOG = 3,
    eSTOMPER_NEGATIVE_CREAM_FOG = 4,
    eSTOMPER_FLAT_ORANGE = 5,
    eSTOMPER_BLUE_NIGHT = 6,
    eSTOMPER_MOTION_BLUR = 7,
    eSTOMPER_BLACK_AND_WHITE = 8,
    eSTOMPER_COOL_FOG = 9,
    eSTOMPER_CUTIE_PETOOTIE = 10,
    eSTOMPER_CHROME_CARS = 11,
};

// One override; lists end with eSTOMPER_END. In memory only, so the target is a native pointer.
struct StompEntry
{
    typedef void (*IntSetter)(int, int);
    typedef void (*FloatSetter)(int, float);

    eStomperTypes nType;
    void *pTarget; // the variable, the setter, or the nested list
    union
    {
        int iValue;
        float fValue;
    };

    // Restores this entry from the save area at stack (end bounds it); returns the position after
    // its value, or null when the save area would be overrun.
    unsigned char *Clear(unsigned char *stack, const unsigned char *end) const;
    // Restores every entry of the list that starts here.
    unsigned char *ClearAll(unsigned char *stack, const unsigned char *end) const;
};

class Stomper
{
  public:
    static constexpr int kStackSize = 1024;

    Stomper();
    void Clear();

    bool bEnabled;
    unsigned char pStack[kStackSize];
    eStomper nCurrent;
};

// One entry list for each of the modes 1 to 6 (index 0 unused).
extern const StompEntry *const StomperTable[7];
extern Stomper *pStomper;

void InitStomper();
void ResetRenderEggs();
void ActivateAnyRenderEggs();
