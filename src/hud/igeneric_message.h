#pragma once
// The HUD's generic message: a text shown for a moment with its own scripts and icon, over any
// message of lower priority.
// TODO: the in-game interface completes this (the message widget, its package scripts and the
// priority queue); until then it is the interface alone.
#include <cstdint>

enum GenericMessage_Priority
{
    GenericMessage_Priority_5 = 1, // the lowest
    GenericMessage_Priority_4 = 2,
    GenericMessage_Priority_3 = 3,
    GenericMessage_Priority_2 = 4,
    GenericMessage_Priority_1 = 5, // the highest
};

class IGenericMessage
{
  public:
    virtual ~IGenericMessage() = default;
    // Shows text (the HUD keeps at most 63 characters of it) unless a message of higher priority is showing; the
    // scripts and the icon texture are name hashes, 0 for none.
    virtual bool RequestGenericMessage(const char *text, bool flash, uint32_t messageScript, uint32_t iconTexture,
                                       uint32_t iconScript, GenericMessage_Priority priority) = 0;
};
