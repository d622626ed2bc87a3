/*
 * Lays out the bytes of a front-end package from a description that tests build up in code. The
 * file is a tree of chunks (32-bit ID, 32-bit size, data), and inside the object, script, response
 * and target chunks the data is a run of tags (16-bit ID, 16-bit size, data). The script and
 * message builders and the fng functions produce tags in the order they are called, and
 * FngPackage::Write puts them into chunks. While writing it notes the offset of sizes and counts
 * under text labels, so that a test can find a field by label and patch it.
 */
#include "support/fng_writer.h"

#include "ui/fe_hash.h"

#include <cstring>

namespace testsupport
{
namespace
{
constexpr uint32_t kFngRoot = 0xE76E4546;
constexpr uint32_t kFngHeader = 0x64486B50;
constexpr uint32_t kFngTypeSizes = 0x53707954;
constexpr uint32_t kFngLibraries = 0x4C62694C;
constexpr uint32_t kFngLibraryRefs = 0x5262694C;
constexpr uint32_t kFngResources = 0xCC736552;
constexpr uint32_t kFngResourceNames = 0x6D4E7352;
constexpr uint32_t kFngResourceRequests = 0x71527352;
constexpr uint32_t kFngObjects = 0xCC6A624F;
constexpr uint32_t kFngButtonCount = 0x6E747542;
constexpr uint32_t kFngObject = 0xEA624F46;
constexpr uint32_t kFngObjectData = 0x446A624F;
constexpr uint32_t kFngScript = 0x70726353;
constexpr uint32_t kFngMsgResponses = 0x5267734D;
constexpr uint32_t kFngPkgResponses = 0x52676B50;
constexpr uint32_t kFngTargets = 0x67726154;

// Low byte first whatever the host: 0x001744B3 becomes B3 44 17 00.
void FngPut32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void FngPut16(std::vector<uint8_t> &b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// The bytes being laid out, with the labels of what they hold.
class FngOut
{
  public:
    // Keeps a reference to the caller's map, which has to outlive this object. A label used twice
    // keeps the later offset.
    explicit FngOut(std::map<std::string, size_t> &offsets) : mOffsets(offsets) {}
    // Writes a size of 0 as a placeholder and returns where the data starts, which End needs to
    // fill it in. For a chunk at byte 0 the ID is at 0, the size at 4, and 8 is returned.
    size_t Begin(uint32_t id, const std::string &label)
    {
        FngPut32(bytes, id);
        mOffsets[label + ".size"] = bytes.size();
        FngPut32(bytes, 0);
        return bytes.size();
    }
    // The size counts the data and not the 8 header bytes: End(8) with 108 bytes written stores
    // 100 at offset 4. An inner chunk has to be finished before its outer one is ended, or the
    // outer size would miss part of it.
    void End(size_t start) { FngPackage::Patch32(bytes, start - 4, static_cast<uint32_t>(bytes.size() - start)); }
    void Word(uint32_t v, const std::string &label = {})
    {
        if (!label.empty())
            mOffsets[label] = bytes.size();
        FngPut32(bytes, v);
    }
    // The terminating zero is written but no padding, so what follows a text may start at an odd
    // offset.
    void Text(const std::string &text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    // Tags are numbered from 0 within one call, and the label marks the 16-bit size, so the data
    // begins 2 bytes after it. The size keeps the low 16 bits of the length, so a tag's data has
    // to stay under 65536 bytes.
    void Tags(const std::vector<FngTag> &tags, const std::string &label)
    {
        for (size_t k = 0; k < tags.size(); ++k)
        {
            FngPut16(bytes, tags[k].id);
            mOffsets[label + ".tag#" + std::to_string(k) + ".size"] = bytes.size();
            FngPut16(bytes, static_cast<uint16_t>(tags[k].bytes.size()));
            bytes.insert(bytes.end(), tags[k].bytes.begin(), tags[k].bytes.end());
        }
    }
    std::vector<uint8_t> bytes;

  private:
    std::map<std::string, size_t> &mOffsets;
};

// Flattens a message: its ID, its response count, then for each response a command tag followed by
// the optional tags that belong to it. A message with Command(2).Param(0x1234).Command(705) gives
// five tags and a count of 2.
std::vector<FngTag> FngResponseTags(const FngMessage &message)
{
    std::vector<FngTag> tags;
    tags.push_back(FngTagWords(0x694D, {message.msgID}));
    // A count set on the message replaces the real number of responses, which lets a test write
    // one that does not match.
    tags.push_back(FngTagWords(0x434D, {message.count.value_or(static_cast<uint32_t>(message.responses.size()))}));
    for (const FngResponse &response : message.responses)
    {
        tags.push_back(FngTagWords(0x6952, {response.command}));
        // Tests whether a value was set, not whether it is non-zero, so a param of 0 still gets
        // its tag.
        if (response.param)
            tags.push_back(FngTagWords(0x7552, {*response.param}));
        if (response.text)
            tags.push_back(FngTagText(0x7352, *response.text));
        if (response.target)
            tags.push_back(FngTagWords(0x7452, {*response.target}));
    }
    return tags;
}
} // namespace

FngTag FngTagBytes(uint16_t id, std::vector<uint8_t> bytes)
{
    return {id, std::move(bytes)};
}

FngTag FngTagU8(uint16_t id, uint8_t value)
{
    return {id, {value}};
}

FngTag FngTagU16(uint16_t id, uint16_t value)
{
    FngTag tag{id, {}};
    FngPut16(tag.bytes, value);
    return tag;
}

// Four bytes per word; an empty list gives a tag with a size of 0.
FngTag FngTagWords(uint16_t id, const std::vector<uint32_t> &words)
{
    FngTag tag{id, {}};
    for (uint32_t w : words)
        FngPut32(tag.bytes, w);
    return tag;
}

// Copies the bit pattern instead of converting the value: 1.0f gives 0x3F800000, where a cast
// would give 1.
uint32_t FngFloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

FngTag FngTagFloats(uint16_t id, const std::vector<float> &values)
{
    std::vector<uint32_t> words;
    for (float v : values)
        words.push_back(FngFloatBits(v));
    return FngTagWords(id, words);
}

// The terminating zero counts in the tag's size, so "INIT" takes 5 bytes.
FngTag FngTagText(uint16_t id, const std::string &text)
{
    FngTag tag{id, std::vector<uint8_t>(text.begin(), text.end())};
    tag.bytes.push_back(0);
    return tag;
}

// Writes UTF-16 units and a 16-bit zero: u"A1" takes 6 bytes. A character outside the basic plane
// takes two units.
FngTag FngTagWide(uint16_t id, const std::u16string &text)
{
    FngTag tag{id, {}};
    for (char16_t c : text)
        FngPut16(tag.bytes, static_cast<uint16_t>(c));
    FngPut16(tag.bytes, 0);
    return tag;
}

// ---- scripts and responses ----

FngScript &FngScript::Name(const std::string &name)
{
    return Tag(FngTagText(0x6E53, name));
}

// Nothing checks trackCount against the tracks that follow. The scripts built in this file count
// their TrackInfo tracks and leave out those opened with TrackIndex.
FngScript &FngScript::Header(uint32_t id, uint32_t length, uint32_t flags, uint32_t trackCount)
{
    return Tag(FngTagWords(0x6853, {id, length, flags, trackCount}));
}

FngScript &FngScript::Select(uint32_t id)
{
    return Tag(FngTagWords(0x4953, {id}));
}

FngScript &FngScript::Length(uint32_t length)
{
    return Tag(FngTagWords(0x6C53, {length}));
}

FngScript &FngScript::Chain(uint32_t scriptID)
{
    return Tag(FngTagWords(0x6353, {scriptID}));
}

FngScript &FngScript::Flags(uint32_t flags)
{
    return Tag(FngTagWords(0x6653, {flags}));
}

// Four single bytes and a length word, 8 bytes in all. paramSize is in bytes: a track whose keys
// hold four words passes 16.
FngScript &FngScript::TrackInfo(uint8_t paramType, uint8_t paramSize, uint8_t interp, uint8_t action, uint32_t length)
{
    FngTag tag{0x4946, {paramType, paramSize, interp, action}};
    FngPut32(tag.bytes, length);
    return Tag(tag);
}

FngScript &FngScript::TrackIndex(uint16_t index)
{
    return Tag(FngTagU16(0x6954, index));
}

FngScript &FngScript::TrackOffset(uint8_t wordOffset)
{
    return Tag(FngTagU8(0x6F54, wordOffset));
}

FngScript &FngScript::TrackInterp(uint8_t interp)
{
    return Tag(FngTagU8(0x7454, interp));
}

FngScript &FngScript::TrackAction(uint8_t action)
{
    return Tag(FngTagU8(0x6154, action));
}

// The time comes first, then the value words, so a four-word value makes a 20-byte tag. A negative
// time is stored as two's complement.
FngScript &FngScript::BaseKey(int32_t time, const std::vector<uint32_t> &value)
{
    std::vector<uint32_t> words{static_cast<uint32_t>(time)};
    words.insert(words.end(), value.begin(), value.end());
    return Tag(FngTagWords(0x6254, words));
}

// All the keys share one tag, with no count and no separators: two keys of four words make 10
// words, 40 bytes. A reader has to know the track's value size to split them, so the values should
// be of equal length.
FngScript &FngScript::Keys(const std::vector<std::pair<int32_t, std::vector<uint32_t>>> &keys)
{
    std::vector<uint32_t> words;
    for (const auto &key : keys)
    {
        words.push_back(static_cast<uint32_t>(key.first));
        words.insert(words.end(), key.second.begin(), key.second.end());
    }
    return Tag(FngTagWords(0x644B, words));
}

// Events are run together like keys, without a count. Two events of three words take 24 bytes.
FngScript &FngScript::Events(const std::vector<std::vector<uint32_t>> &events)
{
    std::vector<uint32_t> words;
    for (const auto &event : events)
        words.insert(words.end(), event.begin(), event.end());
    return Tag(FngTagWords(0x5645, words));
}

// The other builder methods end here. Tags keep the order of the calls, so a track's settings and
// keys have to be added after the TrackInfo or TrackIndex that opens it.
FngScript &FngScript::Tag(FngTag tag)
{
    tags.push_back(std::move(tag));
    return *this;
}

// A script that holds one constant colour: one four-word track with a base key and no further
// keys. Its ID is the hash of the name, so it can be set by name.
FngScript FngColourScript(const char *name, const uint8_t (&rgb)[3], uint32_t alpha)
{
    return FngScript()
        .Name(name)
        .Header(FEHashUpper(name), 1, 0, 1)
        .TrackInfo(6, 16, 0, 0, 1)
        .BaseKey(0, {rgb[2], rgb[1], rgb[0], alpha});
}

// Opens a new response. Param, Text and Target fill in the latest one, so a Command has to come
// before them; on an empty list back() is undefined.
FngMessage &FngMessage::Command(uint32_t command)
{
    responses.push_back({command, {}, {}, {}});
    return *this;
}

// A second call for the same response replaces the value.
FngMessage &FngMessage::Param(uint32_t value)
{
    responses.back().param = value;
    return *this;
}

FngMessage &FngMessage::Text(const std::string &text)
{
    responses.back().text = text;
    return *this;
}

FngMessage &FngMessage::Target(uint32_t target)
{
    responses.back().target = target;
    return *this;
}

FngMessage FngMessage::ToGame(uint32_t msg)
{
    FngMessage m{msg, {}, {}};
    return m.Command(2).Param(msg); // MR_PostMessageToGame
}

FngMessage &FngMessage::Sound(uint32_t soundMsg)
{
    return Command(3).Param(soundMsg); // MR_PostMessageToSound
}

uint32_t FngSoundMessage(const char *name)
{
    return FEHash(name);
}

// Adds the matching sound to the message sent to the game. PAD_BACK gets two responses: command 2
// with its own ID and command 3 with the hash of SOUND_BACK. A message that is not in the table
// gets just the first.
FngMessage FngMessage::ToGameWithSound(uint32_t msg)
{
    static const struct
    {
        const char *msg, *sound;
    } kSounds[] = {{"PAD_UP", "SOUND_UP"},
                   {"PAD_DOWN", "SOUND_DOWN"},
                   {"PAD_LEFT", "SOUND_LEFT"},
                   {"PAD_RIGHT", "SOUND_RIGHT"},
                   {"PAD_ACCEPT", "SOUND_ACCEPT"},
                   {"PAD_START", "SOUND_ACCEPT"},
                   {"BUTTON_PRESSED", "SOUND_ACCEPT"},
                   {"PAD_BACK", "SOUND_BACK"}};
    FngMessage m = ToGame(msg);
    // The IDs are hashes, so each row's name is hashed to compare it.
    for (const auto &row : kSounds)
        if (FEHash(row.msg) == msg)
            m.Sound(FngSoundMessage(row.sound));
    return m;
}

// Pairs of object type and size. Write stores each pair as two words, so these twelve take 96
// bytes.
std::vector<std::pair<uint32_t, uint32_t>> FngStandardTypeSizes()
{
    return {{1, 84}, {2, 68}, {3, 68},  {4, 68},  {5, 68},  {6, 68},
            {7, 68}, {8, 68}, {9, 148}, {10, 88}, {11, 68}, {12, 144}};
}

// ---- the package ----

size_t FngPackage::Offset(const std::string &label) const
{
    return offsets.at(label);
}

// Overwrites four bytes in place and moves nothing, so labels stay right after a patch. An offset
// past the end throws instead of writing outside the buffer.
void FngPackage::Patch32(std::vector<uint8_t> &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// For tag IDs and sizes, which are 16 bits wide; Patch32 there would also overwrite the first two
// bytes of what follows.
void FngPackage::Patch16(std::vector<uint8_t> &bytes, size_t at, uint16_t value)
{
    bytes.at(at) = static_cast<uint8_t>(value);
    bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

// Chunks are written in a fixed order, apart from the type sizes, which go before or after the
// header. The lists and switches decide which chunks appear, and several counts can be overridden
// to make a package that contradicts itself.
std::vector<uint8_t> FngPackage::Write()
{
    // Labels left from an earlier call would point into bytes laid out differently.
    offsets.clear();
    FngOut out(offsets);
    const size_t root = out.Begin(kFngRoot, "root");
    // Called from two places, of which headerFirst lets exactly one run.
    auto writeTypes = [&]
    {
        if (!writeTypeSizes)
            return;
        const size_t c = out.Begin(kFngTypeSizes, "TypS");
        for (const auto &entry : typeSizes)
        {
            out.Word(entry.first);
            out.Word(entry.second);
        }
        out.End(c);
    };
    if (!headerFirst)
        writeTypes();
    {
        const size_t c = out.Begin(kFngHeader, "PkHd");
        out.Word(version, "PkHd.version");
        out.Word(0);
        // The header's counts come from the lists, even when the resource or object chunk is
        // switched off.
        out.Word(static_cast<uint32_t>(resources.size()));
        out.Word(static_cast<uint32_t>(objects.size()));
        // The file name's offset from the start of the name, which is the name's length with its
        // zero: 7 for "SAMPLE".
        out.Word(static_cast<uint32_t>(name.size() + 1), "PkHd.fileNameAt");
        out.Word(0);
        out.Text(name);
        out.Text(fileName);
        out.End(c);
    }
    if (headerFirst)
        writeTypes();
    if (!libraries.empty())
    {
        const size_t c = out.Begin(kFngLibraries, "LibL");
        out.Word(static_cast<uint32_t>(libraries.size()), "LibL.count");
        // Offsets count from the start of the chunk's data, past the count and the offset table.
        // For "A.FNG" and "B.FNG" they are 4 + 8 = 12 and 12 + 6 = 18.
        uint32_t at = 4 + 4 * static_cast<uint32_t>(libraries.size());
        for (size_t i = 0; i < libraries.size(); ++i)
        {
            out.Word(at, "LibL.offset#" + std::to_string(i));
            at += static_cast<uint32_t>(libraries[i].size() + 1);
        }
        for (const std::string &library : libraries)
            out.Text(library);
        out.End(c);
    }
    // Unless it is set either way, the chunk is written when there are libraries or references;
    // libraries alone give one with no references in it.
    if (writeLibraryRefs.value_or(!libraries.empty() || !libraryRefs.empty()))
    {
        const size_t c = out.Begin(kFngLibraryRefs, "LibR");
        for (const FngLibraryRef &ref : libraryRefs)
        {
            out.Word(ref.objGUID);
            out.Word(ref.packNameHash);
            out.Word(ref.libGUID);
        }
        // Zero bytes after the last 12-byte reference, counted in the chunk's size.
        out.bytes.insert(out.bytes.end(), libraryRefPadding, 0);
        out.End(c);
    }
    if (writeResources)
    {
        const size_t c = out.Begin(kFngResources, "Res");
        const size_t names = out.Begin(kFngResourceNames, "RsNm");
        // The names are written first and their positions kept, because the requests refer to them
        // by offset. In the sample package BACKGROUND is at 0, FONT at 11 and INTRO at 16.
        std::vector<uint32_t> nameAt;
        for (const FngResource &resource : resources)
        {
            nameAt.push_back(static_cast<uint32_t>(out.bytes.size() - names));
            out.Text(resource.name);
        }
        out.End(names);
        const size_t requests = out.Begin(kFngResourceRequests, "RsRq");
        out.Word(static_cast<uint32_t>(resources.size()), "RsRq.count");
        // Six words for each request, the last two zero: three resources make 4 + 72 = 76 bytes
        // with the count.
        for (size_t i = 0; i < resources.size(); ++i)
        {
            out.Word(resources[i].id);
            out.Word(nameAt[i], "RsRq.nameOffset#" + std::to_string(i));
            out.Word(resources[i].type);
            out.Word(resources[i].flags);
            out.Word(0);
            out.Word(0);
        }
        out.End(requests);
        out.End(c);
    }
    if (writeObjects)
    {
        const size_t c = out.Begin(kFngObjects, "Obj");
        // The count is written as given, even 0, and is not worked out from the objects' flags.
        if (buttonCount)
        {
            const size_t b = out.Begin(kFngButtonCount, "Butn");
            out.Word(*buttonCount, "Butn.count");
            out.End(b);
        }
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const FngObject &object = objects[i];
            const std::string n = std::to_string(i);
            const size_t o = out.Begin(kFngObject, "FOb#" + n);
            // An absent tag shifts the numbers in the labels after it: the parent is tag#3 of an
            // object with a name and tag#2 of one without, given that type and params are written.
            std::vector<FngTag> tags;
            if (object.writeType)
                tags.push_back(FngTagWords(0x4F74, {object.type}));
            if (object.writeParams)
            {
                // Three words and a 16-bit index, 14 bytes in all.
                FngTag params = FngTagWords(0x504F, {object.guid, object.nameHash, object.flags});
                FngPut16(params.bytes, object.resourceIndex);
                tags.push_back(params);
            }
            if (!object.name.empty())
                tags.push_back(FngTagText(0x4F6E, object.name));
            if (object.parent)
                tags.push_back(FngTagWords(0x4150, {*object.parent}));
            if (!object.data.empty())
                tags.push_back(FngTagWords(0x4153, object.data));
            tags.insert(tags.end(), object.tags.begin(), object.tags.end());
            const size_t d = out.Begin(kFngObjectData, "ObjD#" + n);
            out.Tags(tags, "ObjD#" + n);
            out.End(d);
            // Scripts and responses are chunks beside the object's data, labelled by object and
            // then position: "Scrp#1.0" is the first script of the second object.
            for (size_t j = 0; j < object.scripts.size(); ++j)
            {
                const std::string label = "Scrp#" + n + "." + std::to_string(j);
                const size_t s = out.Begin(kFngScript, label);
                out.Tags(object.scripts[j].tags, label);
                out.End(s);
            }
            for (size_t j = 0; j < object.responses.size(); ++j)
            {
                const std::string label = "MsgR#" + n + "." + std::to_string(j);
                const size_t r = out.Begin(kFngMsgResponses, label);
                out.Tags(FngResponseTags(object.responses[j]), label);
                out.End(r);
            }
            out.End(o);
        }
        out.End(c);
    }
    if (!packageResponses.empty())
    {
        const size_t c = out.Begin(kFngPkgResponses, "PkgR");
        // Unlike an object's responses, which get a chunk per message, the package's share one.
        // Tag numbers therefore run on: if the first message makes six tags, the second starts at
        // tag#6.
        std::vector<FngTag> tags;
        for (const FngMessage &message : packageResponses)
        {
            std::vector<FngTag> more = FngResponseTags(message);
            tags.insert(tags.end(), more.begin(), more.end());
        }
        out.Tags(tags, "PkgR");
        out.End(c);
    }
    // writeTargets forces the chunk out for an empty list too, with a count of 0 unless
    // targetCount is set.
    if (writeTargets || !targets.empty())
    {
        const size_t c = out.Begin(kFngTargets, "Targ");
        std::vector<FngTag> tags;
        tags.push_back(FngTagWords(0x6354, {targetCount.value_or(static_cast<uint32_t>(targets.size()))}));
        for (const FngTargetList &list : targets)
        {
            // The message ID and then the objects it goes to; two GUIDs make a 12-byte tag.
            std::vector<uint32_t> words{list.msgID};
            words.insert(words.end(), list.guids.begin(), list.guids.end());
            tags.push_back(FngTagWords(0x744D, words));
        }
        out.Tags(tags, "Targ");
        // The count is the first tag's data, which starts right after the tag's 16-bit size.
        offsets["Targ.count"] = offsets.at("Targ.tag#0.size") + 2;
        out.End(c);
    }
    // The root is ended last because its size covers all the other chunks.
    out.End(root);
    return out.bytes;
}

// ---- a package with one of everything ----

FngPackage FngSamplePackage()
{
    constexpr uint32_t kInit = 0x001744B3; // "INIT"
    constexpr uint32_t kFlash = 0x12345678;
    FngPackage p;
    p.name = "SAMPLE";
    p.fileName = "C:SAMPLE.FNG";
    p.resources = {{0x1001, "BACKGROUND", 1, 0}, {0x1002, "FONT", 2, 0x40000000}, {0x1003, "INTRO", 4, 0}};
    // Agrees with the two objects below that carry the button flag, image and multi.
    p.buttonCount = 2;

    // The parent of image and multi, which name it by GUID 10.
    FngObject group;
    group.type = 5;
    group.guid = 10;
    group.nameHash = 0xA0;
    group.name = "GROUP";
    group.scripts.push_back(FngScript()
                                .Name("INIT")
                                .Header(kInit, 100, 0, 0)
                                .TrackIndex(2)
                                .BaseKey(0, {FngFloatBits(5.0f), FngFloatBits(6.0f), 0}));
    p.objects.push_back(group);

    FngObject image;
    image.type = 1;
    image.guid = 11;
    image.flags = 0x10000000; // a button
    image.resourceIndex = 0;
    image.parent = 10;
    image.data = {0xFFFFFFFF, 0, 0, 0};
    image.tags = {fng::ImageFlags(3)};
    FngScript init;
    // The 2 counts the two TrackInfo tracks; the track opened by TrackIndex(5) is extra. The
    // script chains to FLASH, which is added to the same object below.
    init.Name("INIT").Header(kInit, 400, 1, 2).Chain(kFlash);
    init.TrackInfo(6, 16, 1, 0, 400).BaseKey(0, {255, 255, 255, 255}).Keys({{200, {0, 0, 0, 0}}, {400, {1, 2, 3, 4}}});
    // The interpolation and action given in TrackInfo are followed by tags of their own, here
    // changing the action from 0 to 1.
    init.TrackInfo(4, 12, 1, 0, 400).TrackInterp(1).TrackAction(1).BaseKey(0, {0, 0, 0});
    init.TrackIndex(5).Keys({{0, {0, 0}}, {400, {FngFloatBits(1.0f), FngFloatBits(1.0f)}}});
    init.Events({{0xC98356BA, 0xFFFFFFFF, 0}, {0x35F8620B, 0, 400}});
    image.scripts.push_back(init);
    // The header says length 60 and flags 2, and the later tags say 120 and 1, so the bytes hold
    // both values.
    image.scripts.push_back(FngScript()
                                .Name("FLASH")
                                .Header(kFlash, 60, 2, 1)
                                .Length(120)
                                .Flags(1)
                                .TrackInfo(2, 4, 0, 0, 120)
                                .TrackOffset(0));
    // Six responses that mix the optional parts: three have a param, one of these also a target,
    // the last has a text, and two have a command alone. With the ID and count that makes 13 tags.
    image.responses.push_back(FngMessage{0x0C407210, {}, {}}
                                  .Command(768)
                                  .Param(kInit)
                                  .Command(0)
                                  .Param(kFlash)
                                  .Command(1280)
                                  .Command(1)
                                  .Param(0x911AB364)
                                  .Target(0xFFFFFFFC)
                                  .Command(1281)
                                  .Command(514)
                                  .Text("OTHER.FNG"));
    p.objects.push_back(image);

    FngObject multi;
    multi.type = 12;
    multi.guid = 12;
    multi.flags = 0x10000000;
    multi.parent = 10;
    multi.tags = {fng::ImageFlags(1),          fng::MultiTexture(1, 0x111),  fng::MultiTexture(2, 0x222),
                  fng::MultiTexture(3, 0x333), fng::MultiTextureFlags(1, 2), fng::MultiTextureFlags(2, 4),
                  fng::MultiTextureFlags(3, 1)};
    multi.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
    p.objects.push_back(multi);

    FngObject text;
    text.type = 2;
    text.guid = 13;
    text.name = "TITLE";
    // The text has characters outside ASCII and takes 14 bytes: six UTF-16 units and the zero. The
    // leading is negative, so it is stored as 0xFFFFFFFE.
    text.tags = {fng::StringLabel("TITLE_LABEL"), fng::StringLabelHash(0xBEEF),
                 fng::StringBufferLength(32),     fng::StringText(u"Caf\u00e9 \u263A"),
                 fng::StringFormat(0x11),         fng::StringLeading(-2),
                 fng::StringMaxWidth(200)};
    text.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
    p.objects.push_back(text);

    FngObject list;
    list.type = 4;
    list.guid = 14;
    // Two columns, two rows and four cell colours for the 2 x 2 cells. The first colour is
    // followed by a type, text and scale, the second by a type, rectangle and resource, and the
    // last two by nothing.
    list.tags = {fng::ListDimensions(2, 2),  fng::ListAutoWrap(true),    fng::ListView(30.0f, 20.0f),
                 fng::ListSpeed(2.0f, 2.0f), fng::ListColumn(20.0f, 1),  fng::ListColumn(10.0f, 2),
                 fng::ListRow(10.0f, 0),     fng::ListRow(12.0f, 0),     fng::CellColor(0xFF0000FF),
                 fng::CellType(2),           fng::CellText(u"A1"),       fng::CellScale(1.5f, 1.5f),
                 fng::CellColor(0xFF00FF00), fng::CellType(1),           fng::CellRect(0.0f, 0.0f, 0.5f, 0.5f),
                 fng::CellResource(1),       fng::CellColor(0xFFFF0000), fng::CellColor(0xFFFFFFFF)};
    list.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
    p.objects.push_back(list);

    FngObject code;
    code.type = 6;
    code.guid = 15;
    code.tags = {fng::CodeListInit(2, 3),   fng::ListView(40.0f, 30.0f),   fng::CodeListStrings(8, 16),
                 fng::CodeListFlags(0x2),   fng::CodeListJustification(1), fng::CellColor(0xFF808080),
                 fng::CellScale(1.0f, 2.0f)};
    code.scripts.push_back(FngScript().Name("INIT").Header(kInit, 0, 0, 0));
    p.objects.push_back(code);

    p.packageResponses.push_back(FngMessage{0xB5AF2461, {}, {}}.Command(256).Param(11).Command(704).Command(515));
    p.packageResponses.push_back(FngMessage{0x911AB364, {}, {}}.Command(2).Param(0x1234).Command(705));
    // GUID 999 belongs to no object here, so the second list has one target that cannot be found
    // in the package.
    p.targets = {{0x0C407210, {11, 12}}, {0x911AB364, {13, 999}}};
    return p;
}

// ---- type tags ----

namespace fng
{
FngTag StringLabel(const std::string &label)
{
    return FngTagText(0x4C53, label);
}
FngTag StringLabelHash(uint32_t hash)
{
    return FngTagWords(0x4853, {hash});
}
FngTag StringBufferLength(uint32_t length)
{
    return FngTagWords(0x6253, {length});
}
FngTag StringText(const std::u16string &text)
{
    return FngTagWide(0x7453, text);
}
FngTag StringFormat(uint32_t format)
{
    return FngTagWords(0x6A53, {format});
}
// Same tag ID as FngScript::Length. The two do not clash because this one goes in an object's data
// and the other in a script chunk, so an ID has a meaning only together with its chunk.
FngTag StringLeading(int32_t leading)
{
    return FngTagWords(0x6C53, {static_cast<uint32_t>(leading)});
}
FngTag StringMaxWidth(uint32_t width)
{
    return FngTagWords(0x7753, {width});
}
FngTag ImageFlags(uint32_t flags)
{
    return FngTagWords(0x6649, {flags});
}
// The layer goes into the ID's high byte: layers 1, 2 and 3 give 0x314D, 0x324D and 0x334D.
FngTag MultiTexture(int layer, uint32_t hash)
{
    return FngTagWords(static_cast<uint16_t>(0x304D + layer * 0x100), {hash});
}
// Numbered in the same way from another base: layers 1 to 3 give 0x614D to 0x634D.
FngTag MultiTextureFlags(int layer, uint32_t flags)
{
    return FngTagWords(static_cast<uint16_t>(0x604D + layer * 0x100), {flags});
}
FngTag ListDimensions(uint32_t columns, uint32_t rows)
{
    return FngTagWords(0x644C, {columns, rows});
}
// Stored as a whole word, 1 or 0, not as a byte.
FngTag ListAutoWrap(bool on)
{
    return FngTagWords(0x774C, {on ? 1u : 0u});
}
FngTag ListView(float width, float height)
{
    return FngTagFloats(0x764C, {width, height});
}
FngTag ListSpeed(float h, float v)
{
    return FngTagFloats(0x734C, {h, v});
}
// Mixes types in one tag: the width as float bits, then the justification as an integer.
FngTag ListColumn(float width, uint32_t justification)
{
    return FngTagWords(0x634C, {FngFloatBits(width), justification});
}
FngTag ListRow(float height, uint32_t justification)
{
    return FngTagWords(0x724C, {FngFloatBits(height), justification});
}
FngTag CellColor(uint32_t argb)
{
    return FngTagWords(0x6343, {argb});
}
FngTag CellScale(float h, float v)
{
    return FngTagFloats(0x7343, {h, v});
}
FngTag CellResource(uint32_t index)
{
    return FngTagWords(0x7243, {index});
}
FngTag CellType(uint32_t type)
{
    return FngTagWords(0x5443, {type});
}
FngTag CellText(const std::u16string &text)
{
    return FngTagWide(0x7443, text);
}
FngTag CellRect(float left, float top, float right, float bottom)
{
    return FngTagFloats(0x6943, {left, top, right, bottom});
}
FngTag CodeListInit(uint32_t visibleColumns, uint32_t visibleRows)
{
    return FngTagWords(0x444C, {visibleColumns, visibleRows});
}
// Shares its ID with FngScript::Select, again told apart by the chunk it is in.
FngTag CodeListStrings(uint32_t count, uint32_t size)
{
    return FngTagWords(0x4953, {count, size});
}
FngTag CodeListFlags(uint32_t flags)
{
    return FngTagWords(0x744C, {flags});
}
FngTag CodeListJustification(uint32_t justification)
{
    return FngTagWords(0x6A4C, {justification});
}
} // namespace fng
} // namespace testsupport
