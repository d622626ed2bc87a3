// citydrive_fuzz_seeds DIR [TARGET...]: writes the seeds of every registered target (or of the
// targets named) as DIR/<target>/seed-NNN, replacing what an earlier run left there.
#include "seeds.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
bool Wanted(const char *target, int argc, char **argv)
{
    // argv[1] is the directory, so an argc of 2 means no names were given and every target is
    // wanted.
    if (argc <= 2)
        return true;
    for (int i = 2; i < argc; ++i)
        if (strcmp(argv[i], target) == 0)
            return true;
    return false;
}

bool WriteTarget(const std::filesystem::path &root, const fuzz::RegisteredSeeds &entry)
{
    std::vector<std::vector<uint8_t>> seeds;
    fuzz::WriteSeedsOf(entry, seeds);
    // An empty list fails before the directory is touched, so seeds from an earlier run stay in
    // place.
    if (seeds.empty())
    {
        fprintf(stderr, "fuzz seeds: %s wrote no seeds\n", entry.Target);
        return false;
    }
    std::filesystem::path dir = root / entry.Target;
    std::error_code error;
    // Without this, a target that went from five seeds to three would keep the old seed-003 and
    // seed-004.
    std::filesystem::remove_all(dir, error);
    std::filesystem::create_directories(dir, error);
    if (error)
    {
        fprintf(stderr, "fuzz seeds: cannot make %s: %s\n", dir.c_str(), error.message().c_str());
        return false;
    }
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        char name[32];
        // Three digits is a minimum width: index 7 gives seed-007 and index 1000 gives seed-1000.
        snprintf(name, sizeof(name), "seed-%03zu", i);
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(seeds[i].data()), std::streamsize(seeds[i].size()));
        if (!out)
        {
            fprintf(stderr, "fuzz seeds: cannot write %s\n", (dir / name).c_str());
            return false;
        }
    }
    printf("fuzz seeds: %s: %zu seeds\n", entry.Target, seeds.size());
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s DIR [TARGET...]\n", argv[0]);
        return 2;
    }
    bool ok = true;
    int written = 0;
    for (const fuzz::RegisteredSeeds &entry : fuzz::SeedWriters())
    {
        if (!Wanted(entry.Target, argc, argv))
            continue;
        // WriteTarget stands left of && so that it still runs after an earlier target has failed;
        // one failure is remembered in ok while the rest are written.
        ok = WriteTarget(argv[1], entry) && ok;
        // Counts failed targets too, so zero means that no entry matched.
        ++written;
    }
    if (written == 0)
    {
        fprintf(stderr, "fuzz seeds: no registered target matches\n");
        return 1;
    }
    return ok ? 0 : 1;
}
