#include "base/bprintf.h"

#include "base/blist.h"
#include "host/os_report.h"
#include "host/os_time.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

int EnableReleasePrintf = 0;
float bVSPrintfTime = 0.0f;
int bVSPrintfCount = 0;

namespace
{

// Print locale: decimal point, group separator, group size.
signed char g_locale[3] = {'.', ',', 3};

bool (*UserPutStringFunction)(int channel, const char *text) = nullptr;
bool InUserPutStringFunction = false;

const int kPutCharBufferSize = 128;
char bPutCharBuffer[kPutCharBufferSize];
int bPutCharBufferPos = 0;
int bBufferedTerminalChannel = 0;

// ---------------------------------------------------------------------------------------------
// Output sink

struct Sink
{
    bOutputInfo *info;
    int count;
};

void StuffChar(Sink *sink, char c)
{
    bOutputInfo *info = sink->info;
    if (info->StdOut)
    {
        bBufferedPutChar(c);
        sink->count++;
    }
    else if (sink->count < info->DestStringLen - 1)
    {
        info->DestString[sink->count] = c;
        sink->count++;
    }
}

void StuffStr(Sink *sink, const char *text, int len)
{
    for (int i = 0; i < len; i++)
    {
        StuffChar(sink, text[i]);
    }
}

void StuffRepeat(Sink *sink, char c, int n)
{
    for (int i = 0; i < n; i++)
    {
        StuffChar(sink, c);
    }
}

// ---------------------------------------------------------------------------------------------
// Format state machine: character classes and states of the table-driven printf.

enum CharClass
{
    CH_OTHER,
    CH_PERCENT,
    CH_DOT,
    CH_STAR,
    CH_ZERO,
    CH_DIGIT,
    CH_FLAG,
    CH_SIZE,
    CH_TYPE
};

enum State
{
    ST_NORMAL,
    ST_PERCENT,
    ST_FLAG,
    ST_WIDTH,
    ST_DOT,
    ST_PRECIS,
    ST_SIZE,
    ST_TYPE
};

CharClass ClassOf(char c)
{
    switch (c)
    {
        case '%':
            return CH_PERCENT;
        case '.':
            return CH_DOT;
        case '*':
            return CH_STAR;
        case '0':
            return CH_ZERO;
        case '-':
        case '+':
        case ' ':
        case '#':
        case '$':
            return CH_FLAG;
        case 'h':
        case 'l':
        case 'I':
        case 'F':
        case 'L':
        case 'N':
            return CH_SIZE;
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'b':
        case 'p':
        case 'c':
        case 's':
        case 'n':
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'z':
        case 'v':
        case 'B':
        case 'C':
        case 'S':
        case 't':
        case 'w':
        case 'y':
            return CH_TYPE;
        default:
            return (c >= '1' && c <= '9') ? CH_DIGIT : CH_OTHER;
    }
}

// The next state for a character of class cls read in state st. ST_NORMAL after a specifier
// state means the character is printed as it stands (so "%%" and "%q" print '%' and 'q').
State NextState(CharClass cls, State st)
{
    if (st == ST_NORMAL || st == ST_TYPE)
    {
        return cls == CH_PERCENT ? ST_PERCENT : ST_NORMAL;
    }
    if (cls == CH_TYPE)
    {
        return ST_TYPE;
    }
    if (cls == CH_SIZE)
    {
        return ST_SIZE;
    }
    switch (st)
    {
        case ST_PERCENT:
        case ST_FLAG:
            if (cls == CH_FLAG || cls == CH_ZERO)
                return ST_FLAG;
            if (cls == CH_DIGIT || cls == CH_STAR)
                return ST_WIDTH;
            if (cls == CH_DOT)
                return ST_DOT;
            return ST_NORMAL;
        case ST_WIDTH:
            if (cls == CH_DIGIT || cls == CH_ZERO)
                return ST_WIDTH;
            if (cls == CH_DOT)
                return ST_DOT;
            return ST_NORMAL;
        case ST_DOT:
        case ST_PRECIS:
            if (cls == CH_DIGIT || cls == CH_ZERO || (st == ST_DOT && cls == CH_STAR))
                return ST_PRECIS;
            return ST_NORMAL;
        default:
            return ST_NORMAL;
    }
}

enum Flags
{
    FL_LEFT = 0x01,
    FL_SIGN = 0x02,
    FL_SIGNSP = 0x04,
    FL_ALTERNATE = 0x08,
    FL_LEADZERO = 0x10,
    FL_LOCALE = 0x20,
};

enum ArgSize
{
    SIZE_DEFAULT, // 32 bits
    SIZE_SHORT,
    SIZE_INT64
};

struct Spec
{
    int flags;
    int width;
    int precision; // -1: none given
    ArgSize size;
};

// ---------------------------------------------------------------------------------------------
// Text building: each conversion writes its digits into a small stack buffer.

struct Text
{
    // Room for a 64-bit number in base 2 with separators, or a double's integer digits with
    // separators and a bounded number of fraction digits.
    static const int kSize = 1280;
    char buf[kSize];
    int len = 0;

    void Put(char c)
    {
        if (len < kSize)
            buf[len++] = c;
    }
};

// Fraction digits beyond this are not produced (the text buffer's bound).
const int kMaxFloatPrecision = 512;

// Widths and precisions beyond this are cut to it: no text is that long, and the field
// arithmetic stays far from overflow.
const int kMaxFieldSize = 1 << 20;

char GroupSeparator()
{
    return static_cast<char>(g_locale[1]);
}

int GroupSize()
{
    return g_locale[2];
}

// Adds one to the last digit of text[start, len): 9s turn to 0s and the carry moves left over
// the decimal point and group separators; a carry out of the leading digit makes a new leading
// 1 (with a separator in front of a full leading group when grouping).
void RoundUp(Text *text, int start, bool grouping)
{
    for (int i = text->len - 1; i >= start; i--)
    {
        char c = text->buf[i];
        if (c < '0' || c > '9')
            continue;
        if (c != '9')
        {
            text->buf[i] = static_cast<char>(c + 1);
            return;
        }
        text->buf[i] = '0';
    }
    // Carry out of the leading digit.
    int leadDigits = 0;
    for (int i = start; i < text->len && text->buf[i] >= '0' && text->buf[i] <= '9'; i++)
        leadDigits++;
    bool needSeparator = grouping && GroupSize() > 0 && leadDigits == GroupSize() && start + leadDigits < text->len &&
                         text->buf[start + leadDigits] == GroupSeparator();
    int insert = needSeparator ? 2 : 1;
    if (text->len + insert > Text::kSize)
        return;
    memmove(text->buf + start + insert, text->buf + start, static_cast<size_t>(text->len - start));
    text->buf[start] = '1';
    if (needSeparator)
        text->buf[start + 1] = GroupSeparator();
    text->len += insert;
}

// Appends the digits of value in the given base, at least minDigits of them, grouped by the
// locale when asked.
void PutUnsigned(Text *text, uint64_t value, unsigned base, int minDigits, bool grouping, bool upper)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char tmp[300]; // 128 digits at most, each with a separator
    int n = 0;
    int group = grouping ? GroupSize() : 0;
    int produced = 0;
    while ((value != 0 || produced < minDigits) && n < 298)
    {
        if (group > 0 && produced > 0 && produced % group == 0)
            tmp[n++] = GroupSeparator();
        tmp[n++] = digits[value % base];
        value /= base;
        produced++;
    }
    while (n > 0)
        text->Put(tmp[--n]);
}

// ---------------------------------------------------------------------------------------------
// Conversions

struct Converted
{
    Text text;
    char prefix[3] = {};
    int prefixLen = 0;
    bool zeroFillAllowed = true;
};

void SetSignPrefix(Converted *out, const Spec &spec, bool negative)
{
    if (negative)
        out->prefix[out->prefixLen++] = '-';
    else if (spec.flags & FL_SIGN)
        out->prefix[out->prefixLen++] = '+';
    else if (spec.flags & FL_SIGNSP)
        out->prefix[out->prefixLen++] = ' ';
}

int64_t SignExtend(uint64_t raw, int bits)
{
    if (bits >= 64)
        return static_cast<int64_t>(raw);
    uint64_t sign = uint64_t(1) << (bits - 1);
    uint64_t mask = (uint64_t(1) << bits) - 1;
    raw &= mask;
    return static_cast<int64_t>((raw ^ sign) - sign);
}

void ConvertInteger(Converted *out, const Spec &spec, char type, uint64_t raw, int bits)
{
    bool isSigned = (type == 'd' || type == 'i');
    uint64_t mask = bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
    uint64_t value = raw & mask;
    bool negative = false;
    if (isSigned)
    {
        int64_t s = SignExtend(raw, bits);
        negative = s < 0;
        value = negative ? uint64_t(0) - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
    }
    else if ((type == 'x' || type == 'X' || type == 'p') && spec.width > 0 && spec.width < bits / 4)
    {
        // A negative value whose bits above the field are all ones shows only the field's
        // digits (a negative byte at width 2 prints two digits). The cut never shows more
        // bits than the argument has.
        int keep = 4 * spec.width;
        uint64_t high = static_cast<uint64_t>(SignExtend(raw, bits)) >> keep;
        if (high == (~uint64_t(0) >> keep))
            value &= (uint64_t(1) << keep) - 1;
    }

    unsigned base = 10;
    if (type == 'o')
        base = 8;
    else if (type == 'x' || type == 'X' || type == 'p')
        base = 16;
    else if (type == 'b')
        base = 2;

    int precision = spec.precision;
    if (type == 'p' && precision < 0)
        precision = 8;
    if (precision >= 0)
        out->zeroFillAllowed = false;
    int minDigits = precision < 0 ? 1 : precision;
    if (minDigits > 128)
        minDigits = 128;

    bool grouping = (spec.flags & FL_LOCALE) != 0;
    PutUnsigned(&out->text, value, base, minDigits, grouping, type == 'X' || type == 'p');

    if (type == 'o' && (spec.flags & FL_ALTERNATE) && (out->text.len == 0 || out->text.buf[0] != '0'))
    {
        memmove(out->text.buf + 1, out->text.buf, static_cast<size_t>(out->text.len));
        out->text.buf[0] = '0';
        out->text.len++;
    }
    if ((type == 'x' || type == 'X') && (spec.flags & FL_ALTERNATE) && value != 0)
    {
        out->prefix[out->prefixLen++] = '0';
        out->prefix[out->prefixLen++] = type;
    }
    if (isSigned)
        SetSignPrefix(out, spec, negative);
}

// Infinities and NaNs print as fixed texts; false for a finite value.
bool PutSpecialValue(Text *text, double value)
{
    if (!std::isnan(value) && !std::isinf(value))
        return false;
    // Kept on purpose: positive infinity carries a trailing blank, as texts built with it expect.
    const char *s = std::isnan(value) ? "1.#QNAN" : (value < 0 ? "-1.#INF" : "1.#INF ");
    for (const char *p = s; *p; p++)
        text->Put(*p);
    return true;
}

// Scales a non-zero value into [1, 10) by repeated steps of 0.1 and 10; returns the exponent.
int ScaleToExponent(double *value)
{
    int exponent = 0;
    if (*value == 0.0)
        return 0;
    while (*value >= 1.0)
    {
        *value *= 0.1;
        exponent++;
    }
    while (*value < 1.0)
    {
        *value *= 10.0;
        exponent--;
    }
    return exponent;
}

// Puts the integer digits from the leading place value down to 1 (a single '0' when there are
// none), grouped when asked, and leaves the fraction in *value.
void PutIntegerDigits(Text *text, double *value, bool grouping)
{
    // Place value of the leading digit, as a count of integer digits (0: the place 0.1).
    int intDigits = 1;
    double place = 1.0;
    while (place < *value)
    {
        double next = place * 10.0;
        if (std::isinf(next))
            break;
        place = next;
        intDigits++;
    }
    if (place > *value)
    {
        place /= 10.0;
        intDigits--;
    }

    int group = grouping ? GroupSize() : 0;
    for (int i = 0; i < intDigits; i++)
    {
        int remaining = intDigits - i;
        if (group > 0 && i > 0 && remaining % group == 0)
            text->Put(GroupSeparator());
        double q = *value / place;
        int digit = q >= 9.0 ? 9 : static_cast<int>(q);
        *value -= digit * place;
        if (*value < 0.0)
            *value = 0.0;
        text->Put(static_cast<char>('0' + digit));
        place /= 10.0;
    }
    if (intDigits <= 0)
        text->Put('0');
}

// Puts precision fraction digits of *value (below 1) and leaves the remainder in it.
void PutFractionDigits(Text *text, double *value, int precision)
{
    for (int i = 0; i < precision; i++)
    {
        *value *= 10.0;
        int digit = *value >= 9.0 ? 9 : static_cast<int>(*value);
        *value -= digit;
        text->Put(static_cast<char>('0' + digit));
    }
}

// The letter, the sign and exactly three digits of the exponent.
void PutExponent(Text *text, char type, int exponent)
{
    text->Put((type == 'E' || type == 'G') ? 'E' : 'e');
    text->Put(exponent < 0 ? '-' : '+');
    int e = exponent < 0 ? -exponent : exponent;
    text->Put(static_cast<char>('0' + (e / 100) % 10));
    text->Put(static_cast<char>('0' + (e / 10) % 10));
    text->Put(static_cast<char>('0' + e % 10));
}

// Fixed (f) or exponent (e, E, g, G) notation of a double by place values, with the rounding
// carry done on the text.
void ConvertFloat(Converted *out, const Spec &spec, char type, double value)
{
    Text *text = &out->text;
    if (PutSpecialValue(text, value))
        return;
    bool negative = value < 0;
    if (negative)
        value = -value;
    int precision = spec.precision < 0 ? 3 : std::min(spec.precision, kMaxFloatPrecision);
    bool exponentForm = (type != 'f');
    bool grouping = (spec.flags & FL_LOCALE) != 0;

    int exponent = exponentForm ? ScaleToExponent(&value) : 0;
    int start = text->len;
    PutIntegerDigits(text, &value, grouping);
    if (precision != 0 || (spec.flags & FL_ALTERNATE))
        text->Put(grouping ? static_cast<char>(g_locale[0]) : '.');
    PutFractionDigits(text, &value, precision);
    // The exponent is not adjusted after a carry out of the leading digit (9.9996 gives 10.000e+000).
    if (value * 10.0 >= 5.0)
        RoundUp(text, start, grouping);
    if (exponentForm)
        PutExponent(text, type, exponent);
    SetSignPrefix(out, spec, negative);
}

// Signed 16.16 fixed point in fixed notation.
void ConvertFixed(Converted *out, const Spec &spec, uint32_t raw)
{
    // Negative when the sign bit is set (0x7FFFFFFF, the largest value, stays positive).
    bool negative = raw > 0x7FFFFFFFu;
    if (negative)
        raw = 0u - raw;
    uint32_t integer = raw >> 16;
    uint32_t fraction = raw & 0xFFFFu;
    int precision = spec.precision < 0 ? 2 : spec.precision;
    if (precision > kMaxFloatPrecision)
        precision = kMaxFloatPrecision;
    bool grouping = (spec.flags & FL_LOCALE) != 0;

    Text *text = &out->text;
    int start = text->len;
    PutUnsigned(text, integer, 10, 1, grouping, false);
    if (precision != 0 || fraction != 0 || (spec.flags & FL_ALTERNATE))
        text->Put(grouping ? static_cast<char>(g_locale[0]) : '.');
    for (int i = 0; i < precision; i++)
    {
        fraction *= 10;
        text->Put(static_cast<char>('0' + (fraction >> 16)));
        fraction &= 0xFFFFu;
    }
    if (((fraction * 10) >> 16) >= 5)
        RoundUp(text, start, grouping);
    SetSignPrefix(out, spec, negative);
}

// Lays out prefix and text in the field: blanks before, zeros between or blanks after.
void EmitField(Sink *sink, const Spec &spec, const Converted &conv)
{
    int fill = spec.width - conv.text.len - conv.prefixLen;
    if (fill < 0)
        fill = 0;
    bool left = (spec.flags & FL_LEFT) != 0;
    bool zeros = !left && (spec.flags & FL_LEADZERO) && conv.zeroFillAllowed;
    if (!left && !zeros)
        StuffRepeat(sink, ' ', fill);
    StuffStr(sink, conv.prefix, conv.prefixLen);
    if (zeros)
        StuffRepeat(sink, '0', fill);
    StuffStr(sink, conv.text.buf, conv.text.len);
    if (left)
        StuffRepeat(sink, ' ', fill);
}

// A vector of floats through a pointer argument, each component with the same width and
// precision, no flags, and no fill around the whole.
void EmitVector(Sink *sink, const Spec &spec, int components, const float *v)
{
    if (v == nullptr)
    {
        StuffStr(sink, "(null)", 6);
        return;
    }
    Spec comp = {0, spec.width, spec.precision, SIZE_DEFAULT};
    StuffChar(sink, '[');
    for (int i = 0; i < components; i++)
    {
        if (i > 0)
            StuffChar(sink, ',');
        Converted conv;
        ConvertFloat(&conv, comp, 'f', static_cast<double>(v[i]));
        EmitField(sink, comp, conv);
    }
    StuffChar(sink, ']');
}

uint64_t FetchInteger(va_list *args, ArgSize size, int *bits)
{
    switch (size)
    {
        case SIZE_INT64:
            *bits = 64;
            return static_cast<uint64_t>(va_arg(*args, long long));
        case SIZE_SHORT:
            *bits = 16;
            return static_cast<uint64_t>(static_cast<unsigned int>(va_arg(*args, int)));
        default:
            *bits = 32;
            return static_cast<uint64_t>(static_cast<unsigned int>(va_arg(*args, int)));
    }
}

// Runs one conversion; *fmt points at the conversion letter and may be advanced past extra
// characters it consumes (the component count of 'v').
void Convert(Sink *sink, Spec spec, const char **fmt, va_list *args)
{
    char type = **fmt;
    Converted conv;
    switch (type)
    {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'b':
        {
            int bits = 32;
            uint64_t raw = FetchInteger(args, spec.size, &bits);
            ConvertInteger(&conv, spec, type, raw, bits);
            break;
        }
        case 'p':
        {
            // Game pointers fit 32 bits and print as the 32-bit values they are; a host pointer
            // above 4 GB prints in full.
            uintptr_t p = reinterpret_cast<uintptr_t>(va_arg(*args, void *));
            ConvertInteger(&conv, spec, type, static_cast<uint64_t>(p), p <= UINT32_MAX ? 32 : 64);
            break;
        }
        case 'c':
            conv.text.Put(static_cast<char>(va_arg(*args, int)));
            break;
        case 's':
        {
            const char *s = va_arg(*args, const char *);
            if (s == nullptr)
                s = "(null)";
            int n = 0;
            while (s[n] != '\0' && (spec.precision < 0 || n < spec.precision))
                n++;
            // Strings go straight out rather than through the text buffer (no length bound).
            int fill = spec.width - n;
            if (fill < 0)
                fill = 0;
            bool left = (spec.flags & FL_LEFT) != 0;
            char pad = (!left && (spec.flags & FL_LEADZERO)) ? '0' : ' ';
            if (!left)
                StuffRepeat(sink, pad, fill);
            StuffStr(sink, s, n);
            if (left)
                StuffRepeat(sink, ' ', fill);
            return;
        }
        case 'n':
        {
            int *where = va_arg(*args, int *);
            if (where != nullptr)
                *where = sink->count;
            return;
        }
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            ConvertFloat(&conv, spec, type, va_arg(*args, double));
            break;
        case 'z':
            ConvertFixed(&conv, spec, static_cast<uint32_t>(va_arg(*args, int)));
            break;
        case 'v':
        {
            char count = (*fmt)[1];
            if (count == '\0')
                return;
            (*fmt)++;
            if (count < '2' || count > '4')
                return;
            if (spec.width == 0 && spec.precision < 0)
            {
                spec.width = 8;
                spec.precision = 2;
            }
            EmitVector(sink, spec, count - '0', va_arg(*args, const float *));
            return;
        }
        default:
            // Letters of the conversion class without a conversion of their own print nothing.
            return;
    }
    EmitField(sink, spec, conv);
}

} // namespace

int _bOutput(bOutputInfo *info, const char *fmt, va_list argsIn)
{
    va_list args;
    va_copy(args, argsIn);
    Sink sink = {info, 0};
    if (info->StdOut)
        bBufferedTerminalChannel = info->TerminalChannel;

    State state = ST_NORMAL;
    Spec spec = {};
    for (const char *p = fmt; p != nullptr && *p != '\0'; p++)
    {
        char c = *p;
        CharClass cls = ClassOf(c);
        state = NextState(cls, state);
        switch (state)
        {
            case ST_NORMAL:
                StuffChar(&sink, c);
                break;
            case ST_PERCENT:
                spec = {0, 0, -1, SIZE_DEFAULT};
                break;
            case ST_FLAG:
                switch (c)
                {
                    case '-':
                        spec.flags |= FL_LEFT;
                        break;
                    case '+':
                        spec.flags |= FL_SIGN;
                        break;
                    case ' ':
                        spec.flags |= FL_SIGNSP;
                        break;
                    case '#':
                        spec.flags |= FL_ALTERNATE;
                        break;
                    case '0':
                        spec.flags |= FL_LEADZERO;
                        break;
                    case '$':
                        spec.flags |= FL_LOCALE;
                        break;
                }
                break;
            case ST_WIDTH:
                if (c == '*')
                {
                    spec.width = va_arg(args, int);
                    if (spec.width < 0)
                    {
                        spec.flags |= FL_LEFT;
                        spec.width = spec.width == INT_MIN ? INT_MAX : -spec.width;
                    }
                }
                else
                {
                    spec.width = spec.width * 10 + (c - '0');
                }
                spec.width = std::min(spec.width, kMaxFieldSize);
                break;
            case ST_DOT:
                spec.precision = 0;
                break;
            case ST_PRECIS:
                if (c == '*')
                {
                    spec.precision = va_arg(args, int);
                    if (spec.precision < 0)
                        spec.precision = -1;
                }
                else
                {
                    spec.precision = spec.precision * 10 + (c - '0');
                }
                spec.precision = std::min(spec.precision, kMaxFieldSize);
                break;
            case ST_SIZE:
                if (c == 'h')
                    spec.size = SIZE_SHORT;
                else if (c == 'l')
                    spec.size = SIZE_DEFAULT;
                else if (c == 'I' && p[1] == '6' && p[2] == '4')
                {
                    spec.size = SIZE_INT64;
                    p += 2;
                }
                break;
            case ST_TYPE:
                Convert(&sink, spec, &p, &args);
                break;
            default:
                break;
        }
    }
    va_end(args);

    if (!info->StdOut && info->DestString != nullptr && info->DestStringLen > 0)
        info->DestString[sink.count] = '\0';
    if (info->StdOut)
        bFlushBufferedPutChar();
    return sink.count;
}

bool bScanFormat(const char *fmt, bool (*visit)(const bFormatConversion &conversion, void *context), void *context)
{
    State state = ST_NORMAL;
    bFormatConversion conversion = {};
    for (const char *p = fmt; p != nullptr && *p != '\0'; p++)
    {
        const State before = state;
        state = NextState(ClassOf(*p), state);
        const bool inSpec = before != ST_NORMAL && before != ST_TYPE;
        if (inSpec && state == ST_NORMAL && conversion.stars > 0)
        {
            // Cut short: the stars were still taken.
            conversion.end = static_cast<int>(p - fmt);
            conversion.type = 0;
            if (!visit(conversion, context))
                return false;
        }
        switch (state)
        {
            case ST_PERCENT:
                conversion = {static_cast<int>(p - fmt), 0, 0, 0, false, false, 0};
                break;
            case ST_WIDTH:
            case ST_PRECIS:
                conversion.stars += *p == '*' ? 1 : 0;
                break;
            case ST_SIZE:
                // As _bOutput: the last size letter holds.
                if (*p == 'h' || *p == 'l')
                {
                    conversion.shortSize = *p == 'h';
                    conversion.int64Size = false;
                }
                else if (*p == 'I' && p[1] == '6' && p[2] == '4')
                {
                    conversion.shortSize = false;
                    conversion.int64Size = true;
                    p += 2;
                }
                break;
            case ST_TYPE:
                conversion.type = *p;
                if (*p == 'v' && p[1] != '\0')
                    conversion.count = *++p;
                conversion.end = static_cast<int>(p - fmt) + 1;
                if (!visit(conversion, context))
                    return false;
                break;
            default:
                break;
        }
    }
    if (state != ST_NORMAL && state != ST_TYPE && conversion.stars > 0)
    {
        conversion.end = static_cast<int>(strlen(fmt));
        conversion.type = 0;
        return visit(conversion, context);
    }
    return true;
}

int bVSNPrintf(char *dst, int size, const char *fmt, va_list args)
{
    if (size < 1 || dst == nullptr)
        return 0;
    bOutputInfo info = {dst, size, false, 0};
    return _bOutput(&info, fmt, args);
}

int bSNPrintf(char *dst, int size, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = bVSNPrintf(dst, size, fmt, args);
    va_end(args);
    return n;
}

int bVSPrintf(char *dst, const char *fmt, va_list args)
{
    unsigned int start = bGetTicker();
    bOutputInfo info = {dst, INT_MAX, false, 0};
    int n = _bOutput(&info, fmt, args);
    bVSPrintfTime += bGetTickerDifference(start, bGetTicker());
    bVSPrintfCount++;
    return n;
}

int bSPrintf(char *dst, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int n = bVSPrintf(dst, fmt, args);
    va_end(args);
    return n;
}

int bVPrintf(const char *fmt, va_list args)
{
    bOutputInfo info = {nullptr, 0, true, 0};
    return _bOutput(&info, fmt, args);
}

int bReleasePrintf(const char *fmt, ...)
{
    if (!EnableReleasePrintf)
        return 0;
    va_list args;
    va_start(args, fmt);
    int n = bVPrintf(fmt, args);
    va_end(args);
    return n;
}

void bPrintfSetLocaleInfo(char decimalPoint, char separator, char groupSize)
{
    g_locale[0] = static_cast<signed char>(decimalPoint);
    g_locale[1] = static_cast<signed char>(separator);
    g_locale[2] = static_cast<signed char>(groupSize);
}

void bBufferedPutChar(char c)
{
    bPutCharBuffer[bPutCharBufferPos] = c;
    bPutCharBufferPos = (bPutCharBufferPos + 1) % kPutCharBufferSize;
    if (bPutCharBufferPos == kPutCharBufferSize - 1)
        bFlushBufferedPutChar();
}

void bFlushBufferedPutChar()
{
    if (bPutCharBufferPos == 0)
        return;
    // The text is handed on from a copy: a print from inside the hook refills the buffer.
    char line[kPutCharBufferSize];
    memcpy(line, bPutCharBuffer, static_cast<size_t>(bPutCharBufferPos));
    line[bPutCharBufferPos] = '\0';
    bPutCharBufferPos = 0;
    bReleasePutString(static_cast<char>(bBufferedTerminalChannel), line);
}

void bReleasePutString(char channel, const char *text)
{
    if (!EnableReleasePrintf)
        return;
    if (UserPutStringFunction != nullptr && !InUserPutStringFunction)
    {
        InUserPutStringFunction = true;
        bool taken = UserPutStringFunction(channel, text);
        InUserPutStringFunction = false;
        if (taken)
            return;
    }
    OSReport("%s", text);
}

void bSetUserPutStringFunction(bool (*fn)(int channel, const char *text))
{
    UserPutStringFunction = fn;
}

void bBreak()
{
    // The SDK's panic with an empty file name, line 0 and an empty message.
    OSPanic("", 0, "%s", "");
}

bool bIsValidPointer(void *p, int alignment)
{
    uintptr_t mask = static_cast<uintptr_t>(static_cast<unsigned int>(alignment)) - 1;
    return (reinterpret_cast<uintptr_t>(p) & mask) == 0;
}

void bInitTicker(float) {}

void bQuillInit()
{
    bInitTicker(60000.0f);
}

void bMathTimingTest() {}

bList bTaborServerList;

void bTaborCallASync(const char *, int, const void *, int) {}

int bTaborCallSync(const char *, int, const void *, int, void *, int)
{
    return -5;
}

bool bTaborDoesServerExist(const char *server)
{
    unsigned char reply[4];
    int size = server != nullptr ? static_cast<int>(strlen(server)) + 1 : 0;
    return bTaborCallSync("DRAVEL", 22, server, size, reply, static_cast<int>(sizeof(reply))) >= 0;
}

void bRefreshTweaker()
{
    bTaborCallASync("DRAVEL", 40, nullptr, 0);
}

unsigned int bGetTicker()
{
    return OSGetTick();
}

float bGetTickerDifference(unsigned int start, unsigned int end)
{
    // Microseconds from the tick difference: ticks * 8 / (bus clock / 500,000). The product is
    // formed in 64 bits so that gaps of 2^29 ticks (about 13 s) and more stay right.
    uint64_t ticks = static_cast<uint32_t>(end - start);
    uint64_t microseconds = ticks * 8u / (__OSBusClock / 500000u);
    return static_cast<float>(static_cast<double>(microseconds) * 0.001);
}

float bGetTickerDifference(unsigned int start)
{
    return bGetTickerDifference(start, bGetTicker());
}

int bGetFixTickerDifference(unsigned int start, unsigned int end)
{
    // Beyond 32,767 ms the 16.16 value does not fit: it stays at the largest one.
    double fixed = static_cast<double>(bGetTickerDifference(start, end)) * 65536.0;
    return fixed >= 2147483647.0 ? INT_MAX : static_cast<int>(fixed);
}
