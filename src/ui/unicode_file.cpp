#include "ui/unicode_file.h"

#include "base/memory_pool.h"
#include "data/bfile.h"

#include <cstring>

namespace
{
constexpr uint16_t kByteOrderMark = 0xFEFF;
constexpr uint16_t kSwappedByteOrderMark = 0xFFFE;
constexpr uint16_t kCarriageReturn = 13;
constexpr uint16_t kLineFeed = 10;
constexpr uint16_t kSpace = ' ';
} // namespace

bool UnicodeFile::Load(const char *filename)
{
    Unload();
    int size = 0;
    void *bytes = filename ? bGetFile(filename, &size, 0) : nullptr;
    if (!bytes)
        return false;
    const bool loaded = LoadFromMemory(bytes, size);
    bFree(bytes);
    return loaded;
}

bool UnicodeFile::LoadFromMemory(const void *bytes, int size)
{
    Unload();
    if (!bytes || size < 0)
        return false;
    const int count = size / 2;
    // One character more than the file for the terminator of its last line.
    const int64_t allocation = (static_cast<int64_t>(count) + 1) * 2;
    if (allocation > 0x7FFFFFFF)
        return false;
    data_ = static_cast<uint16_t *>(bMalloc(static_cast<int>(allocation), 0));
    if (!data_)
        return false;
    memcpy(data_, bytes, static_cast<size_t>(count) * 2);
    end_ = data_ + count;
    *end_ = 0;
    next_ = data_;
    if (count > 0 && data_[0] == kSwappedByteOrderMark)
        FixEndian();
    FixEOLs();
    return true;
}

void UnicodeFile::Unload()
{
    if (data_)
        bFree(data_);
    data_ = next_ = end_ = nullptr;
}

void UnicodeFile::FixEndian()
{
    for (uint16_t *c = data_; c && c < end_; ++c)
        *c = static_cast<uint16_t>((*c >> 8) | (*c << 8));
}

void UnicodeFile::FixEOLs()
{
    for (uint16_t *c = data_; c && c < end_; ++c)
        if (*c == kCarriageReturn || *c == kLineFeed)
            *c = 0;
}

bool UnicodeFile::HasLine() const
{
    const uint16_t *c = data_;
    if (c && c < end_ && *c == kByteOrderMark)
        ++c;
    for (; c && c < end_; ++c)
        if (*c != 0)
            return true;
    return false;
}

uint16_t *UnicodeFile::First()
{
    if (!data_)
        return nullptr;
    next_ = data_;
    if (next_ < end_ && *next_ == kByteOrderMark)
        ++next_;
    return next_;
}

uint16_t *UnicodeFile::Next()
{
    if (!data_ || !next_)
        return nullptr;
    while (next_ < end_ && *next_ != 0)
        ++next_;
    // Empty lines and the second half of a CR LF pair.
    while (next_ < end_ && *next_ == 0)
        ++next_;
    if (next_ >= end_)
        next_ = nullptr;
    return next_;
}

void UnicodeFile::LineWrap(int maxCharacters)
{
    // A split ends the walk of a line: Next goes on with the piece after the spaces, counting
    // afresh from it, so every piece is wrapped the same way.
    for (uint16_t *line = First(); line; line = Next())
    {
        int count = 0;
        uint16_t *breakAt = nullptr;
        for (uint16_t *c = line; *c != 0; ++c)
        {
            if (*c == kSpace && c != line && c[-1] != kSpace)
                breakAt = c;
            // Split before the character past the limit: a piece may hold maxCharacters.
            if (count++ < maxCharacters || !breakAt)
                continue;
            for (uint16_t *space = breakAt; *space == kSpace; ++space)
                *space = 0;
            break;
        }
    }
}
