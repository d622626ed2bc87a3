#pragma once
// MD5 message digest (RFC 1321) over bytes given in pieces. Usually a local object: Update the
// pieces, then GetRaw or GetString finalise once. Updating after that starts a new digest.
// Byte counts are 32-bit, so one digest covers under 4 GiB. No allocation; one thread per object.
#include <cstdint>

class MD5
{
  public:
    MD5() { Reset(); }
    virtual ~MD5() = default;

    void Reset();
    // A negative length takes data as a terminated string.
    void Update(const void *data, int length);
    // Null while no byte has been hashed.
    const uint8_t *GetRaw();
    // The digest as 32 lower-case hexadecimal digits; null while no byte has been hashed.
    const char *GetString();
    static int GetRawLength() { return 16; }
    static int GetStringLength() { return 32; }

    operator const uint8_t *() { return GetRaw(); }
    operator const char *() { return GetString(); }

  private:
    void _Transform(const uint8_t *block);
    void _Final();

    uint32_t uCount;
    uint32_t uRegs[4];
    uint8_t strData[64];
    bool computed;
    uint8_t rawMD5[16];
    char strMD5[33];
};
