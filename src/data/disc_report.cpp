/*
 * Reports each skipped disc file once, by keeping a 32-bit key of its name in a table that one
 * lock guards.
 */
#include "data/disc_report.h"

#include "host/os_report.h"

#include <cstdint>
#include <mutex>

namespace
{
// More names than a disc holds are said again rather than lost.
constexpr int kMaxSaidFiles = 256;

// "CARS\A" and "cars/a" give the same key. Different names that happen to share a key count as
// one.
uint32_t NameKey(const char *name)
{
    uint32_t h = 0xFFFFFFFFu;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p != 0; ++p)
    {
        unsigned char c = *p == '\\' ? '/' : *p;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        h = h * 33u + c;
    }
    return h;
}

std::mutex sLock;
uint32_t sSaid[kMaxSaidFiles];
int sNumSaid = 0;

bool FirstTime(uint32_t key)
{
    // One lock covers both search and insert, so two threads cannot both add the same key.
    std::lock_guard<std::mutex> hold(sLock);
    for (int i = 0; i < sNumSaid; ++i)
    {
        if (sSaid[i] == key)
            return false;
    }
    if (sNumSaid < kMaxSaidFiles)
        sSaid[sNumSaid++] = key;
    return true;
}
} // namespace

void DiscReportFileLeftOut(const char *name, const char *why)
{
    if (name == nullptr || !FirstTime(NameKey(name)))
        return;
    OSReport("disc: \"%s\": %s; the game goes on without it\n", name, why != nullptr ? why : "refused");
}

void DiscReportForget()
{
    std::lock_guard<std::mutex> hold(sLock);
    sNumSaid = 0;
}
