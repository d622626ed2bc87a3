#pragma once
// Shared by the container decoders of this folder: the checks every decoder makes before it
// reads its codec's data.
#include "data/compressed_container.h"

// Which header field gives the extent of the codec's data.
enum class LZDataExtent
{
    CompressedAfterHeader, // HUFF: CompressedSize counts the bytes after the header
    CompressedWhole,       // JDLZ, COMP: CompressedSize counts the whole container
    Stored,                // RAWW: the data is UncompressedSize bytes stored as they are
};

// A container that passed the opening checks: its header, and its codec's data from just past
// the header to the end the header names (inside the container).
struct LZOpenedContainer
{
    LZHeader Header;
    const unsigned char *Data;
    const unsigned char *End;
};

// The opening checks of a decoder for the codec with this id and version, whose data needs at
// least minimumData bytes. True when the codec may decode; otherwise false with the decoder's
// answer in *answer: 0 for a null pointer, fewer than 16 bytes or another codec's id or version;
// LZ_ERROR_DAMAGED when the data's extent lies outside the container or is below minimumData, or
// UncompressedSize exceeds an int; LZ_ERROR_DESTINATION_SIZE when the destination is smaller than
// UncompressedSize.
bool LZOpenContainer(const unsigned char *container, unsigned containerSize, const unsigned char *destination,
                     unsigned destinationSize, uint32_t id, uint8_t version, LZDataExtent extent, unsigned minimumData,
                     LZOpenedContainer *opened, int *answer);
