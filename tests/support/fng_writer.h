#pragma once
// Builds UI packages (".fng") in memory from a description in code: the header with name and file
// name, type sizes, libraries and library references, resource names and requests, the button
// count, objects with their data tags, scripts (tracks, keys, events, chains) and message
// responses, package responses and message targets. Chunks are laid out in the order the reader
// relies on: the header first, the names then the requests in the resources chunk, the button
// count before the first object, objects in the order given (parents before children). Every size,
// count and offset written is recorded by a label, so a test can corrupt exactly one field of the
// bytes afterwards (FngPackage::Patch32/Patch16). Everything is little-endian.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport
{
// One tag: u16 ID, u16 size, then the bytes.
struct FngTag
{
    uint16_t id = 0;
    std::vector<uint8_t> bytes;
};

FngTag FngTagBytes(uint16_t id, std::vector<uint8_t> bytes);
FngTag FngTagU8(uint16_t id, uint8_t value);
FngTag FngTagU16(uint16_t id, uint16_t value);
FngTag FngTagWords(uint16_t id, const std::vector<uint32_t> &words);
FngTag FngTagFloats(uint16_t id, const std::vector<float> &values);
// A zero-terminated byte text.
FngTag FngTagText(uint16_t id, const std::string &text);
// A zero-terminated UTF-16 LE text.
FngTag FngTagWide(uint16_t id, const std::u16string &text);
uint32_t FngFloatBits(float value);

// A backdrop that must cover the whole frame, in the front end's screen units: the view draws
// 640 x 480 of them in its safe area (640 x 480 leaves the frame's top and bottom rows bare), and
// the wide-screen option narrows that view to three quarters of the frame's width.
constexpr float kFngWholeFrameWidth = 960.0f, kFngWholeFrameHeight = 540.0f;

// A script chunk's tags in order, with builders for each kind.
struct FngScript
{
    std::vector<FngTag> tags;

    FngScript &Name(const std::string &name);
    FngScript &Header(uint32_t id, uint32_t length, uint32_t flags, uint32_t trackCount);
    FngScript &Select(uint32_t id);
    FngScript &Length(uint32_t length);
    FngScript &Chain(uint32_t scriptID);
    FngScript &Flags(uint32_t flags);
    FngScript &TrackInfo(uint8_t paramType, uint8_t paramSize, uint8_t interp, uint8_t action, uint32_t length);
    FngScript &TrackIndex(uint16_t index);
    FngScript &TrackOffset(uint8_t wordOffset);
    FngScript &TrackInterp(uint8_t interp);
    FngScript &TrackAction(uint8_t action);
    FngScript &BaseKey(int32_t time, const std::vector<uint32_t> &value);
    // Records of a time and the value's words.
    FngScript &Keys(const std::vector<std::pair<int32_t, std::vector<uint32_t>>> &keys);
    // Records {event ID, target, time}.
    FngScript &Events(const std::vector<std::vector<uint32_t>> &events);
    FngScript &Tag(FngTag tag);
};

// A one-tick script named name (its ID the name's FEHashUpper) that colours its object rgb with
// alpha: a colour track of one base key.
FngScript FngColourScript(const char *name, const uint8_t (&rgb)[3], uint32_t alpha = 255);

// One message's responses: the count tag first (the number of commands unless set), then each
// command with its parameter and target.
struct FngResponse
{
    uint32_t command = 0;
    std::optional<uint32_t> param;
    std::optional<std::string> text;
    std::optional<uint32_t> target;
};

struct FngMessage
{
    uint32_t msgID = 0;
    std::optional<uint32_t> count;
    std::vector<FngResponse> responses;

    FngMessage &Command(uint32_t command);
    FngMessage &Param(uint32_t value);
    FngMessage &Text(const std::string &text);
    FngMessage &Target(uint32_t target);
    // A response that hands the message on to the game, as it is.
    static FngMessage ToGame(uint32_t msg);
    // A pad or button message handed on to the game, then the menu sound it names posted to the
    // sound side: "SOUND_UP", "SOUND_DOWN", "SOUND_LEFT" and "SOUND_RIGHT" for the pad's moves,
    // "SOUND_ACCEPT" for accept, start and a pressed button, "SOUND_BACK" for back; other messages
    // go to the game alone.
    static FngMessage ToGameWithSound(uint32_t msg);
    // Adds the response that posts the sound message to the sound side.
    FngMessage &Sound(uint32_t soundMsg);
};

// The hash of a package's sound message by its name ("SOUND_ACCEPT").
uint32_t FngSoundMessage(const char *name);

struct FngObject
{
    uint32_t type = 1;
    uint32_t guid = 0;
    uint32_t nameHash = 0;
    uint32_t flags = 0;
    uint16_t resourceIndex = 0xFFFF;
    std::string name;               // a name tag when not empty
    std::optional<uint32_t> parent; // parent group's GUID
    std::vector<uint32_t> data;     // the data-block words tag when not empty
    std::vector<FngTag> tags;       // type tags, after the ones above
    std::vector<FngScript> scripts;
    std::vector<FngMessage> responses;
    bool writeType = true;
    bool writeParams = true;
};

struct FngResource
{
    uint32_t id = 0;
    std::string name;
    uint32_t type = 1; // FEResourceType
    uint32_t flags = 0;
};

struct FngLibraryRef
{
    uint32_t objGUID = 0;
    uint32_t packNameHash = 0;
    uint32_t libGUID = 0;
};

struct FngTargetList
{
    uint32_t msgID = 0;
    std::vector<uint32_t> guids;
};

// The data-block sizes of the engine's twelve types, as a package's type sizes list them.
std::vector<std::pair<uint32_t, uint32_t>> FngStandardTypeSizes();

struct FngPackage
{
    uint32_t version = 0x20000;
    std::string name = "TEST";
    std::string fileName = "C:TEST.FNG";
    bool headerFirst = true; // false: the type sizes come before the header
    bool writeTypeSizes = true;
    std::vector<std::pair<uint32_t, uint32_t>> typeSizes = FngStandardTypeSizes();
    std::vector<std::string> libraries;
    std::optional<bool> writeLibraryRefs; // default: when there are libraries or references
    std::vector<FngLibraryRef> libraryRefs;
    uint32_t libraryRefPadding = 0; // zero bytes after the records
    bool writeResources = true;
    std::vector<FngResource> resources;
    bool writeObjects = true;
    std::optional<uint32_t> buttonCount;
    std::vector<FngObject> objects;
    std::vector<FngMessage> packageResponses;
    bool writeTargets = false; // also written when there are target lists
    std::optional<uint32_t> targetCount;
    std::vector<FngTargetList> targets;

    std::vector<uint8_t> Write();

    // Byte offsets of what Write wrote, by label: "<chunk>.size" for chunk sizes (chunks
    // "root", "PkHd", "TypS", "LibL", "LibR", "Res", "RsNm", "RsRq", "Obj", "Butn", "FOb#i",
    // "ObjD#i", "Scrp#i.j", "MsgR#i.j", "PkgR", "Targ"), "<chunk>.tag#k.size" for tag sizes, and
    // "PkHd.version", "PkHd.fileNameAt", "LibL.count", "LibL.offset#i", "RsRq.count",
    // "RsRq.nameOffset#i", "Butn.count", "Targ.count".
    std::map<std::string, size_t> offsets;
    size_t Offset(const std::string &label) const;
    static void Patch32(std::vector<uint8_t> &bytes, size_t at, uint32_t value);
    static void Patch16(std::vector<uint8_t> &bytes, size_t at, uint16_t value);
};

// A package with one of everything: a group with children, an image, a multi-image, a string, a
// list box, a code list box, scripts with every track tag, keys, events and a chain, object and
// package responses (a conditional among them), message targets, resources and two buttons.
FngPackage FngSamplePackage();

// Tags of a string object, a list box and a code list box, as the reader takes them.
namespace fng
{
FngTag StringLabel(const std::string &label);
FngTag StringLabelHash(uint32_t hash);
FngTag StringBufferLength(uint32_t length);
FngTag StringText(const std::u16string &text);
FngTag StringFormat(uint32_t format);
FngTag StringLeading(int32_t leading);
FngTag StringMaxWidth(uint32_t width);
FngTag ImageFlags(uint32_t flags);
FngTag MultiTexture(int layer, uint32_t hash);       // layer 1..3
FngTag MultiTextureFlags(int layer, uint32_t flags); // layer 1..3
FngTag ListDimensions(uint32_t columns, uint32_t rows);
FngTag ListAutoWrap(bool on);
FngTag ListView(float width, float height);
FngTag ListSpeed(float h, float v);
FngTag ListColumn(float width, uint32_t justification);
FngTag ListRow(float height, uint32_t justification);
FngTag CellColor(uint32_t argb);
FngTag CellScale(float h, float v);
FngTag CellResource(uint32_t index);
FngTag CellType(uint32_t type);
FngTag CellText(const std::u16string &text);
FngTag CellRect(float left, float top, float right, float bottom);
FngTag CodeListInit(uint32_t visibleColumns, uint32_t visibleRows);
FngTag CodeListStrings(uint32_t count, uint32_t size);
FngTag CodeListFlags(uint32_t flags);
FngTag CodeListJustification(uint32_t justification);
} // namespace fng
} // namespace testsupport
