/*
 * Turns one macro list of actions into an id-to-name table, looked up through a single shared
 * converter, and checks ids at compile time.
 */
#include "input/action_id.h"

#include "base/string_to_number.h"

namespace
{
#define INPUT_ACTION_ENTRY(name) {name, #name},
StringToNumberEntry gActionNames[] = {INPUT_ACTION_IDS(INPUT_ACTION_ENTRY){0, nullptr}};
#undef INPUT_ACTION_ENTRY

// The extra element is the null-named terminator: 138 names give 139.
static_assert(sizeof(gActionNames) / sizeof(gActionNames[0]) == MAX_ACTIONID + 1, "one name per action");
} // namespace

StringToNumber &GameActionConverter()
{
    // Built on the first call, then shared by later ones.
    static StringToNumber converter(gActionNames);
    return converter;
}

const char *getActionIDString(ActionID id)
{
    return GameActionConverter().ConvertNumberToString(static_cast<int>(id));
}

// Joylog stores ids as bare 8-bit numbers, so renumbering would make existing recordings replay
// different actions.
static_assert(GAMEACTION_DEBUGHUMAN1 == 16 && CAMERAACTION_CHANGE == 20 && FRONTENDACTION_BUTTON0 == 37 &&
                  HUDACTION_PAUSEREQUEST == 45 && VOIPACTION_PUSHTOTALK == 52 && DEBUGACTION_TOGGLEDEMOCAMERAS == 80 &&
                  ICEACTION_GRAB_LEFT == 81 && ICEACTION_SHUTTLE_SPEED_INC == 133 && ACTION_EXITAPPLICATION == 134 &&
                  ACTION_PLUGGED == 135 && ACTION_UNPLUGGED == 136 && ACTION_FLUSH == 137 && MAX_ACTIONID == 138,
              "action ids keep their recorded numbers");
