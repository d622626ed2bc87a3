#pragma once
// The console's ROM font on the host: a bitmap font of its own, built into the caller's memory by
// OSInitFont as one sheet of Latin-1 characters (0x20 to 0xFF) in the I4 texture format, which the
// graphics layer draws as a texture. Letters with diacritics are the base letter with its mark;
// characters the font has no picture for draw as the invalid character. Proportional widths.
// OSGetFontTexture reads the font that the last OSInitFont built. Main thread only.
#include "host/os_types.h"

constexpr u16 OS_FONT_ENCODE_ANSI = 0;
constexpr u16 OS_FONT_ENCODE_SJIS = 1;
// Bytes the caller gives OSInitFont for each encoding.
constexpr u32 OS_FONT_SIZE_ANSI = 0x20120;
constexpr u32 OS_FONT_SIZE_SJIS = 0x120F00;

// The font's header, at the start of the memory OSInitFont fills; the width table and the sheet
// image follow it at the offsets given.
struct OSFontHeader
{
    u16 fontType; // OS_FONT_ENCODE_
    u16 firstChar;
    u16 lastChar;
    u16 invalChar; // drawn for characters outside firstChar..lastChar or without a picture
    u16 ascent;    // texels above the baseline
    u16 descent;   // texels below it
    u16 width;     // the widest character
    u16 leading;   // texels from one baseline to the next
    u16 cellWidth;
    u16 cellHeight;
    u32 sheetSize; // bytes of one sheet image
    u16 sheetFormat; // GXTexFmt
    u16 sheetColumn; // cells across a sheet
    u16 sheetRow;    // cells down a sheet
    u16 sheetWidth;  // texels
    u16 sheetHeight;
    u32 widthTable; // offset from the header of one width byte per character
    u32 sheetImage; // offset from the header of the first sheet (32-byte aligned)
};

// The font encoding of the console: always ANSI (Latin-1) on the host.
u16 OSGetFontEncode();
// Builds the font into fontData (OS_FONT_SIZE_ANSI bytes); FALSE for null.
BOOL OSInitFont(OSFontHeader *fontData);
// For the character at string: its sheet, its cell's top-left texel on the sheet and its width
// in texels. Returns the next character. Without a font, *image is null and *width 0.
const char *OSGetFontTexture(const char *string, void **image, s32 *x, s32 *y, s32 *width);
