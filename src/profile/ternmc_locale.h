#pragma once
// The texts of the card library's guideline messages: a text of the game's message table with
// %1 to %8 filled from typed arguments, made into one of five result buffers used in turn (a
// result stays valid until five more texts have been made). The card worker thread's alone.
#include "profile/ternmc_system.h"

namespace Ternmc
{
class Locale
{
  public:
    static constexpr int kNumBuffers = 5;
    static constexpr int kBufferUnits = 1024; // the terminator included

    static void SetLocaleGetStrCallback(GetStrCallback callback);
    // types: one character an argument, in order: c a character, d a signed integer, p a pointer,
    // s a 16-bit string; any other takes no argument. %k takes argument k: d as decimal digits, s
    // as its units, any other type (or a k past the arguments) as nothing; '"' is dropped. The
    // result is cut to its buffer and terminated; null when the callback has no text.
    static const char16_t *GetString(int id, const char *types, ...);
    static int GetWstrLength(const char16_t *text);

    static GetStrCallback gLocaleCallback;
    static char16_t gTrcMsgBuffer[kNumBuffers][kBufferUnits];
    static int gTrcMsgBufferIndex;
};
} // namespace Ternmc
