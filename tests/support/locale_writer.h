/*
 * Grows one byte vector from front to back and returns with Put32 to fill in the offsets and sizes
 * that are known only once later data is placed. Language offsets count from the start of the
 * table, string offsets from the start of their own block.
 */
#pragma once
// Builds locale string tables for tests and fuzz seeds, little-endian as on disc: the header, the
// language offsets, the optional index, then one block per language with its string offsets and
// its 0-terminated 16-bit strings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct LocaleTableWriter
{
    std::vector<std::vector<std::u16string>> languages;
    std::vector<std::pair<uint16_t, uint16_t>> index;
    bool withIndex = false;
    uint16_t languageid = 0;

    // Overwrites four bytes in place, so out must already reach at + 4; it never grows the vector.
    static void Put32(std::vector<unsigned char> &out, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            out[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
    static void Append16(std::vector<unsigned char> &out, uint32_t v)
    {
        out.push_back(static_cast<unsigned char>(v));
        out.push_back(static_cast<unsigned char>(v >> 8));
    }
    static void Append32(std::vector<unsigned char> &out, uint32_t v)
    {
        Append16(out, v & 0xFFFF);
        Append16(out, v >> 16);
    }

    std::vector<unsigned char> Write() const
    {
        std::vector<unsigned char> out;
        // 16 fixed bytes and one 4-byte offset per language: two languages give 24.
        uint32_t headerSize = 16 + 4 * static_cast<uint32_t>(languages.size());
        Append32(out, 0x4C4F4341);
        Append32(out, headerSize);
        Append32(out, withIndex ? 1 : 0);
        Append16(out, static_cast<uint32_t>(languages.size()));
        Append16(out, languageid);
        // Reserves the language offsets as zeros; the loop over the languages fills them in.
        out.resize(headerSize);
        if (withIndex)
        {
            Append32(out, 0x494E4458);
            Append32(out, 16 + 4 * static_cast<uint32_t>(index.size()));
            Append32(out, static_cast<uint32_t>(index.size()));
            Append32(out, 0);
            for (auto [id, string] : index)
            {
                Append16(out, id);
                Append16(out, string);
            }
        }
        for (size_t l = 0; l < languages.size(); l++)
        {
            size_t block = out.size();
            Put32(out, 16 + 4 * l, static_cast<uint32_t>(block));
            const auto &strings = languages[l];
            Append32(out, 0x4C414E47);
            // Holds the place of the block's size, written after its last string.
            Append32(out, 0);
            Append32(out, static_cast<uint32_t>(l));
            Append32(out, static_cast<uint32_t>(strings.size()));
            size_t offsets = out.size();
            out.resize(offsets + 4 * strings.size());
            for (size_t s = 0; s < strings.size(); s++)
            {
                // For the strings "AB" and "C" the first offset is 16 + 2 * 4 = 24, the second 24
                // + 6 = 30, and the block's size comes to 34.
                Put32(out, offsets + 4 * s, static_cast<uint32_t>(out.size() - block));
                for (char16_t ch : strings[s])
                    Append16(out, ch);
                Append16(out, 0);
            }
            Put32(out, block + 4, static_cast<uint32_t>(out.size() - block));
        }
        return out;
    }
};

} // namespace testsupport
