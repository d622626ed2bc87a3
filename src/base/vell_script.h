#pragma once
// VellScript: a small text file of commands (words ending in ':') and their argument words, read
// whole and tokenised once when the object is built; callers then walk it command by command and
// pull typed arguments. "INCLUDESCRIPT: name" splices another file's words in place, up to 4 files
// in all. Errors are formatted into ErrorText and handed to the error function (by default one that
// halts the console; null only records them). The object owns each file's word buffer and the
// entry table (from the main pool). Main thread only; GetPositionName shares one static buffer.
#include <cstdint>

struct bVector3;

constexpr int VELLSCRIPT_MAX_FILES = 4;
constexpr int VELLSCRIPT_FILENAME_SIZE = 80;
constexpr int VELLSCRIPT_ERROR_SIZE = 256;

struct VellScriptFile
{
    char Filename[VELLSCRIPT_FILENAME_SIZE]; // at most 79 characters
    char *ArgBuf;                            // the file's words, each zero-terminated
};

struct VellScriptEntry
{
    uint8_t FileNumber;
    uint8_t IsCommand;
    uint16_t NextCommandOffset; // entries from this one to the next command (or the end)
    uint32_t ArgBufPos;
    uint16_t LineNumber; // 1-based
    uint16_t Pad;
};
static_assert(sizeof(VellScriptEntry) == 12, "script entries are 12 bytes");

class VellScript
{
  public:
    typedef void (*ErrorFunctionType)(const char *text);

    VellScript(const char *filename, int useDefaultErrorFunction);
    // An empty script with no error function, for Init.
    VellScript();
    ~VellScript();
    VellScript(const VellScript &) = delete;
    VellScript &operator=(const VellScript &) = delete;

    void InitFromFile(const char *filename);
    void Init(const char *name, const char *text, int length);

    const char *GetNextCommand();
    // Case-insensitive; null with the cursor at the end when there is none.
    const char *GetNextCommand(const char *name);
    bool IsAnotherArgument();
    const char *GetNextArgument();
    const char *GetNextArgumentString();
    int GetNextArgumentInt();
    short GetNextArgumentShort();
    float GetNextArgumentFloat();
    void GetNextArgumentVector3(bVector3 &v);
    const char *GetPositionName();
    void Error(const char *fmt, ...) __attribute__((format(printf, 2, 3)));

    const char *GetName() const { return FileTable[0].Filename; }
    const char *GetError() const { return ErrorText; }
    void Rewind() { NextEntryNum = 0; }
    int GetPosition() const { return NextEntryNum; }
    void SetPosition(int position) { NextEntryNum = position < 0 ? 0 : position > NumEntries ? NumEntries : position; }
    VellScriptEntry *GetCurrentEntry() { return NextEntryNum > 0 ? &EntryTable[NextEntryNum - 1] : nullptr; }
    VellScriptEntry *GetNextEntry() { return NextEntryNum < NumEntries ? &EntryTable[NextEntryNum] : nullptr; }
    const char *GetWord(const VellScriptEntry &e) const { return FileTable[e.FileNumber].ArgBuf + e.ArgBufPos; }

    // The older readers.
    bool NextKeyWord(const char *name);
    const char *ArgumentKeyWord() { return GetNextArgument(); }
    const char *NextArgumentString() { return GetNextArgumentString(); }
    int NextArgumentLong() { return GetNextArgumentInt(); }
    short NextArgumentShort() { return GetNextArgumentShort(); }
    char NextArgumentChar();
    float NextArgumentFloat() { return GetNextArgumentFloat(); }

    static void DefaultErrorFunction(const char *text);

    int NumFiles;
    VellScriptFile FileTable[VELLSCRIPT_MAX_FILES];
    int NumEntries;
    int MaxEntries;
    VellScriptEntry *EntryTable;
    int NextEntryNum;
    char ErrorText[VELLSCRIPT_ERROR_SIZE];
    ErrorFunctionType ErrorFunction;

  private:
    void AddEntry(const VellScriptEntry &entry);
    void HandleIncludeScript(const char *filename);
    void Clear();
};
