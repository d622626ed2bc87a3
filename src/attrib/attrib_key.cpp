/*
 * Turns names into the 32-bit and 64-bit keys of the attribute system and builds string values
 * that carry both hashes. The key functions for types, assets and registered strings all end in
 * StringHash32, so equal text gives an equal key whatever it names. Only the lower-case variant
 * changes the text first.
 */
#include "attrib/attrib_key.h"

#include "base/lookup_hash.h"

#include <cstring>

namespace Attrib
{
unsigned int StringHash32(const char *string)
{
    if (string == nullptr || string[0] == '\0')
        return 0;
    return hash32(reinterpret_cast<const unsigned char *>(string), static_cast<unsigned int>(strlen(string)),
                  kInitialValue32);
}

uint64_t StringHash64(const char *string)
{
    if (string == nullptr || string[0] == '\0')
        return 0;
    return hash64(reinterpret_cast<const unsigned char *>(string), static_cast<unsigned int>(strlen(string)),
                  kInitialValue64);
}

unsigned int StringToKey(const char *string)
{
    return StringHash32(string);
}

unsigned int StringToTypeID(const char *typeName)
{
    return StringHash32(typeName);
}

unsigned int StringToAssetID(const char *fileName)
{
    return StringHash32(fileName);
}

unsigned int RegisterString(const char *string)
{
    return StringToKey(string);
}

// Null for every key, so a caller cannot use the result as a string without testing it.
const char *KeyToString(unsigned int)
{
    return nullptr;
}

void PrepareToAddStrings(unsigned int) {}

unsigned int StringToLowerCaseKey(const char *string)
{
    if (string == nullptr)
        return 0;
    // The copy stops at the buffer's last byte, so an over-long name hashes its first 255
    // characters instead of running past the buffer.
    char lower[kLowerCaseKeyBufferSize];
    int i = 0;
    for (; i < kLowerCaseKeyBufferSize - 1 && string[i] != '\0'; ++i)
    {
        // Car_01 and CAR_01 both become car_01 and so share a key.
        char c = string[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    lower[i] = '\0';
    return StringToKey(lower);
}

// Both hashes are taken here once, while mString only points at the caller's text, which must
// outlive any use of GetString.
StringKey::StringKey(const char *string) : mHash64(StringHash64(string)), mHash32(StringHash32(string)), mString(string)
{
}

bool StringKey::IsEmpty() const
{
    const char *s = mString;
    return s == nullptr || s[0] == '\0';
}

namespace
{
const char kEmptyString[] = "";
}

// Both hashes 0, pointing at an empty string.
const StringKey StringKeyPtr::gDefault(kEmptyString);
} // namespace Attrib
