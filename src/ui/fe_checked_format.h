#pragma once
// The checked formatter for localised texts used as formats. A localised text comes from the
// language file on disc, so its conversions cannot be trusted to match what the caller passes:
// FECheckedSNPrintf prints the text with the caller's arguments only when every conversion of
// the text takes the kind of argument the caller passes at that place (no more conversions than
// arguments; fewer are fine), and otherwise copies the text as it stands, so a broken text shows
// and never reads a missing argument or writes through %n. Accepted conversions:
//   Int    (int):          d i u o x X b c, with any flags ("$" groups digits), width, precision
//                          and the 'h', 'l' sizes
//   Float  (double):       f e E g G
//   String (const char *): s
// Never accepted from a text: '*' widths and precisions, "I64", %n, %p, %z, %v and the letters
// that convert nothing. "%%" prints '%'. Formatting is the base library's print engine, bounded by
// the buffer (at most size - 1 characters and a terminator). Texts of kMaxCheckedFormat characters
// or more are copied as they stand. Main thread or any: it keeps no state.
//   FECheckedSNPrintf(buf, sizeof(buf), GetLocalizedString(label), {FEFormatArg::Int(port + 1)});
#include <initializer_list>

struct FEString;

struct FEFormatArg
{
    enum Kind
    {
        kInt,
        kFloat,
        kString,
    };
    Kind kind;
    int i;
    double f;
    const char *s;

    static FEFormatArg Int(int value) { return {kInt, value, 0.0, nullptr}; }
    static FEFormatArg Float(double value) { return {kFloat, 0, value, nullptr}; }
    static FEFormatArg String(const char *value) { return {kString, 0, 0.0, value}; }
};

constexpr int kMaxCheckedFormat = 1024;

// Whether every conversion of format takes the argument of its place.
bool FEIsFormatValidFor(const char *format, const FEFormatArg *args, int numArgs);
// Returns the characters written, terminator excluded; a null format prints the empty text.
int FECheckedSNPrintf(char *buffer, int size, const char *format, const FEFormatArg *args, int numArgs);
inline int FECheckedSNPrintf(char *buffer, int size, const char *format, std::initializer_list<FEFormatArg> args)
{
    return FECheckedSNPrintf(buffer, size, format, args.begin(), static_cast<int>(args.size()));
}
// The checked text printed into a string object as FEPrintf does (the object's buffer bound).
void FECheckedPrintf(FEString *text, const char *format, std::initializer_list<FEFormatArg> args);
// The same into the object of a package: -1 when it is not found, else 0 (a group: every
// string among its descendants).
int FECheckedPrintf(const char *pkg_name, unsigned obj_hash, const char *format,
                    std::initializer_list<FEFormatArg> args);
