#pragma once
// Builds the speech data of a speech module for tests:
// - clump indexes (big-endian: numtypes, numbanks[20], count, 16-byte items sorted by key, then
//   the bank headers), with switches that damage the count, an item's header offset or size, or
//   numtypes;
// - speech sample files whose samples are sound streams ("SCHl" header, data, end chunk), each
//   bank's samples laid out in whole blocks of its bank header, and the clump index that points at
//   them;
// - the event database (publishing its events) and the PLEXO speech block for some of the speech
//   interfaces, with the interfaces' own check values;
// - the "speech" attribute collections (one per interface name, lower-cased) and a "speechtune".
//
//   testsupport::SpeechBankData bank = testsupport::SpeechBankOf({testsupport::SpeechLine(200)});
//   testsupport::SpeechFiles files = testsupport::LayOutSpeechFiles({bank});
//   files.index.fault = testsupport::ClumpFault::kHeaderSize;   // optional damage
//   std::vector<uint8_t> idx = files.index.Write(), big = files.big;
//   testsupport::SpeechDbWriter db = testsupport::SpeechDatabase({{"Acknowledge", 7, 2}});
//   std::vector<uint8_t> plx = testsupport::SpeechPlexoBlock({"Acknowledge"});
#include "support/plexo_writer.h"
#include "support/speech_writer.h"
#include "support/vault_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
// ---- clump index ----

struct ClumpBank
{
    uint32_t type = 1; // the item's key is type * 0x1000000 + index
    uint32_t index = 0;
    std::vector<uint8_t> header; // the bank header; empty: an item of size 0 (no bank)
    uint32_t sample = 0;         // byte offset of the bank's samples in the speech sample file
};

enum class ClumpFault
{
    kNone,
    kNumTypes,     // numtypes 21
    kCount,        // count one larger than the items the file holds
    kHeaderOffset, // item faultItem's header offset past the end of the file
    kHeaderSize,   // item faultItem's header runs past the end of the file
};

struct ClumpIndexWriter
{
    std::vector<ClumpBank> banks; // written sorted by key
    int numtypes = -1;            // -1: the highest type + 1; numbanks[t] counts the banks of type t
    ClumpFault fault = ClumpFault::kNone;
    size_t faultItem = 0; // in key order

    // Filled by Write(): the offset of each item and of each header, in key order.
    mutable std::vector<size_t> itemAt;
    mutable std::vector<size_t> headerAt;

    static uint32_t Key(uint32_t type, uint32_t index) { return type * 0x1000000u + index; }
    std::vector<uint8_t> Write() const;
};

// ---- speech sample file ----

// One recorded line of 16-bit mono PCM (22 050 Hz) as a sound stream: "SCHl", "SCDl", end.
std::vector<uint8_t> SpeechLine(int frames, int16_t value = 1000);
// The same bytes without their "SCHl" header: data a stream cannot start.
std::vector<uint8_t> SpeechLineWithoutHeader(int frames, int16_t value = 1000);

struct SpeechBankData
{
    SpeechBankWriter bank;                     // firstBlock and bankBlocks are laid out by LayOutSpeechFiles
    std::vector<std::vector<uint8_t>> samples; // each sample's bytes
};

// A bank of type 1 (the bank type of a phrase's default bankID) with one parameter per sample,
// sample i having the value i, blocks of 256 bytes.
SpeechBankData SpeechBankOf(const std::vector<std::vector<uint8_t>> &samples, uint16_t subID = 0);

struct SpeechFiles
{
    std::vector<uint8_t> big;                       // the speech sample file
    ClumpIndexWriter index;                         // item i: type 1, index i, bank i's header
    std::vector<uint32_t> bankAt;                   // offset of each bank's samples in big
    std::vector<std::vector<uint32_t>> sampleAt;    // offset of each sample within its bank
    std::vector<std::vector<uint32_t>> sampleBytes; // bytes the speech library requests for it (whole blocks)
};

// Banks one after another in the speech file (each at a multiple of 256), each sample starting
// a block of its bank and padded with zeros to whole blocks.
SpeechFiles LayOutSpeechFiles(std::vector<SpeechBankData> banks);

// ---- event database and PLEXO speech block ----

struct SpeechEventDesc
{
    std::string name; // a speech interface name ("Acknowledge")
    uint16_t id;      // the speech event id
    int phrases = 1;  // one sentence of this many phrases, each of bank type 1 (any sample)
    uint16_t priority = 0;
};

// The event of a speech interface (or of a cut-scene sound-effect selection function): its name
// and check values from the interface table, as many
// parameters as its payload struct has words; a test failure for an unknown name.
SpeechEvent SpeechEventFor(const SpeechEventDesc &desc);
// A database (project 1, database 1) publishing the events.
SpeechDbWriter SpeechDatabase(const std::vector<SpeechEventDesc> &events);
// The PLEXO speech block (system check value 0x5BA7) with a function for each name; with no
// names, for every speech interface.
std::vector<uint8_t> SpeechPlexoBlock(const std::vector<std::string> &names = {});
// The PLEXO block of the cut-scene sound-effect data: its four selection functions.
std::vector<uint8_t> NISSFXPlexoBlock();

// ---- speech attributes ----

// A speech collection, named by its interface; the layout fields, and further attributes by name
// (those left out read 0). DepFollow and RecallList name other interfaces.
struct SpeechAttribs
{
    std::string name;
    uint32_t id = 0; // SpeechID
    float backTime = 0.0f;
    float expiry = 0.0f;
    float cullingRange = 0.0f;
    float interval = 0.0f;
    uint16_t priority = 0;
    bool doNotDropout = false;
    std::vector<std::string> depFollow;
    std::vector<std::string> recallList;
    std::vector<std::pair<std::string, AttribValue>> more; // e.g. {"interrupt", 1}, {"InitDelay", 0.5f}

    SpeechAttribs &Set(const char *attribute, const AttribValue &value)
    {
        more.push_back({attribute, value});
        return *this;
    }
};

// The speech and speechtune classes with every attribute the engine reads.
void AddSpeechClasses(VaultSchema &schema);
// The collections, and the "default" speechtune collection with SpeechDropoffRamp (x, y), which
// it returns for further tuning (the reference lasts until the vault's next collection).
CollectionDesc &AddSpeechCollections(VaultDesc &vault, const std::vector<SpeechAttribs> &events, float rampX = 0.0f,
                                     float rampY = 0.0f);
// A whole pack of one vault "db" with the speech classes and collections; load it with PackLoader.
std::vector<uint8_t> SpeechVaultPack(const std::vector<SpeechAttribs> &events, float rampX = 0.0f, float rampY = 0.0f);
} // namespace testsupport
