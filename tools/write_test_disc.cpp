// Writes the player's disc, the whole synthesised world of the test writers, into the folder
// given. With --damage FILE:empty|truncate|flip|invert@OFFSET|cut-section-table|remove it then
// damages one of the disc's files, as the program tests of refused or missing files need: empty
// leaves no bytes, truncate leaves its first 40 bytes, flip inverts 16 bytes from offset 16 (where
// a file's header keeps its sizes and offsets), invert@OFFSET inverts the 8 bytes from OFFSET on,
// cut-section-table gives the last 8 bytes of the file's track-streaming section table (chunk
// 0x34110) to an empty chunk, so that the table ends inside a record while the chunks still walk,
// and remove takes the file, or the folder with all it holds, off the disc.
#include "support/disc_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr long kTruncatedSize = 40;
constexpr long kFlipOffset = 16;
constexpr long kFlipBytes = 16;
constexpr long kInvertBytes = 8;

constexpr uint32_t kSectionTableChunk = 0x34110;

uint32_t ReadWord(const std::vector<unsigned char> &bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

void WriteWord(std::vector<unsigned char> &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// The first top-level section table of the file loses its last 8 bytes to an empty chunk.
bool CutSectionTable(std::vector<unsigned char> &bytes)
{
    for (size_t at = 0; at + 8 <= bytes.size();)
    {
        const uint32_t id = ReadWord(bytes, at), size = ReadWord(bytes, at + 4);
        if (size > bytes.size() - at - 8)
            return false;
        if (id == kSectionTableChunk && size >= 8)
        {
            WriteWord(bytes, at + 4, size - 8);
            WriteWord(bytes, at + 8 + size - 8, 0);
            WriteWord(bytes, at + 8 + size - 4, 0);
            return true;
        }
        at += 8 + size;
    }
    return false;
}

bool Damage(const std::string &disc, const std::string &what, std::string *error)
{
    size_t colon = what.rfind(':');
    std::string how = colon == std::string::npos ? "" : what.substr(colon + 1);
    std::string path = disc + "/" + what.substr(0, colon);
    // invert@OFFSET: the 8 bytes from OFFSET on inverted, as a damaged sector would leave them.
    long invertAt = -1;
    if (how.rfind("invert@", 0) == 0)
    {
        char *end = nullptr;
        invertAt = std::strtol(how.c_str() + 7, &end, 10);
        if (end == how.c_str() + 7 || *end != '\0' || invertAt < 0)
            invertAt = -1;
        else
            how = "invert";
    }
    if (how != "empty" && how != "truncate" && how != "flip" && how != "cut-section-table" && how != "remove" &&
        how != "invert")
    {
        *error = "--damage " + what +
                 ": FILE:empty, FILE:truncate, FILE:flip, FILE:invert@OFFSET, FILE:cut-section-table or FILE:remove";
        return false;
    }
    if (how == "remove")
    {
        std::error_code ec;
        if (std::filesystem::remove_all(path, ec) == 0 || ec)
        {
            *error = "--damage: the disc has no " + path + " to remove";
            return false;
        }
        return true;
    }
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
    {
        *error = "--damage: the disc has no " + path;
        return false;
    }
    std::vector<unsigned char> bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    if (how == "empty")
        bytes.clear();
    if (how == "truncate" && bytes.size() > size_t(kTruncatedSize))
        bytes.resize(kTruncatedSize);
    if (how == "flip")
    {
        for (long i = kFlipOffset; i < kFlipOffset + kFlipBytes && size_t(i) < bytes.size(); ++i)
            bytes[size_t(i)] = static_cast<unsigned char>(~bytes[size_t(i)]);
    }
    if (how == "invert")
    {
        if (size_t(invertAt) + kInvertBytes > bytes.size())
        {
            *error = "--damage: " + path + " ends before byte " + std::to_string(invertAt + kInvertBytes);
            return false;
        }
        for (long i = invertAt; i < invertAt + kInvertBytes; ++i)
            bytes[size_t(i)] = static_cast<unsigned char>(~bytes[size_t(i)]);
    }
    if (how == "cut-section-table" && !CutSectionTable(bytes))
    {
        *error = "--damage: " + path + " has no section table";
        return false;
    }
    file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    if (!ok)
        *error = "cannot write " + path;
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    const char *const usage =
        "usage: citydrive_disc_writer DIR [--damage FILE:empty|truncate|flip|invert@OFFSET|cut-section-table|remove]\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
    {
        fputs(usage, stdout);
        return 0;
    }
    // An option where the folder goes is a mistyped command, not a folder to fill.
    if ((argc != 2 && !(argc == 4 && std::string(argv[2]) == "--damage")) || argv[1][0] == '-')
    {
        fputs(usage, stderr);
        return 2;
    }
    std::string error;
    if (!testsupport::WriteQuickRaceStartupDisc(argv[1], &error) || (argc == 4 && !Damage(argv[1], argv[3], &error)))
    {
        fprintf(stderr, "citydrive_disc_writer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
