/*
 * Reads and writes the 16-byte little-endian container header, decodes and encodes stored (RAWW)
 * data, and decodes COMP data. LZDecompress picks a decoder by the header's ID. The decoders here
 * check the container again through LZOpenContainer, which hands them data bounds inside it, so
 * they can also be called directly. They answer the bytes produced, 0 for a container that is not
 * theirs, or an LZ_ERROR code. LZCompress tries HUFF and JDLZ in the same destination, so the
 * encoding written last must be the one whose size it returns.
 */
#include "data/compressed_container.h"

#include "data/compressed_codec.h"

#include <climits>
#include <cstring>

namespace
{
// Built from single bytes, so neither alignment nor the host's byte order matters: bytes 0x34,
// 0x12 give 0x1234.
uint16_t Read16LE(const unsigned char *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Read32LE(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Write16LE(unsigned char *p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void Write32LE(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Takes a field still in file order and rewrites it in place. The bytes are copied out first
// because the result overwrites them; on a little-endian host the value stays the same.
template <typename T>
void SwapFieldFromLE(T *field)
{
    unsigned char bytes[sizeof(T)];
    memcpy(bytes, field, sizeof(T));
    T value = 0;
    for (unsigned i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | (T(bytes[i]) << (8 * i)));
    *field = value;
}

// COMP: a 16-bit flag word governs the next 16 tokens, bit 0 first; 1 is a reference
// {b0, b1}: distance (b0 >> 4) * 256 + b1, length (b0 & 15) + 3.
int OldLZDecodeTokens(const unsigned char *in, const unsigned char *end, unsigned char *dst, unsigned char *dstEnd)
{
    unsigned char *out = dst;
    // Only the end of the input stops decoding. Output shorter than the destination is no error
    // here; the returned count shows it.
    while (in < end)
    {
        if (end - in < 2)
            return LZ_ERROR_DAMAGED; // a flag word cut in half
        unsigned flags = Read16LE(in);
        in += 2;
        // The last flag word may govern fewer than 16 tokens; its remaining bits are ignored.
        for (int bit = 0; bit < 16 && in < end; ++bit, flags >>= 1)
        {
            if ((flags & 1) == 0)
            {
                // The caller sets dstEnd from UncompressedSize, so output beyond the promised size
                // counts as damage even when the buffer has room.
                if (out >= dstEnd)
                    return LZ_ERROR_DAMAGED;
                *out++ = *in++;
                continue;
            }
            if (end - in < 2)
                return LZ_ERROR_DAMAGED;
            // Bytes 0x12, 0x05 give distance 1 * 256 + 5 = 261 and length 2 + 3 = 5. Distances
            // reach 4095 and lengths run from 3 to 18.
            unsigned distance = ((in[0] >> 4) << 8) | in[1];
            unsigned length = (in[0] & 0x0F) + 3u;
            in += 2;
            // Distance 0 would copy bytes not yet written: no encoder makes it.
            if (distance == 0 || distance > unsigned(out - dst) || length > unsigned(dstEnd - out))
                return LZ_ERROR_DAMAGED;
            // The check above keeps this inside the output already written. With distance 1 after
            // a byte 7, length 3 writes 7, 7, 7, because each copied byte is the source of the
            // next; memcpy does not allow such an overlap.
            const unsigned char *from = out - distance;
            for (unsigned i = 0; i < length; ++i)
                out[i] = from[i]; // byte by byte: overlapping copies repeat data
            out += length;
        }
    }
    // Fits an int because LZOpenContainer refuses an UncompressedSize above INT_MAX.
    return static_cast<int>(out - dst);
}
} // namespace

// Checks only that 16 bytes are there; judging the ID, version and sizes is left to the callers.
// On false, *header is not written.
bool LZReadHeader(const unsigned char *container, unsigned containerSize, LZHeader *header)
{
    if (container == nullptr || containerSize < unsigned(LZ_HEADER_SIZE))
        return false;
    header->ID = Read32LE(container);
    header->Version = container[4];
    header->HeaderSize = container[5];
    header->Flags = Read16LE(container + 6);
    header->UncompressedSize = Read32LE(container + 8);
    header->CompressedSize = Read32LE(container + 12);
    return true;
}

// Uses the same offsets as LZReadHeader, so the two must change together. The destination needs
// room for 16 bytes.
void LZWriteHeader(unsigned char *destination, const LZHeader &header)
{
    Write32LE(destination, header.ID);
    destination[4] = header.Version;
    destination[5] = header.HeaderSize;
    Write16LE(destination + 6, header.Flags);
    Write32LE(destination + 8, header.UncompressedSize);
    Write32LE(destination + 12, header.CompressedSize);
}

bool LZOpenContainer(const unsigned char *container, unsigned containerSize, const unsigned char *destination,
                     unsigned destinationSize, uint32_t id, uint8_t version, LZDataExtent extent, unsigned minimumData,
                     LZOpenedContainer *opened, int *answer)
{
    LZHeader &header = opened->Header;
    *answer = 0;
    // The order matters: ID and Version hold values only once LZReadHeader has succeeded.
    if (destination == nullptr || !LZReadHeader(container, containerSize, &header) || header.ID != id ||
        header.Version != version)
        return false;
    // Both ends as offsets into the container, so no pointer is formed past it.
    uint64_t end = 0;
    switch (extent)
    {
        case LZDataExtent::CompressedAfterHeader:
            // Added in 64 bits: in 32 bits a CompressedSize of 0xFFFFFFFF would wrap to an end of
            // 15 and pass the upper bound.
            end = uint64_t(LZ_HEADER_SIZE) + header.CompressedSize;
            break;
        case LZDataExtent::CompressedWhole:
            end = header.CompressedSize;
            break;
        case LZDataExtent::Stored:
            end = uint64_t(LZ_HEADER_SIZE) + header.UncompressedSize;
            break;
    }
    *answer = LZ_ERROR_DAMAGED;
    // Bytes after the named end are allowed: a 100-byte container whose CompressedSize of 90
    // counts the whole has 74 bytes of data, and the last 10 are ignored. A CompressedSize of 10
    // would end inside the header and is refused.
    if (end < uint64_t(LZ_HEADER_SIZE) + minimumData || end > containerSize ||
        header.UncompressedSize > unsigned(INT_MAX))
        return false;
    // Tested last, so this answer means the header's sizes were acceptable and only the buffer is
    // too small.
    if (header.UncompressedSize > destinationSize)
    {
        *answer = LZ_ERROR_DESTINATION_SIZE;
        return false;
    }
    // Data and End are set only on success; after a failure the caller must not use them.
    opened->Data = container + LZ_HEADER_SIZE;
    opened->End = container + end;
    *answer = 0;
    return true;
}

// ID and version are accepted only as a pair, and the sizes are not examined. The fields must
// already be in host order.
bool LZValidHeader(const LZHeader *header)
{
    if (header == nullptr)
        return false;
    switch (header->ID)
    {
        case LZ_ID_HUFF:
        case LZ_ID_COMP:
        case LZ_ID_RAWW:
            return header->Version == 1;
        case LZ_ID_JDLZ:
            return header->Version == 2;
        default:
            return false;
    }
}

// For a header copied raw from a container; one filled by LZReadHeader is already in host order.
// Version and HeaderSize are single bytes and need no swap.
void LZByteSwapHeader(LZHeader *header)
{
    SwapFieldFromLE(&header->ID);
    SwapFieldFromLE(&header->Flags);
    SwapFieldFromLE(&header->UncompressedSize);
    SwapFieldFromLE(&header->CompressedSize);
}

unsigned LZGetMaxCompressedSize(unsigned n)
{
    // 100 bytes give 218. This also covers the stored form, which needs only n + 16.
    return 2 * n + 18;
}

int LZDecompress(const unsigned char *container, unsigned containerSize, unsigned char *destination,
                 unsigned destinationSize)
{
    // Used only to choose the decoder, which reads the header again from the container.
    LZHeader header;
    if (destination == nullptr || !LZReadHeader(container, containerSize, &header))
        return 0;
    switch (header.ID)
    {
        case LZ_ID_HUFF:
            return HUFFDecompress(container, containerSize, destination, destinationSize);
        case LZ_ID_JDLZ:
            return JLZDecompress(container, containerSize, destination, destinationSize);
        case LZ_ID_RAWW:
            return RAWDecompress(container, containerSize, destination, destinationSize);
        case LZ_ID_COMP:
            return OldLZDecompress(container, containerSize, destination, destinationSize);
        default:
            // An empty stored container also answers 0, so 0 alone does not tell an unknown ID
            // from empty data.
            return 0;
    }
}

int LZCompress(const unsigned char *source, unsigned length, unsigned char *destination, unsigned destinationSize)
{
    // A container that does not fit counts as larger than any that does.
    int huff = HUFFCompress(source, length, destination, destinationSize);
    unsigned a = huff > 0 ? unsigned(huff) : UINT_MAX;
    int jdlz = JLZCompress(source, length, destination, destinationSize);
    unsigned b = jdlz > 0 ? unsigned(jdlz) : UINT_MAX;
    // JDLZ ran last and its container is still in the destination, so nothing needs encoding
    // again.
    if (a > b)
        return jdlz; // kept even when larger than a stored container
    // For 1000 bytes, 1100 from HUFF and 1200 from JDLZ are both over 1016, so the data is stored.
    // If both fail, a is UINT_MAX and the data is stored too.
    if (a > length + unsigned(LZ_HEADER_SIZE))
        return RAWCompress(source, length, destination, destinationSize);
    // Equal sizes go to HUFF; JDLZ overwrote it, so encode it again.
    return HUFFCompress(source, length, destination, destinationSize);
}

int RAWCompress(const unsigned char *source, unsigned length, unsigned char *destination, unsigned destinationSize)
{
    // Refused before anything is written, so on 0 the destination is unchanged.
    if (length > LZ_MAX_COMPRESS_LENGTH || destinationSize < length + unsigned(LZ_HEADER_SIZE))
        return 0;
    // Both size fields hold the bare data length. RAWDecompress finds the end from
    // UncompressedSize, not CompressedSize.
    LZWriteHeader(destination, LZHeader{LZ_ID_RAWW, LZ_VERSION_RAWW, LZ_HEADER_SIZE, 0, length, length});
    // Empty input is valid and gives a bare header; memcpy must not get a null source even for 0
    // bytes.
    if (length > 0)
        memcpy(destination + LZ_HEADER_SIZE, source, length);
    return static_cast<int>(length) + LZ_HEADER_SIZE;
}

int RAWDecompress(const unsigned char *container, unsigned containerSize, unsigned char *destination,
                  unsigned destinationSize)
{
    LZOpenedContainer c;
    int answer;
    if (!LZOpenContainer(container, containerSize, destination, destinationSize, LZ_ID_RAWW, LZ_VERSION_RAWW,
                         LZDataExtent::Stored, 0, &c, &answer))
        return answer;
    // Already checked on both sides: that many bytes lie inside the container and fit the
    // destination.
    uint32_t size = c.Header.UncompressedSize;
    if (size > 0)
        memcpy(destination, c.Data, size);
    return static_cast<int>(size);
}

int OldLZDecompress(const unsigned char *container, unsigned containerSize, unsigned char *destination,
                    unsigned destinationSize)
{
    LZOpenedContainer c;
    int answer;
    if (!LZOpenContainer(container, containerSize, destination, destinationSize, LZ_ID_COMP, LZ_VERSION_COMP,
                         LZDataExtent::CompressedWhole, 0, &c, &answer))
        return answer;
    if (c.Header.Flags == LZ_FLAG_COMP_STORED)
    {
        // The stored length comes from CompressedSize, so it must be compared with
        // UncompressedSize, the only size checked against the destination. A CompressedSize of 116
        // means 100 bytes: an UncompressedSize of 90 is damage, while 120 copies 100 and answers
        // 100.
        unsigned size = unsigned(c.End - c.Data);
        if (size > c.Header.UncompressedSize)
            return LZ_ERROR_DAMAGED;
        if (size > 0)
            memcpy(destination, c.Data, size);
        return static_cast<int>(size);
    }
    // Answers the bytes produced, which the caller compares with UncompressedSize if it must.
    return OldLZDecodeTokens(c.Data, c.End, destination, destination + c.Header.UncompressedSize);
}
