#pragma once
// UTF-16 text files as the credits reader takes them: the text's characters in either byte order,
// with or without a leading byte-order mark. Line ends are whatever the text holds.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
inline std::vector<uint8_t> UnicodeTextFile(const std::u16string &text, bool bigEndian, bool byteOrderMark)
{
    std::u16string all = byteOrderMark ? u"\uFEFF" + text : text;
    std::vector<uint8_t> bytes;
    for (char16_t c : all)
    {
        const uint8_t low = static_cast<uint8_t>(c & 0xFF);
        const uint8_t high = static_cast<uint8_t>(c >> 8);
        bytes.push_back(bigEndian ? high : low);
        bytes.push_back(bigEndian ? low : high);
    }
    return bytes;
}
} // namespace testsupport
