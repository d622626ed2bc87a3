/*
 * Turns a script's text into a flat table of word entries and lets callers walk it with a cursor.
 * Init copies the words into one buffer per file, with each entry holding a file number and an
 * offset into that buffer, and then links entries to the command that follows them. An include
 * builds a second script object, whose entries and buffers are moved into the first. The readers
 * share the cursor NextEntryNum, so a command must be fetched before its arguments, in file order.
 * Typed readers report through Error and still return a value if the error function returns.
 */
#include "base/vell_script.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/bvector.h"
#include "base/memory_pool.h"
#include "data/bfile.h"

#include <cstdarg>
#include <cstring>

namespace
{
const char kIncludeCommand[] = "INCLUDESCRIPT:";

// Comma and equals separate words just as blanks do, so "a=1,2" gives three words. Carriage return
// is absent because Next drops it without ending the word.
bool IsWhite(unsigned char c)
{
    return c == '\t' || c == '\n' || c == ' ' || c == ',' || c == '=';
}

// Reads words from a text of a given length; a zero byte ends the text.
class Tokeniser
{
  public:
    Tokeniser(const char *text, int length) : mText(reinterpret_cast<const unsigned char *>(text)), mLength(length) {}

    // Copies the next word, zero-terminated, to out (room for the rest of the text and its
    // terminator) and gives the line it starts on; false at the end of the text.
    bool Next(char *out, int *written, int *line)
    {
        if (!SkipSpaceAndComments())
            return false;
        *line = mLine;
        int n = 0;
        bool quoted = false;
        while (mPos < mLength && mText[mPos] != 0)
        {
            unsigned char c = mText[mPos];
            if (c == '\r')
            {
                ++mPos;
                continue;
            }
            if (c == '"')
            {
                // A doubled quote inside quotes stands for one quote character: "say ""hi"""
                // yields say "hi".
                if (quoted && mPos + 1 < mLength && mText[mPos + 1] == '"')
                {
                    out[n++] = '"';
                    mPos += 2;
                    continue;
                }
                quoted = !quoted;
                ++mPos;
                continue;
            }
            // The separator is left unread, so a newline that ends a word is still counted by the
            // next skip. Comments are looked for only between words, so a//b stays one word.
            if (!quoted && IsWhite(c))
                break;
            // A line break inside quotes belongs to the word and is not counted, as the system
            // does: later words report lines lower by as many.
            out[n++] = static_cast<char>(c);
            ++mPos;
        }
        out[n] = 0;
        *written = n + 1;
        return true;
    }

  private:
    bool SkipSpaceAndComments()
    {
        while (mPos < mLength && mText[mPos] != 0)
        {
            unsigned char c = mText[mPos];
            if (c == '\n')
            {
                ++mLine;
                ++mPos;
            }
            else if (c == '\r' || IsWhite(c))
            {
                ++mPos;
            }
            else if (c == '/' && mPos + 1 < mLength && mText[mPos + 1] == '/')
            {
                // Stops on the newline rather than past it, so that the loop above counts the
                // line.
                while (mPos < mLength && mText[mPos] != 0 && mText[mPos] != '\n')
                    ++mPos;
            }
            else
            {
                return true;
            }
        }
        return false;
    }

    const unsigned char *mText;
    int mLength;
    int mPos = 0;
    int mLine = 1;
};

char sPositionName[VELLSCRIPT_FILENAME_SIZE + 32];
} // namespace

void VellScript::DefaultErrorFunction(const char *text)
{
    bReleasePrintf("%s", text);
    bBreak();
}

VellScript::VellScript()
    : NumFiles(0), FileTable{}, NumEntries(0), MaxEntries(0), EntryTable(nullptr), NextEntryNum(0), ErrorText{},
      ErrorFunction(nullptr)
{
}

VellScript::VellScript(const char *filename, int useDefaultErrorFunction) : VellScript()
{
    // Set before the file is read, because a refused include already reports during Init.
    ErrorFunction = useDefaultErrorFunction ? DefaultErrorFunction : nullptr;
    InitFromFile(filename);
}

VellScript::~VellScript()
{
    Clear();
}

void VellScript::Clear()
{
    for (int i = 0; i < NumFiles; ++i)
    {
        bFree(FileTable[i].ArgBuf);
        FileTable[i].ArgBuf = nullptr;
    }
    NumFiles = 0;
    bFree(EntryTable);
    EntryTable = nullptr;
    NumEntries = MaxEntries = NextEntryNum = 0;
}

void VellScript::InitFromFile(const char *filename)
{
    int size = 0;
    char *text = static_cast<char *>(bGetFile(filename, &size, 0));
    bFileFlushCachedFiles();
    if (!text)
        bReleasePrintf("VellScript: %s could not be read\n", filename ? filename : "");
    // An unreadable file becomes an empty script that keeps its name, so the readers simply find
    // nothing. The text can be freed afterwards because the words are copied.
    Init(filename, text ? text : "", text ? size : 0);
    bFree(text);
}

// The entry must not refer into EntryTable, since the old table is freed before the entry is
// copied.
void VellScript::AddEntry(const VellScriptEntry &entry)
{
    if (NumEntries == MaxEntries)
    {
        // The added one lets growth start from nothing: 0, 1, 2, 3, 5, 7.
        int grown = MaxEntries * 4 / 3 + 1;
        VellScriptEntry *table =
            static_cast<VellScriptEntry *>(bMalloc(grown * static_cast<int>(sizeof(VellScriptEntry)), 0));
        if (NumEntries > 0)
            memcpy(table, EntryTable, sizeof(VellScriptEntry) * static_cast<size_t>(NumEntries));
        bFree(EntryTable);
        EntryTable = table;
        MaxEntries = grown;
    }
    EntryTable[NumEntries++] = entry;
}

void VellScript::Init(const char *name, const char *text, int length)
{
    Clear();
    if (length < 0 || !text)
        length = 0;
    NumFiles = 1;
    ErrorText[0] = 0;
    bSafeStrCpy(FileTable[0].Filename, name ? name : "", VELLSCRIPT_FILENAME_SIZE);
    // Length plus one is enough: dropped quotes only shorten a word, each terminator takes the
    // place of a separator, and the last one uses the extra byte.
    char *buf = static_cast<char *>(bMalloc(length + 1, 0));
    FileTable[0].ArgBuf = buf;
    // A first guess of one entry per 16 characters plus 32, so 1600 characters give 132; AddEntry
    // grows the table if words are shorter.
    MaxEntries = length / 16 + 32;
    EntryTable = static_cast<VellScriptEntry *>(bMalloc(MaxEntries * static_cast<int>(sizeof(VellScriptEntry)), 0));
    NextEntryNum = 0;

    Tokeniser words(text, length);
    int at = 0;
    int written = 0;
    int line = 0;
    while (words.Next(buf + at, &written, &line))
    {
        char *word = buf + at;
        int wordLength = written - 1;
        VellScriptEntry e{};
        e.FileNumber = 0;
        e.ArgBufPos = static_cast<uint32_t>(at);
        e.LineNumber = static_cast<uint16_t>(line);
        // Tested after quotes are removed, so a quoted word ending in a colon is a command too. An
        // empty quoted word has length 0 and is an argument.
        e.IsCommand = wordLength > 0 && word[wordLength - 1] == ':';
        if (e.IsCommand)
            bToUpper(word);
        // Decided before AddEntry, while the last entry is still the preceding word. Only the
        // first argument after the command names a file.
        bool include = !e.IsCommand && NumEntries >= 1 && EntryTable[NumEntries - 1].IsCommand &&
                       bStrCmp(GetWord(EntryTable[NumEntries - 1]), kIncludeCommand) == 0;
        AddEntry(e);
        at += written;
        if (include)
            HandleIncludeScript(word);
    }

    // Walks backwards so the next command is already known, and runs after all splicing, replacing
    // the offsets of included entries. For A: 1 2 B: 3 the offsets are 3, 2, 1, 2, 1.
    int nextCommand = NumEntries;
    for (int i = NumEntries - 1; i >= 0; --i)
    {
        EntryTable[i].NextCommandOffset = static_cast<uint16_t>(nextCommand - i);
        if (EntryTable[i].IsCommand)
            nextCommand = i;
    }
}

void VellScript::HandleIncludeScript(const char *filename)
{
    // The name is taken into an 80-character record: a longer one is cut.
    char name[VELLSCRIPT_FILENAME_SIZE];
    bSafeStrCpy(name, filename, VELLSCRIPT_FILENAME_SIZE);
    // Building the object reads that file and its own includes recursively, with errors going to
    // the default function.
    VellScript *included = new VellScript(name, 1);
    // Counts the nested files too: 2 + 2 is accepted, 3 + 2 is refused and none of its entries are
    // added.
    if (NumFiles + included->NumFiles < VELLSCRIPT_MAX_FILES + 1)
    {
        for (int i = 0; i < included->NumEntries; ++i)
        {
            VellScriptEntry e = included->EntryTable[i];
            // File numbers shift by the files already held, so NumFiles must not change until both
            // loops are done.
            e.FileNumber = static_cast<uint8_t>(e.FileNumber + NumFiles);
            AddEntry(e);
        }
        for (int i = 0; i < included->NumFiles; ++i)
        {
            FileTable[NumFiles + i] = included->FileTable[i];
            // The word buffer now belongs to this script; clearing the pointer keeps the delete
            // below from freeing it.
            included->FileTable[i].ArgBuf = nullptr;
        }
        NumFiles += included->NumFiles;
        included->NumFiles = 0;
    }
    else
    {
        Error("Too many nested INCLUDESCRIPT commands at %s\n", GetPositionName());
    }
    delete included;
}

const char *VellScript::GetNextCommand()
{
    // Skips unread arguments in one step; the offset lands on the next command or on NumEntries.
    if (NextEntryNum < NumEntries && !EntryTable[NextEntryNum].IsCommand)
        NextEntryNum += EntryTable[NextEntryNum].NextCommandOffset;
    if (NextEntryNum >= NumEntries)
    {
        NextEntryNum = NumEntries;
        return nullptr;
    }
    return GetWord(EntryTable[NextEntryNum++]);
}

// Searches forward from the cursor only, so an earlier command needs Rewind first. The name must
// include the colon, which stays part of the word.
const char *VellScript::GetNextCommand(const char *name)
{
    while (const char *command = GetNextCommand())
    {
        if (bStrICmp(command, name) == 0)
            return command;
    }
    return nullptr;
}

bool VellScript::IsAnotherArgument()
{
    return NextEntryNum < NumEntries && !EntryTable[NextEntryNum].IsCommand;
}

const char *VellScript::GetNextArgument()
{
    if (!IsAnotherArgument())
        return nullptr;
    return GetWord(EntryTable[NextEntryNum++]);
}

const char *VellScript::GetNextArgumentString()
{
    const char *arg = GetNextArgument();
    if (!arg)
        Error("Not enough arguments in %s\n", GetPositionName());
    return arg;
}

int VellScript::GetNextArgumentInt()
{
    const char *arg = GetNextArgumentString();
    if (!arg)
        return 0;
    // Only the start is checked, so "+5" and ".5" are reported and give 0. The rejected word is
    // already consumed.
    bool number = (arg[0] == '0' && arg[1] == 'x') || (arg[0] >= '0' && arg[0] <= '9') || arg[0] == '-';
    if (!number)
    {
        Error("Expected a number but found %s in %s\n", arg, GetPositionName());
        return 0;
    }
    return bStrToLong(arg);
}

short VellScript::GetNextArgumentShort()
{
    int value = GetNextArgumentInt();
    // Takes both signed and unsigned 16-bit values, so 65535 returns -1. A value outside is
    // reported and then cut to its low 16 bits: 65536 returns 0.
    if (value < -32768 || value > 65535)
        Error("Parameter %d wouldn't fit into short in %s\n", value, GetPositionName());
    return static_cast<short>(static_cast<uint16_t>(value));
}

char VellScript::NextArgumentChar()
{
    int value = GetNextArgumentInt();
    if (value < -128 || value > 255)
        Error("Parameter %d wouldn't fit into char in %s\n", value, GetPositionName());
    return static_cast<char>(static_cast<uint8_t>(value));
}

float VellScript::GetNextArgumentFloat()
{
    const char *arg = GetNextArgumentString();
    return arg ? bStrToFloat(arg) : 0.0f;
}

void VellScript::GetNextArgumentVector3(bVector3 &v)
{
    // Separate statements fix the reading order; a missing component is reported and becomes 0.
    v.x = GetNextArgumentFloat();
    v.y = GetNextArgumentFloat();
    v.z = GetNextArgumentFloat();
}

bool VellScript::NextKeyWord(const char *name)
{
    if (GetNextCommand(name))
        return true;
    Error("Could not find command %s in %s\n", name, GetName());
    return false;
}

const char *VellScript::GetPositionName()
{
    if (NextEntryNum > 0 && NextEntryNum <= NumEntries)
    {
        // The entry before the cursor is the word last handed out, and its file number names the
        // included file it came from. During Init the cursor is 0, so only the script's name is
        // given.
        const VellScriptEntry &e = EntryTable[NextEntryNum - 1];
        bSNPrintf(sPositionName, sizeof(sPositionName), "line %d in %s", e.LineNumber,
                  FileTable[e.FileNumber].Filename);
    }
    else
    {
        bSNPrintf(sPositionName, sizeof(sPositionName), "%s", GetName());
    }
    return sPositionName;
}

void VellScript::Error(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(ErrorText, VELLSCRIPT_ERROR_SIZE, fmt, args);
    va_end(args);
    if (ErrorFunction)
        ErrorFunction(ErrorText);
}
