/*
 * Makes a guideline text by fetching the game's text for an id and copying it with its
 * placeholders filled in. The variable arguments are first read into a small array, so that a text
 * may use them in any order or more than once. Output goes through a bounded writer into the next
 * of the rotating static buffers, which is why calls must not overlap.
 */
#include "profile/ternmc_locale.h"

#include <cstdarg>
#include <cstdint>

namespace Ternmc
{
GetStrCallback Locale::gLocaleCallback = nullptr;
char16_t Locale::gTrcMsgBuffer[Locale::kNumBuffers][Locale::kBufferUnits];
int Locale::gTrcMsgBufferIndex = 0;

namespace
{
constexpr int kMaxArguments = 8;

struct Argument
{
    char type = 0;
    long long number = 0;
    const char16_t *text = nullptr;
};

// Appends while there is room, keeping one unit for the terminator.
struct Writer
{
    char16_t *out;
    int used = 0;
    void Put(char16_t unit)
    {
        // Units past the limit are dropped silently, so a result holds at most 1023 units and its
        // terminator.
        if (used < Locale::kBufferUnits - 1)
            out[used++] = unit;
    }
};

void PutDecimal(Writer &w, long long value)
{
    if (value < 0)
    {
        w.Put(u'-');
        // The values come from int arguments, so negating them in the wider type can't overflow.
        value = -value;
    }
    char16_t digits[24];
    int n = 0;
    // Runs at least once so that 0 prints as "0". Digits come out lowest first: 120 is stored as
    // 0, 2, 1 and written backwards.
    do
    {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        w.Put(digits[--n]);
}
} // namespace

void Locale::SetLocaleGetStrCallback(GetStrCallback callback)
{
    gLocaleCallback = callback;
}

int Locale::GetWstrLength(const char16_t *text)
{
    int n = 0;
    while (text != nullptr && text[n] != 0)
        ++n;
    return n;
}

const char16_t *Locale::GetString(int id, const char *types, ...)
{
    Argument args[kMaxArguments];
    int count = 0;
    va_list list;
    va_start(list, types);
    for (; types != nullptr && types[count] != '\0' && count < kMaxArguments; ++count)
    {
        Argument &a = args[count];
        a.type = types[count];
        // A character is promoted to int when passed through the ellipsis, so both types are read
        // as int.
        if (a.type == 'c' || a.type == 'd')
            a.number = va_arg(list, int);
        else if (a.type == 'p')
            (void)va_arg(list, void *);
        else if (a.type == 's')
            a.text = va_arg(list, const char16_t *);
    }
    va_end(list);

    const char16_t *text = gLocaleCallback ? gLocaleCallback(id) : nullptr;
    if (text == nullptr)
        return nullptr;
    // A buffer is claimed only once a text exists, so a missing text doesn't use one up.
    char16_t *buffer = gTrcMsgBuffer[gTrcMsgBufferIndex];
    gTrcMsgBufferIndex = (gTrcMsgBufferIndex + 1) % kNumBuffers;
    Writer w{buffer};
    for (const char16_t *at = text; *at != 0; ++at)
    {
        // With "d" and the argument 7, "Slot %1" becomes "Slot 7". A percent sign not followed by
        // 1 to 8 is copied as it stands.
        if (*at == u'%' && at[1] >= u'1' && at[1] <= u'8')
        {
            int k = at[1] - u'1';
            ++at;
            if (k >= count)
                continue;
            if (args[k].type == 'd')
                PutDecimal(w, args[k].number);
            else if (args[k].type == 's')
                for (const char16_t *s = args[k].text; s != nullptr && *s != 0; ++s)
                    w.Put(*s);
            continue;
        }
        if (*at != u'"')
            w.Put(*at);
    }
    buffer[w.used] = 0;
    return buffer;
}
} // namespace Ternmc
