#pragma once
// A UTF-16 text file loaded whole and handed out line by line (the credits texts). A byte-order
// mark in the other byte order swaps every character; without a mark the characters are read in
// the host's order. Carriage returns and line feeds become terminators, so each line is a
// terminated string in the buffer; First and Next skip the empty ones. The object owns the buffer
// (one character more than the file, always 0, so the last line keeps its last character and
// ends inside the buffer) from a load to Unload or destruction; line pointers die with it.
// Main thread only.
#include <cstdint>

class UnicodeFile
{
  public:
    UnicodeFile() = default;
    ~UnicodeFile() { Unload(); }
    UnicodeFile(const UnicodeFile &) = delete;
    UnicodeFile &operator=(const UnicodeFile &) = delete;

    // False, and nothing loaded, when the file cannot be read.
    bool Load(const char *filename);
    // The same from the bytes of a file already read (an odd last byte is no character).
    bool LoadFromMemory(const void *bytes, int size);
    void Unload();

    // True when something is loaded and a line of it holds a character.
    bool HasLine() const;
    // The first line (after a leading byte-order mark), or null when nothing is loaded.
    uint16_t *First();
    // The next non-empty line, or null at the end or when nothing is loaded.
    uint16_t *Next();
    // Splits every line at its spaces so that no piece holds more than maxCharacters characters,
    // unless one word alone does: a word is never split.
    void LineWrap(int maxCharacters);

    void FixEndian();
    void FixEOLs();

  private:
    uint16_t *data_ = nullptr;
    uint16_t *next_ = nullptr;
    uint16_t *end_ = nullptr; // one past the last character of the file; *end_ is 0
};
