#pragma once
// The two 32-bit name keys of the system. bStringHash (h * 33 + byte from 0xFFFFFFFF) keys asset,
// label and UI names; UCrc32 / stringhash32 (lookup2 from 0xABCDEF00, 0 for no text) keys class,
// message, port and factory names and equals the attribute database's key of the same name.

unsigned int bStringHash(const char *name);
// Continues a hash: bStringHash(b, bStringHash(a)) is the hash of a followed by b.
unsigned int bStringHash(const char *name, int seed);
// Bytes read signed, a-z upper-cased first.
unsigned int bStringHashUpper(const char *name);
unsigned int stringhash32(const char *text);

class UCrc32
{
  public:
    UCrc32() : mCRC(0) {}
    UCrc32(const char *name) : mCRC(stringhash32(name)) {}
    UCrc32(unsigned int value) : mCRC(value) {}
    UCrc32(const UCrc32 &) = default;
    UCrc32 &operator=(const UCrc32 &) = default;

    bool operator<(const UCrc32 &other) const { return mCRC < other.mCRC; }
    bool operator==(const UCrc32 &other) const { return mCRC == other.mCRC; }
    unsigned int GetValue() const { return mCRC; }
    void SetValue(unsigned int value) { mCRC = value; }

  private:
    unsigned int mCRC;
};
