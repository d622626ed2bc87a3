// citydrive_joylog_edit IN OUT cut BYTES | cut-card TEXT | change ACTION: makes the damaged
// recordings of the replay tests (tests/support/run_replay.cmake, and run_program.cmake's REPLAY_EDIT)
// from a real capture.
//   cut BYTES      OUT holds IN's whole entries up to byte BYTES; prints "cut to N bytes"
//   cut-card TEXT  OUT holds IN's entries up to the end of the frame (its checksums) in which the
//                  memory card's first message holding TEXT was recorded: a replay of it ends with
//                  that message up and the card's operation under way; prints "cut to N bytes after
//                  the card's message at byte A"
//   change ACTION  OUT is IN with the first recorded action ACTION (its identifier, such as
//                  GAMEACTION_STEERRIGHT) that is not 0 recorded as 0; prints "changed ACTION at byte
//                  A; the checksums of the next frames end at bytes B1 B2 B3": where a replay stops
//                  reading that notices the change at one of the three frames' checksums after it
// Exit 1, saying why, on a file that is no recording or holds no such action.
#include "input/action_id.h"
#include "input/joylog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
struct Entry
{
    size_t offset;
    int channel;
    int size;
};

// The recording's entries in file order; false when one is longer than 4 bytes or runs past the end.
bool ReadEntries(const std::vector<uint8_t> &bytes, std::vector<Entry> *entries)
{
    for (size_t at = 0; at < bytes.size();)
    {
        const int size = bytes[at] >> 4;
        if (size > JOYLOG_MAX_DATA_SIZE || at + 1 + size > bytes.size())
            return false;
        entries->push_back(Entry{at, bytes[at] & 0xF, size});
        at += 1 + size;
    }
    return true;
}

int Fail(const std::string &what)
{
    fprintf(stderr, "citydrive_joylog_edit: %s\n", what.c_str());
    return 1;
}

int FindActionID(const char *name)
{
    for (int id = 0; id < MAX_ACTIONID; ++id)
        if (const char *text = getActionIDString(static_cast<ActionID>(id)); text && strcmp(text, name) == 0)
            return id;
    return -1;
}

// Where a replay stops that finds the checksums of the entry's frame wrong: past the four checksum
// entries that follow it and the print entries read with the last of them.
size_t EndOfNextChecksums(const std::vector<Entry> &entries, size_t from, size_t fileSize)
{
    int checksums = 0;
    size_t i = from;
    for (; i < entries.size() && checksums < 4; ++i)
        checksums += entries[i].channel == JOYLOG_CHANNEL_CHECKSUM ? 1 : 0;
    while (i < entries.size() && entries[i].channel == JOYLOG_CHANNEL_PRINTF)
        ++i;
    return i < entries.size() ? entries[i].offset : fileSize;
}

// The entry index just past the first run of memory-card entries holding TEXT's characters, one
// 16-bit entry each as a card message's wide text is recorded; -1 when there is none. *start is
// the run's first entry.
long FindCardText(const std::vector<uint8_t> &bytes, const std::vector<Entry> &entries, const char *text, size_t *start)
{
    const size_t length = strlen(text);
    std::vector<size_t> card; // the card's 16-bit entries, in order
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].channel == JOYLOG_CHANNEL_MEMORY_CARD && entries[i].size == 2)
            card.push_back(i);
    for (size_t from = 0; length > 0 && from + length <= card.size(); ++from)
    {
        size_t n = 0;
        for (; n < length; ++n)
        {
            const Entry &e = entries[card[from + n]];
            const unsigned value = bytes[e.offset + 1] | (bytes[e.offset + 2] << 8);
            // One text's characters follow each other with nothing between them.
            if (value != static_cast<unsigned char>(text[n]) || (n > 0 && card[from + n] != card[from + n - 1] + 1))
                break;
        }
        if (n == length)
        {
            *start = card[from];
            return static_cast<long>(card[from + length - 1] + 1);
        }
    }
    return -1;
}

// The entry index of the value of the first action `id` recorded with a value other than 0. The
// action channel holds triples (queue, action, value) and the frames' end marks (0xFF).
long FindAction(const std::vector<uint8_t> &bytes, const std::vector<Entry> &entries, int id)
{
    int place = 0; // 0: a queue or the end mark next, 1: the action, 2: its value
    int action = -1;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const Entry &e = entries[i];
        if (e.channel != JOYLOG_CHANNEL_JOYEVENTS)
            continue;
        const uint8_t first = e.size > 0 ? bytes[e.offset + 1] : 0;
        if (place == 0)
            place = e.size == 1 && first == 0xFF ? 0 : 1;
        else if (place == 1)
        {
            action = first;
            place = 2;
        }
        else
        {
            uint32_t value = 0;
            for (int b = 0; b < e.size; ++b)
                value |= static_cast<uint32_t>(bytes[e.offset + 1 + b]) << (8 * b);
            if (action == id && e.size == 4 && value != 0)
                return static_cast<long>(i);
            place = 0;
        }
    }
    return -1;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 5 ||
        (strcmp(argv[3], "cut") != 0 && strcmp(argv[3], "cut-card") != 0 && strcmp(argv[3], "change") != 0))
        return Fail("usage: citydrive_joylog_edit IN OUT cut BYTES | cut-card TEXT | change ACTION");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return Fail(std::string(argv[1]) + ": cannot be read");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Entry> entries;
    if (!ReadEntries(bytes, &entries))
        return Fail(std::string(argv[1]) + ": not an input recording");

    std::vector<uint8_t> out;
    if (strcmp(argv[3], "cut") == 0)
    {
        const size_t limit = strtoul(argv[4], nullptr, 10);
        size_t end = 0;
        for (const Entry &e : entries)
            if (e.offset + 1 + e.size <= limit)
                end = e.offset + 1 + e.size;
        out.assign(bytes.begin(), bytes.begin() + static_cast<long>(end));
        printf("cut to %zu bytes\n", end);
    }
    else if (strcmp(argv[3], "cut-card") == 0)
    {
        size_t start = 0;
        const long after = FindCardText(bytes, entries, argv[4], &start);
        if (after < 0)
            return Fail(std::string(argv[1]) + ": no card message holds \"" + argv[4] + "\"");
        const size_t end = EndOfNextChecksums(entries, static_cast<size_t>(after), bytes.size());
        out.assign(bytes.begin(), bytes.begin() + static_cast<long>(end));
        printf("cut to %zu bytes after the card's message at byte %zu\n", end, entries[start].offset);
    }
    else
    {
        const int id = FindActionID(argv[4]);
        if (id < 0)
            return Fail(std::string(argv[4]) + ": no such action");
        const long at = FindAction(bytes, entries, id);
        if (at < 0)
            return Fail(std::string(argv[1]) + ": " + argv[4] + " is never recorded with a value");
        out = bytes;
        const Entry &value = entries[static_cast<size_t>(at)];
        memset(&out[value.offset + 1], 0, 4);
        printf("changed %s at byte %zu; the checksums of the next frames end at bytes", argv[4], value.offset);
        size_t from = static_cast<size_t>(at) + 1;
        for (int frame = 0; frame < 3; ++frame)
        {
            const size_t end = EndOfNextChecksums(entries, from, bytes.size());
            printf(" %zu", end);
            while (from < entries.size() && entries[from].offset < end)
                ++from;
        }
        printf("\n");
    }
    std::ofstream file(argv[2], std::ios::binary);
    file.write(reinterpret_cast<const char *>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file)
        return Fail(std::string(argv[2]) + ": cannot be written");
    return 0;
}
