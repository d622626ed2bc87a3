/*
 * Trains a small neural-network colour quantiser on four-channel pictures and checks its palette,
 * its search and its refusal of bad sizes. A full run is initnet, learn, unbiasnet, then inxbuild
 * before inxsearch, all working on one global network. Tests that need the palette copy it before
 * inxbuild, because that step reorders the neurons while the search goes on answering their
 * trained indices.
 */
#include "cars/colour_quantiser.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace
{
using Colour = std::array<int, 4>;

// Four bytes a pixel, channels 0 to 3 in order, so 998 pixels make 3,992 bytes. That byte count,
// not the pixel count, is the length initnet takes.
std::vector<unsigned char> Picture(int pixels, Colour fill)
{
    std::vector<unsigned char> p(static_cast<size_t>(pixels) * 4);
    for (int i = 0; i < pixels; ++i)
        for (int k = 0; k < 4; ++k)
            p[size_t(i) * 4 + k] = static_cast<unsigned char>(fill[k]);
    return p;
}

// The picture must already hold the pixel: pixel 491 overwrites bytes 1,964 to 1,967.
void Put(std::vector<unsigned char> &p, int pixel, Colour c)
{
    for (int k = 0; k < 4; ++k)
        p[size_t(pixel) * 4 + k] = static_cast<unsigned char>(c[k]);
}

// nqGetPaletteEntry hands the channels back in the order 2, 1, 0, 3; the swapped arguments restore
// 0 to 3, so an entry compares directly with a picture's colour.
Colour Entry(int i)
{
    unsigned char c0, c1, c2, c3;
    nqGetPaletteEntry(i, c2, c1, c0, c3);
    return {c0, c1, c2, c3};
}

// The largest difference in a single channel, not the sum: {255, 0, 255, 0} and {250, 3, 255, 0}
// are 5 apart.
int Far(const Colour &a, const Colour &b)
{
    int d = 0;
    for (int k = 0; k < 4; ++k)
        d = std::max(d, std::abs(a[k] - b[k]));
    return d;
}

// The quantiser's state is global: every test leaves it refused.
class ColourQuantiser : public testing::Test
{
  protected:
    // learn takes no picture, so the quantiser keeps the address given to initnet, and the test's
    // vector is gone by the next test. The refused size 0 leaves the later steps inert.
    void TearDown() override { initnet(nullptr, 0, 0, 1); }
};

TEST_F(ColourQuantiser, SampleStepSkipsPrimesThatDivideTheLength)
{
    struct Case
    {
        int length, step;
    };
    // Lengths are in bytes and steps are whole pixels of four bytes. The primes are tried in the
    // order 499, 491, 487, and 503 is the answer once all three divide the length.
    const Case cases[] = {
        {4 * 1000, 4 * 499},
        {4 * 499 * 2, 4 * 491},
        {499 * 491, 4 * 487},
        {499 * 491 * 487, 4 * 503},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nqSampleStep(c.length), c.step) << c.length;
}

// Two samples: pixel 0 and the pixel one step on. With the length a multiple of 499 that is pixel
// 491, whose colour the network then holds; pixel 499's colour it does not.
TEST_F(ColourQuantiser, LengthMultipleOf499LearnsAtStep491)
{
    const Colour at491 = {255, 0, 255, 0}, at499 = {0, 255, 0, 255};
    std::vector<unsigned char> p = Picture(998, {0, 0, 0, 0});
    Put(p, 491, at491);
    Put(p, 499, at499);
    // A sample factor of 499 over 998 pixels gives the two samples.
    ASSERT_TRUE(initnet(p.data(), static_cast<int>(p.size()), 250, 499));
    learn();
    unbiasnet();
    std::vector<Colour> palette;
    for (int i = 0; i < 250; ++i)
        palette.push_back(Entry(i));
    // 255 is the furthest two byte colours can be by Far, so any entry can lower it.
    int near491 = 255, near499 = 255;
    for (const Colour &c : palette)
    {
        near491 = std::min(near491, Far(c, at491));
        near499 = std::min(near499, Far(c, at499));
    }
    EXPECT_LE(near491, 8);
    EXPECT_GT(near499, 64);
    inxbuild();
    const int found = inxsearch(at491[0], at491[1], at491[2], at491[3]);
    ASSERT_GE(found, 0);
    EXPECT_LE(Far(palette[size_t(found)], at491), 8);
}

// One sample of a colour off the grey line: below 16 neurons only the winner moves.
TEST_F(ColourQuantiser, NeighbourhoodOnlyFrom16Neurons)
{
    for (int size : {15, 16})
    {
        std::vector<unsigned char> p = Picture(1, {255, 0, 255, 0});
        ASSERT_TRUE(initnet(p.data(), 4, size, 1));
        learn();
        unbiasnet();
        int moved = 0;
        for (int i = 0; i < size; ++i)
        {
            // The untrained neuron's grey, with both divisions rounding down: neuron 3 starts at
            // 768 >> 4 = 48 of 16 neurons and at 819 >> 4 = 51 of 15.
            const int grey = (i * 4096 / size) >> 4;
            moved += Entry(i) != Colour{grey, grey, grey, grey};
        }
        if (size == 15)
            EXPECT_EQ(moved, 1) << "the winner alone";
        else
            EXPECT_GT(moved, 1) << "the winner and its neighbours";
    }
}

TEST_F(ColourQuantiser, SearchFindsAnExactNeuronByItsIndexBeforeSorting)
{
    // Four colours, each the whole picture in turn, so that training leaves them exact.
    const Colour colours[] = {{200, 10, 30, 255}, {5, 250, 60, 128}, {90, 90, 200, 0}, {20, 140, 10, 64}};
    std::vector<unsigned char> p;
    for (const Colour &c : colours)
        for (int n = 0; n < 500; ++n)
            p.insert(p.end(), {static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                               static_cast<unsigned char>(c[2]), static_cast<unsigned char>(c[3])});
    ASSERT_TRUE(initnet(p.data(), static_cast<int>(p.size()), 8, 1));
    learn();
    unbiasnet();
    // Copied before inxbuild sorts the network; afterwards Entry(i) would read whichever neuron
    // had been sorted into place i.
    std::vector<Colour> palette;
    for (int i = 0; i < 8; ++i)
        palette.push_back(Entry(i));
    inxbuild();
    for (int i = 0; i < 8; ++i)
    {
        const Colour &c = palette[size_t(i)];
        const int found = inxsearch(c[0], c[1], c[2], c[3]);
        ASSERT_GE(found, 0);
        EXPECT_EQ(palette[size_t(found)], c) << "neuron " << i;
    }
    // After sorting, neurons are in channel-1 order but the search still answers trained indices.
    for (int i = 1; i < 8; ++i)
        EXPECT_LE(network[i - 1][1], network[i][1]);
}

TEST_F(ColourQuantiser, SearchReachesEveryByteColour)
{
    std::vector<unsigned char> p = Picture(16, {0, 0, 0, 0});
    // The one neuron starts at grey 0 and the picture is black, so training leaves it at zero and
    // every search below is measured from there.
    ASSERT_TRUE(initnet(p.data(), static_cast<int>(p.size()), 1, 1));
    learn();
    unbiasnet();
    inxbuild();
    EXPECT_EQ(inxsearch(0, 0, 0, 0), 0);
    EXPECT_EQ(inxsearch(255, 255, 255, 255), 0) << "1,020 away, still inside the limit of 1,024";
    EXPECT_EQ(inxsearch(255, 0, 255, 0), 0);
}

TEST_F(ColourQuantiser, PaletteEntryOutsideTheNetworkIsZero)
{
    std::vector<unsigned char> p = Picture(4, {7, 7, 7, 7});
    ASSERT_TRUE(initnet(p.data(), 16, 4, 1));
    unbiasnet();
    // The first index past the four neurons, one below zero, and one beyond even the largest
    // network.
    for (int i : {4, -1, 300})
        EXPECT_EQ(Entry(i), (Colour{0, 0, 0, 0})) << i;
    // Channels come back in the order 2, 1, 0, 3.
    network[3][0] = 1;
    network[3][1] = 2;
    network[3][2] = 3;
    network[3][3] = 4;
    unsigned char a, b, c, d;
    nqGetPaletteEntry(3, a, b, c, d);
    EXPECT_EQ((Colour{a, b, c, d}), (Colour{3, 2, 1, 4}));
}

TEST_F(ColourQuantiser, RefusedSizesLeaveEveryStepInert)
{
    std::vector<unsigned char> p = Picture(8, {1, 2, 3, 4});
    struct Case
    {
        int length, size, sample;
    };
    // Sizes of zero, below zero and above 256, then a zero sample factor, then a length shorter
    // than one pixel.
    for (const Case &c : {Case{32, 0, 1}, Case{32, -3, 1}, Case{32, 257, 1}, Case{32, 4, 0}, Case{3, 4, 1}})
    {
        EXPECT_FALSE(initnet(p.data(), c.length, c.size, c.sample)) << c.size;
        EXPECT_EQ(netsize, 0);
        learn();
        unbiasnet();
        inxbuild();
        EXPECT_EQ(inxsearch(1, 2, 3, 4), -1);
        EXPECT_EQ(contest(1, 2, 3, 4), -1);
    }
}
} // namespace
