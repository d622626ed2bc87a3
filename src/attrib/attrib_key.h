#pragma once
// Attribute keys: every name of the attribute database (classes, collections, attributes, types,
// asset files) is reduced to a 32-bit key; 0 means no key. The 32-bit key is the system-wide name
// hash, so a key made here equals one made anywhere else for the same name. StringKey also
// carries the 64-bit hash, which its comparisons use. Nothing here allocates; any thread.
#include "base/bptr32.h"

#include <cstdint>

namespace Attrib
{
// 0 for null or empty strings, else the raw hashes with the fixed initial values.
unsigned int StringHash32(const char *string);
uint64_t StringHash64(const char *string);

unsigned int StringToKey(const char *string);
unsigned int StringToTypeID(const char *typeName);
// The whole file name, extension included.
unsigned int StringToAssetID(const char *fileName);
// Keys only: the system keeps no key-to-string table.
unsigned int RegisterString(const char *string);
const char *KeyToString(unsigned int key);
void PrepareToAddStrings(unsigned int count);
// 'A'-'Z' folded to 'a'-'z', other bytes as they are.
unsigned int StringToLowerCaseKey(const char *string);

constexpr unsigned int kInitialValue32 = 0xABCDEF00u;
constexpr uint64_t kInitialValue64 = 0xABCDEF0011223344ull;
// Names fold through a buffer of this size; longer names are cut to its last character.
constexpr int kLowerCaseKeyBufferSize = 256;

// A string-valued attribute: stored in vault data, so it keeps its 16-byte layout.
class StringKey
{
  public:
    StringKey() = default;
    explicit StringKey(const char *string);

    bool operator==(const StringKey &other) const { return mHash64 == other.mHash64; }
    bool operator!=(const StringKey &other) const { return mHash64 != other.mHash64; }
    bool operator<(const StringKey &other) const { return mHash64 < other.mHash64; }
    explicit operator uint64_t() const { return mHash64; }
    explicit operator unsigned int() const { return mHash32; }

    uint64_t GetHash64() const { return mHash64; }
    unsigned int GetHash32() const { return mHash32; }
    const char *GetString() const { return mString; }
    bool IsEmpty() const;

  private:
    uint64_t mHash64 = 0;
    unsigned int mHash32 = 0;
    bPtr32<const char> mString;
};
static_assert(sizeof(StringKey) == 16, "StringKey is 16 bytes");

// A 4-byte reference to a StringKey; a null reference reads as the shared empty key.
class StringKeyPtr
{
  public:
    StringKeyPtr() = default;
    explicit StringKeyPtr(const StringKey *key) : mKey(key) {}
    operator const StringKey &() const { return *RedirectIfNull(mKey); }
    const StringKey *operator->() const { return RedirectIfNull(mKey); }

    static const StringKey *RedirectIfNull(const StringKey *key) { return key ? key : &gDefault; }
    static const StringKey gDefault;

  private:
    bPtr32<const StringKey> mKey;
};
static_assert(sizeof(StringKeyPtr) == 4, "StringKeyPtr is 4 bytes");
} // namespace Attrib
