#pragma once
// Builds VP6 frames for the movie tests from the published VP6 bitstream layout: a frame header
// (frame type and quantiser byte; on key frames the version / profile byte), the 16-bit big-endian
// offset of the second partition (the simple profile always has one), on key frames the coded and
// shown sizes in macroblocks, then two partitions of boolean-coded data: modes and probability
// updates in the first, the DCT tokens in the second.
//
// The writer codes every decision of both partitions as 0. A boolean decoder whose data is all zero
// bits decodes 0 whatever the probability it is given, so these frames decode the same way without
// the probability tables of the format: key frames of macroblocks whose every block has a zero DC
// token and ends there (a flat picture at the decoder's DC predictor), inter frames whose
// macroblocks take the mode coded by all-zero decisions with zero residual. Frames with chosen DC
// values need the format's fixed probability tables, which this writer does not carry.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport
{
struct Vp6FrameSpec
{
    int mbCols = 1;
    int mbRows = 1;
    int quantiser = 20; // 0..63
    int version = 6;    // sub-version of the format: 6, 7 or 8
    // The partitions' lengths: the decoder refuses a frame whose decisions run past the end, so
    // a large frame needs a few bytes a macroblock.
    int partitionBytes = 64;        // of the first partition (its offset field is 16 bits)
    int secondPartitionBytes = 64;
    // Nonzero: the second partition of a key frame holds pseudo-random bytes from this seed, so
    // its tokens are a random mix of coefficients, runs and ends of block (a busier stream,
    // whose picture is noise).
    uint32_t noiseSeed = 0;
};

std::vector<uint8_t> Vp6KeyFrame(const Vp6FrameSpec &spec);
std::vector<uint8_t> Vp6InterFrame(const Vp6FrameSpec &spec);
} // namespace testsupport
