#include "support/memcard_disc_writer.h"

#include "support/locale_writer.h"

#include <cstdio>
#include <filesystem>

namespace testsupport
{
namespace
{
bool WriteBytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes, std::string *error)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    FILE *f = fopen(path.c_str(), "wb");
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && fclose(f) != 0)
        ok = false;
    if (!ok && error != nullptr)
        *error = "cannot write " + path.string();
    return ok;
}
} // namespace

std::vector<uint8_t> MemcardImageTexels(int width, int height)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(width * height * 2));
    // Texels are stored tile by tile (4 x 4); each tile is one colour, the colours alternating.
    const int tiles = (width / 4) * (height / 4);
    for (int tile = 0; tile < tiles; ++tile)
        for (int texel = 0; texel < 16; ++texel)
        {
            const uint16_t colour = tile % 2 == 0 ? kMemcardTexelA : kMemcardTexelB;
            out.push_back(uint8_t(colour >> 8));
            out.push_back(uint8_t(colour));
        }
    return out;
}

std::vector<uint8_t> MemcardLocaleTable()
{
    LocaleTableWriter writer;
    writer.languages.resize(1);
    for (int id = 0; id < kMemcardTextCount; ++id)
    {
        const std::string text = "Memory Card (Slot %1) message " + std::to_string(id) + ".";
        writer.languages[0].push_back(std::u16string(text.begin(), text.end()));
    }
    std::vector<unsigned char> table = writer.Write();
    return std::vector<uint8_t>(table.begin(), table.end());
}

bool WriteMemcardDiscFiles(const std::string &dir, std::string *error)
{
    const std::filesystem::path root = std::filesystem::path(dir) / "memcard";
    return WriteBytes(root / "icon1.raw", MemcardImageTexels(32, 32), error) &&
           WriteBytes(root / "banner.raw", MemcardImageTexels(96, 32), error) &&
           WriteBytes(root / "LOCALE_ENGLISH.loc", MemcardLocaleTable(), error);
}
} // namespace testsupport
