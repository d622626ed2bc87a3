/*
 * Prints a format in two scans over the same conversions. The first only compares each conversion
 * with the argument at its place; the second runs after the first has passed and prints one piece
 * per conversion. Both keep their position in a Walk handed to bScanFormat as the context. The
 * printing callback makes no checks of its own and relies on that order.
 */
#include "ui/fe_checked_format.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "ui/fe_string.h"
#include "ui/feng.h"

#include <cstring>

namespace
{
// The kind of argument a conversion letter takes, or false for one never accepted from a text.
bool KindOf(char type, FEFormatArg::Kind &kind)
{
    // PrintPiece passes exactly an int, a double or a char pointer through variable arguments, so
    // a letter may be listed only under the type the print engine reads for it.
    switch (type)
    {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'b':
        case 'c':
            kind = FEFormatArg::kInt;
            return true;
        case 'f':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            kind = FEFormatArg::kFloat;
            return true;
        case 's':
            kind = FEFormatArg::kString;
            return true;
        default:
            return false;
    }
}

// Built afresh for each scan, because next has to start at 0 both for checking and for printing.
struct Walk
{
    const char *format;
    const FEFormatArg *args;
    int numArgs;
    int next = 0;
    // Printing: the destination, and where the text not yet printed starts.
    char *buffer = nullptr;
    int size = 0;
    int written = 0;
    int printedTo = 0;
};

bool Check(const bFormatConversion &conversion, void *context)
{
    Walk &walk = *static_cast<Walk *>(context);
    FEFormatArg::Kind kind;
    if (conversion.stars > 0 || conversion.int64Size || !KindOf(conversion.type, kind))
        return false;
    // The count is tested first, so args is not indexed past its end.
    if (walk.next >= walk.numArgs || walk.args[walk.next].kind != kind)
        return false;
    ++walk.next;
    return true;
}

// The format from printedTo to end through the print engine, with at most the one argument.
void PrintPiece(Walk &walk, int end, const FEFormatArg *arg)
{
    // Large enough with the terminator, since FEIsFormatValidFor refuses texts of
    // kMaxCheckedFormat characters or more.
    char piece[kMaxCheckedFormat];
    const int length = end - walk.printedTo;
    memcpy(piece, walk.format + walk.printedTo, static_cast<size_t>(length));
    piece[length] = '\0';
    // Advanced before the room test, so the position in the format stays right even when the
    // buffer is full.
    walk.printedTo = end;
    char *at = walk.buffer + walk.written;
    const int room = walk.size - walk.written;
    if (room <= 1)
        return;
    if (!arg)
        walk.written += bSNPrintf(at, room, piece);
    else if (arg->kind == FEFormatArg::kInt)
        walk.written += bSNPrintf(at, room, piece, arg->i);
    else if (arg->kind == FEFormatArg::kFloat)
        walk.written += bSNPrintf(at, room, piece, arg->f);
    else
        walk.written += bSNPrintf(at, room, piece, arg->s);
}

// Each conversion with the text before it: the engine restarts cleanly after a conversion.
bool Print(const bFormatConversion &conversion, void *context)
{
    Walk &walk = *static_cast<Walk *>(context);
    // "Lap %d of %d" is printed as "Lap %d" and then " of %d", each with its own argument.
    PrintPiece(walk, conversion.end, &walk.args[walk.next++]);
    return true;
}
} // namespace

bool FEIsFormatValidFor(const char *format, const FEFormatArg *args, int numArgs)
{
    if (!format || bStrLen(format) >= kMaxCheckedFormat)
        return false;
    Walk walk{format, args, numArgs};
    return bScanFormat(format, &Check, &walk);
}

int FECheckedSNPrintf(char *buffer, int size, const char *format, const FEFormatArg *args, int numArgs)
{
    if (!buffer || size < 1)
        return 0;
    buffer[0] = '\0';
    if (!format)
        return 0;
    if (!FEIsFormatValidFor(format, args, numArgs))
    {
        bSafeStrCpy(buffer, format, size);
        return bStrLen(buffer);
    }
    Walk walk{format, args, numArgs};
    walk.buffer = buffer;
    walk.size = size;
    bScanFormat(format, &Print, &walk);
    // What follows the last conversion, or the whole text if it has none.
    PrintPiece(walk, bStrLen(format), nullptr);
    return walk.written;
}

void FECheckedPrintf(FEString *text, const char *format, std::initializer_list<FEFormatArg> args)
{
    char printed[kMaxCheckedFormat];
    FECheckedSNPrintf(printed, sizeof(printed), format, args);
    FEngSetPrintedText(text, printed);
}

int FECheckedPrintf(const char *pkg_name, unsigned obj_hash, const char *format,
                    std::initializer_list<FEFormatArg> args)
{
    FEObject *object = FEngFindObject(pkg_name, obj_hash);
    if (!object)
        return -1;
    char printed[kMaxCheckedFormat];
    FECheckedSNPrintf(printed, sizeof(printed), format, args);
    FEngSetPrintedText(object, printed);
    return 0;
}
