#pragma once
// The UI engine's pad and mouse state: per pad the button masks of this frame and the last, and
// how long each bit has been held in UI ticks; the mouse's position, buttons and held times as the
// game reports them. The UI pad bits, their messages and the direction tables that the input
// processing of FEngine reads are here too. Plain values; main thread only.
#include "ui/fe_types.h"

#include <cstdint>

// The 19 UI pad bits.
enum FEPadBits : uint32_t
{
    FEPAD_UP = 0,
    FEPAD_DOWN = 1,
    FEPAD_LEFT = 2,
    FEPAD_RIGHT = 3,
    FEPAD_ACCEPT = 4,
    FEPAD_BACK = 5,
    FEPAD_START = 6,
    FEPAD_LTRIGGER = 7,
    FEPAD_RTRIGGER = 8,
    FEPAD_BUTTON0 = 9, // to FEPAD_BUTTON0 + 9
    FEPAD_NUM_BITS = 19,
};

enum FEButtonMap_Directions
{
    FEBM_Dir_Up = 0,
    FEBM_Dir_UpRight = 1,
    FEBM_Dir_Right = 2,
    FEBM_Dir_DownRight = 3,
    FEBM_Dir_Down = 4,
    FEBM_Dir_DownLeft = 5,
    FEBM_Dir_Left = 6,
    FEBM_Dir_UpLeft = 7,
    FEBM_Num_Directions = 8,
};

enum FEButtonWrapMode : uint32_t
{
    Wrap_None = 0,
    Wrap_Horizontal = 1,
    Wrap_Vertical = 2,
    Wrap_Both = 3,
};

// Press, release and held message IDs by pad bit (0 where a bit has none).
extern const uint32_t PadButtonHash[FEPAD_NUM_BITS];
extern const uint32_t PadReleasedHash[FEPAD_NUM_BITS];
extern const uint32_t PadButtonHeldHash[2]; // left, right trigger
// The message of each direction and its unit vector on screen (y grows downwards).
extern const uint32_t FEDirection_Message[FEBM_Num_Directions];
extern const FEVector2 DirectionVectors[FEBM_Num_Directions];

// A direction entry: one or two pad bits (second 0xFF for none) and the direction they give.
struct FEImpulseDir
{
    uint8_t FirstBit;
    uint8_t SecondBit;
    uint16_t Direction;
};
// Examined in this order: the diagonals before the single directions.
extern const FEImpulseDir ImpulseDir[8];

// The navigation passes: offsets of the origin and the wrap bits a pass needs (pass 0 always runs).
extern const FEVector2 PassOffsets[5];
extern const uint32_t PassWrapMode[5];

constexpr uint32_t FE_MSG_BUTTON_PRESSED = 0x0C407210;  // "BUTTON_PRESSED"
constexpr uint32_t FE_MSG_BUTTON_RELEASED = 0x936A6A7F; // "BUTTON_RELEASED"
constexpr uint32_t FE_MSG_PAD_ACCEPT = 0x406415E3;      // "PAD_ACCEPT"
constexpr uint32_t FE_MSG_PAD_ACCEPT_RELEASED = 0xC12E9E27;

struct FEJoyPad
{
    void Reset();
    // This frame's mask; bits down now and before grow by tDelta, fresh bits start at 0.
    void Update(uint32_t NewMask, uint32_t tDelta);
    bool WasPressed(uint32_t Mask) const { return (CurMask & Mask) == Mask && (LastMask & Mask) != Mask; }
    bool WasHeld(uint32_t Mask) const { return (CurMask & Mask) == Mask && (LastMask & Mask) == Mask; }
    bool WasReleased(uint32_t Mask) const { return (CurMask & Mask) != Mask && (LastMask & Mask) == Mask; }
    // The smallest count among the bits; 0xFFFFFFFF for no bits.
    uint32_t HeldFor(uint32_t Mask) const;
    void DecrementHold(uint32_t Mask, uint32_t Amount);
    bool WasActive() const { return LastMask != 0 || CurMask != 0; }

    uint32_t LastMask = 0;
    uint32_t CurMask = 0;
    uint32_t HeldCount[32] = {};
};

// What the game reports of its mouse.
struct FEMouseInfo
{
    int XPos = 0;
    int YPos = 0;
    int16_t WheelDelta = 0;
    uint16_t ButtonMask = 0; // bit 0 left, bit 1 right
};

struct FEMouse
{
    void Reset() { *this = FEMouse(); }
    void Update(const FEMouseInfo &Info, uint32_t tDelta);
    bool IsDown(uint16_t Mask) const { return (CurMask & Mask) == Mask; }
    bool WasDown(uint16_t Mask) const { return (LastMask & Mask) == Mask; }
    int GetXPos() const { return XPos; }
    int GetYPos() const { return YPos; }
    bool MouseMoved() const { return bMoved; }

    int XPos = 0;
    int YPos = 0;
    int WheelDelta = 0;
    uint16_t LastMask = 0;
    uint16_t CurMask = 0;
    uint32_t HeldCount[3] = {};
    bool bDragging = false; // never set by the engine
    bool bMoved = false;
};
