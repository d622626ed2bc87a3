#pragma once
// The engine's message queue as packages and objects post to it: script events, button focus
// changes and responses queue messages for the engine to deliver after the update, or hand one
// to the game at once. The UI engine implements it; a package reaches it through the engine that
// last updated it. Main thread only.
#include <cstdint>

struct FEObject;
struct FEPackage;

// A message target is an object or one of these values held in the object pointer (compared as
// a signed, pointer-sized value).
enum FEMessageTarget : intptr_t
{
    FE_MSG_TARGET_ALL_PACKAGES = 0,     // every active package
    FE_MSG_TARGET_GAME = -1,            // the game's NotificationMessage
    FE_MSG_TARGET_ALL_GLOBALS = -2,     // every active package's global responses
    FE_MSG_TARGET_PACKAGE_GLOBALS = -3, // the global responses of the sending package
    FE_MSG_TARGET_PACKAGE = -4,         // the sending package
    FE_MSG_TARGET_SOUND = -5,           // the sound side
    FE_MSG_TARGET_INPUT_SWITCH = -6,    // turns the sending package's input on or off
};

inline FEObject *FEMsgTargetObject(intptr_t target)
{
    return reinterpret_cast<FEObject *>(target);
}

inline intptr_t FEMsgTargetValue(const FEObject *target)
{
    return reinterpret_cast<intptr_t>(target);
}

class FEMessageQueue
{
  public:
    virtual ~FEMessageQueue() = default;
    // Appends a message for delivery after the update; pTo is an object or an FEMessageTarget.
    virtual void QueueMessage(uint32_t MsgID, FEObject *pFrom, FEPackage *pFromPackage, FEObject *pTo,
                              uint32_t ControlMask) = 0;
    // Hands the message to the game now.
    virtual void SendMessageToGame(uint32_t MsgID, FEObject *pFrom, FEPackage *pFromPackage, uint32_t ControlMask) = 0;
};
