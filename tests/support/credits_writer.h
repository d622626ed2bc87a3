#pragma once
// The credits file the disc carries for this build's region and language ("CREDITS\UK_ENGLISH.TXT"):
// a little-endian UTF-16 text with its byte-order mark, a few lines, one longer than the 45
// characters a credits line holds, so that it rolls as two lines; capitals, as the title font has.
#include "support/unicode_text_writer.h"

#include <cstdint>
#include <vector>

namespace testsupport
{
constexpr const char *kCreditsFileName = "CREDITS\\UK_ENGLISH.TXT";
// The long line and the two pieces it wraps into.
constexpr const char16_t *kCreditsLongLine = u"STREETS, BUILDINGS AND TRAFFIC DRAWN BY THE CITY TEAM";
constexpr const char16_t *kCreditsLongFirst = u"STREETS, BUILDINGS AND TRAFFIC DRAWN BY THE";
constexpr const char16_t *kCreditsLongSecond = u"CITY TEAM";

inline std::u16string CreditsText()
{
    return std::u16string(u"CITY DRIVE\r\n\r\nPRODUCED BY THE CITY TEAM\r\n") + kCreditsLongLine +
           u"\r\nTHANK YOU FOR PLAYING\r\n";
}

inline std::vector<uint8_t> CreditsFile()
{
    return UnicodeTextFile(CreditsText(), false, true);
}
} // namespace testsupport
