// Section numbers: split-screen remapping, boundary numbers and names.
#include "base/bprintf.h"
#include "base/bstring.h"
#include "track/track_streamer.h"
#include "track/visible_section.h"

#include <array>

namespace
{
// One row of the mapping, both sides as letter times 100 plus number: 407 (D7) pairs with 1101
// (K1).
struct SectionPair
{
    short OnePlayer;
    short SplitScreen;
};

// Letters count from 1, so 'K' with 1 gives 11 * 100 + 1 = 1101. It is constexpr because the table
// below is built at compile time.
constexpr int SectionNumber(char letter, int n)
{
    return (letter - 'A' + 1) * 100 + n;
}

// Split screen keeps the one-player layout in fewer, merged sections: "K" and "N" collect
// full-detail sections (and their low-detail variants, 40 on), "V" renumbers a few of its own.
constexpr short kGroupKSources[] = {407, 421, 429, 435, 438, 604, 611, 613, 702, 703, 704, 708, 709,
                                    710, 712, 714, 715, 720, 722, 729, 730, 802, 803, 804, 810, 811,
                                    813, 815, 818, 907, 913, 919, 920, 922, 931, 932, 1009, 1010, 1509};
constexpr short kGroupNSources[] = {1604, 1605, 1607, 1610, 1617, 1622, 1633, 1703, 1705, 1710, 1712,
                                    1716, 1723, 1801, 1803, 1804, 1807, 1816, 1818, 1826, 1833};
// Written out pair by pair: the targets count down from 2299, and no variants 40 on are added.
constexpr SectionPair kGroupV[] = {{2201, 2299}, {2204, 2298}, {2206, 2297}, {2214, 2296}, {2219, 2295},
                                   {2222, 2294}, {2259, 2293}, {2271, 2292}, {2270, 2291}};
constexpr int kNumSplitScreenPairs = 2 * std::size(kGroupKSources) + 2 * std::size(kGroupNSources) + std::size(kGroupV);
static_assert(kNumSplitScreenPairs == 129, "the split-screen table has 129 pairs");

// A target number comes from the source's place in its list, so inserting or reordering sources
// renumbers those after it. The second K source, 421, gives 421 to 1102 and 461 to 1142. Returns
// the next free index.
template <size_t N>
constexpr int AddGroup(std::array<SectionPair, kNumSplitScreenPairs> &table, int at, const short (&sources)[N],
                       char letter)
{
    for (size_t m = 1; m <= N; ++m)
    {
        const short s = sources[m - 1];
        table[at++] = {s, static_cast<short>(SectionNumber(letter, static_cast<int>(m)))};
        table[at++] = {static_cast<short>(s + 40), static_cast<short>(SectionNumber(letter, static_cast<int>(m) + 40))};
    }
    return at;
}

constexpr std::array<SectionPair, kNumSplitScreenPairs> MakeSplitScreenTable()
{
    std::array<SectionPair, kNumSplitScreenPairs> table{};
    int at = AddGroup(table, 0, kGroupKSources, 'K');
    at = AddGroup(table, at, kGroupNSources, 'N');
    for (const SectionPair &p : kGroupV)
        table[at++] = p;
    return table;
}

constexpr std::array<SectionPair, kNumSplitScreenPairs> kSplitScreenTable = MakeSplitScreenTable();
static_assert(kSplitScreenTable[0].OnePlayer == 407 && kSplitScreenTable[0].SplitScreen == 1101, "D7 -> K1");
// Index 77 is the last K row: source 39 is 1509, so its variant 1549 becomes 1100 + 39 + 40 =
// 1179.
static_assert(kSplitScreenTable[77].OnePlayer == 1549 && kSplitScreenTable[77].SplitScreen == 1179, "O49 -> K79");

// The reverse mapping, indexed by split-screen number. 0 means no entry, and the number then
// stands for itself.
short OnePlayerNumbers[SECTION_NUMBER_TABLE_BITS];
bool OnePlayerNumbersMade = false;

// Names rotate through four buffers, so a returned name lasts until the fourth call after it.
char SectionNameBuffers[4][16];
int NextSectionNameBuffer = 0;
} // namespace

int Get2PlayerSectionNumber(int sectionNumber, const char *platform)
{
    if (bStrCmp(platform, "PC") == 0)
        return sectionNumber;
    // The Y and X shifts come before the platform test, so they hold on every platform but "PC":
    // 2505 becomes 2305, and 2407 becomes 2107.
    if (GetSectionLetter(sectionNumber) == 'Y')
        return sectionNumber % 100 + SectionNumber('W', 0);
    if (GetSectionLetter(sectionNumber) == 'X')
        return sectionNumber % 100 + SectionNumber('U', 0);
    // Other platforms' tables are not carried: their sections keep their numbers.
    if (bStrCmp(platform, SPLIT_SCREEN_PLATFORM) != 0)
        return sectionNumber;
    for (const SectionPair &p : kSplitScreenTable)
        if (p.OnePlayer == sectionNumber)
            return p.SplitScreen;
    return sectionNumber;
}

int Get2PlayerSectionNumber(int sectionNumber)
{
    return Get2PlayerSectionNumber(sectionNumber, SPLIT_SCREEN_PLATFORM);
}

int Get1PlayerSectionNumber(int sectionNumber, const char *platform)
{
    if (!OnePlayerNumbersMade)
    {
        OnePlayerNumbersMade = true;
        for (int i = 0; i < SECTION_NUMBER_TABLE_BITS; ++i)
        {
            // Inverts the forward mapping by running it over every index. Numbers that map to
            // themselves are left at 0, and a later i would replace an earlier one with the same
            // j.
            const int j = Get2PlayerSectionNumber(i, platform);
            if (j != i && j >= 0 && j < SECTION_NUMBER_TABLE_BITS)
                OnePlayerNumbers[j] = static_cast<short>(i);
        }
    }
    if (sectionNumber < 0 || sectionNumber >= SECTION_NUMBER_TABLE_BITS || OnePlayerNumbers[sectionNumber] == 0)
        return sectionNumber;
    return OnePlayerNumbers[sectionNumber];
}

int GetBoundarySectionNumber(int sectionNumber, const char *platform)
{
    // Back to one-player numbering first, then from the low-detail variant to its full-detail
    // section. With an offset of 40, 1141 becomes 447 and then 407.
    const int m = Get1PlayerSectionNumber(sectionNumber, platform);
    const int n = m % 100;
    if (n >= ScenerySectionLODOffset && n < 2 * ScenerySectionLODOffset)
        return m - ScenerySectionLODOffset;
    return m;
}

char *GetScenerySectionName(char *buffer, int sectionNumber)
{
    // 407 gives 4 + 64, the letter 'D', and then 7: "D7". Zero and negative numbers give "--".
    if (sectionNumber > 0)
        bSPrintf(buffer, "%c%d", sectionNumber / 100 + 64, sectionNumber % 100);
    else
        bStrCpy(buffer, "--");
    return buffer;
}

const char *GetScenerySectionName(int sectionNumber)
{
    char *buffer = SectionNameBuffers[NextSectionNameBuffer];
    NextSectionNameBuffer = (NextSectionNameBuffer + 1) % 4;
    return GetScenerySectionName(buffer, sectionNumber);
}
