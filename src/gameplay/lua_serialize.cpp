// The serialised form of script tables: the activities' variables as the object-state blocks,
// and so the saves, carry them. Blocks are read as outside data: every length is checked against
// the block, nesting is capped and a malformed block is refused whole.
#include "gameplay/lua_runtime.h"

#include "base/string_hash.h"

#include <lua.h>

#include <cmath>
#include <cstring>

namespace
{
// The item descriptor: type in bits 7-4, a boolean's value, the short form, key or value, valid.
enum : unsigned char
{
    kDescBool = 0x08,
    kDescPacked = 0x04,
    kDescKey = 0x02,
    kDescValid = 0x01,
};

// 128 bytes are 1024 bits, room for 204 five-bit codes with the end code among them, so at most
// 203 characters. Any key packed within this limit therefore fits the reader's text array; a
// longer one goes out in plain form.
constexpr int kMaxPackedBytes = 128;

// The interpreter's own type numbers go into the stored byte, so they are part of the format. A
// packed string key gives 4 << 4 | 0x04 | 0x02 | 0x01 = 0x47. The valid bit is set on every item,
// which is what keeps an item apart from the zero byte that ends a table.
unsigned char Descriptor(int type, bool boolValue, bool packed, bool isKey)
{
    return static_cast<unsigned char>(type << 4 | (boolValue ? kDescBool : 0) | (packed ? kDescPacked : 0) |
                                      (isKey ? kDescKey : 0) | kDescValid);
}

// Output cursor that serves both measuring and writing. The position advances for every byte,
// stored or not, so a pass with a null buffer yields the size needed, and a buffer that is too
// small raises the overflow flag instead of being overrun.
struct Writer
{
    unsigned char *mBuffer;
    int mCapacity;
    int mPos = 0;
    bool mOverflow = false;

    void Byte(unsigned char value)
    {
        if (mBuffer)
        {
            if (mPos < mCapacity)
                mBuffer[mPos] = value;
            else
                mOverflow = true;
        }
        ++mPos;
    }
    void Bytes(const void *data, int size)
    {
        const unsigned char *at = static_cast<const unsigned char *>(data);
        for (int i = 0; i < size; ++i)
            Byte(at[i]);
    }
    // Words in the console's (big-endian) order, as the saves carry them.
    void Word(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            Byte(static_cast<unsigned char>(value >> shift));
    }
};

uint32_t ReadWord(const unsigned char *at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

// The registry's name of the metatable at the top of the stack (popped): its string key.
uint32_t MetatableNameHash(lua_State *L)
{
    uint32_t hash = 0;
    const int mt = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX))
    {
        if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, mt))
        {
            hash = stringhash32(lua_tostring(L, -2));
            lua_pop(L, 2);
            break;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, mt - 1);
    return hash;
}

// Pushes the value of the registry's first string key that hashes to the hash; false when none.
bool PushMetatableOfHash(lua_State *L, uint32_t hash)
{
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX))
    {
        if (lua_type(L, -2) == LUA_TSTRING && stringhash32(lua_tostring(L, -2)) == hash)
        {
            lua_remove(L, -2);
            return true;
        }
        lua_pop(L, 1);
    }
    return false;
}

// Walks a table depth first and writes key and value items in turn, closing each table with a zero
// byte. An entry that the format cannot hold is left out, without failing the block.
class TableWriter
{
  public:
    TableWriter(lua_State *L, Writer &out, bool userdataAllowed) : L(L), mOut(out), mUserdataAllowed(userdataAllowed) {}

    // The index must be absolute, because the loop pushes onto the same stack. False comes only
    // from a stack that cannot grow, here or in a nested table. The current key and value stay on
    // the stack while a nested table is written.
    bool Table(int index, int depth)
    {
        if (!lua_checkstack(L, 4))
            return false;
        mPath[depth] = lua_topointer(L, index);
        lua_pushnil(L);
        while (lua_next(L, index))
        {
            const int key = lua_gettop(L) - 1, value = key + 1;
            // Both halves are tested before either is written: a key sent out without its value
            // would break the strict alternation that the reader insists on.
            if (Writable(key, true, depth) && Writable(value, false, depth))
            {
                Item(key, true, depth);
                // The key's result needs no check, since tables are refused as keys and the other
                // writable types cannot fail. A value can fail, through a nested table.
                if (!Item(value, false, depth))
                {
                    lua_pop(L, 2);
                    return false;
                }
            }
            // Drops the value only; lua_next needs the key to find the following entry.
            lua_pop(L, 1);
        }
        mOut.Byte(0);
        return true;
    }

  private:
    bool Writable(int index, bool isKey, int depth)
    {
        switch (lua_type(L, index))
        {
        case LUA_TBOOLEAN:
            return true;
        case LUA_TNUMBER:
            // A NaN could never be read back: the whole block would be refused.
            return !std::isnan(static_cast<float>(lua_tonumber(L, index)));
        case LUA_TSTRING:
        {
            size_t length = 0;
            const char *text = lua_tolstring(L, index, &length);
            return strlen(text) == length; // the plain form ends at the first zero byte
        }
        case LUA_TLIGHTUSERDATA:
            // Every game address lies below 4 GB: the four bytes hold it.
            return !isKey && mUserdataAllowed && reinterpret_cast<uintptr_t>(lua_touserdata(L, index)) <= 0xFFFFFFFFu;
        case LUA_TUSERDATA:
            return !isKey && mUserdataAllowed && lua_objlen(L, index) < 256;
        case LUA_TTABLE:
        {
            // A table already being written (a cycle) or past the nesting cap is left out.
            if (isKey || depth + 1 >= LuaRuntime::kMaxTableDepth)
                return false;
            const void *table = lua_topointer(L, index);
            for (int i = 0; i <= depth; ++i)
            {
                if (mPath[i] == table)
                    return false;
            }
            return true;
        }
        default:
            return false;
        }
    }

    bool Item(int index, bool isKey, int depth)
    {
        const int type = lua_type(L, index);
        switch (type)
        {
        case LUA_TBOOLEAN:
            mOut.Byte(Descriptor(type, lua_toboolean(L, index) != 0, false, isKey));
            return true;
        case LUA_TNUMBER:
        {
            const float number = static_cast<float>(lua_tonumber(L, index));
            // The range tests must come first, as converting a float outside int's range is
            // undefined. As a value, -3 becomes 0x35 0xFD, while 200 is past 127 and becomes 0x31
            // followed by the float's bits, 43 48 00 00.
            if (number >= -128.0f && number <= 127.0f && number == static_cast<float>(static_cast<int>(number)))
            {
                mOut.Byte(Descriptor(type, false, true, isKey));
                mOut.Byte(static_cast<unsigned char>(static_cast<signed char>(number)));
            }
            else
            {
                uint32_t bits;
                memcpy(&bits, &number, sizeof(bits));
                mOut.Byte(Descriptor(type, false, false, isKey));
                mOut.Word(bits);
            }
            return true;
        }
        case LUA_TSTRING:
        {
            size_t length = 0;
            const char *text = lua_tolstring(L, index, &length);
            // Only keys are packed, and only in blocks that bar userdata. The packed form must
            // also be strictly shorter than the text with its terminator: "abc" takes 3 bytes
            // against 4 and is packed, "x" takes 2 against 2 and stays plain.
            const int packed = isKey && !mUserdataAllowed ? LuaRuntime::PackIdentifier(text, nullptr) : 0;
            if (packed >= 1 && static_cast<size_t>(packed) < length + 1 && packed <= kMaxPackedBytes)
            {
                unsigned char bytes[kMaxPackedBytes];
                LuaRuntime::PackIdentifier(text, bytes);
                mOut.Byte(Descriptor(type, false, true, isKey));
                mOut.Bytes(bytes, packed);
            }
            else
            {
                mOut.Byte(Descriptor(type, false, false, isKey));
                mOut.Bytes(text, static_cast<int>(length) + 1);
            }
            return true;
        }
        case LUA_TLIGHTUSERDATA:
            mOut.Byte(Descriptor(type, false, false, isKey));
            mOut.Word(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua_touserdata(L, index))));
            return true;
        case LUA_TUSERDATA:
        {
            const int size = static_cast<int>(lua_objlen(L, index));
            mOut.Byte(Descriptor(type, false, false, isKey));
            mOut.Byte(static_cast<unsigned char>(size));
            mOut.Bytes(lua_touserdata(L, index), size);
            // lua_getmetatable pushes nothing when there is no metatable, and MetatableNameHash
            // pops the one it is given, so the stack stays level on both paths.
            mOut.Word(lua_getmetatable(L, index) ? MetatableNameHash(L) : 0);
            return true;
        }
        case LUA_TTABLE:
            mOut.Byte(Descriptor(type, false, false, isKey));
            return Table(index, depth + 1);
        default:
            return false;
        }
    }

    lua_State *L;
    Writer &mOut;
    bool mUserdataAllowed;
    // The tables now being written, indexed by depth. Slots beyond the current depth may hold
    // stale pointers from finished siblings, so a search must stop at the current depth.
    const void *mPath[LuaRuntime::kMaxTableDepth] = {};
};

// Mirror of the writer, rebuilding tables by recursive descent. mPos never passes mSize, because
// each read is preceded by a check of the bytes left.
class TableReader
{
  public:
    TableReader(lua_State *L, const unsigned char *buffer, int size, bool userdataAllowed, int maxDepth)
        : L(L), mBuffer(buffer), mSize(size), mUserdataAllowed(userdataAllowed), mMaxDepth(maxDepth)
    {
    }

    int Pos() const { return mPos; }

    // Pushes the table on success; on failure the caller restores the stack.
    bool Table(int depth)
    {
        // Depth counts from 1 here and from 0 in the writer, so the default limit of 32 accepts
        // exactly the 32 levels the writer can produce.
        if (depth > mMaxDepth || !lua_checkstack(L, 4))
            return false;
        lua_newtable(L);
        bool expectKey = true;
        for (;;)
        {
            if (mPos >= mSize)
                return false;
            const unsigned char descriptor = mBuffer[mPos++];
            // The end mark is good only where a key could stand; after a key it means the value is
            // lacking, and the block is refused.
            if ((descriptor & kDescValid) == 0)
                return expectKey;
            if (((descriptor & kDescKey) != 0) != expectKey || !Item(descriptor, depth))
                return false;
            // The stack holds table, key, value, and the raw store pops the last two. The key can
            // be neither nil nor NaN, which would raise an error here, because Item refuses both.
            // With a repeated key the later value wins.
            if (!expectKey)
                lua_rawset(L, -3);
            expectKey = !expectKey;
        }
    }

  private:
    // Comparing with the remainder, rather than adding to mPos, keeps the sum from overflowing.
    bool Has(int bytes) const { return bytes <= mSize - mPos; }

    bool Item(unsigned char descriptor, int depth)
    {
        const bool isKey = (descriptor & kDescKey) != 0;
        const bool packed = (descriptor & kDescPacked) != 0;
        switch (descriptor >> 4)
        {
        case LUA_TBOOLEAN:
            lua_pushboolean(L, (descriptor & kDescBool) != 0);
            return true;
        case LUA_TNUMBER:
            if (packed)
            {
                if (!Has(1))
                    return false;
                lua_pushnumber(L, static_cast<signed char>(mBuffer[mPos++]));
                return true;
            }
            else
            {
                if (!Has(4))
                    return false;
                const uint32_t bits = ReadWord(mBuffer + mPos);
                mPos += 4;
                float number;
                memcpy(&number, &bits, sizeof(number));
                if (std::isnan(number))
                    return false;
                lua_pushnumber(L, number);
                return true;
            }
        case LUA_TSTRING:
            if (packed)
            {
                char text[LuaRuntime::kMaxUnpackedIdentifier];
                const int used = LuaRuntime::UnpackIdentifier(mBuffer + mPos, mSize - mPos, text);
                if (used == 0)
                    return false;
                mPos += used;
                lua_pushstring(L, text);
                return true;
            }
            else
            {
                // With no bytes left the search length is zero and finds nothing, so a string cut
                // off by the end of the block is refused.
                const void *end = memchr(mBuffer + mPos, 0, static_cast<size_t>(mSize - mPos));
                if (!end)
                    return false;
                const int length = static_cast<int>(static_cast<const unsigned char *>(end) - (mBuffer + mPos));
                lua_pushlstring(L, reinterpret_cast<const char *>(mBuffer + mPos), static_cast<size_t>(length));
                mPos += length + 1;
                return true;
            }
        case LUA_TLIGHTUSERDATA:
            if (isKey || !mUserdataAllowed || !Has(4))
                return false;
            lua_pushlightuserdata(L, reinterpret_cast<void *>(static_cast<uintptr_t>(ReadWord(mBuffer + mPos))));
            mPos += 4;
            return true;
        case LUA_TUSERDATA:
        {
            if (isKey || !mUserdataAllowed || !Has(1))
                return false;
            const int size = mBuffer[mPos];
            // One size byte, the contents and the four-byte name hash are checked together, before
            // anything is allocated.
            if (!Has(1 + size + 4))
                return false;
            void *block = lua_newuserdata(L, static_cast<size_t>(size));
            memcpy(block, mBuffer + mPos + 1, static_cast<size_t>(size));
            const uint32_t hash = ReadWord(mBuffer + mPos + 1 + size);
            mPos += 1 + size + 4;
            if (hash != 0)
            {
                // An unknown name refuses the whole block, so no userdata is handed back without
                // the metatable it was saved with.
                if (!PushMetatableOfHash(L, hash))
                    return false;
                if (!lua_istable(L, -1))
                    return false;
                lua_setmetatable(L, -2);
            }
            return true;
        }
        case LUA_TTABLE:
            return !isKey && Table(depth + 1);
        default:
            return false;
        }
    }

    lua_State *L;
    const unsigned char *mBuffer;
    int mSize;
    bool mUserdataAllowed;
    int mMaxDepth;
    int mPos = 0;
};

// Letters give 1 to 26 and the underscore 27. Zero means the character has no code, which makes
// PackIdentifier refuse the entire text; digits are such a case. Capitals must be lowered by the
// caller first.
int PackCode(char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 1;
    if (c == '_')
        return 27;
    return 0;
}
} // namespace

// An empty stack or a top value that is not a table writes the lone end byte and returns 1, which
// reads back as an empty table. After an overflow the buffer holds a partial block, although the
// result is 0.
int LuaRuntime::SerializeTable(lua_State *L, unsigned char *buffer, int capacity, bool userdataAllowed)
{
    Writer out{buffer, capacity};
    const int top = lua_gettop(L);
    bool written = true;
    if (top > 0 && lua_istable(L, top))
        written = TableWriter(L, out, userdataAllowed).Table(top, 0);
    else
        out.Byte(0);
    lua_settop(L, top);
    return written && !out.mOverflow ? out.mPos : 0;
}

int LuaRuntime::DeserializeTable(lua_State *L, const unsigned char *buffer, int size, bool userdataAllowed, int maxDepth)
{
    if (!buffer || size <= 0)
        return 0;
    const int top = lua_gettop(L);
    TableReader reader(L, buffer, size, userdataAllowed, maxDepth);
    // A failed read can leave half-built tables and keys at several levels, so the stack is cut
    // back to its old top in one step.
    if (!reader.Table(1))
    {
        lua_settop(L, top);
        return 0;
    }
    return reader.Pos();
}

int LuaRuntime::PackIdentifier(const char *text, unsigned char *buffer)
{
    // 5-bit codes from the least significant bit up: letters, '_', 28 before a capital, 0 ends.
    int bits = 0;
    // Each byte is first touched either by a code starting at bit 0, which clears it, or by a
    // spill from the byte before, which assigns it, so the buffer need not be zeroed. "abc" gives
    // codes 1, 2, 3, 0 and the bytes 41 0C 00.
    auto put = [&](int code) {
        if (buffer)
        {
            const int byte = bits / 8, shift = bits % 8;
            if (shift == 0)
                buffer[byte] = 0;
            buffer[byte] = static_cast<unsigned char>(buffer[byte] | code << shift);
            if (shift > 3)
                buffer[byte + 1] = static_cast<unsigned char>(code >> (8 - shift));
        }
        bits += 5;
    };
    for (const char *at = text; *at; ++at)
    {
        char c = *at;
        if (c >= 'A' && c <= 'Z')
        {
            put(28);
            c = static_cast<char>(c - 'A' + 'a');
        }
        const int code = PackCode(c);
        if (code == 0)
            return 0;
        put(code);
    }
    put(0);
    return (bits + 7) / 8;
}

int LuaRuntime::UnpackIdentifier(const unsigned char *bytes, int size, char *output)
{
    int bits = 0, length = 0;
    bool capital = false;
    for (;;)
    {
        const int byte = bits / 8, shift = bits % 8;
        // Counts the bytes up to the end of this code, rounded up, so the test below also covers
        // the next byte when the code straddles two. At the end code it equals the count
        // PackIdentifier returned.
        const int needed = (bits + 5 + 7) / 8;
        if (needed > size)
            return 0;
        int code = bytes[byte] >> shift;
        if (shift > 3)
            code |= bytes[byte + 1] << (8 - shift);
        code &= 0x1F;
        bits += 5;
        if (code == 0)
        {
            output[length] = 0;
            return needed;
        }
        if (code == 28)
        {
            capital = true;
            continue;
        }
        // Codes 29 to 31 stand for no character and are skipped, leaving a pending capital in
        // force.
        if (code > 28)
            continue;
        // Keeps the last byte of the output for the terminator. On a failed return the output is
        // not terminated.
        if (length >= kMaxUnpackedIdentifier - 1)
            return 0;
        output[length++] = code == 27 ? '_' : static_cast<char>((capital ? 'A' : 'a') + code - 1);
        capital = false;
    }
}
