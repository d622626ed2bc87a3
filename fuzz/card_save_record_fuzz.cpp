// The game-save record of a card file as a load meets it: 28 record bytes, the card's allocated
// length (4 bytes, big-endian), the two buffer sizes the caller gave (2 bytes each), then the
// bytes read into those buffers. The check must read no byte past either buffer, and a save it
// accepts must be the one the record signs.
#include "fuzz_check.h"
#include "profile/ternmc_gc_driver.h"
#include "profile/ternmc_iface_impl.h"
#include "profile/ternmc_utilities.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t kPrefix = Ternmc::kFileHeaderRecordSize + 4 + 2 + 2;

uint32_t Be(const uint8_t *p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

// A buffer of exactly size bytes, from malloc so that the sanitizer sees its end; null for none.
unsigned char *Exact(const uint8_t *&from, size_t &left, uint32_t size)
{
    if (size == 0)
        return nullptr;
    unsigned char *buffer = static_cast<unsigned char *>(malloc(size));
    std::memset(buffer, 0, size);
    const size_t n = left < size ? left : size;
    std::memcpy(buffer, from, n);
    from += n;
    left -= n;
    return buffer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kPrefix || size > 1u << 17)
        return 0;
    const uint8_t *record = data;
    const uint32_t allocated = Be(data + 28, 4);
    const uint32_t headerSize = Be(data + 32, 2);
    const uint32_t bodySize = Be(data + 34, 2);
    const uint8_t *rest = data + kPrefix;
    size_t left = size - kPrefix;
    unsigned char *header = Exact(rest, left, headerSize);
    unsigned char *body = Exact(rest, left, bodySize);
    const bool ok =
        TernmcIface::MemcardInterfaceImpl::_VerifyLoadedSave(record, allocated, header, headerSize, body, bodySize);
    if (ok)
    {
        const uint32_t recordHeader = Be(record + 8, 4);
        const uint32_t recordBody = Be(record + 12, 4);
        fuzz::Check(header == nullptr || recordHeader <= headerSize, "card_save_record", "a header past its buffer");
        fuzz::Check(body == nullptr || recordBody <= bodySize, "card_save_record", "a body past its buffer");
        fuzz::Check(Be(record + 4, 4) == allocated, "card_save_record", "accepted for another length");
        fuzz::Check(body == nullptr || TernmcUtils::Crc32(body, int(recordBody)) == Be(record + 20, 4),
                    "card_save_record", "accepted a body its record does not sign");
    }
    free(header);
    free(body);
    return 0;
}
