#pragma once
// Builds Plexo interface blocks as the authoring tool lays them out, in the host's byte order:
// the 40-byte header, the function, class and global-variable descriptions (names as offsets
// from the block's start, client lists zero), then the names. Offsets of every field are kept so
// that tests can damage a block.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport
{
struct PlexoEntry
{
    std::string name;
    uint16_t crc;
    int32_t initial = 0; // globals only
};

class PlexoBlockWriter
{
  public:
    uint16_t systemCrc = 0;
    std::vector<PlexoEntry> functions;
    std::vector<PlexoEntry> classes;
    std::vector<PlexoEntry> globals;

    // Offsets of the first description of each kind.
    size_t FunctionAt(size_t i) const { return 40 + 12 * i; }
    size_t ClassAt(size_t i) const { return 40 + 12 * (functions.size() + i); }
    size_t GlobalAt(size_t i) const { return 40 + 12 * (functions.size() + classes.size()) + 16 * i; }

    std::vector<uint8_t> Write() const
    {
        std::vector<uint8_t> b(GlobalAt(globals.size()), 0);
        memcpy(b.data(), "PLXO", 4);
        b[4] = 1;
        b[8] = 4; // the console
        Put16(b, 10, static_cast<uint16_t>(functions.size()));
        Put16(b, 12, static_cast<uint16_t>(classes.size()));
        Put16(b, 14, static_cast<uint16_t>(globals.size()));
        Put16(b, 16, systemCrc);
        std::vector<std::pair<size_t, const PlexoEntry *>> names;
        for (size_t i = 0; i < functions.size(); ++i)
            names.push_back({FunctionAt(i) + 4, &functions[i]}), Put16(b, FunctionAt(i) + 8, functions[i].crc);
        for (size_t i = 0; i < classes.size(); ++i)
            names.push_back({ClassAt(i) + 4, &classes[i]}), Put16(b, ClassAt(i) + 8, classes[i].crc);
        for (size_t i = 0; i < globals.size(); ++i)
        {
            names.push_back({GlobalAt(i) + 8, &globals[i]});
            Put32(b, GlobalAt(i) + 4, static_cast<uint32_t>(globals[i].initial));
            Put16(b, GlobalAt(i) + 12, globals[i].crc);
        }
        for (auto &[field, entry] : names)
        {
            Put32(b, field, static_cast<uint32_t>(b.size()));
            b.insert(b.end(), entry->name.begin(), entry->name.end());
            b.push_back(0);
        }
        while (b.size() % 4)
            b.push_back(0);
        return b;
    }

    static void Put16(std::vector<uint8_t> &b, size_t at, uint16_t v) { memcpy(&b.at(at), &v, 2); }
    static void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v) { memcpy(&b.at(at + 3) - 3, &v, 4); }
};
} // namespace testsupport
