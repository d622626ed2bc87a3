/*
 * Builds in memory the speech data that tests feed to the game: sample files with their clump
 * index, the event database, the PLEXO function blocks and the attribute vault. Sample streams go
 * into banks, LayOutSpeechFiles places the banks in one big file, and the index it fills is turned
 * into bytes by ClumpIndexWriter. Events and function blocks take their ids from the game's own
 * interface tables, so they agree with each other. The vault half declares the classes first and
 * then fills collections that refer to each other by lower-case name.
 */
#include "support/speech_data_writer.h"

#include "attrib/attrib_classes.h"
#include "speech/sed_nissfx.h"
#include "speech/speech_interfaces.h"
#include "support/stream_writer.h"
#include "support/vault_once.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace testsupport
{
// ---- clump index ----

std::vector<uint8_t> ClumpIndexWriter::Write() const
{
    // A sorted copy is written and the caller's list keeps its order. The sort is stable, so banks
    // with equal keys stay in the order given. headerAt, itemAt and faultItem all count in this
    // sorted order, not in that of banks.
    std::vector<ClumpBank> sorted = banks;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ClumpBank &a, const ClumpBank &b)
                     { return Key(a.type, a.index) < Key(b.type, b.index); });
    uint32_t types = 0;
    uint32_t perType[20] = {};
    for (const ClumpBank &b : sorted)
    {
        // The type count is the highest type plus one, so gaps count too: types 0 and 3 give 4. A
        // type of 20 or more still raises it but is left out of the table, which has 20 entries.
        types = std::max(types, b.type + 1);
        if (b.type < 20)
            ++perType[b.type];
    }
    // An explicit numtypes replaces the derived count, and the kNumTypes fault overrides both with
    // one more than the table holds.
    if (numtypes >= 0)
        types = static_cast<uint32_t>(numtypes);
    if (fault == ClumpFault::kNumTypes)
        types = 21;

    const size_t n = sorted.size();
    // 88 is the type count (4), the 20 per-type counts (80) and the bank count (4); each bank then
    // has a 16-byte record. Two banks put the first header at 120.
    const size_t headersAt = 88 + 16 * n;
    size_t total = headersAt;
    headerAt.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
    {
        headerAt[i] = total;
        // Each header is rounded up to 4 bytes, 10 taking 12, to match the Align(4) in the writing
        // loop at the end. If the two differed, the recorded offsets would be wrong.
        total += (sorted[i].header.size() + 3) & ~size_t(3);
    }

    BeWriter w;
    w.U32(types);
    for (uint32_t count : perType)
        w.U32(count);
    // The kCount fault claims one record more than is written.
    w.U32(static_cast<uint32_t>(fault == ClumpFault::kCount ? n + 1 : n));
    itemAt.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
    {
        const ClumpBank &b = sorted[i];
        uint32_t size = static_cast<uint32_t>(b.header.size());
        // A bank without a header gets offset 0 in its record, while headerAt still holds the
        // place where it would have been.
        uint32_t header = size ? static_cast<uint32_t>(headerAt[i]) : 0;
        // This offset lies 4 bytes past the end of the whole index.
        if (i == faultItem && fault == ClumpFault::kHeaderOffset)
            header = static_cast<uint32_t>(total + 4);
        // The header starts in bounds but its size runs exactly one byte past the end of the
        // index.
        if (i == faultItem && fault == ClumpFault::kHeaderSize)
            size = static_cast<uint32_t>(total - headerAt[i] + 1);
        itemAt[i] = w.Size();
        w.U32(Key(b.type, b.index)).U32(size).U32(header).U32(b.sample);
    }
    for (const ClumpBank &b : sorted)
        w.Bytes(b.header.data(), b.header.size()).Align(4);
    return w.Data();
}

// ---- speech sample file ----

std::vector<uint8_t> SpeechLine(int frames, int16_t value)
{
    // All frames hold the same value, and the header is given the same frame count as the data.
    StreamFileWriter w;
    w.PcmHeader(1, 22050, frames).Data({std::vector<int16_t>(static_cast<size_t>(frames), value)}).End();
    return w.Bytes();
}

std::vector<uint8_t> SpeechLineWithoutHeader(int frames, int16_t value)
{
    // Same data and end as SpeechLine, but the stream starts straight at the data.
    StreamFileWriter w;
    w.Data({std::vector<int16_t>(static_cast<size_t>(frames), value)}).End();
    return w.Bytes();
}

SpeechBankData SpeechBankOf(const std::vector<std::vector<uint8_t>> &samples, uint16_t subID)
{
    SpeechBankData data;
    data.bank.subID = subID;
    data.bank.numParms = 1;
    // The callback returns its first argument and ignores the second. Block positions are not
    // known yet; LayOutSpeechFiles fills them in.
    data.bank.Samples(static_cast<int>(samples.size()), [](int i, int) { return i; });
    data.samples = samples;
    return data;
}

// Takes the banks by value, since it writes block positions into them before serialising.
SpeechFiles LayOutSpeechFiles(std::vector<SpeechBankData> banks)
{
    SpeechFiles files;
    for (size_t b = 0; b < banks.size(); ++b)
    {
        SpeechBankData &data = banks[b];
        // blockSize is stored as a count of 256-byte units less one: 0 means 256 bytes, 3 means
        // 1024.
        const uint32_t blockBytes = (uint32_t(data.bank.blockSize) + 1) * 256;
        // Each bank starts on a 256-byte boundary of the big file.
        files.big.resize((files.big.size() + 255) & ~size_t(255), 0);
        const uint32_t bankAt = static_cast<uint32_t>(files.big.size());
        std::vector<uint32_t> at, bytes;
        uint32_t block = 0;
        for (size_t i = 0; i < data.samples.size(); ++i)
        {
            const std::vector<uint8_t> &sample = data.samples[i];
            // Rounds up to whole blocks: with 256-byte blocks a 300-byte sample takes two, so the
            // next one starts at byte 512 of the bank. An empty sample still takes one, which
            // keeps start blocks distinct.
            uint32_t blocks = static_cast<uint32_t>((sample.size() + blockBytes - 1) / blockBytes);
            if (blocks == 0)
                blocks = 1;
            // The bank may describe fewer samples than there is data for; the extra data is laid
            // out all the same.
            if (i < data.bank.samples.size())
                data.bank.samples[i].firstBlock = static_cast<uint16_t>(block);
            // Offsets in sampleAt count from the start of the bank, so add bankAt for a place in
            // the big file. sampleBytes holds the padded size, not the size of the stream.
            at.push_back(block * blockBytes);
            bytes.push_back(blocks * blockBytes);
            files.big.insert(files.big.end(), sample.begin(), sample.end());
            // Zero-fills to the end of the last block, so the next insert lands exactly on its
            // block.
            files.big.resize(bankAt + (block + blocks) * blockBytes, 0);
            block += blocks;
        }
        // Must be set, like each firstBlock, before data.bank.Write() below. Both are 16-bit, so a
        // bank has to stay under 65536 blocks.
        data.bank.bankBlocks = static_cast<uint16_t>(block);
        files.bankAt.push_back(bankAt);
        files.sampleAt.push_back(at);
        files.sampleBytes.push_back(bytes);
        files.index.banks.push_back({1, static_cast<uint32_t>(b), data.bank.Write(), bankAt});
    }
    return files;
}

// ---- event database and PLEXO speech block ----

namespace
{
// Looks through the speech table first, then the NISSFX one. An unknown name fails the running
// test without stopping it, so callers must handle null.
const Speech::SpeechInterface *FindInterface(const std::string &name)
{
    for (const Speech::SpeechInterface &entry : Speech::kSpeechInterfaces)
        if (name == entry.id->pString)
            return &entry;
    for (const Speech::SpeechInterface &entry : Speech::kNISSFXInterfaces)
        if (name == entry.id->pString)
            return &entry;
    ADD_FAILURE() << "no speech interface \"" << name << "\"";
    return nullptr;
}
} // namespace

SpeechEvent SpeechEventFor(const SpeechEventDesc &desc)
{
    SpeechEvent ev;
    ev.id = desc.id;
    ev.priority = desc.priority;
    ev.name = desc.name;
    if (const Speech::SpeechInterface *entry = FindInterface(desc.name))
    {
        // Only the low 16 bits of each id are kept, as in the PLEXO blocks below. For an unknown
        // name these fields keep their defaults.
        ev.systemCrc = static_cast<uint16_t>(entry->id->systemCrc);
        ev.interfaceCrc = static_cast<uint16_t>(entry->id->interfaceCrc);
        // One parameter for every 4 bytes of payload: 12 bytes give 3.
        ev.numParms = static_cast<int8_t>(entry->payloadSize / 4);
    }
    SpeechSentence sentence;
    for (int i = 0; i < desc.phrases; ++i)
        sentence.phrases.push_back(SpeechPhrase{});
    // The event always has one sentence, even when phrases is 0 and the sentence is empty.
    ev.sentences.push_back(sentence);
    return ev;
}

SpeechDbWriter SpeechDatabase(const std::vector<SpeechEventDesc> &events)
{
    SpeechDbWriter db;
    db.publish = true;
    for (const SpeechEventDesc &desc : events)
        db.events.push_back(SpeechEventFor(desc));
    return db;
}

std::vector<uint8_t> SpeechPlexoBlock(const std::vector<std::string> &names)
{
    PlexoBlockWriter block;
    block.systemCrc = static_cast<uint16_t>(Plexo::kSpeechSystemCrc);
    for (const Speech::SpeechInterface &entry : Speech::kSpeechInterfaces)
    {
        // An empty list selects every speech interface. Functions come out in table order, not in
        // the order of names, and a name that is not in the table is skipped without a failure.
        if (names.empty() || std::find(names.begin(), names.end(), entry.id->pString) != names.end())
            block.functions.push_back({entry.id->pString, static_cast<uint16_t>(entry.id->interfaceCrc)});
    }
    return block.Write();
}

std::vector<uint8_t> NISSFXPlexoBlock()
{
    PlexoBlockWriter block;
    // The NISSFX functions are published under the same system id as the speech ones.
    block.systemCrc = static_cast<uint16_t>(Plexo::kSpeechSystemCrc);
    for (const Speech::SpeechInterface &entry : Speech::kNISSFXInterfaces)
        block.functions.push_back({entry.id->pString, static_cast<uint16_t>(entry.id->interfaceCrc)});
    return block.Write();
}

// ---- speech attributes ----

namespace
{
std::string Lower(const std::string &name)
{
    std::string out = name;
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // may hold.
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void TypeOnce(VaultSchema &schema, const char *name, uint32_t size)
{
    // Lets AddSpeechClasses run on a schema that already has some of these types, as after
    // AddCommonTypes.
    if (!schema.HasType(name))
        schema.Type(name, size);
}
} // namespace

void AddSpeechClasses(VaultSchema &schema)
{
    // Sizes are those in the vault data, not the host's: a string pointer takes 4 bytes even in a
    // 64-bit build.
    const std::pair<const char *, uint32_t> types[] = {
        {"float", 4},       {"int", 4},         {"unsigned short", 2},  {"unsigned char", 1},
        {"signed char", 1}, {"const char*", 4}, {"Attrib::RefSpec", 12}};
    for (const auto &[name, size] : types)
        TypeOnce(schema, name, size);

    // Laid fields sit at fixed offsets in the collection's layout, whose total size comes from the
    // game's generated class. The plain Field and Array attributes below have no offset.
    ClassDesc &speech = schema.Class("speech");
    speech.Laid("CollectionName", "const char*", 0)
        .Laid("SpeechID", "int", 4)
        .Laid("BackTime", "float", 8)
        .Laid("expiry", "float", 12)
        .Laid("CullingRange", "float", 16)
        .Laid("Interval", "float", 20)
        .Laid("priority", "unsigned short", 24)
        .Laid("DoNotDropout", "unsigned char", 26)
        .LayoutSize(Attrib::Gen::speech::GetLayoutSize());
    for (const char *flag : {"interrupt", "Interruptable", "MaxPlayback", "OnScreenOnly", "reqLOS", "cache_OnCreate",
                             "Pan", "RadioChirp", "cache_SysInit", "RedundancyCheckIsGlobal"})
        speech.Field(flag, "int");
    for (const char *time : {"InitDelay", "DeadAir", "EnforceDeadAir", "MinPlayerSpeed", "MaxPlayerSpeed"})
        speech.Field(time, "float");
    speech.Field("MinHeat", "signed char").Field("MaxHeat", "signed char").Field("Clarity", "unsigned char");
    speech.Array("DepFollow", "Attrib::RefSpec").Array("RecallList", "Attrib::RefSpec");

    // The ramp's x and y are declared one by one: the attribute database takes an 8-byte value
    // only at an 8-byte offset, and the ramp lies at 36.
    schema.Class("speechtune")
        .Laid("SpeechDropoffRamp", "float", 36)
        .Hidden("SpeechDropoffRampY", "float", 40)
        .Laid("OutcomeFailSpeed", "float", 44)
        .Laid("MinIntensitySideswipe", "float", 48)
        .Laid("SpeedDiffForBlowby", "float", 52)
        .Laid("BlowbyInterval", "float", 56)
        .Laid("HangTimeForCommentary", "float", 60)
        .Laid("BURemindTime", "float", 64)
        .Laid("AIRacerProximity", "float", 68)
        .Laid("MinIntensityCopSmash", "float", 72)
        .Laid("MaxRangeFor180", "float", 76)
        .Laid("MaxRangeForPrimaryBranch", "float", 80)
        .Laid("MinIntensityTrafficSmash", "float", 84)
        .Laid("MinPursuitDurationForBailouts", "float", 88)
        .Laid("FlipTimeForCommentary", "float", 92)
        .Laid("PriorityWeight", "float", 96)
        .Laid("OutcomeTrackTime", "float", 100)
        .Laid("RangeForSpotterBranch", "float", 104)
        .Laid("RBOutcomeTimer", "float", 108)
        .Laid("SpeedThreshFlyFlipIntensity", "float", 112)
        .Laid("PursuitInitDelay", "float", 116)
        .Laid("TimeWaitForSpotterReply", "float", 120)
        .Laid("TimeConsideredLostNoLOS", "float", 124)
        .Laid("RBPostOutcomeResetTime", "float", 128)
        .Laid("MinHeightAirborne", "float", 132)
        .Laid("MinHavocForSuspectBehavior", "int", 136)
        .Laid("MinSpeedConsideredStopped", "float", 140)
        .Laid("MinTimeConsideredStopped", "float", 144)
        .Laid("PursuitDurationHighIntensity", "float", 148)
        .Laid("CrashSlowdownPct", "float", 152)
        .Laid("MinHealthForCommentary", "float", 156)
        .Laid("CollisionMinClosingVelSq", "float", 160)
        .Laid("MaxTimeFor180", "float", 164)
        .Laid("SuspectOutrunRange", "float", 168)
        .Laid("NoLOSCommentaryTime", "float", 172)
        .Laid("HighIntensityMark", "signed char", 176)
        .Laid("MinContigFramesFor180", "signed char", 177)
        .LaidArray("PlayerSmashSpeedRange", "float", 0, 2)
        .LaidArray("PursuitInactivityTimer", "float", 16, 3)
        .LayoutSize(Attrib::Gen::speechtune::GetLayoutSize());
}

CollectionDesc &AddSpeechCollections(VaultDesc &vault, const std::vector<SpeechAttribs> &events, float rampX,
                                     float rampY)
{
    // Both classes are exported here unless the vault already does so, which lets a caller put
    // these collections in a vault of its own.
    ExportOnce(vault, "speech");
    ExportOnce(vault, "speechtune");
    for (const SpeechAttribs &e : events)
    {
        // Names are lowered here and in refs alike, so a reference matches its collection whatever
        // case the test used.
        CollectionDesc &c = vault.Collection("speech", Lower(e.name).c_str());
        c.Set("SpeechID", AttribValue(e.id))
            .Set("BackTime", e.backTime)
            .Set("expiry", e.expiry)
            .Set("CullingRange", e.cullingRange)
            .Set("Interval", e.interval)
            .Set("priority", AttribValue::Of<uint16_t>(e.priority))
            .Set("DoNotDropout", AttribValue::Of<uint8_t>(e.doNotDropout ? 1 : 0));
        auto refs = [](const std::vector<std::string> &names)
        {
            std::vector<AttribValue> values;
            for (const std::string &name : names)
                values.push_back(AttribValue::Ref("speech", Lower(name).c_str()));
            return values;
        };
        // An empty list leaves the attribute unset instead of writing an array of length zero.
        if (!e.depFollow.empty())
            c.SetArray("DepFollow", refs(e.depFollow));
        if (!e.recallList.empty())
            c.SetArray("RecallList", refs(e.recallList));
        for (const auto &[attribute, value] : e.more)
            c.Set(attribute.c_str(), value);
    }
    // Only the ramp is set. The collection is returned so that the caller can set further tuning
    // values on it.
    return vault.Collection("speechtune", "default").Set("SpeechDropoffRamp", rampX).Set("SpeechDropoffRampY", rampY);
}

std::vector<uint8_t> SpeechVaultPack(const std::vector<SpeechAttribs> &events, float rampX, float rampY)
{
    VaultSchema schema;
    // Comes before AddSpeechClasses, which skips the types it finds already declared.
    schema.AddCommonTypes();
    AddSpeechClasses(schema);
    VaultDesc db("db");
    db.ExportDatabase();
    AddSpeechCollections(db, events, rampX, rampY);
    return BuildVaultPack(schema, {db});
}
} // namespace testsupport
