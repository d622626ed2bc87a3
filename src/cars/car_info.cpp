/*
 * Turns car-database chunks into tables that are used in place, and answers questions about car
 * types, slots, parts and memory cost from them. LoaderCarInfo passes a chunk to its loader, which
 * checks it, swaps its byte order and sets global pointers into the chunk's data, so the chunk
 * must stay in memory until UnloaderCarInfo lets go of it. Part packs form a linked list in load
 * order. Names, attributes and models of parts are looked up through the tables of the most recent
 * pack, which SetMostRecentPack has to select before parts are indexed.
 */
#include "cars/car_info.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "cars/car_chunk_loaders.h"
#include "cars/car_loader_entry.h"
#include "data/resource_file.h"
#include "render/texture_scan.h"

#include <cstring>

CarTypeInfo *CarTypeInfoArray = nullptr;
CarPartDatabase CarPartDB;

// This pointer and the tables below mirror the pack at the end of the list. They are set together
// by SetMostRecentPack and are all null or zero when no pack is loaded.
CarPartPack *MasterCarPartPack = nullptr;
const char *CarPartStringTable = nullptr;
int CarPartStringTableSize = 0;
const uint32_t *CarPartTypeNameHashTable = nullptr;
int CarPartTypeNameHashTableSize = 0;
CarPart *CarPartPartsTable = nullptr;
const CarPartModelTable *CarPartModelsTable = nullptr;

const uint32_t *DefaultSlotTypeNameTable = nullptr;
const SlotTypeOverride *SlotTypeOverrideTable = nullptr;
int NumSlotTypeOverrides = 0;
const void *CarSlotAnimHookupTable = nullptr;
const void *CarSlotAnimHideOpenTable = nullptr;
const void *CarSlotAnimHideClosedTable = nullptr;
// Shared result buffer of GetTypesFromSlot. The next call that falls back to the defaults
// overwrites it, so a caller that needs the pair for longer has to copy it.
uint32_t TempSlotTable[2];

// Sizes are in units of 1024 bytes. Rows are found by the hash of their name, not by position.
const CarMemoryInfo CarMemoryInfoTable[kNumCarMemoryInfos] = {
    {"Player", {800, 670, 969, 6397, 6880}},  {"Racing", {800, 630, 969, 6397, 6880}},
    {"Cop", {790, 460, 663, 1023, 1227}},     {"Traffic", {120, 65, 153, 375, 438}},
    {"BigTraffic", {220, 105, 251, 472, 570}}, {"HugeTraffic", {370, 205, 251, 472, 570}},
};

namespace
{
constexpr int kCarTypeAlignment = 16;
constexpr int kCarMemoryColumn = 1; // this platform's column of CarMemoryInfoTable
// Two 4-byte type hashes for each slot: 139 slots take 1112 bytes, and the overrides begin right
// after them.
constexpr int kSlotTypePairsSize = CARSLOTID_NUM * 2 * 4;
constexpr int kSlotAnimHideClosedOffset = 128;
constexpr int kPackChunks = 7;
constexpr unsigned int kIsSkinnedKey = 0xD9102C65;
// Returned when a slot has no types; NewGetCarPart skips a type of 0, so such a slot finds no
// parts.
constexpr unsigned int kNoSlotTypes[2] = {0, 0};

// Halves of the most recent pack's attribute-table block: the look-ups stay inside it.
int gMasterAttributeHalves = 0;

// The one failure path of the car-database chunks: which chunk, what and where.
bool Refuse(const bChunk *chunk, const char *what, long offset)
{
    bReleasePrintf("LoaderCarInfo: chunk 0x%08x: %s at byte %d; not loaded\n", chunk->GetID(), what,
                   static_cast<int>(offset));
    return false;
}

bool Swapping()
{
    // Data loaded again after a move was swapped the first time.
    return ChunkMovementOffset == 0;
}

void Swap32(void *p)
{
    if (Swapping())
        bEndianSwap32(p);
}

void Swap16(void *p)
{
    if (Swapping())
        bEndianSwap16(p);
}

// The search is bounded by the field, so a name without a terminator is noticed without reading
// beyond it.
bool Terminated(const char *field, size_t size)
{
    return memchr(field, 0, size) != nullptr;
}

// --- car types ---

bool LoadCarTypes(bChunk *chunk)
{
    CarTypeInfo *records = reinterpret_cast<CarTypeInfo *>(chunk->GetAlignedData(kCarTypeAlignment));
    // The padding skipped for alignment, added so that a reported offset counts from the start of
    // the chunk's data.
    const long base = reinterpret_cast<char *>(records) - chunk->GetData();
    if (chunk->GetAlignedSize(kCarTypeAlignment) < static_cast<int>(sizeof(CarTypeInfo)) * NUM_CARTYPES)
        return Refuse(chunk, "the chunk is shorter than the 84 car types", chunk->GetSize());
    for (int i = 0; i < NUM_CARTYPES; ++i)
    {
        const CarTypeInfo &r = records[i];
        if (!Terminated(r.CarTypeName, sizeof(r.CarTypeName)) || !Terminated(r.BaseModelName, sizeof(r.BaseModelName)) ||
            !Terminated(r.GeometryFilename, sizeof(r.GeometryFilename)) ||
            !Terminated(r.ManufacturerName, sizeof(r.ManufacturerName)))
            return Refuse(chunk, "a car type's name is not terminated", base + i * static_cast<long>(sizeof(r)));
    }
    for (int i = 0; i < NUM_CARTYPES; ++i)
    {
        CarTypeInfo &r = records[i];
        Swap32(&r.CarTypeNameHash);
        Swap32(&r.HeadlightFOV);
        for (int c = 0; c < 3; ++c)
        {
            Swap32(&r.HeadlightPosition[c]);
            Swap32(&r.DriverRenderingOffset[c]);
            Swap32(&r.InCarSteeringWheelRenderingOffset[c]);
        }
        Swap32(&r.Type);
        Swap32(&r.UsageType);
        Swap32(&r.CarMemTypeHash);
        for (float &seconds : r.MinTimeBetweenUses)
            Swap32(&seconds);
        Swap32(&r.DefaultBasePaint);
    }
    CarTypeInfoArray = records;
    return true;
}

void UnloadCarTypes(bChunk *chunk)
{
    // Clears the pointer only if it still belongs to this chunk; a table loaded later from another
    // chunk stays in use.
    if (CarTypeInfoArray == reinterpret_cast<CarTypeInfo *>(chunk->GetAlignedData(kCarTypeAlignment)))
        CarTypeInfoArray = nullptr;
}

// --- slot types ---

bool LoadSlotTypes(bChunk *chunk)
{
    if (chunk->GetSize() < kSlotTypePairsSize)
        return Refuse(chunk, "the chunk is shorter than the 139 slot pairs", chunk->GetSize());
    if (!chunk->VerifyAlignment(4))
        return Refuse(chunk, "the slot table is not 4-byte aligned", 0);
    uint32_t *words = reinterpret_cast<uint32_t *>(chunk->GetData());
    const int numOverrides = (chunk->GetSize() - kSlotTypePairsSize) / static_cast<int>(sizeof(SlotTypeOverride));
    const int numWords = (kSlotTypePairsSize + numOverrides * static_cast<int>(sizeof(SlotTypeOverride))) / 4;
    // Defaults and overrides are both made of 32-bit words, so one loop swaps the two tables.
    for (int i = 0; i < numWords; ++i)
        Swap32(&words[i]);
    DefaultSlotTypeNameTable = words;
    SlotTypeOverrideTable = reinterpret_cast<const SlotTypeOverride *>(chunk->GetData() + kSlotTypePairsSize);
    NumSlotTypeOverrides = numOverrides;
    return true;
}

void UnloadSlotTypes(bChunk *chunk)
{
    if (DefaultSlotTypeNameTable != reinterpret_cast<const uint32_t *>(chunk->GetData()))
        return;
    DefaultSlotTypeNameTable = nullptr;
    SlotTypeOverrideTable = nullptr;
    NumSlotTypeOverrides = 0;
}

bool LoadSlotAnimHide(bChunk *chunk)
{
    CarSlotAnimHideOpenTable = chunk->GetData();
    CarSlotAnimHideClosedTable = chunk->GetData() + kSlotAnimHideClosedOffset;
    return true;
}

// --- part packs ---

// The seven nested chunks of a pack container, by position.
struct PackChunks
{
    bChunk *Chunk[kPackChunks];
};

// The values are the positions of the nested chunks in the container. FindPackChunks goes by
// position alone and doesn't look at chunk ids, so this order must match the data.
enum PackChunk
{
    PACK_HEADER,
    PACK_STRINGS,
    PACK_ATTRIBUTE_TABLES,
    PACK_ATTRIBUTES,
    PACK_MODEL_TABLES,
    PACK_TYPE_NAMES,
    PACK_PARTS,
};

bool FindPackChunks(bChunk *container, PackChunks &out)
{
    char *at = container->GetData();
    char *end = at + container->GetSize();
    for (int i = 0; i < kPackChunks; ++i)
    {
        // The header must fit before its size can be read. The size is then compared with the
        // bytes that remain, which avoids forming a pointer past the container.
        if (end - at < static_cast<long>(sizeof(bChunk)))
            return Refuse(container, "the pack holds fewer than 7 nested chunks", at - container->GetData());
        bChunk *child = reinterpret_cast<bChunk *>(at);
        if (child->GetSize() < 0 || child->GetSize() > end - at - static_cast<long>(sizeof(bChunk)))
            return Refuse(container, "a nested chunk runs past the pack", at - container->GetData());
        out.Chunk[i] = child;
        at = child->GetData() + child->GetSize();
    }
    return true;
}

long OffsetIn(bChunk *container, const void *p)
{
    return static_cast<const char *>(p) - container->GetData();
}

// The attribute table at a 16-bit offset of a block: its count and indices, or null when it does
// not fit the block.
const uint16_t *AttributeTableAt(const uint16_t *block, int halves, unsigned int offset, int &count)
{
    if (block == nullptr || static_cast<int>(offset) >= halves)
        return nullptr;
    // The count is read as signed, so a stored value above 32767 turns negative and is refused. In
    // a block of 16 halves, a table at offset 10 may hold 5 indices (10 + 1 + 5 = 16) but not 6.
    count = static_cast<int16_t>(block[offset]);
    if (count < 0 || static_cast<int>(offset) + 1 + count > halves)
        return nullptr;
    return block + offset + 1;
}

// A table that names one attribute twice would hand the walk of GetNextAppliedAttribute the
// same attribute for ever.
bool NamesAnAttributeTwice(const uint16_t *indices, int count)
{
    // GetAttribute finds its place again by the first index that matches the previous attribute.
    // With indices 4, 7, 4 the walk would go from the second 4 back to the 7 and never end.
    for (int i = 1; i < count; ++i)
        for (int k = 0; k < i; ++k)
            if (indices[i] == indices[k])
                return true;
    return false;
}

// String offsets count 4-byte steps: in a table of 100 bytes offset 24 (byte 96) fits and 25 does
// not. The product is formed in 64 bits so that a large offset can't wrap. Only the start is
// tested; the end is covered by the terminator that CheckPackSizes demands at the end of the
// table.
bool StringFits(uint32_t offset, uint32_t tableSize)
{
    return static_cast<uint64_t>(offset) * 4 < tableSize;
}

// Makes the header readable and proves that its counts fit the nested chunks. The later steps of
// AddPack loop up to these counts without testing them against the chunk sizes again.
bool CheckPackSizes(bChunk *container, const PackChunks &c, CarPartPack *pack)
{
    const bChunk *header = c.Chunk[PACK_HEADER];
    if (header->GetSize() < static_cast<int>(sizeof(CarPartPack)))
        return Refuse(container, "the pack header is short", OffsetIn(container, header));
    // One entry per nested chunk in PackChunk order: the strings may start anywhere, while
    // attribute tables and parts need only 2-byte alignment.
    const int alignments[kPackChunks] = {4, 1, 2, 4, 4, 4, 2};
    for (int i = 0; i < kPackChunks; ++i)
        if (!c.Chunk[i]->VerifyAlignment(alignments[i]))
            return Refuse(container, "a nested chunk's data is misaligned", OffsetIn(container, c.Chunk[i]));
    // The counts have to be in native byte order before the table below copies them.
    Swap32(&pack->Version);
    Swap32(&pack->NumParts);
    Swap32(&pack->NumAttributes);
    Swap32(&pack->NumTypeNames);
    Swap32(&pack->NumModelTables);
    Swap32(&pack->NumAttributeTables);
    struct
    {
        int chunk;
        uint32_t count;
        uint64_t size;
        const char *what;
    } const fits[] = {
        {PACK_ATTRIBUTES, pack->NumAttributes, sizeof(CarPartAttribute), "the attribute count runs past its chunk"},
        {PACK_MODEL_TABLES, pack->NumModelTables, sizeof(CarPartModelTable), "the model-table count runs past its chunk"},
        {PACK_TYPE_NAMES, pack->NumTypeNames, 4, "the type-name count runs past its chunk"},
        {PACK_PARTS, pack->NumParts, sizeof(CarPart), "the part count runs past its chunk"},
    };
    // The count is widened to 64 bits by the multiplication, so a huge count can't wrap round to a
    // small size and pass.
    for (const auto &f : fits)
        if (f.count * f.size > static_cast<uint64_t>(c.Chunk[f.chunk]->GetSize()))
            return Refuse(container, f.what, OffsetIn(container, header));
    const bChunk *strings = c.Chunk[PACK_STRINGS];
    // An empty string table passes here, but StringFits then accepts no offset into it.
    if (strings->GetSize() > 0 && strings->GetData()[strings->GetSize() - 1] != 0)
        return Refuse(container, "the string table does not end in a terminator", OffsetIn(container, strings));
    return true;
}

// The block is a run of tables without gaps, each a count followed by that many indices, so a
// table of 3 indices takes 4 halves. The count must be swapped before it can tell where the next
// table begins. For moved data the swaps do nothing but the checks still run.
bool SwapAttributeTables(bChunk *container, bChunk *block, uint32_t numAttributes)
{
    uint16_t *halves = reinterpret_cast<uint16_t *>(block->GetData());
    const int numHalves = block->GetSize() / 2;
    int at = 0;
    while (at < numHalves)
    {
        Swap16(&halves[at]);
        const int count = static_cast<int16_t>(halves[at]);
        if (count < 0 || at + 1 + count > numHalves)
            return Refuse(container, "an attribute table runs past its chunk", OffsetIn(container, &halves[at]));
        for (int i = 1; i <= count; ++i)
        {
            Swap16(&halves[at + i]);
            if (halves[at + i] >= numAttributes)
                return Refuse(container, "an attribute index is past the attributes", OffsetIn(container, &halves[at + i]));
        }
        at += 1 + count;
    }
    return true;
}

// Model names arrive in one of two forms. In a templated table they are string offsets and become
// pointers here; otherwise they are finished hashes and are only swapped. kNoModel marks an empty
// entry in both and is kept.
bool FixModelTables(bChunk *container, CarPartModelTable *tables, uint32_t count, const char *strings, uint32_t stringSize)
{
    for (uint32_t t = 0; t < count; ++t)
    {
        CarPartModelTable &table = tables[t];
        Swap16(&table.MiddleStringOffset);
        if (table.MiddleStringOffset != CarPartModelTable::kNoString && !StringFits(table.MiddleStringOffset, stringSize))
            return Refuse(container, "a model table's middle string is past the string table", OffsetIn(container, &table));
        for (bPtr32<const char> &entry : table.ModelNames)
        {
            uint32_t raw = entry.Raw();
            if (ChunkMovementOffset != 0)
            {
                // A moved pack keeps its resolved names: relink them.
                if (table.TemplatedNameHashes != 0 && raw != CarPartModelTable::kNoModel)
                    entry.SetRaw(raw + static_cast<uint32_t>(ChunkMovementOffset));
                continue;
            }
            bEndianSwap32(&raw);
            // Stored before the tests below, so that hashes and empty entries, which skip the
            // rest, are kept in native order too.
            entry.SetRaw(raw);
            if (table.TemplatedNameHashes == 0 || raw == CarPartModelTable::kNoModel)
                continue;
            if (!StringFits(raw, stringSize))
                return Refuse(container, "a model name is past the string table", OffsetIn(container, &table));
            // From here on the entry is a pointer and no longer an offset, which is why a moved
            // pack takes the branch above and is shifted instead of resolved again.
            entry = strings + static_cast<size_t>(raw) * 4;
        }
    }
    return true;
}

// Runs after the attribute tables have been swapped and checked, because the tests below read
// their counts.
bool SwapParts(bChunk *container, const CarPartPack *pack, int attributeHalves)
{
    for (uint32_t i = 0; i < pack->NumParts; ++i)
    {
        CarPart &part = pack->PartsTable[i];
        // The five 16-bit fields are swapped in a copy and must be written back before the checks,
        // which read them from the part.
        uint16_t fields[5] = {part.PartNameHashBot, part.PartNameHashTop, part.NameOffset, part.AttributeTableOffset,
                              part.ModelNameHashTableOffset};
        for (uint16_t &f : fields)
            Swap16(&f);
        part.PartNameHashBot = fields[0];
        part.PartNameHashTop = fields[1];
        part.NameOffset = fields[2];
        part.AttributeTableOffset = fields[3];
        part.ModelNameHashTableOffset = fields[4];
        int count = 0;
        const char *fault = nullptr;
        // The order of these tests matters: AttributeTableAt both proves that the table fits and
        // sets count, which the duplicate test then relies on. kNoTable is a valid value for the
        // two table offsets and skips their tests.
        if (!StringFits(part.NameOffset, pack->StringTableSize))
            fault = "a part's name is past the string table";
        else if (part.AttributeTableOffset != CarPart::kNoTable &&
                 AttributeTableAt(pack->AttributeTableTable, attributeHalves, part.AttributeTableOffset, count) == nullptr)
            fault = "a part's attribute table is past its chunk";
        else if (part.AttributeTableOffset != CarPart::kNoTable &&
                 NamesAnAttributeTwice(pack->AttributeTableTable + part.AttributeTableOffset + 1, count))
            fault = "a part's attribute table names an attribute twice";
        else if (part.ModelNameHashTableOffset != CarPart::kNoTable && part.ModelNameHashTableOffset >= pack->NumModelTables)
            fault = "a part's model table is past the model tables";
        else if (part.CarTypeNameHashIndex >= pack->NumTypeNames)
            fault = "a part's car type is past the type names";
        if (fault != nullptr)
            return Refuse(container, fault, OffsetIn(container, &part));
    }
    return true;
}

// Sorts upgrade levels into the three bands of an index: up to 1 gives band 0, 2 gives band 1, and
// 3 or more gives band 2.
int BandOfLevel(int level)
{
    return level <= 1 ? 0 : (level == 2 ? 1 : 2);
}

// Keeps the first part entered and counts the later ones, so with several packs Part stays in the
// earliest pack that had a match.
void Enter(CarPartIndex *index, int band, CarPart *part)
{
    if (index[band].Part == nullptr)
        index[band].Part = part;
    ++index[band].NumParts;
}

// Reaches the header without walking the nested chunks. RemovePack also calls it for containers
// that were refused, so the result may only be compared with the loaded packs before it is used.
CarPartPack *PackOfContainer(bChunk *container)
{
    if (container->GetSize() < static_cast<int>(sizeof(bChunk) + sizeof(CarPartPack)))
        return nullptr;
    return reinterpret_cast<CarPartPack *>(container->GetFirstChunk()->GetData());
}

// The size of the chunk whose data a loaded table pointer points at.
int SizeOfChunkAt(const void *data)
{
    // Steps back over the chunk header, which works only for a pointer to the very start of a
    // chunk's data, not for one moved forward for alignment.
    return reinterpret_cast<const bChunk *>(static_cast<const char *>(data) - sizeof(bChunk))->GetSize();
}
} // namespace

// --- car types ---

const CarTypeInfo *GetCarTypeInfo(CarType type)
{
    if (CarTypeInfoArray == nullptr || type < 0 || type >= NUM_CARTYPES)
        return nullptr;
    return &CarTypeInfoArray[type];
}

const char *GetCarTypeName(CarType type)
{
    // An unknown type gives an empty name and not null, so the result can be hashed or printed
    // directly.
    const CarTypeInfo *info = GetCarTypeInfo(type);
    return info != nullptr ? info->CarTypeName : "";
}

const CarTypeInfo *GetCarTypeInfoFromHash(unsigned int carTypeNameHash)
{
    if (CarTypeInfoArray == nullptr)
        return nullptr;
    for (int i = 0; i < NUM_CARTYPES; ++i)
        if (CarTypeInfoArray[i].CarTypeNameHash == carTypeNameHash)
            return &CarTypeInfoArray[i];
    return nullptr;
}

CarType CarPartDatabase::GetCarType(unsigned int modelHash) const
{
    // NUM_CARTYPES means not found. Base model names are hashed again on each call, and the result
    // is the Type stored in the record, not its position in the array.
    if (CarTypeInfoArray == nullptr)
        return NUM_CARTYPES;
    for (int i = 0; i < NUM_CARTYPES; ++i)
        if (bStringHash(CarTypeInfoArray[i].BaseModelName) == modelHash)
            return static_cast<CarType>(CarTypeInfoArray[i].Type);
    return NUM_CARTYPES;
}

// Groups that aren't listed, such as 2 or 14, count as side vinyls.
VINYL_TYPE ConvertVinylGroupNumberToVinylType(int group)
{
    switch (group)
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
    case 13:
        return VINYL_HOOD;
    case 15:
        return VINYL_UNIQUE;
    case 16:
    case 18:
        return VINYL_MANUFACTURER;
    case 17:
        return VINYL_BODY;
    default:
        return VINYL_SIDE;
    }
}

// Gives the two car type hashes whose parts may fill a slot. An override for this car and slot
// wins and is returned as a pointer into the chunk; otherwise the default pair is built in
// TempSlotTable.
const uint32_t *GetTypesFromSlot(CAR_SLOT_ID slot, CarType type)
{
    if (DefaultSlotTypeNameTable == nullptr || slot < 0 || slot >= CARSLOTID_NUM)
        return kNoSlotTypes;
    const uint32_t h = bStringHash(GetCarTypeName(type));
    for (int i = 0; i < NumSlotTypeOverrides; ++i)
    {
        const SlotTypeOverride &o = SlotTypeOverrideTable[i];
        if (o.CarTypeNameHash == h && o.SlotId == static_cast<uint32_t>(slot))
            return o.Types;
    }
    for (int i = 0; i < 2; ++i)
    {
        const uint32_t t = DefaultSlotTypeNameTable[slot * 2 + i];
        // 0xFFFFFFFF in the defaults stands for the car itself and is replaced by the hash of its
        // own name. Slot 5, for example, reads words 10 and 11.
        TempSlotTable[i] = t == 0xFFFFFFFFu ? h : t;
    }
    return TempSlotTable;
}

unsigned char MapCarTypeNameHashToIndex(unsigned int carTypeNameHash)
{
    // Stops before 255, so that value is free to mean not found. The index refers to the type
    // names of the most recent pack.
    for (int i = 0; i < CarPartTypeNameHashTableSize && i < 255; ++i)
        if (CarPartTypeNameHashTable[i] == carTypeNameHash)
            return static_cast<unsigned char>(i);
    return 255;
}

// --- parts ---

float CarPartAttribute::GetFParam() const
{
    float value;
    // Copies the bits unchanged: Params holds a float's bit pattern here, and a cast would convert
    // the integer value instead.
    memcpy(&value, &Params, sizeof(value));
    return value;
}

const char *CarPart::GetName() const
{
    // NameOffset is resolved in the string table of the most recent pack and tested against that
    // table's size; an offset outside it gives an empty name.
    if (CarPartStringTable == nullptr || !StringFits(NameOffset, static_cast<uint32_t>(CarPartStringTableSize)))
        return "";
    return CarPartStringTable + static_cast<size_t>(NameOffset) * 4;
}

unsigned int CarPart::GetCarTypeNameHash() const
{
    if (CarPartTypeNameHashTable == nullptr || CarTypeNameHashIndex >= CarPartTypeNameHashTableSize)
        return 0;
    return CarPartTypeNameHashTable[CarTypeNameHashIndex];
}

// Finds the next attribute with the given key after prev, or the first one when prev is null. A
// key of 0 matches any attribute. It returns null at the end of the table, and also when prev
// isn't in this part's table.
const CarPartAttribute *CarPart::GetAttribute(unsigned int key, const CarPartAttribute *prev) const
{
    if (AttributeTableOffset == kNoTable || MasterCarPartPack == nullptr)
        return nullptr;
    int count = 0;
    const uint16_t *indices =
        AttributeTableAt(MasterCarPartPack->AttributeTableTable, gMasterAttributeHalves, AttributeTableOffset, count);
    if (indices == nullptr)
        return nullptr;
    const CarPartAttribute *attributes = MasterCarPartPack->AttributesTable;
    const uint32_t numAttributes = MasterCarPartPack->NumAttributes;
    int start = 0;
    if (prev != nullptr)
    {
        start = -1;
        // The previous attribute is recognised by its address, so prev must be a pointer returned
        // by an earlier call and not a copy.
        for (int i = 0; i < count && start < 0; ++i)
            if (indices[i] < numAttributes && &attributes[indices[i]] == prev)
                start = i + 1;
        if (start < 0)
            return nullptr;
    }
    for (int i = start; i < count; ++i)
    {
        if (indices[i] >= numAttributes)
            continue;
        const CarPartAttribute *a = &attributes[indices[i]];
        if (key == 0 || a->NameHash == key)
            return a;
    }
    return nullptr;
}

int CarPart::GetAppliedAttributeIParam(unsigned int key, int defaultValue) const
{
    // The first match in table order decides; the default is used only when the part has no such
    // attribute, not when its value is 0.
    const CarPartAttribute *a = GetFirstAppliedAttribute(key);
    return a != nullptr ? a->GetIParam() : defaultValue;
}

unsigned int CarPart::GetAppliedAttributeUParam(unsigned int key, unsigned int defaultValue) const
{
    const CarPartAttribute *a = GetFirstAppliedAttribute(key);
    return a != nullptr ? a->GetUParam() : defaultValue;
}

const char *CarPart::GetAppliedAttributeString(unsigned int key, const char *defaultValue) const
{
    const CarPartAttribute *a = GetFirstAppliedAttribute(key);
    if (a == nullptr)
        return defaultValue;
    // A value past the string table is no string.
    if (CarPartStringTable == nullptr || !StringFits(a->GetUParam(), static_cast<uint32_t>(CarPartStringTableSize)))
        return defaultValue;
    // The attribute's value is an offset in 4-byte steps into the string table, just as NameOffset
    // is.
    return CarPartStringTable + static_cast<size_t>(a->GetUParam()) * 4;
}

// Picks the hash that the model name is built on: none for selector 0, the part's car type for 1,
// and its brand name attribute for any other value. The model table does the rest; 0 means no
// model.
unsigned int CarPart::GetModelNameHash(int modelIndex, int lod) const
{
    if (ModelNameHashTableOffset == kNoTable || MasterCarPartPack == nullptr ||
        ModelNameHashTableOffset >= MasterCarPartPack->NumModelTables)
        return 0;
    unsigned int base = 0xFFFFFFFFu; // the hash of no text
    if (BaseModelNameHashSelector == 1)
        base = GetCarTypeNameHash();
    else if (BaseModelNameHashSelector != 0)
        base = GetAppliedAttributeUParam(kCarPartAttribBrandName, 0);
    return MasterCarPartPack->ModelTable[ModelNameHashTableOffset].GetModelNameHash(base, modelIndex, lod);
}

unsigned int CarPartModelTable::GetModelNameHash(unsigned int baseHash, int modelIndex, int lod) const
{
    const int entry = modelIndex * CARPART_LOD_NUM + lod;
    // As lod is at least 0, a model index of 1 or more always lands past the first CARPART_LOD_NUM
    // entries, so only index 0 can give a model.
    if (modelIndex < 0 || lod < 0 || entry >= CARPART_LOD_NUM)
        return 0;
    const uint32_t raw = ModelNames[entry].Raw();
    if (raw == kNoModel)
        return 0;
    // A table without templates stores finished hashes, so the base hash plays no part in its
    // result.
    if (TemplatedNameHashes == 0)
        return raw;
    // The result of one hash is the start value of the next, so the order is fixed: base, middle
    // string if there is one, model name, then the LOD suffix. LOD 0 adds "_A" and LOD 1 adds
    // "_B".
    unsigned int hash = baseHash;
    if (MiddleStringOffset != kNoString && CarPartStringTable != nullptr &&
        StringFits(MiddleStringOffset, static_cast<uint32_t>(CarPartStringTableSize)))
        hash = bStringHash(CarPartStringTable + static_cast<size_t>(MiddleStringOffset) * 4, static_cast<int>(hash));
    hash = bStringHash(ModelNames[entry].Get(), static_cast<int>(hash));
    const char suffix[3] = {'_', static_cast<char>('A' + lod), '\0'};
    return bStringHash(suffix, static_cast<int>(hash));
}

// --- the database ---

CarPartDatabase::CarPartDatabase() : NumPacks(0), NumParts(0), NumBytes(0), mFirst(nullptr), mLast(nullptr)
{
    ClearIndexes();
}

void CarPartDatabase::ClearIndexes()
{
    // A new index array has to be added to this list; left out, it would keep pointers into a pack
    // after RemovePack took it away.
    CarPartIndex *indexes[] = {PaintPart_Gloss, PaintPart_Metallic, PaintPart_Pearl, PaintPart_Vinyl,
                               PaintPart_Rims,  PaintPart_Caliper,  VinylPart_All,   VinylPart_Body,
                               VinylPart_Hood,  VinylPart_Side,     VinylPart_Manufacturer};
    for (CarPartIndex *index : indexes)
        for (int band = 0; band < 3; ++band)
            index[band] = CarPartIndex{nullptr, 0};
}

// Expects a pack whose table pointers are set and whose data is swapped. Null resets the globals,
// which RemovePack needs when the last pack goes.
void CarPartDatabase::SetMostRecentPack(CarPartPack *pack)
{
    MasterCarPartPack = pack;
    CarPartStringTable = pack != nullptr ? pack->StringTable.Get() : nullptr;
    CarPartStringTableSize = pack != nullptr ? static_cast<int>(pack->StringTableSize) : 0;
    CarPartTypeNameHashTable = pack != nullptr ? pack->TypeNameTable.Get() : nullptr;
    CarPartTypeNameHashTableSize = pack != nullptr ? static_cast<int>(pack->NumTypeNames) : 0;
    CarPartPartsTable = pack != nullptr ? pack->PartsTable.Get() : nullptr;
    CarPartModelsTable = pack != nullptr ? pack->ModelTable.Get() : nullptr;
    // The pack header has no size for the attribute-table block, so it is taken from the chunk in
    // front of the data and halved to count 16-bit units.
    gMasterAttributeHalves = pack != nullptr ? SizeOfChunkAt(pack->AttributeTableTable) / 2 : 0;
}

// Adds a pack's paint and vinyl parts to the indexes. The pack has to be the most recent one,
// because the brand look-up goes through the global tables and not through the pack passed in.
void CarPartDatabase::IndexParts(CarPartPack *pack)
{
    static const unsigned int gloss = bStringHash("GLOSS");
    static const unsigned int metal = bStringHash("METAL");
    static const unsigned int pearl = bStringHash("PEARL");
    static const unsigned int vinyl = bStringHash("VINYL");
    static const unsigned int rim = bStringHash("RIM");
    static const unsigned int caliper = bStringHash("CALIPER");
    for (uint32_t i = 0; i < pack->NumParts; ++i)
    {
        CarPart *part = &pack->PartsTable[i];
        const int band = BandOfLevel(part->GetUpgradeLevel());
        if (part->GetPartID() == CARPARTID_PAINT)
        {
            const unsigned int brand = part->GetAppliedAttributeUParam(kCarPartAttribBrandName, 0);
            CarPartIndex *index = brand == gloss     ? PaintPart_Gloss
                                  : brand == metal   ? PaintPart_Metallic
                                  : brand == pearl   ? PaintPart_Pearl
                                  : brand == vinyl   ? PaintPart_Vinyl
                                  : brand == rim     ? PaintPart_Rims
                                  : brand == caliper ? PaintPart_Caliper
                                                     : nullptr;
            // A paint part whose brand is none of the six is left out of the indexes but can still
            // be found by NewGetCarPart.
            if (index != nullptr)
                Enter(index, band, part);
        }
        else if (part->GetPartID() == CARPARTID_VINYL)
        {
            // A vinyl is counted here and once more under its own type, except for unique vinyls,
            // which appear only in this index.
            Enter(VinylPart_All, band, part);
            switch (ConvertVinylGroupNumberToVinylType(part->GetGroupNumber()))
            {
            case VINYL_SIDE:
                Enter(VinylPart_Side, band, part);
                break;
            case VINYL_HOOD:
                Enter(VinylPart_Hood, band, part);
                break;
            case VINYL_BODY:
                Enter(VinylPart_Body, band, part);
                break;
            case VINYL_MANUFACTURER:
                Enter(VinylPart_Manufacturer, band, part);
                break;
            case VINYL_UNIQUE:
                break;
            }
        }
    }
}

// Checks and prepares a pack completely before linking it, so a refused container changes neither
// the list nor the totals, though some of its data may already have been swapped in place.
bool CarPartDatabase::AddPack(bChunk *container)
{
    PackChunks c;
    if (!FindPackChunks(container, c))
        return false;
    CarPartPack *pack = reinterpret_cast<CarPartPack *>(c.Chunk[PACK_HEADER]->GetData());
    // Must come before CheckPackSizes, which swaps the header in place and would spoil the counts
    // of a pack in use.
    for (CarPartPack *p = mFirst; p != nullptr; p = p->Next)
        if (p == pack)
            return Refuse(container, "the pack is loaded already", 0);
    if (!CheckPackSizes(container, c, pack))
        return false;
    // The tables are set before the checks that follow, since FixModelTables and SwapParts read
    // them through the pack.
    pack->StringTable = c.Chunk[PACK_STRINGS]->GetData();
    pack->StringTableSize = static_cast<uint32_t>(c.Chunk[PACK_STRINGS]->GetSize());
    pack->AttributeTableTable = reinterpret_cast<const uint16_t *>(c.Chunk[PACK_ATTRIBUTE_TABLES]->GetData());
    pack->AttributesTable = reinterpret_cast<const CarPartAttribute *>(c.Chunk[PACK_ATTRIBUTES]->GetData());
    pack->ModelTable = reinterpret_cast<const CarPartModelTable *>(c.Chunk[PACK_MODEL_TABLES]->GetData());
    pack->TypeNameTable = reinterpret_cast<const uint32_t *>(c.Chunk[PACK_TYPE_NAMES]->GetData());
    pack->PartsTable = reinterpret_cast<CarPart *>(c.Chunk[PACK_PARTS]->GetData());

    if (!SwapAttributeTables(container, c.Chunk[PACK_ATTRIBUTE_TABLES], pack->NumAttributes))
        return false;
    CarPartAttribute *attributes = reinterpret_cast<CarPartAttribute *>(c.Chunk[PACK_ATTRIBUTES]->GetData());
    for (uint32_t i = 0; i < pack->NumAttributes; ++i)
    {
        Swap32(&attributes[i].NameHash);
        Swap32(&attributes[i].Params);
    }
    uint32_t *typeNames = reinterpret_cast<uint32_t *>(c.Chunk[PACK_TYPE_NAMES]->GetData());
    for (uint32_t i = 0; i < pack->NumTypeNames; ++i)
        Swap32(&typeNames[i]);
    if (!FixModelTables(container, reinterpret_cast<CarPartModelTable *>(c.Chunk[PACK_MODEL_TABLES]->GetData()),
                        pack->NumModelTables, pack->StringTable, pack->StringTableSize))
        return false;
    if (!SwapParts(container, pack, c.Chunk[PACK_ATTRIBUTE_TABLES]->GetSize() / 2))
        return false;

    SetMostRecentPack(pack);
    IndexParts(pack);
    // New packs go to the end, so part indices given out earlier by GetPartIndex stay the same.
    pack->Next = nullptr;
    pack->Prev = mLast;
    if (mLast != nullptr)
        mLast->Next = pack;
    else
        mFirst = pack;
    mLast = pack;
    ++NumPacks;
    NumParts += static_cast<int>(pack->NumParts);
    NumBytes += container->GetSize();
    return true;
}

void CarPartDatabase::RemovePack(bChunk *container)
{
    CarPartPack *pack = PackOfContainer(container);
    CarPartPack *p = mFirst;
    // Only the address is compared. A container that AddPack refused isn't in the list, and
    // nothing in it is read.
    while (p != nullptr && p != pack)
        p = p->Next;
    if (p == nullptr)
        return; // refused when it loaded
    if (pack->Prev != nullptr)
        pack->Prev->Next = pack->Next;
    else
        mFirst = pack->Next;
    if (pack->Next != nullptr)
        pack->Next->Prev = pack->Prev;
    else
        mLast = pack->Prev;
    --NumPacks;
    NumParts -= static_cast<int>(pack->NumParts);
    NumBytes -= container->GetSize();
    // Nothing may keep pointing into the pack: the indexes and the most recent pack's tables are
    // built again from the packs that stay, as if they had been loaded alone in their order.
    ClearIndexes();
    SetMostRecentPack(nullptr);
    // Going from first to last leaves the last pack as the most recent one, and each pack is
    // selected before its parts are indexed.
    for (CarPartPack *q = mFirst; q != nullptr; q = q->Next)
    {
        SetMostRecentPack(q);
        IndexParts(q);
    }
}

CarPartPack *CarPartDatabase::FindPack(const CarPart *part) const
{
    for (CarPartPack *p = mFirst; p != nullptr; p = p->Next)
        if (part >= p->PartsTable.Get() && part < p->PartsTable.Get() + p->NumParts)
            return p;
    return nullptr;
}

// Numbers the parts across all packs in load order: with packs of 100 and 50 parts, part 7 of the
// second has index 107. GetCarPartByIndex reverses this. Removing a pack shifts the indices of the
// packs after it. A part in no pack gives -1.
int CarPartDatabase::GetPartIndex(const CarPart *part) const
{
    int before = 0;
    for (CarPartPack *p = mFirst; p != nullptr; p = p->Next)
    {
        if (part >= p->PartsTable.Get() && part < p->PartsTable.Get() + p->NumParts)
            return before + static_cast<int>(part - p->PartsTable.Get());
        before += static_cast<int>(p->NumParts);
    }
    return -1;
}

CarPart *CarPartDatabase::GetCarPartByIndex(int index) const
{
    if (index < 0)
        return nullptr;
    for (CarPartPack *p = mFirst; p != nullptr; p = p->Next)
    {
        if (index < static_cast<int>(p->NumParts))
            return &p->PartsTable[index];
        // Makes the index relative to the next pack: 107 becomes 7 once a pack of 100 parts has
        // been passed.
        index -= static_cast<int>(p->NumParts);
    }
    return nullptr;
}

// Finds the next part for a slot after prev, or the first when prev is null. The slot's first type
// is searched through the packs before the second. A walk should keep the same type, slot and
// filters from call to call, since the position is worked out from prev alone.
CarPart *CarPartDatabase::NewGetCarPart(CarType type, int slot, unsigned int nameHash, CarPart *prev, int level)
{
    const uint32_t *found = GetTypesFromSlot(static_cast<CAR_SLOT_ID>(slot), type);
    // Copied because the pointer may lead to TempSlotTable, which a later slot look-up overwrites.
    const uint32_t types[2] = {found[0], found[1]};
    const int wanted = GetCarPartFromSlot(static_cast<CAR_SLOT_ID>(slot));
    int first = 0;
    CarPartPack *prevPack = nullptr;
    if (prev != nullptr)
    {
        // The car type of prev shows which of the two searches it came from. A part with neither
        // type can't have come from this slot, so the walk ends.
        const unsigned int h = prev->GetCarTypeNameHash();
        if (h == types[0])
            first = 0;
        else if (h == types[1])
            first = 1;
        else
            return nullptr;
        prevPack = FindPack(prev);
        if (prevPack == nullptr)
            return nullptr;
    }
    for (int j = first; j < 2; ++j)
    {
        // A slot whose two types are one is searched once: starting the second type's search
        // over again would hand back a part the walk has passed, and a walk would never end.
        if (types[j] == 0 || (j == 1 && types[1] == types[0]))
            continue;
        const unsigned char index = MapCarTypeNameHashToIndex(types[j]);
        for (CarPartPack *pack = mFirst; pack != nullptr; pack = pack->Next)
        {
            CarPart *start;
            // Only the type that prev belongs to is resumed; the second type, if reached, starts
            // afresh in all packs.
            if (j == first && prev != nullptr)
            {
                // Kept as the system searches: a walk goes on only in the pack of the part it
                // continues after.
                if (pack != prevPack)
                    continue;
                start = prev + 1;
            }
            else
            {
                // Jumps to a part with the wanted type index; null means that this pack has none.
                start = static_cast<CarPart *>(ScanHashTableKey8(index, pack->PartsTable.Get(),
                                                                 static_cast<int>(pack->NumParts),
                                                                 offsetof(CarPart, CarTypeNameHashIndex), sizeof(CarPart)));
                if (start == nullptr)
                    continue;
            }
            CarPart *end = pack->PartsTable.Get() + pack->NumParts;
            for (CarPart *p = start; p < end; ++p)
            {
                // The type is tested again because parts of other types may follow the starting
                // point. A name hash of 0 and a level of -1 switch their filters off.
                if (p->GetPartID() == wanted && p->GetCarTypeNameHash() == types[j] &&
                    (nameHash == 0 || p->GetPartNameHash() == nameHash) &&
                    (level == -1 || p->GetUpgradeLevel() == level))
                    return p;
            }
        }
    }
    return nullptr;
}

int CarPartDatabase::NewGetNumCarParts(CarType type, int slot, unsigned int nameHash, int level)
{
    // Counts by doing the whole walk, so the number is exactly what a caller would meet going from
    // part to part with the same filters.
    int count = 0;
    for (CarPart *p = NewGetFirstCarPart(type, slot, nameHash, level); p != nullptr;
         p = NewGetNextCarPart(p, type, slot, nameHash, level))
        ++count;
    return count;
}

// --- resources ---

bool CarInfo_IsSkinned(CarType type)
{
    const CarTypeInfo *info = GetCarTypeInfo(type);
    // Unused records with an empty name are turned away before a key is made from the name.
    if (info == nullptr || info->CarTypeName[0] == '\0')
        return false;
    Attrib::Gen::ecar car(Attrib::StringToLowerCaseKey(info->CarTypeName));
    uint32_t skinned;
    // The attribute is read as four raw bytes, with 0 as the default, and any other value counts
    // as skinned.
    memcpy(&skinned, Attrib::Gen::ReadAttribute(car, kIsSkinnedKey, 0, sizeof(skinned)), sizeof(skinned));
    return skinned != 0;
}

// The cost in bytes. A player car uses the "Player" row whatever its type, 670 * 1024 = 686080
// bytes; other cars use the row named by their memory type. An unknown type or row costs 0.
unsigned int CarInfo_GetResourceCost(CarType type, bool isPlayer, bool)
{
    unsigned int memType;
    if (isPlayer)
        memType = bStringHash("Player");
    else
    {
        const CarTypeInfo *info = GetCarTypeInfo(type);
        if (info == nullptr)
            return 0;
        memType = info->CarMemTypeHash;
    }
    for (const CarMemoryInfo &row : CarMemoryInfoTable)
        if (bStringHash(row.CarMemType) == memType)
            return static_cast<unsigned int>(row.Sizes[kCarMemoryColumn]) * 1024u;
    return 0;
}

unsigned int CarInfo_GetMaxCompositingBufferSize()
{
    // With a size of 0, CarInfo_GetResourcePool gives the same answer with and without
    // compositing.
    return 0;
}

unsigned int CarInfo_GetResourcePool(bool compositing)
{
    // A negative pool size becomes 0 here; cast directly it would turn into a huge unsigned
    // number.
    const unsigned int pool = TheCarLoader.MemoryPoolSize > 0 ? static_cast<unsigned int>(TheCarLoader.MemoryPoolSize) : 0u;
    if (!compositing)
        return pool;
    const unsigned int buffer = CarInfo_GetMaxCompositingBufferSize();
    // Compared before subtracting, because the unsigned difference would wrap if the buffer were
    // larger than the pool.
    return pool > buffer ? pool - buffer : 0;
}

// --- the loader ---

int LoaderCarInfo(bChunk *chunk)
{
    switch (chunk->GetID())
    {
    case BCHUNK_CAR_TYPE_INFO:
        LoadCarTypes(chunk);
        return 1;
    case BCHUNK_CAR_SLOT_TYPES:
        LoadSlotTypes(chunk);
        return 1;
    case BCHUNK_CAR_SLOT_ANIM_HOOKUP:
        CarSlotAnimHookupTable = chunk->GetData();
        return 1;
    case BCHUNK_CAR_SLOT_ANIM_HIDE:
        LoadSlotAnimHide(chunk);
        return 1;
    case BCHUNK_CAR_PART_PACK:
        CarPartDB.AddPack(chunk);
        return 1;
    default:
        return 0;
    }
}

// Handles the same ids as LoaderCarInfo. A table is cleared only while it still points into the
// chunk being unloaded, so unloading an old chunk leaves a newer table alone.
int UnloaderCarInfo(bChunk *chunk)
{
    switch (chunk->GetID())
    {
    case BCHUNK_CAR_TYPE_INFO:
        UnloadCarTypes(chunk);
        return 1;
    case BCHUNK_CAR_SLOT_TYPES:
        UnloadSlotTypes(chunk);
        return 1;
    case BCHUNK_CAR_SLOT_ANIM_HOOKUP:
        if (CarSlotAnimHookupTable == chunk->GetData())
            CarSlotAnimHookupTable = nullptr;
        return 1;
    case BCHUNK_CAR_SLOT_ANIM_HIDE:
        if (CarSlotAnimHideOpenTable == chunk->GetData())
            CarSlotAnimHideOpenTable = CarSlotAnimHideClosedTable = nullptr;
        return 1;
    case BCHUNK_CAR_PART_PACK:
        CarPartDB.RemovePack(chunk);
        return 1;
    default:
        return 0;
    }
}
