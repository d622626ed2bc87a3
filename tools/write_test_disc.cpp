// Writes the small start-up disc of the test writers, with the quick race on it, into the folder
// given. With --damage FILE:truncate|flip it then damages one of the disc's files, as the program
// tests of refused start-up files need: truncate leaves its first 40 bytes, flip inverts 16 bytes
// from offset 16 (where a file's header keeps its sizes and offsets).
#include "support/disc_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr long kTruncatedSize = 40;
constexpr long kFlipOffset = 16;
constexpr long kFlipBytes = 16;

bool Damage(const std::string &disc, const std::string &what, std::string *error)
{
    size_t colon = what.rfind(':');
    std::string how = colon == std::string::npos ? "" : what.substr(colon + 1);
    std::string path = disc + "/" + what.substr(0, colon);
    if (how != "truncate" && how != "flip")
    {
        *error = "--damage " + what + ": FILE:truncate or FILE:flip";
        return false;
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
    if (how == "truncate" && bytes.size() > size_t(kTruncatedSize))
        bytes.resize(kTruncatedSize);
    if (how == "flip")
    {
        for (long i = kFlipOffset; i < kFlipOffset + kFlipBytes && size_t(i) < bytes.size(); ++i)
            bytes[size_t(i)] = static_cast<unsigned char>(~bytes[size_t(i)]);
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
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--damage"))
    {
        fprintf(stderr, "usage: citydrive_disc_writer DIR [--damage FILE:truncate|flip]\n");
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
