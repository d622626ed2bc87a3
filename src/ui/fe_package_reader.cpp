/*
 * Builds an FEPackage from a block of chunked bytes held in memory. Load checks the root chunk,
 * then reads header, type sizes, libraries, library references, resources, objects, package
 * responses and message targets in that order, since later steps look up what earlier ones stored.
 * Walk hands out one bounded child or tag at a time, and the Read methods work on reader members
 * such as pPack, pObj, pScript, pTrack and pResponse, which hold what is being built. A refusal
 * goes through Fail, its false travels up to Load, and Discard then releases the half-built
 * package and its library references.
 */
#include "ui/fe_package_reader.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "ui/fe_code_list_box.h"
#include "ui/fe_game_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_list_box.h"
#include "ui/fe_memory.h"
#include "ui/fe_message_response.h"
#include "ui/fe_object.h"
#include "ui/fe_package.h"
#include "ui/fe_script.h"
#include "ui/fe_string.h"
#include "ui/fe_type_lib.h"
#include "ui/fengine.h"

#include <cstring>

namespace
{
constexpr uint32_t kFEChunkHeaderSize = 8;
constexpr uint32_t kFETagHeaderSize = 4;
constexpr uint32_t kFEHeaderFixedSize = 24; // the words before the package name
constexpr uint32_t kFELibraryRefSize = 12;
constexpr uint32_t kFERequestSize = 24;
constexpr uint32_t kFETypeSizeRecord = 8;
constexpr uint32_t kFEEventRecord = 12;
// The tag sizes from here to the message targets serve as lower bounds: a chunk's size divided by
// one of them caps how many such tags it can hold, so a stored count can be checked before
// anything is allocated for it.
constexpr uint32_t kFETrackInfoTagSize = kFETagHeaderSize + 8;
constexpr uint32_t kFECommandTagSize = kFETagHeaderSize + 4;
constexpr uint32_t kFETargetTagMinSize = kFETagHeaderSize + 4;
// Three 32-bit words and one 16-bit resource index: 3 * 4 + 2 = 14.
constexpr uint32_t kFEParamsTagSize = 14;
constexpr int kFEMaxTrackOffset = 127; // a track's word offset is a signed byte
constexpr int kFEMaxLibraryDepth = 16;
constexpr uint32_t kFEMaxObjectType = 2 * FE_UserMin - 1;
// Tables the package sizes beyond its own bytes (list grids, string pools, string room) together
// stay within this many times the package's size plus the slack.
constexpr uint64_t kFEAllocationFactor = 16;
// With the factor above, a package of 100,000 bytes may ask for 1,600,000 + 262,144 = 1,862,144
// bytes in such tables.
constexpr uint64_t kFEAllocationSlack = 256 * 1024;

// The packages whose load is under way, innermost first: a library naming one of them would
// never finish loading.
struct FELoadingPackage
{
    // Two hashes are kept because a library can be asked for by a name that matches either the
    // package's own name or its file name.
    uint32_t NameHash;
    uint32_t FileHash;
    const FELoadingPackage *pPrev;
};
// Shared by all readers rather than kept in one, so that a load started from inside another load
// can see the packages outside it.
const FELoadingPackage *gFELoadingPackages = nullptr;
int gFELoadingDepth = 0;

// Walks from the innermost load outwards and matches either hash. LoadLibrary uses it to stop a
// circle of libraries.
bool FEIsLoading(uint32_t hash)
{
    for (const FELoadingPackage *p = gFELoadingPackages; p; p = p->pPrev)
        if (p->NameHash == hash || p->FileHash == hash)
            return true;
    return false;
}

// Counts one running Load and, once the package's name is known, links it into the loading chain.
// Scopes have to end in the reverse order of their start, because the destructor puts back the
// head that Push saw.
class FELoadingScope
{
  public:
    FELoadingScope() { ++gFELoadingDepth; }
    ~FELoadingScope()
    {
        --gFELoadingDepth;
        // A load that fails before its header is read never pushed, and must leave the chain as it
        // found it.
        if (mPushed)
            gFELoadingPackages = mEntry.pPrev;
    }
    // Call this at most once per scope. The entry is a member, so a second call would make it its
    // own predecessor and FEIsLoading would loop for ever.
    void Push(uint32_t nameHash, uint32_t fileHash)
    {
        mEntry = {nameHash, fileHash, gFELoadingPackages};
        gFELoadingPackages = &mEntry;
        mPushed = true;
    }

  private:
    FELoadingPackage mEntry{};
    bool mPushed = false;
};

// Hashes the file name from its third character on, so "abmenu" gives the hash of "menu". A null
// or one-character name gives 0xFFFFFFFF in place of a hash.
uint32_t FEFileNameHash(const char *fileName)
{
    return fileName && FEngStrLen(fileName) >= 2 ? FEHashUpper(fileName + 2) : 0xFFFFFFFF;
}

// The signed 24-bit length kept from a track-info word.
int FETrackLength(uint32_t word)
{
    // Shifting left drops the top byte and puts bit 23 in the sign position; shifting back spreads
    // the sign. 0x05000010 gives 16, and 0x05FFFFFF gives -1.
    return static_cast<int>(word << 8) >> 8;
}

// Only picks the C++ class. The caller has to set Type itself, which matters most for the default
// case, where many type numbers share the plain object.
FEObject *FENewObject(uint32_t type)
{
    switch (type)
    {
        case FE_Image:
            return new FEImage;
        case FE_String:
            return new FEString;
        case FE_Model:
            return new FEModel;
        case FE_List:
            return new FEListBox;
        case FE_Group:
            return new FEGroup;
        case FE_CodeList:
            return new FECodeListBox;
        case FE_Movie:
            return new FEMovie;
        case FE_ColoredImage:
            return new FEColoredImage;
        case FE_AnimImage:
            return new FEAnimImage;
        case FE_SimpleImage:
            return new FESimpleImage;
        case FE_MultiImage:
            return new FEMultiImage;
        default:
            return new FEObject; // effects and the game's own types: the plain object
    }
}
} // namespace

// Walks the children of a chunk (8-byte headers, 32-bit id and size) or the tags of a chunk (4-byte
// headers, 16-bit id and size), refusing one whose header or data leaves its parent.
class FEPackageReader::Walk
{
  public:
    // The parent's span must already lie inside the package, since the sum taken here as the end
    // is not checked again. Load does that for the root, and Next does it for each child it hands
    // out.
    Walk(FEPackageReader &reader, const Span &parent, bool tags)
        : mReader(reader), mAt(parent.offset), mEnd(parent.offset + parent.size), mTags(tags)
    {
    }
    // The next child in child; false at the end or on failure (Failed() tells which).
    bool Next(Span &child)
    {
        // After a refusal the walk stays stopped, so a second call neither reads further nor
        // reports the fault again.
        if (mAt >= mEnd || mFailed)
            return false;
        const uint32_t headerSize = mTags ? kFETagHeaderSize : kFEChunkHeaderSize;
        // mAt never passes mEnd, so the subtraction cannot wrap. This test must precede the reads
        // below, which do no checking of their own.
        if (mEnd - mAt < headerSize)
            return Refuse(0, mTags ? "tag header past its chunk" : "chunk header past its parent");
        const uint32_t id = mTags ? mReader.U16(mAt) : mReader.U32(mAt);
        const uint32_t size = mTags ? mReader.U16(mAt + 2) : mReader.U32(mAt + 4);
        // Compared by subtraction, because adding a huge size to mAt could wrap round and pass.
        // With 20 bytes left and an 8-byte header, 12 is the largest size accepted, and it ends
        // the walk exactly at mEnd.
        if (size > mEnd - mAt - headerSize)
            return Refuse(id, mTags ? "tag size past its chunk" : "chunk size past its parent");
        // The span keeps both the position of the header, used in failure messages, and the
        // position of the data after it, used for reading.
        child = {id, mAt, mAt + headerSize, size};
        mAt += headerSize + size;
        return true;
    }
    bool Failed() const { return mFailed; }

  private:
    bool Refuse(uint32_t id, const char *why)
    {
        mFailed = true;
        mReader.Fail(id, mAt, why);
        return false;
    }
    FEPackageReader &mReader;
    uint32_t mAt;
    uint32_t mEnd;
    bool mTags;
    bool mFailed = false;
};

// Fixes the header kind to 8-byte chunk headers, so a caller cannot mix up the two layouts.
class FEPackageReader::ChildWalk : public Walk
{
  public:
    ChildWalk(FEPackageReader &reader, const Span &parent) : Walk(reader, parent, false) {}
};

// Same walk with 4-byte tag headers; the id and size are 16 bits each, so one tag carries at most
// 65,535 bytes.
class FEPackageReader::TagWalk : public Walk
{
  public:
    TagWalk(FEPackageReader &reader, const Span &chunk) : Walk(reader, chunk, true) {}
};

// ---- bytes ----

uint32_t FEPackageReader::U32(uint32_t offset) const
{
    // Puts the value together byte by byte, lowest first, so neither the alignment of the offset
    // nor the byte order of the machine matters. There is no bounds check: the caller must know
    // that four bytes are there.
    const unsigned char *p = pChunk + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t FEPackageReader::U16(uint32_t offset) const
{
    const unsigned char *p = pChunk + offset;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

float FEPackageReader::F32(uint32_t offset) const
{
    // Goes through U32 to get the byte order right, then copies the bits, since reading an integer
    // through a float pointer is undefined in C++.
    const uint32_t bits = U32(offset);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Gives a pointer into the package bytes, not a copy, so it lasts only as long as they do. Null
// means that the skip reaches the end of the span or that no zero byte follows inside it.
const char *FEPackageReader::Text(const Span &span, uint32_t skip) const
{
    // Has to come first, as the length passed to memchr would wrap round if skip were larger than
    // the size.
    if (skip >= span.size)
        return nullptr;
    const char *text = reinterpret_cast<const char *>(pChunk + span.offset + skip);
    return memchr(text, 0, span.size - skip) ? text : nullptr;
}

// On true the caller owns text and has to release it with bFree. On false text is left untouched
// and nothing was allocated.
bool FEPackageReader::WideText(const Span &tag, uint16_t *&text) const
{
    // An odd last byte is ignored: 7 bytes hold 3 units.
    const uint32_t units = tag.size / 2;
    uint32_t length = 0;
    while (length < units && U16(tag.offset + length * 2) != 0)
        ++length;
    // No zero unit was found inside the tag. An empty tag ends here too, with 0 equal to 0.
    if (length == units)
        return false;
    // One unit more than the length, for the terminator. The size is bounded by the tag itself, so
    // it is not charged to the allocation budget.
    text = static_cast<uint16_t *>(FEngMalloc((length + 1) * sizeof(uint16_t), nullptr, 0));
    for (uint32_t i = 0; i < length; ++i)
        text[i] = U16(tag.offset + i * 2);
    text[length] = 0;
    return true;
}

// ---- the one failure path ----

bool FEPackageReader::Fail(uint32_t id, uint32_t at, const char *why)
{
    // A failure before the header has been read has no package, hence no name to print.
    const char *name = pPack && pPack->GetName() ? pPack->GetName() : "(unnamed)";
    bReleasePrintf("FEPackageReader: package %s refused: %s (ID 0x%08X at byte %u)\n", name, why, id, at);
    // The result is false in each case, so that callers can write "return Fail(...)" or "condition
    // || Fail(...)". Nothing is released here; that is left to Discard.
    return false;
}

// Takes bytes from one budget that lasts for the whole load, so many middling tables can use it up
// as well as one large one. A refused request leaves the budget as it was.
bool FEPackageReader::Charge(uint64_t bytes, uint32_t id, uint32_t at)
{
    if (bytes > AllocationLeft)
        return Fail(id, at, "tables larger than the package can need");
    AllocationLeft -= bytes;
    return true;
}

void FEPackageReader::Reset()
{
    *this = FEPackageReader();
}

// Everything made so far goes: the package with what it holds, the object being built, a new
// script not yet given to its object, and the libraries this load brought in.
void FEPackageReader::Discard()
{
    // A script picked by a select tag belongs to its object and goes with it; only one made by
    // this reader and not yet handed over is deleted here.
    if (pScript && bScriptIsNew)
        delete pScript;
    pScript = nullptr;
    delete pObj;
    pObj = nullptr;
    delete pPack;
    pPack = nullptr;
    // Libraries are let go after the package that used them, and in the reverse order of loading.
    for (int i = NumLoadedLibraries - 1; i >= 0; --i)
    {
        FEPackage *library = LoadedLibraries[i];
        if (!LibraryIsNew[i])
        {
            // This library was in the engine's list before the load. Only the reference added by
            // LoadLibrary is given back, and the library stays.
            --library->Priority;
            continue;
        }
        // Undoes what LoadLibrary did for a library it loaded: off the list first, then shut down.
        pEngine->LibraryList.RemNode(library);
        library->Shutdown(pInterface);
        // The game interface has the last word on deletion. When PackageWillUnload answers false,
        // the library object is not deleted here.
        if (!pInterface || pInterface->PackageWillUnload(library))
            delete library;
    }
    NumLoadedLibraries = 0;
}

// Stops at the first child with the id, so a later duplicate is never looked at. Failed is written
// only when nothing was found, which is why callers must set it to false beforehand and test it
// after a false result.
bool FEPackageReader::FindChild(const Span &chunk, uint32_t id, Span &found, bool &failed)
{
    ChildWalk walk(*this, chunk);
    Span child;
    while (walk.Next(child))
        if (child.id == id)
        {
            found = child;
            return true;
        }
    failed = walk.Failed();
    return false;
}

// ---- load ----

FEPackage *FEPackageReader::Load(const unsigned char *data, uint32_t size, FEGameInterface *gameInterface,
                                 FEngine *engine, bool loadObjectNames, bool loadScriptNames, bool isLibrary)
{
    // A reader can be used again; this clears cursors, counts and pointers of the load before. It
    // must come before the members are set below.
    Reset();
    FELoadingScope loading;
    pChunk = data;
    mSize = data ? size : 0;
    pInterface = gameInterface;
    pEngine = engine;
    bLoadObjectNames = loadObjectNames;
    bLoadScriptNames = loadScriptNames;
    bIsLibrary = isLibrary;
    // The factor is a 64-bit constant, so the product is worked out in 64 bits whatever the
    // package's size.
    AllocationLeft = kFEAllocationFactor * mSize + kFEAllocationSlack;
    // The scope above has already counted this load, so 16 nested loads pass and the 17th is
    // refused. Nothing has been built yet, which is why this and the next two refusals return
    // without Discard.
    if (gFELoadingDepth > kFEMaxLibraryDepth)
    {
        Fail(0, 0, "libraries nested too deep");
        return nullptr;
    }
    // The size test comes first, since U32 reads four bytes unchecked. The message below likewise
    // reads the id only if four bytes exist.
    if (mSize < kFEChunkHeaderSize || U32(0) != FE_CHUNK_ROOT)
    {
        Fail(mSize >= 4 ? U32(0) : 0, 0, "not a package");
        return nullptr;
    }
    // The subtraction cannot wrap after the test above. A root smaller than the data is accepted,
    // and the bytes after it are not read.
    if (U32(4) > mSize - kFEChunkHeaderSize)
    {
        Fail(FE_CHUNK_ROOT, 0, "chunk size past the package");
        return nullptr;
    }
    const Span root{FE_CHUNK_ROOT, 0, kFEChunkHeaderSize, U32(4)};
    bool ok = ReadHeaderChunk(root);
    // Has to wait for the header, which supplies both names, and has to come before the libraries
    // are read, or a library that needs this package would not be noticed.
    if (ok)
        loading.Push(pPack->GetNameHash(), FEFileNameHash(pPack->pFilename));
    bool failed = false;
    Span chunk;
    // An absent chunk is no error here: GetTypeSize then finds no records and answers 0. A damaged
    // chunk header met during the search sets failed and ends the load at the next test.
    if (ok && FindChild(root, FE_CHUNK_TYPE_SIZES, chunk, failed))
        ReadTypeSizes(chunk);
    ok = ok && !failed;
    // Libraries must be in place before the objects, because an object may be copied from one of
    // them.
    if (ok && FindChild(root, FE_CHUNK_LIBRARIES, chunk, failed))
        ok = ReadReferencedPackagesChunk(chunk);
    ok = ok && !failed;
    if (ok)
    {
        const bool found = FindChild(root, FE_CHUNK_LIBRARY_REFS, chunk, failed);
        // Called even when the chunk is absent, since that is an error for a package that names
        // libraries.
        ok = !failed && ReadLibraryRefsChunk(found ? &chunk : nullptr);
    }
    if (ok)
    {
        // When the search itself failed, it has already reported why. The expression then yields
        // true without a second message, and the test of failed below turns ok to false.
        ok = FindChild(root, FE_CHUNK_RESOURCES, chunk, failed) ? ReadResourceChunk(chunk)
                                                                : failed || Fail(FE_CHUNK_RESOURCES, 0, "no resources");
        ok = ok && !failed;
    }
    if (ok)
    {
        ok = FindChild(root, FE_CHUNK_OBJECTS, chunk, failed) ? ReadObjectChunk(chunk)
                                                              : failed || Fail(FE_CHUNK_OBJECTS, 0, "no objects");
        ok = ok && !failed;
    }
    // Responses and targets follow the objects; the target lists look objects up by GUID in the
    // finished package.
    if (ok && FindChild(root, FE_CHUNK_PKG_RESPONSES, chunk, failed))
        ok = ReadPackageResponseChunk(chunk);
    ok = ok && !failed;
    if (ok && FindChild(root, FE_CHUNK_MSG_TARGETS, chunk, failed))
        ok = ReadMessageTargetListChunk(chunk);
    ok = ok && !failed;
    if (ok)
    {
        // Set before Startup, so the package already knows what it is when its startup code runs.
        pPack->bIsLibrary = bIsLibrary;
        ok = pPack->Startup(pInterface) || Fail(FE_CHUNK_ROOT, 0, "the game could not load its resources");
    }
    if (!ok)
    {
        Discard();
        return nullptr;
    }
    // The caller owns the package from here on. The reader forgets it, so that it cannot release a
    // package it has given away.
    FEPackage *package = pPack;
    pPack = nullptr;
    return package;
}

bool FEPackageReader::ReadHeaderChunk(const Span &root)
{
    ChildWalk walk(*this, root);
    Span header;
    // Next gives false for an empty root as well as for a damaged one; only the empty root still
    // needs a message.
    if (!walk.Next(header))
        return walk.Failed() ? false : Fail(FE_CHUNK_HEADER, root.offset, "no header");
    if (header.id != FE_CHUNK_HEADER)
        return Fail(header.id, header.at, "the header is not the first chunk");
    if (header.size < kFEHeaderFixedSize)
        return Fail(header.id, header.at, "header too short");
    const uint32_t version = U32(header.offset);
    if (version < FE_PACKAGE_MIN_VERSION)
        return Fail(header.id, header.at, "version too old");
    ResourceCount = U32(header.offset + 8);
    ObjectCount = U32(header.offset + 12);
    const uint32_t fileNameAt = U32(header.offset + 16);
    const char *name = Text(header, kFEHeaderFixedSize);
    // The offset counts from the end of the fixed words. It is compared before it is added to 24,
    // so a huge value cannot wrap: a 40-byte header allows offsets up to 16, and Text turns down
    // 16 itself, as nothing is left to read.
    const char *fileName =
        fileNameAt <= header.size - kFEHeaderFixedSize ? Text(header, kFEHeaderFixedSize + fileNameAt) : nullptr;
    if (!name || !fileName)
        return Fail(header.id, header.at, "name past the header");
    // Made only after all checks of the header, so a refused header leaves no package behind.
    pPack = new FEPackage;
    pPack->SetName(name);
    pPack->SetFilename(fileName);
    pPack->VersionNumber = version;
    pPack->pCurrentButton = nullptr;
    return true;
}

void FEPackageReader::ReadTypeSizes(const Span &chunk)
{
    // Only notes where the records are. The division drops an incomplete last record: 20 bytes
    // give two records of 8.
    TypeSizeCount = chunk.size / kFETypeSizeRecord;
    TypeSizeList = chunk.offset;
}

// A linear search over pairs of type and size, in which the first match wins. A type without a
// record gives 0, which CreateObject takes as having no data block size to enforce.
uint32_t FEPackageReader::GetTypeSize(uint32_t type) const
{
    for (uint32_t i = 0; i < TypeSizeCount; ++i)
        if (U32(TypeSizeList + i * kFETypeSizeRecord) == type)
            return U32(TypeSizeList + i * kFETypeSizeRecord + 4);
    return 0;
}

bool FEPackageReader::ReadReferencedPackagesChunk(const Span &chunk)
{
    if (chunk.size < 4)
        return Fail(chunk.id, chunk.at, "library count past the chunk");
    const uint32_t count = U32(chunk.offset);
    // Divides the room instead of multiplying the count, which could overflow. A 20-byte chunk has
    // room for (20 - 4) / 4 = 4 offsets.
    if (count > (chunk.size - 4) / 4)
        return Fail(chunk.id, chunk.at, "library count past the chunk");
    for (uint32_t i = 0; i < count; ++i)
    {
        // Name offsets count from the start of the chunk's data, count word included, not from the
        // end of the offset table.
        const char *name = Text(chunk, U32(chunk.offset + 4 + i * 4));
        if (!name)
            return Fail(chunk.id, chunk.at, "library name offset past the chunk");
        auto *node = new FENode;
        node->SetName(name);
        pPack->LibrariesUsed.AddTail(node);
    }
    // Loading begins once all names are stored and have passed their checks, so a bad offset is
    // found before any library has been touched.
    for (FENode *node = pPack->LibrariesUsed.GetHead(); node; node = node->GetNext())
        if (!LoadLibrary(node->GetName(), chunk.at))
            return false;
    return true;
}

// Gets hold of one library, either by adding a reference to one the engine has or by loading it
// through the game interface. Each success fills one slot of LoadedLibraries, which is the record
// Discard works from.
bool FEPackageReader::LoadLibrary(const char *name, uint32_t at)
{
    const uint32_t hash = FEHashUpper(name);
    // Tested before anything is taken, so there is sure to be a slot to record the library in.
    if (NumLoadedLibraries >= kMaxLibraries)
        return Fail(FE_CHUNK_LIBRARIES, at, "too many libraries");
    if (FEPackage *library = pEngine ? pEngine->FindLibraryPackage(hash) : nullptr)
    {
        ++library->Priority; // a library's reference count
        LoadedLibraries[NumLoadedLibraries] = library;
        LibraryIsNew[NumLoadedLibraries++] = false;
        return true;
    }
    // A library joins the engine's list only after its load is complete. If A needs B and B needs
    // A, the search above misses A while B is loading, and the chain of running loads shows the
    // circle.
    if (FEIsLoading(hash))
        return Fail(FE_CHUNK_LIBRARIES, at, "a library that needs itself");
    if (!pEngine || !pInterface)
        return Fail(FE_CHUNK_LIBRARIES, at, "no engine to load a library");
    unsigned char *bytes = nullptr;
    bool mustFree = false;
    uint32_t size = 0;
    pInterface->GetPackageDataWithSize(name, &bytes, mustFree, size);
    if (!bytes)
        return Fail(FE_CHUNK_LIBRARIES, at, "library data not found");
    FEPackage *library = pEngine->LoadPackage(bytes, size, true);
    // The bytes are released whether or not the load worked, so this must stay ahead of the test
    // below. The game interface has to allocate them with new[] if it asks for them to be freed.
    if (mustFree)
        delete[] bytes;
    if (!library)
        return Fail(FE_CHUNK_LIBRARIES, at, "library failed to load");
    pInterface->PackageWasLoaded(library);
    // The first reference, held by the package being loaded. Later packages that name this library
    // add theirs in the branch above.
    library->Priority = 1;
    pEngine->AddToLibraryList(library);
    LoadedLibraries[NumLoadedLibraries] = library;
    LibraryIsNew[NumLoadedLibraries++] = true;
    return true;
}

bool FEPackageReader::ReadLibraryRefsChunk(const Span *chunk)
{
    // A package that uses no libraries may leave the chunk out; one that names any must have it.
    if (!chunk)
        return pPack->LibrariesUsed.IsListEmpty() || Fail(FE_CHUNK_LIBRARY_REFS, 0, "libraries without references");
    if (chunk->size % kFELibraryRefSize != 0)
        return Fail(chunk->id, chunk->at, "library references not whole records");
    const uint32_t count = chunk->size / kFELibraryRefSize;
    pPack->SetNumLibraryRefs(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t at = chunk->offset + i * kFELibraryRefSize;
        // Three words per record; ReadObjectParams reaches them later through FindLibraryReference
        // to get from an object's GUID to the library and the GUID used there.
        pPack->pLibRefs[i] = {U32(at), U32(at + 4), U32(at + 8)};
    }
    return true;
}

// Expects the names and then the requests as the first two children, unlike Load, which finds its
// chunks by id after the header.
bool FEPackageReader::ReadResourceChunk(const Span &chunk)
{
    ChildWalk walk(*this, chunk);
    Span names, requests;
    if (!walk.Next(names) || names.id != FE_CHUNK_RESOURCE_NAMES)
        return walk.Failed() ? false : Fail(chunk.id, chunk.at, "resource names are not the first chunk");
    if (!walk.Next(requests) || requests.id != FE_CHUNK_RESOURCE_REQS)
        return walk.Failed() ? false : Fail(chunk.id, chunk.at, "no resource requests after the names");
    if (requests.size < 4)
        return Fail(requests.id, requests.at, "request count past the chunk");
    const uint32_t count = U32(requests.offset);
    // A 52-byte chunk has room for (52 - 4) / 24 = 2 requests. Leftover bytes are ignored.
    if (count > (requests.size - 4) / kFERequestSize)
        return Fail(requests.id, requests.at, "request count past the chunk");
    if (count == 0)
        return true;
    // All offsets are checked before anything is allocated. An offset equal to the size of the
    // names is refused too, so an empty names chunk allows no request.
    for (uint32_t i = 0; i < count; ++i)
        if (U32(requests.offset + 4 + i * kFERequestSize + 4) >= names.size)
            return Fail(requests.id, requests.at, "resource name offset past the names");
    // The copy of the names ends with a zero of its own, so every name ends inside it.
    pPack->pResourceNames = static_cast<char *>(FEngMalloc(names.size + 1, nullptr, 0));
    FEngMemCpy(pPack->pResourceNames, pChunk + names.offset, names.size);
    pPack->pResourceNames[names.size] = 0;
    pPack->pRequests = new FEResourceRequest[count];
    pPack->NumRequests = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t at = requests.offset + 4 + i * kFERequestSize;
        // Each record is six words, the second being the name's offset. The file name points into
        // pResourceNames, so that block must live as long as the requests do.
        FEResourceRequest &request = pPack->pRequests[i];
        request.ID = U32(at);
        request.pFilename = pPack->pResourceNames + U32(at + 4);
        request.Type = U32(at + 8);
        request.Flags = U32(at + 12);
        request.Handle = U32(at + 16);
        request.UserParam = U32(at + 20);
    }
    return true;
}

// The button count must stand before the first object. From that object on, each child is handed
// to ReadObject whatever its id.
bool FEPackageReader::ReadObjectChunk(const Span &chunk)
{
    ChildWalk walk(*this, chunk);
    Span child;
    bool objects = false;
    while (walk.Next(child))
    {
        if (!objects && child.id != FE_CHUNK_OBJECT)
        {
            if (child.id != FE_CHUNK_BUTTON_COUNT)
                continue;
            if (child.size < 4)
                return Fail(child.id, child.at, "button count past its chunk");
            // Charged before the map is sized, because four bytes can claim billions of buttons.
            // The count also limits how many buttons ReadObjectParams enters.
            ButtonCount = U32(child.offset);
            if (!Charge(uint64_t(ButtonCount) * sizeof(FEObject *), child.id, child.at))
                return false;
            pPack->ButtonMap.SetCount(ButtonCount);
            continue;
        }
        objects = true;
        if (!ReadObject(child))
            return false;
    }
    return !walk.Failed();
}

// ---- objects ----

bool FEPackageReader::ReadObject(const Span &chunk)
{
    // State of the object before must not leak into this one. pLastParent is left alone on purpose
    // of lookup: objects in a row often share a parent, and the tag reader compares its GUID
    // before using it.
    pObj = nullptr;
    pParent = nullptr;
    bIsReference = false;
    bParamsRead = false;
    pRefObj = nullptr;
    pRefPack = nullptr;
    ChildWalk walk(*this, chunk);
    Span child;
    // Children are handled in file order, so the data chunk has to come before scripts and
    // responses, which are refused while pObj is null. Unknown children are skipped.
    while (walk.Next(child))
    {
        bool ok = true;
        switch (child.id)
        {
            case FE_CHUNK_OBJECT_DATA:
                ok = ReadObjectTags(child);
                break;
            case FE_CHUNK_SCRIPT:
                ok = ReadScriptTags(child);
                break;
            case FE_CHUNK_MSG_RESPONSES:
                ok = ReadMessageResponseTags(child, false);
                break;
            default:
                break;
        }
        if (!ok)
            return false;
    }
    if (walk.Failed())
        return false;
    // A chunk that gave no type, or the type FE_None, makes no object and still counts as read.
    return !pObj || FinishObject();
}

// Does the work that needs all tags of the object: list totals or cells, script chains turned from
// IDs into pointers, the first script, and finally the hand-over to the parent or the package.
// Chains wait until now because a script may chain to one that comes later.
bool FEPackageReader::FinishObject()
{
    if (auto *list = dynamic_cast<FEListBox *>(pObj))
        list->RecalculateCummulative();
    else if (auto *code = dynamic_cast<FECodeListBox *>(pObj))
        code->FillAllCells();
    // Chains were kept as the chained scripts' IDs.
    for (FEScript *script = pObj->GetFirstScript(); script; script = script->GetNext())
        if (script->pChainTo)
            script->pChainTo = pObj->FindScript(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(script->pChainTo)));
    if (FEScript *init = pObj->FindScript(FE_SCRIPT_INIT))
    {
        // Makes the initial script current and rewinds it. An object without that script keeps
        // whatever current script it has.
        pObj->SetCurrentScript(init);
        init->CurTime = 0;
        // Writes the state at time 0 into the object's data. Library packages skip it. The limit
        // of 0xFF exists because FEKeyInterp gets the track number as an unsigned char; without
        // it, track 256 would be taken for track 0.
        if (!bIsLibrary)
            for (uint32_t i = 0; i < init->TrackCount && i <= 0xFF; ++i)
                FEKeyInterp(init, static_cast<unsigned char>(i), 0, pObj);
    }
    // The cast holds because ReadObjectTags sets a parent and goes on only if it is an FEGroup.
    if (pParent)
        static_cast<FEGroup *>(pParent)->Children.AddTail(pObj);
    else
        pPack->Objects.AddTail(pObj);
    // The list owns the object now. Left set, the pointer would make Discard delete it a second
    // time after a later failure.
    pObj = nullptr;
    return true;
}

bool FEPackageReader::CreateObject(uint32_t type, uint32_t at)
{
    // Succeeds without an object. The remaining tags of the data chunk are then passed over, as
    // pObj is still null.
    if (type == FE_None)
        return true;
    // The numbers the object types hold: the engine's and the game's own from FE_UserMin on.
    if (type > kFEMaxObjectType)
        return Fail(FETAG_ObjType, at, "object type out of range");
    FEObject *object = FENewObject(type);
    // A code list box gets the game interface as its renderer at once, before any tag fills its
    // cells.
    if (auto *code = dynamic_cast<FECodeListBox *>(object))
        code->mpobRenderer = pInterface;
    object->Type = static_cast<FEObjType>(type);
    const uint32_t size = GetTypeSize(type);
    object->SetDataSize(size);
    // Stored before the size test, so that Discard finds and deletes the object when the test
    // fails.
    pObj = object;
    // SetDataSize returns nothing that is looked at here; comparing DataSize afterwards shows
    // whether it took the size. Later bounds checks for data and tracks all rest on DataSize.
    if (size != 0 && object->DataSize != size)
        return Fail(FETAG_ObjType, at, "data block too large");
    return true;
}

bool FEPackageReader::FindReferencedObject(uint32_t GUID, FEObject *&object, FEPackage *&package) const
{
    object = nullptr;
    package = nullptr;
    // Goes in two steps: the package's own reference table turns the GUID into a library's name
    // hash and a GUID inside it, then that library is asked for the object. The library must
    // already be in the engine's list.
    const FELibraryRef *ref = pPack->FindLibraryReference(GUID);
    if (!ref || !pEngine)
        return false;
    package = pEngine->FindLibraryPackage(ref->PackNameHash);
    if (!package)
        return false;
    object = package->FindObjectByGUID(ref->LibGUID);
    return object != nullptr;
}

// Sets the object's identity and flags and, for one that uses a library object, replaces pObj with
// a copy of that object. Fields set only on the old pObj by earlier tags, such as its data, do not
// carry over to the copy.
bool FEPackageReader::ReadObjectParams(const Span &tag)
{
    if (tag.size < kFEParamsTagSize)
        return Fail(tag.id, tag.at, "object parameters too short");
    // A second set would copy a library object again under buttons already entered.
    if (bParamsRead)
        return Fail(tag.id, tag.at, "object parameters given twice");
    bParamsRead = true;
    pObj->GUID = U32(tag.offset);
    pObj->NameHash = U32(tag.offset + 4);
    pObj->Flags = U32(tag.offset + 8);
    pObj->ResourceIndex = U16(tag.offset + 12);
    bIsReference = false;
    if (pObj->Flags & FF_UsesLibraryObject)
    {
        if (!FindReferencedObject(pObj->GUID, pRefObj, pRefPack))
            return Fail(tag.id, tag.at, "library object not found");
        bIsReference = true;
        // Flags are added, never taken away: a flag set on the library object cannot be cleared by
        // the package that uses it.
        pObj->Flags |= pRefObj->Flags;
        // Without a resource of its own, the object takes over the handle and user parameter of
        // the library object; otherwise it keeps its own.
        if (pObj->ResourceIndex == FE_NO_RESOURCE)
        {
            pObj->Handle = pRefObj->Handle;
            pObj->UserParam = pRefObj->UserParam;
        }
        FEObject *copy = pRefObj->Type == FE_Group ? new FEGroup(*static_cast<FEGroup *>(pRefObj), true, false)
                                                   : pRefObj->Clone(true);
        // The copy starts with the library object's identity. These lines give it the GUID, hash
        // and merged flags of this package's object, so that lookups here find it.
        copy->GUID = pObj->GUID;
        copy->NameHash = pObj->NameHash;
        copy->Flags = pObj->Flags;
        copy->ResourceIndex = pObj->ResourceIndex;
        copy->Handle = pObj->Handle;
        copy->UserParam = pObj->UserParam;
        // The address of the object changes here. Code that runs after this tag must go through
        // pObj and not through a pointer taken earlier.
        delete pObj;
        pObj = copy;
        // Held as IDs until the object is complete, as a package's own chains are.
        for (FEScript *script = pObj->GetFirstScript(); script; script = script->GetNext())
            if (script->pChainTo)
                script->pChainTo = reinterpret_cast<FEScript *>(static_cast<uintptr_t>(script->pChainTo->ID));
    }
    // Comes after the swap, so the map holds the final address. Buttons are numbered in file
    // order, and those past the announced count are left out of the map.
    if ((pObj->Flags & FF_IsButton) && CurButton < ButtonCount)
        pPack->ButtonMap.SetButton(CurButton++, pObj);
    return true;
}

bool FEPackageReader::ReadObjectTags(const Span &chunk)
{
    bIsReference = false;
    TagWalk walk(*this, chunk);
    Span tag;
    while (walk.Next(tag))
    {
        if (tag.id == FETAG_ObjType)
        {
            if (tag.size < 4)
                return Fail(tag.id, tag.at, "tag too short");
            // A second type would replace pObj and lose the first object, which no list owns yet.
            if (pObj)
                return Fail(tag.id, tag.at, "object type given twice");
            if (!CreateObject(U32(tag.offset), tag.at))
                return false;
            continue;
        }
        if (!pObj)
            continue; // tags that act on the object mean nothing before it
        bool ok = true;
        switch (tag.id)
        {
            case FETAG_ObjParams:
                ok = ReadObjectParams(tag);
                break;
            case FETAG_ObjName:
                // Names are skipped unchecked when they were not asked for; the hash in the next
                // case is read either way.
                if (bLoadObjectNames)
                {
                    const char *name = Text(tag, 0);
                    // The comma expression makes the branch give true after SetName, so that both
                    // sides yield a bool.
                    ok = name ? (pObj->SetName(name), true) : Fail(tag.id, tag.at, "name past its tag");
                }
                break;
            case FETAG_ObjNameHash:
                ok = tag.size >= 4 ? (pObj->NameHash = U32(tag.offset), true) : Fail(tag.id, tag.at, "tag too short");
                break;
            case FETAG_ObjParent:
            {
                if (tag.size < 4)
                    return Fail(tag.id, tag.at, "tag too short");
                const uint32_t guid = U32(tag.offset);
                // Searches the package only when the GUID differs from the last parent's. An
                // object joins the package in FinishObject, so a parent has to be complete before
                // a child names it.
                if (!pLastParent || pLastParent->GUID != guid)
                    pLastParent = pPack->FindObjectByGUID(guid);
                pParent = pLastParent;
                // Parents come before their children and hold them.
                if (!pParent || pParent->Type != FE_Group || !dynamic_cast<FEGroup *>(pParent))
                    return Fail(tag.id, tag.at, "parent is not an earlier group");
                break;
            }
            case FETAG_ObjData:
            {
                // Copies whole words up to the smaller of tag and block. A 10-byte tag for a
                // 16-byte block copies two words, and the other 8 bytes of the block keep their
                // contents.
                const uint32_t words = (tag.size < pObj->DataSize ? tag.size : pObj->DataSize) / 4;
                for (uint32_t i = 0; i < words; ++i)
                {
                    // Read with U32 and then stored, so the block holds words in the machine's own
                    // byte order.
                    const uint32_t word = U32(tag.offset + i * 4);
                    memcpy(pObj->pData + i * 4, &word, 4);
                }
                break;
            }
            default:
                // The multi-image test must come before the image test: a multi image takes the
                // image flags as well, and would lose its texture tags if it were handled as a
                // plain image.
                if (dynamic_cast<FEMultiImage *>(pObj))
                    ok = ProcessMultiImageTag(tag);
                else if (dynamic_cast<FEImage *>(pObj))
                    ok = ProcessImageTag(tag);
                else if (dynamic_cast<FEString *>(pObj))
                    ok = ProcessStringTag(tag);
                else if (dynamic_cast<FEListBox *>(pObj))
                    ok = ProcessListBoxTag(tag);
                else if (dynamic_cast<FECodeListBox *>(pObj))
                    ok = ProcessCodeListBoxTag(tag);
                break;
        }
        if (!ok)
            return false;
    }
    return !walk.Failed();
}

bool FEPackageReader::ProcessImageTag(const Span &tag)
{
    // Tags meant for something else are passed over, not refused. The size is checked only for a
    // tag that is used, and the other tag handlers keep to the same rule.
    if (tag.id != FETAG_ImageFlags)
        return true;
    if (tag.size < 4)
        return Fail(tag.id, tag.at, "tag too short");
    static_cast<FEImage *>(pObj)->ImageFlags = U32(tag.offset);
    return true;
}

bool FEPackageReader::ProcessMultiImageTag(const Span &tag)
{
    auto *image = static_cast<FEMultiImage *>(pObj);
    // Each case only picks the word to fill, so that the size test and the read stand once, below.
    uint32_t *field = nullptr;
    switch (tag.id)
    {
        case FETAG_MultiTex1:
            field = &image->hTexture[FEMI_TEXTURE_1];
            break;
        case FETAG_MultiTex2:
            field = &image->hTexture[FEMI_TEXTURE_2];
            break;
        case FETAG_MultiTex3:
            field = &image->hTexture[FEMI_TEXTURE_3];
            break;
        case FETAG_MultiTexFlags1:
            field = &image->TextureFlags[FEMI_TEXTURE_1];
            break;
        case FETAG_MultiTexFlags2:
            field = &image->TextureFlags[FEMI_TEXTURE_2];
            break;
        case FETAG_MultiTexFlags3:
            field = &image->TextureFlags[FEMI_TEXTURE_3];
            break;
        default:
            // Neither a texture nor its flags: the image part of the object gets a chance at the
            // tag.
            return ProcessImageTag(tag);
    }
    if (tag.size < 4)
        return Fail(tag.id, tag.at, "tag too short");
    *field = U32(tag.offset);
    return true;
}

bool FEPackageReader::ProcessStringTag(const Span &tag)
{
    auto *string = static_cast<FEString *>(pObj);
    if (tag.id == FETAG_StringLabel)
    {
        // The readable label follows the same switch as object names. Its hash has a tag of its
        // own and is always stored.
        if (!bLoadObjectNames)
            return true;
        const char *label = Text(tag, 0);
        if (!label)
            return Fail(tag.id, tag.at, "label past its tag");
        string->SetLabel(label);
        return true;
    }
    if (tag.id == FETAG_StringText)
    {
        uint16_t *text = nullptr;
        if (!WideText(tag, text))
            return Fail(tag.id, tag.at, "text past its tag");
        string->SetString(text);
        // The copy made by WideText belongs to this method and is released as soon as the string
        // has been set.
        bFree(text);
        return true;
    }
    // Sorts out unknown tags before the size test below, so a short tag this reader does not know
    // is no reason to refuse the package.
    if (tag.id != FETAG_StringLabelHash && tag.id != FETAG_StringBufferLength && tag.id != FETAG_StringFormat &&
        tag.id != FETAG_StringLeading && tag.id != FETAG_StringMaxWidth)
        return true;
    if (tag.size < 4)
        return Fail(tag.id, tag.at, "tag too short");
    const uint32_t value = U32(tag.offset);
    switch (tag.id)
    {
        case FETAG_StringLabelHash:
            string->SetLabelHash(value);
            break;
        case FETAG_StringBufferLength:
            // One unit extra for the terminator. The sum is made in 64 bits: a length of
            // 0xFFFFFFFF asks for 8 GB and is refused, where 32 bits would wrap to 0.
            if (!Charge((uint64_t(value) + 1) * sizeof(uint16_t), tag.id, tag.at))
                return false;
            string->string.SetLength(value);
            break;
        case FETAG_StringFormat:
            string->Format = value;
            break;
        case FETAG_StringLeading:
            string->Leading = static_cast<int>(value);
            break;
        case FETAG_StringMaxWidth:
            string->MaxWidth = value;
            break;
        default:
            break;
    }
    return true;
}

// Fills the list through cursors that move on as tags arrive: one for columns, one for rows and
// one for cells. The tags carry no index, so their order in the file decides where each value
// lands.
bool FEPackageReader::ProcessListBoxTag(const Span &tag)
{
    auto *list = static_cast<FEListBox *>(pObj);
    if (tag.id == FETAG_CellText)
    {
        uint16_t *text = nullptr;
        if (!WideText(tag, text))
            return Fail(tag.id, tag.at, "text past its tag");
        list->SetCellString(text);
        bFree(text);
        return true;
    }
    // The first switch finds the bytes a tag needs and lets unknown tags go; the second one can
    // then read its words without further tests.
    uint32_t need = 0;
    switch (tag.id)
    {
        case FETAG_ListAutoWrap:
        case FETAG_CellColor:
        case FETAG_CellResource:
        case FETAG_CellType:
            need = 4;
            break;
        case FETAG_ListDimensions:
        case FETAG_ListView:
        case FETAG_ListSpeed:
        case FETAG_ListColumn:
        case FETAG_ListRow:
        case FETAG_CellScale:
            need = 8;
            break;
        case FETAG_CellRect:
            need = 16;
            break;
        default:
            return true;
    }
    if (tag.size < need)
        return Fail(tag.id, tag.at, "tag too short");
    FEListBoxCell *cell = list->GetCurrentCell();
    switch (tag.id)
    {
        case FETAG_ListDimensions:
        {
            const uint32_t columns = U32(tag.offset);
            const uint32_t rows = U32(tag.offset + 4);
            const uint64_t bytes =
                (uint64_t(columns) + rows) * sizeof(FEListEntryData) + uint64_t(columns) * rows * sizeof(FEListBoxCell);
            if (!Charge(bytes, tag.id, tag.at))
                return false;
            list->SetNumColumns(columns);
            list->SetNumRows(rows);
            // New dimensions start all cursors again. -1 means that no entry has been filled yet,
            // so the next column, row or cell is number 0.
            CurListCol = CurListRow = CurListCell = -1;
            list->mulCurrentColumn = 0;
            list->mulCurrentRow = 0;
            break;
        }
        case FETAG_ListAutoWrap:
            list->SetAutoWrap(U32(tag.offset) != 0);
            break;
        case FETAG_ListView:
            list->mstViewDimensions = {F32(tag.offset), F32(tag.offset + 4)};
            break;
        case FETAG_ListSpeed:
            list->mstSelectionSpeed = {F32(tag.offset), F32(tag.offset + 4)};
            break;
        case FETAG_ListColumn:
        case FETAG_ListRow:
        {
            const bool column = tag.id == FETAG_ListColumn;
            // A reference, so that the increment below moves the chosen cursor itself. It moves
            // only after the entry has been found.
            int &at = column ? CurListCol : CurListRow;
            FEListEntryData *entry =
                column ? list->GetColumnData(uint32_t(at + 1)) : list->GetRowData(uint32_t(at + 1));
            if (!entry)
                return Fail(tag.id, tag.at, column ? "column past the list's columns" : "row past the list's rows");
            ++at;
            entry->fValue = F32(tag.offset);
            entry->ulJustification = U32(tag.offset + 4);
            break;
        }
        case FETAG_CellColor:
            // The first cell is the one the list box points at already.
            if (CurListCell >= 0)
                list->IncrementCellByColumn();
            // A colour tag opens each cell, and the other cell tags then apply to that cell. Three
            // colour tags move the list on twice and leave this count at 2.
            ++CurListCell;
            // The pointer fetched before the switch still names the previous cell, so it has to be
            // fetched again after the move.
            cell = list->GetCurrentCell();
            if (!cell)
                return Fail(tag.id, tag.at, "cell of a list with no cells");
            cell->ulColor = U32(tag.offset);
            break;
        case FETAG_CellScale:
            if (cell)
                cell->stScale = {F32(tag.offset), F32(tag.offset + 4)};
            break;
        case FETAG_CellResource:
            if (cell)
                cell->stResource = {0, 0, U32(tag.offset)};
            break;
        case FETAG_CellType:
            list->SetCellType(U32(tag.offset));
            break;
        case FETAG_CellRect:
            // A text cell's union holds its string.
            if (cell && cell->ulType != FE_CELL_TEXT)
                cell->u.rect = {F32(tag.offset), F32(tag.offset + 4), F32(tag.offset + 8), F32(tag.offset + 12)};
            break;
        default:
            break;
    }
    return true;
}

// Needs no cell cursor: justification, colour and scale are each set for the whole visible grid,
// starting at cell 0, 0. FinishObject fills the cells afterwards.
bool FEPackageReader::ProcessCodeListBoxTag(const Span &tag)
{
    auto *code = static_cast<FECodeListBox *>(pObj);
    uint32_t need = 0;
    switch (tag.id)
    {
        case FETAG_CodeListFlags:
        case FETAG_CodeListJustification:
        case FETAG_CellColor:
            need = 4;
            break;
        case FETAG_CodeListInit:
        case FETAG_ListView:
        case FETAG_CodeListStrings:
        case FETAG_CellScale:
            need = 8;
            break;
        default:
            return true;
    }
    if (tag.size < need)
        return Fail(tag.id, tag.at, "tag too short");
    // Taken before the tag is handled, so they are the dimensions left by earlier tags. The init
    // tag therefore has to precede the tags that cover the grid.
    const uint32_t columns = code->mulNumVisibleColumns;
    const uint32_t rows = code->mulNumVisibleRows;
    switch (tag.id)
    {
        case FETAG_CodeListInit:
        {
            const uint32_t visibleColumns = U32(tag.offset);
            const uint32_t visibleRows = U32(tag.offset + 4);
            if (!Charge(uint64_t(visibleColumns) * visibleRows * sizeof(FEListBoxCell), tag.id, tag.at))
                return false;
            code->Initialize(visibleColumns, visibleRows);
            break;
        }
        case FETAG_ListView:
            code->mstViewDimensions = {F32(tag.offset), F32(tag.offset + 4)};
            break;
        case FETAG_CodeListStrings:
        {
            const uint32_t count = U32(tag.offset);
            const uint32_t size = U32(tag.offset + 4);
            if (!Charge(uint64_t(count) * size * sizeof(uint16_t) + uint64_t(count) * sizeof(uint16_t *), tag.id,
                        tag.at))
                return false;
            code->AllocateStrings(count, size);
            break;
        }
        case FETAG_CodeListFlags:
            // Keeps the object's own initialised bit and takes all the other bits from the tag, so
            // package data can neither set nor clear that state.
            code->mulFlags = (code->mulFlags & FECLB_INITIALISED) | (U32(tag.offset) & ~uint32_t(FECLB_INITIALISED));
            break;
        case FETAG_CodeListJustification:
            code->SetCellJustification(0, 0, U32(tag.offset), columns, rows);
            break;
        case FETAG_CellColor:
            code->SetCellColor(0, 0, U32(tag.offset), columns, rows);
            break;
        case FETAG_CellScale:
            code->SetCellScale(0, 0, {F32(tag.offset), F32(tag.offset + 4)}, columns, rows);
            break;
        default:
            break;
    }
    return true;
}

// ---- scripts ----

bool FEPackageReader::ReadScriptTags(const Span &chunk)
{
    // The tracks are checked against the object's data size, so the object has to exist first.
    if (!pObj)
        return Fail(chunk.id, chunk.at, "script before its object's type");
    // Each script chunk starts with no script and no track. If a tag is refused, a new script
    // stays in pScript for Discard to delete.
    pScript = nullptr;
    bScriptIsNew = false;
    pTrack = nullptr;
    LastTrack = -1;
    RunningOffset = 0;
    TagWalk walk(*this, chunk);
    Span tag;
    while (walk.Next(tag))
        if (!ReadScriptTag(tag, chunk.size))
            return false;
    if (walk.Failed())
        return false;
    // A script found by a select tag is already in its object's list, so only a new one needs a
    // decision here.
    if (pScript && bScriptIsNew)
    {
        // A copied library object only changes the scripts the copy has; a new one is dropped.
        if (bIsReference)
            delete pScript;
        else
        {
            pObj->Scripts.AddTail(pScript);
            if (pScript->ID == FE_SCRIPT_INIT)
                pObj->pCurrentScript = pScript;
        }
    }
    pScript = nullptr;
    // Clears the mark of ownership; after this Discard will not delete a script that the object
    // holds.
    bScriptIsNew = false;
    pTrack = nullptr;
    return true;
}

// Handles the three tags that choose or make a script first, then the tags that need one, and
// passes track tags on to ReadTrackTag.
bool FEPackageReader::ReadScriptTag(const Span &tag, uint32_t chunkSize)
{
    // Starts a script from nothing and resets the track cursors with it. Both a name tag and a
    // header tag can lead here, whichever comes first in the chunk.
    auto newScript = [this]()
    {
        pScript = new FEScript;
        pScript->Init();
        bScriptIsNew = true;
        pTrack = nullptr;
        LastTrack = -1;
        RunningOffset = 0;
    };
    auto needs = [&](uint32_t bytes) { return tag.size >= bytes || Fail(tag.id, tag.at, "tag too short"); };
    switch (tag.id)
    {
        case FETAG_ScriptName:
        {
            const char *name = Text(tag, 0);
            if (!name)
                return Fail(tag.id, tag.at, "name past its tag");
            // The name may only open a script. After a header or a successful select there is one
            // already, and a second would take its place.
            if (pScript)
                return Fail(tag.id, tag.at, "a second script in one chunk");
            newScript();
            // The script is made even when names are not wanted, as the tag also marks its
            // beginning.
            if (bLoadScriptNames)
                pScript->SetName(name);
            return true;
        }
        case FETAG_ScriptHeader:
        {
            if (!needs(16))
                return false;
            // The header is four words: ID, length, flags and track count. With 12 bytes per
            // track-info tag, a 120-byte chunk can describe at most 10 tracks.
            const uint32_t tracks = U32(tag.offset + 12);
            // Each track is described by a track-info tag of this chunk.
            if (tracks > chunkSize / kFETrackInfoTagSize)
                return Fail(tag.id, tag.at, "more tracks than the script can describe");
            if (!pScript)
                newScript();
            pScript->ID = U32(tag.offset);
            pScript->Length = static_cast<int>(U32(tag.offset + 4));
            pScript->Flags = U32(tag.offset + 8);
            pScript->SetTrackCount(static_cast<long>(tracks));
            // A track pointer from before belongs to the old set of tracks, so the cursors start
            // again with the new one.
            pTrack = nullptr;
            LastTrack = -1;
            RunningOffset = 0;
            return true;
        }
        case FETAG_ScriptSelect:
        {
            if (!needs(4))
                return false;
            // Selecting another script now would drop the pointer to the new one before it has an
            // owner.
            if (pScript && bScriptIsNew)
                return Fail(tag.id, tag.at, "a second script in one chunk");
            // May find nothing, which is no error in itself; the next tag that needs a script is
            // then refused below.
            pScript = pObj->FindScript(U32(tag.offset));
            bScriptIsNew = false;
            pTrack = nullptr;
            return true;
        }
        default:
            break;
    }
    if (tag.id != FETAG_ScriptLength && tag.id != FETAG_ScriptChain && tag.id != FETAG_ScriptFlags &&
        tag.id != FETAG_ScriptEvents && tag.id != FETAG_TrackInfo && tag.id != FETAG_TrackIndex &&
        tag.id != FETAG_TrackOffset && tag.id != FETAG_TrackInterp && tag.id != FETAG_TrackAction &&
        tag.id != FETAG_TrackBaseKey && tag.id != FETAG_TrackKeys)
        return true;
    if (!pScript)
        return Fail(tag.id, tag.at, "script tag with no script");
    switch (tag.id)
    {
        case FETAG_ScriptLength:
            if (!needs(4))
                return false;
            pScript->Length = static_cast<int>(U32(tag.offset));
            return true;
        case FETAG_ScriptChain:
            if (!needs(4))
                return false;
            // Holds an ID dressed up as a pointer and must not be followed until FinishObject has
            // looked the script up. An ID of 0 gives a null pointer and so means no chain.
            pScript->pChainTo = reinterpret_cast<FEScript *>(static_cast<uintptr_t>(U32(tag.offset)));
            return true;
        case FETAG_ScriptFlags:
            if (!needs(4))
                return false;
            pScript->Flags = U32(tag.offset);
            return true;
        case FETAG_ScriptEvents:
        {
            // Incomplete records at the end are dropped: 30 bytes give two events of 12 bytes.
            const uint32_t count = tag.size / kFEEventRecord;
            pScript->Events.SetCount(static_cast<long>(count));
            for (uint32_t i = 0; i < count; ++i)
            {
                const uint32_t at = tag.offset + i * kFEEventRecord;
                pScript->Events.pEvent[i] = {U32(at), U32(at + 4), U32(at + 8)};
            }
            return true;
        }
        default:
            return ReadTrackTag(tag);
    }
}

// Works on the track in pTrack, which a track-info or track-index tag has to set first; the
// remaining track tags then change that one.
bool FEPackageReader::ReadTrackTag(const Span &tag)
{
    auto needs = [&](uint32_t bytes) { return tag.size >= bytes || Fail(tag.id, tag.at, "tag too short"); };
    auto fits = [&](FEKeyTrack &track)
    {
        // Every value a track holds fits a key, and the track its object's data block.
        if (track.ParamType >= PT_ParamTypeCount || track.ParamSize > sizeof(FEGenericVal) || track.ParamSize % 4 != 0)
            return Fail(tag.id, tag.at, "track parameter not a key's");
        // The low seven bits of the action are checked as a number. The top bit is masked out here
        // and stays in the stored value.
        if (track.InterpType > IT_MoveToSpline || (track.InterpAction & 0x7F) > AT_PingPong)
            return Fail(tag.id, tag.at, "unknown interpolation or action");
        // Uses the larger of the size the track declares and the size of its parameter type. The
        // type has been checked above, which this table lookup relies on.
        const uint32_t bytes =
            track.ParamSize > FEKeyTypeSize[track.ParamType] ? track.ParamSize : FEKeyTypeSize[track.ParamType];
        // Offsets count in words. A track at word 10 with 12 bytes needs 10 * 4 + 12 = 52 bytes of
        // data. The test for a negative offset must come first, as the cast would turn it into a
        // huge number.
        if (track.LongOffset < 0 || uint32_t(track.LongOffset) * 4 + bytes > pObj->DataSize)
            return Fail(tag.id, tag.at, "track past the object's data");
        return true;
    };
    switch (tag.id)
    {
        case FETAG_TrackInfo:
        {
            if (!needs(8))
                return false;
            // LastTrack is the index of the track filled last, -1 before the first, so this
            // compares the next index with the count from the header.
            if (LastTrack + 1 >= static_cast<int>(pScript->TrackCount))
                return Fail(tag.id, tag.at, "track info past the track count");
            if (RunningOffset > kFEMaxTrackOffset)
                return Fail(tag.id, tag.at, "track past the object's data");
            FEKeyTrack &track = pScript->pTracks[++LastTrack];
            track.ParamType = U8(tag.offset);
            track.ParamSize = U8(tag.offset + 1);
            track.InterpType = U8(tag.offset + 2);
            track.InterpAction = U8(tag.offset + 3);
            track.Length = FETrackLength(U32(tag.offset + 4));
            // Tracks lie one after the other in the object's data. Sizes of 16, 12 and 4 bytes
            // give word offsets 0, 4 and 7, and leave the running offset at 8.
            track.LongOffset = static_cast<int>(RunningOffset);
            RunningOffset += track.ParamSize / 4;
            pTrack = &track;
            return fits(track);
        }
        case FETAG_TrackIndex:
        {
            if (!needs(2))
                return false;
            // Names a track by its index among the base tracks. If the script has no such track
            // yet, InsertTrack makes one, so that the tags after this can fill it.
            const uint16_t index = U16(tag.offset);
            if (index >= Num_BaseFETracks)
                return Fail(tag.id, tag.at, "track index outside 0..10");
            pTrack = pScript->FindTrack(static_cast<FEKeyTrack_Indices>(index));
            return pTrack ? true : InsertTrack(index, tag);
        }
        default:
            break;
    }
    if (!pTrack)
        return Fail(tag.id, tag.at, "track tag with no track");
    switch (tag.id)
    {
        case FETAG_TrackOffset:
            if (!needs(1))
                return false;
            // The byte is signed: 0xFF becomes -1, which the check on the next line refuses.
            // Changes to a track are checked again each time, because a later tag can spoil one
            // that was accepted.
            pTrack->LongOffset = static_cast<int8_t>(U8(tag.offset));
            return fits(*pTrack);
        case FETAG_TrackInterp:
            if (!needs(1))
                return false;
            pTrack->InterpType = U8(tag.offset);
            return fits(*pTrack);
        case FETAG_TrackAction:
            if (!needs(1))
                return false;
            pTrack->InterpAction = U8(tag.offset);
            return fits(*pTrack);
        case FETAG_TrackBaseKey:
        {
            // Four bytes of time and then the value; the time is not part of ParamSize.
            if (!needs(4u + pTrack->ParamSize))
                return false;
            pTrack->BaseKey.tTime = static_cast<int32_t>(U32(tag.offset));
            for (uint32_t w = 0; w < pTrack->ParamSize / 4u; ++w)
            {
                const uint32_t word = U32(tag.offset + 4 + w * 4);
                memcpy(pTrack->BaseKey.Val.bytes + w * 4, &word, 4);
            }
            return true;
        }
        case FETAG_TrackKeys:
        {
            // Records hold a time and a value. The first goes into the base key and the others
            // into the delta keys: with 12-byte values a record is 16 bytes, so a 64-byte tag
            // gives one base key and three delta keys.
            const uint32_t record = pTrack->ParamSize + 4u;
            const uint32_t count = tag.size / record;
            // A list that refers to another list's keys is detached before keys are added here.
            if (pTrack->DeltaKeys.IsReference())
                pTrack->DeltaKeys.ReferenceList(nullptr);
            for (uint32_t i = 0; i < count; ++i)
            {
                const uint32_t at = tag.offset + i * record;
                FEKeyNode *key = &pTrack->BaseKey;
                if (i > 0)
                {
                    key = new FEKeyNode;
                    if (!key)
                        return Fail(tag.id, tag.at, "out of key memory");
                    pTrack->DeltaKeys.AddTail(key);
                }
                key->tTime = static_cast<int32_t>(U32(at));
                for (uint32_t w = 0; w < pTrack->ParamSize / 4u; ++w)
                {
                    const uint32_t word = U32(at + 4 + w * 4);
                    memcpy(key->Val.bytes + w * 4, &word, 4);
                }
            }
            return true;
        }
        default:
            return true;
    }
}

// Makes a track for a field of the object's type and puts it in its place by offset. The array is
// replaced, so pointers to tracks taken before the call are no longer valid.
bool FEPackageReader::InsertTrack(uint16_t index, const Span &tag)
{
    FETypeNode *type = pEngine ? pEngine->TypeLib.FindType(pObj->Type) : nullptr;
    FEFieldNode *field = type ? type->GetFirstField() : nullptr;
    // The index counts along the type's fields; a type with fewer fields, or one the engine does
    // not know, ends with a null field.
    for (uint16_t i = 0; field && i < index; ++i)
        field = field->GetNext();
    if (!field)
        return Fail(tag.id, tag.at, "track index without a field of the type");
    // Fields give their offset in bytes, tracks in words: a field at byte 20 becomes word 5.
    const uint32_t offset = field->Offset / 4;
    if (offset > uint32_t(kFEMaxTrackOffset) || field->Offset + field->Size > pObj->DataSize)
        return Fail(tag.id, tag.at, "track past the object's data");
    const uint32_t count = pScript->TrackCount;
    FEKeyTrack *tracks = new FEKeyTrack[count + 1];
    uint32_t at = count;
    // Finds the first track at or beyond the new offset. With tracks at 0, 4 and 7 and a new one
    // at 5, the place is 2; if none lies beyond, the new track goes last.
    for (uint32_t i = 0; i < count; ++i)
        if (pScript->pTracks[i].LongOffset >= static_cast<int>(offset))
        {
            at = i;
            break;
        }
    for (uint32_t i = 0, to = 0; i < count; ++i, ++to)
    {
        // Leaves a gap at the chosen place. In that example tracks 0 and 1 keep their places, and
        // track 2 moves to 3.
        if (to == at)
            ++to;
        tracks[to] = pScript->pTracks[i];
    }
    FEKeyTrack &track = tracks[at];
    track.ParamType = static_cast<uint8_t>(field->Type);
    track.ParamSize = static_cast<uint8_t>(field->Size);
    track.InterpType = IT_Linear;
    track.InterpAction = AT_Once;
    // A fresh track runs as long as its script, linear and once, until later tags change it. Its
    // keys come from the base-key and keys tags.
    track.Length = pScript->Length;
    track.LongOffset = static_cast<int>(offset);
    delete[] pScript->pTracks;
    pScript->pTracks = tracks;
    pScript->TrackCount = count + 1;
    // Points into the new array; the old one has just been deleted.
    pTrack = &track;
    // Tracks from the gap on moved up by one, so the cursor of the track-info tags has to move
    // with them, or the next such tag would overwrite a filled track.
    if (LastTrack >= static_cast<int>(at))
        ++LastTrack;
    return true;
}

// ---- responses and targets ----

bool FEPackageReader::ReadMessageResponseTags(const Span &chunk, bool isPackage)
{
    if (!isPackage && !pObj)
        return Fail(chunk.id, chunk.at, "responses before their object's type");
    pResponse = nullptr;
    // -1 stands for no command yet. Each message starts again from there.
    ResponsePos = -1;
    TagWalk walk(*this, chunk);
    Span tag;
    while (walk.Next(tag))
        if (!ReadMessageResponseTag(tag, chunk.size, isPackage))
            return false;
    pResponse = nullptr;
    return !walk.Failed();
}

bool FEPackageReader::ReadMessageResponseTag(const Span &tag, uint32_t chunkSize, bool isPackage)
{
    if (tag.id != FETAG_RespMsgID && tag.id != FETAG_RespCount && tag.id != FETAG_RespCommand &&
        tag.id != FETAG_RespParam && tag.id != FETAG_RespParamText && tag.id != FETAG_RespTarget)
        return true;
    // Handled ahead of the four-byte test, because a text may be shorter: "ab" with its zero is 3
    // bytes.
    if (tag.id == FETAG_RespParamText)
    {
        const char *text = Text(tag, 0);
        if (!text)
            return Fail(tag.id, tag.at, "text past its tag");
        // Before the first command the position -1 turns into 0xFFFFFFFF, and the check below
        // counts on GetResponse giving null for it.
        FEResponse *response = pResponse ? pResponse->GetResponse(static_cast<uint32_t>(ResponsePos)) : nullptr;
        if (!response)
            return Fail(tag.id, tag.at, "response parameter with no command");
        // Only the commands that name a package own a text.
        if (!response->HasString())
            return Fail(tag.id, tag.at, "text parameter of a command that takes a value");
        response->SetParam(text);
        return true;
    }
    if (tag.size < 4)
        return Fail(tag.id, tag.at, "tag too short");
    const uint32_t value = U32(tag.offset);
    if (tag.id == FETAG_RespMsgID)
    {
        // In a copy of a library object, a message that already has responses is emptied and
        // filled anew, so this package's commands replace the library's. Otherwise a new response
        // is added.
        pResponse = !isPackage && bIsReference ? pObj->FindResponse(value) : nullptr;
        if (pResponse)
            pResponse->PurgeResponses();
        else
        {
            pResponse = new FEMessageResponse;
            pResponse->MsgID = value;
            (isPackage ? pPack->Responses : pObj->Responses).AddTail(pResponse);
        }
        ResponsePos = -1;
        return true;
    }
    if (!pResponse)
        return Fail(tag.id, tag.at, "response tag with no message");
    if (tag.id == FETAG_RespCount)
    {
        // Each command has a tag of its own in this chunk.
        if (value > chunkSize / kFECommandTagSize)
            return Fail(tag.id, tag.at, "response count past its chunk");
        // The commands need their places before they arrive, so the count tag has to precede them;
        // a command without a place is refused below.
        pResponse->SetCount(value);
        // A smaller count may cut off the current command. At position 4, a count of 3 moves it
        // back to 2, and a count of 0 to -1.
        if (ResponsePos >= static_cast<int>(value))
            ResponsePos = static_cast<int>(value) - 1;
        return true;
    }
    if (tag.id == FETAG_RespCommand)
    {
        FEResponse *next = pResponse->GetResponse(static_cast<uint32_t>(ResponsePos + 1));
        if (!next)
            return Fail(tag.id, tag.at, "command past the response count");
        // Moves on only after the place was found. Targets and parameters that follow belong to
        // this command until the next one.
        ++ResponsePos;
        next->ReleaseParam(); // a text belongs to the command it was given for
        next->ResponseID = value;
        return true;
    }
    FEResponse *response = pResponse->GetResponse(static_cast<uint32_t>(ResponsePos));
    if (!response)
        return Fail(tag.id, tag.at, "response parameter with no command");
    if (tag.id == FETAG_RespTarget)
    {
        response->ResponseTarget = value;
        return true;
    }
    // Mirrors the test for text parameters, so a command gets the kind of parameter it takes and
    // never the other.
    if (response->HasString())
        return Fail(tag.id, tag.at, "value parameter of a command that takes a package name");
    response->SetParam(value);
    return true;
}

bool FEPackageReader::ReadPackageResponseChunk(const Span &chunk)
{
    // The objects are finished by now, so pObj plays no part; the shared reader is told to fill
    // the package's own list.
    return ReadMessageResponseTags(chunk, true);
}

// Fills the table of messages and the objects they go to. The count tag has to come first, then
// one tag per message, each taking the next entry.
bool FEPackageReader::ReadMessageTargetListChunk(const Span &chunk)
{
    NextTargetList = 0;
    TagWalk walk(*this, chunk);
    Span tag;
    while (walk.Next(tag))
    {
        if (tag.id != FETAG_TargetCount && tag.id != FETAG_TargetList)
            continue;
        if (tag.size < 4)
            return Fail(tag.id, tag.at, "tag too short");
        if (tag.id == FETAG_TargetCount)
        {
            const uint32_t count = U32(tag.offset);
            // Only a table that exists counts as given: a first count of 0 leaves the pointer
            // null, and a second count is then accepted.
            if (pPack->pMsgTargets)
                return Fail(tag.id, tag.at, "target count given twice");
            // The smallest list tag is 4 bytes of header and 4 of message ID, so an 80-byte chunk
            // can hold at most 10 lists.
            if (count > chunk.size / kFETargetTagMinSize)
                return Fail(tag.id, tag.at, "target count past its chunk");
            pPack->pMsgTargets = count ? new FEMsgTargetList[count] : nullptr;
            pPack->NumMsgTargets = count;
            continue;
        }
        if (NextTargetList >= pPack->NumMsgTargets)
            return Fail(tag.id, tag.at, "target list past the target count");
        FEMsgTargetList &list = pPack->pMsgTargets[NextTargetList++];
        list.MsgID = U32(tag.offset);
        // The first word is the message ID and the others are GUIDs: 16 bytes give 4 - 1 = 3
        // targets. The size test above keeps this from dropping below 0, and 4 bytes give an empty
        // list.
        const uint32_t targets = tag.size / 4 - 1;
        list.Allocate(targets);
        for (uint32_t i = 0; i < targets; ++i)
            list.AppendTarget(pPack->FindObjectByGUID(U32(tag.offset + 4 + i * 4)));
    }
    return !walk.Failed();
}
