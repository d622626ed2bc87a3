#pragma once
// Compressed containers: a 16-byte LZHeader naming the codec, then the codec's data. Four codecs:
// "HUFF" (canonical Huffman with an escape symbol for runs and literals), "JDLZ" (LZ77 with near
// and far references and interleaved flag bytes), "RAWW" (stored) and "COMP" (older LZ77, decode
// only). Containers come from disc, so every decoder is given the size of its source and of its
// destination and stays inside both: damaged data is answered with LZ_ERROR_DAMAGED, never a read
// or write outside the buffers. Header fields are little-endian in the container's bytes and are
// read and written byte by byte, so containers are the same on every host.
// Encoders allocate their work areas per call from the main pool; any thread may call.
#include <cstdint>

struct LZHeader
{
    uint32_t ID;
    uint8_t Version;
    uint8_t HeaderSize;
    uint16_t Flags;
    uint32_t UncompressedSize;
    uint32_t CompressedSize; // HUFF, RAWW: bytes after the header; JDLZ, COMP: the whole container
};
static_assert(sizeof(LZHeader) == 16, "LZHeader is 16 bytes");

constexpr int LZ_HEADER_SIZE = 16;

// The four ids as little-endian integers of the bytes "HUFF", "JDLZ", "RAWW", "COMP".
constexpr uint32_t LZ_ID_HUFF = 0x46465548;
constexpr uint32_t LZ_ID_JDLZ = 0x5A4C444A;
constexpr uint32_t LZ_ID_RAWW = 0x57574152;
constexpr uint32_t LZ_ID_COMP = 0x504D4F43;

constexpr uint8_t LZ_VERSION_HUFF = 1;
constexpr uint8_t LZ_VERSION_JDLZ = 2;
constexpr uint8_t LZ_VERSION_RAWW = 1;
constexpr uint8_t LZ_VERSION_COMP = 1;

constexpr uint16_t LZ_FLAG_COMP_STORED = 1; // COMP: the data after the header is stored as is

// Decoder answers besides a byte count. 0 also answers "not a container" (null pointer, unknown
// id, wrong version), as callers that fall back to plain data expect.
constexpr int LZ_ERROR_DAMAGED = -1;          // sizes, distances or codes lead outside the buffers
constexpr int LZ_ERROR_DESTINATION_SIZE = -2; // the destination is smaller than UncompressedSize

// Largest input the compressors take: their answers must fit an int.
constexpr unsigned LZ_MAX_COMPRESS_LENGTH = 0x3FFFFFF0u;

// Reads the header from the first 16 bytes of a container; false when fewer bytes are given.
bool LZReadHeader(const unsigned char *container, unsigned containerSize, LZHeader *header);
// Writes the header's fields little-endian into 16 bytes.
void LZWriteHeader(unsigned char *destination, const LZHeader &header);

bool LZValidHeader(const LZHeader *header);
// Turns a header copied raw from disc into host order: each multi-byte field's bytes are taken
// as little-endian. A no-op on a little-endian host; the decoders read the container's bytes
// directly and need no swap.
void LZByteSwapHeader(LZHeader *header);

// Bytes produced; 0 for a null pointer or an id none of the four; LZ_ERROR_* on damage.
int LZDecompress(const unsigned char *container, unsigned containerSize, unsigned char *destination,
                 unsigned destinationSize);
// Tries HUFF and JDLZ, keeps the smaller, else stores. Answers the container's size, 0 when the
// destination cannot hold a container (LZGetMaxCompressedSize(length) always can).
int LZCompress(const unsigned char *source, unsigned length, unsigned char *destination, unsigned destinationSize);
unsigned LZGetMaxCompressedSize(unsigned n);

// Per codec. Compressors answer the container's size, or 0 when it would not fit the destination
// (or length exceeds LZ_MAX_COMPRESS_LENGTH). Decompressors answer as LZDecompress.
int HUFFCompress(const unsigned char *source, unsigned length, unsigned char *destination, unsigned destinationSize);
int HUFFDecompress(const unsigned char *container, unsigned containerSize, unsigned char *destination,
                   unsigned destinationSize);
int JLZCompress(const unsigned char *source, unsigned length, unsigned char *destination, unsigned destinationSize);
int JLZDecompress(const unsigned char *container, unsigned containerSize, unsigned char *destination,
                  unsigned destinationSize);
int RAWCompress(const unsigned char *source, unsigned length, unsigned char *destination, unsigned destinationSize);
int RAWDecompress(const unsigned char *container, unsigned containerSize, unsigned char *destination,
                  unsigned destinationSize);
int OldLZDecompress(const unsigned char *container, unsigned containerSize, unsigned char *destination,
                    unsigned destinationSize);

// The bare HUFF stream. HUFF_encode answers the stream's bytes, 0 when it would not fit;
// HUFF_decode answers the size from the stream's header, or LZ_ERROR_*.
int HUFF_encode(unsigned char *destination, unsigned destinationSize, const unsigned char *source, unsigned length);
int HUFF_decode(unsigned char *destination, unsigned destinationSize, const unsigned char *stream, unsigned streamSize);
