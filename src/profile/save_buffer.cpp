// The profile save buffer's writer and reader: the layout, block by block and field by field.
#include "profile/save_buffer.h"

#include "base/bprintf.h"
#include "data/md5.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_saves.h"
#include "profile/career_awards.h"
#include "profile/fe_database_entry.h"
#include "profile/unlock_system.h"

#include <cstring>
#include <memory>

// ---- Helpers ----

unsigned char *SaveSomeData(unsigned char *dst, const void *src, int n, const unsigned char *end)
{
    // The room left is tested by subtraction, so no pointer beyond end is formed. With 10 bytes
    // left and n at 16 nothing is copied and dst comes back as it was. The same pointer also comes
    // back for n = 0, so an unchanged result is a failure only when n was above 0.
    if (dst == nullptr || n < 0 || end - dst < n)
        return dst;
    memcpy(dst, src, static_cast<size_t>(n));
    return dst + n;
}

// The returned pointer is the same whether or not the bytes were copied, so it can't be used to
// detect a short source. On a refused copy dst keeps what it held before the call.
const unsigned char *LoadSomeData(void *dst, const unsigned char *src, int n, const unsigned char *end)
{
    if (src != nullptr && n >= 0 && end - src >= n)
        memcpy(dst, src, static_cast<size_t>(n));
    return src + n;
}

void SaveBufferWriter::U8(uint32_t v)
{
    // Only the low 8 bits are stored, which lets U16 and U32 pass their value down without masking
    // it.
    if (mAt >= 0 && mAt < mSize)
        mBuffer[mAt] = static_cast<unsigned char>(v);
    // The offset moves even when the byte was dropped, so At() tells how long the image would be,
    // not how much of it fitted.
    ++mAt;
}

void SaveBufferWriter::U16(uint32_t v)
{
    // High byte first: 269 (0x010D) is stored as 01 0D. The order comes from the shifts, so it
    // doesn't depend on the byte order of the host.
    U8(v >> 8);
    U8(v);
}

void SaveBufferWriter::U32(uint32_t v)
{
    // Built on U16, so 269 becomes 00 00 01 0D. At the end of a short buffer the leading bytes
    // that still fit are stored and the rest are dropped.
    U16(v >> 16);
    U16(v);
}

void SaveBufferWriter::F32(float v)
{
    uint32_t bits;
    // The bit pattern is copied, not the value converted: 1.0f goes out as 3F 80 00 00 and comes
    // back through F32 of the reader as exactly the same float.
    memcpy(&bits, &v, sizeof(bits));
    U32(bits);
}

void SaveBufferWriter::Zeros(int n)
{
    for (int i = 0; i < n; ++i)
        U8(0);
}

void SaveBufferWriter::Bytes(const void *data, int n)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (int i = 0; i < n; ++i)
        U8(p[i]);
}

uint32_t SaveBufferReader::U8()
{
    // Set before the bounds test, because Require takes the fault's offset from mLast and the
    // failing byte's own offset has to be there already.
    mLast = mAt;
    uint32_t v = 0;
    if (mAt >= 0 && mAt < mSize)
        v = mBuffer[mAt];
    else
        Require(false, "read past the end");
    // The reader moves on after a failed read as well. Callers can therefore read a whole image
    // without testing each value and ask Ok() once at the end.
    ++mAt;
    return v;
}

uint32_t SaveBufferReader::U16()
{
    const int at = mAt;
    // The high byte is read in a statement of its own: C++ leaves the order of the two operands of
    // | open, and two U8 calls in one expression could swap the bytes.
    const uint32_t hi = U8();
    const uint32_t v = (hi << 8) | U8();
    // The two U8 calls left mLast on the second byte. It is put back to the first, so that a range
    // check made by the caller reports where the value starts.
    mLast = at;
    return v;
}

uint32_t SaveBufferReader::U32()
{
    const int at = mAt;
    const uint32_t hi = U16();
    const uint32_t v = (hi << 16) | U16();
    // Puts back the start of the 32-bit value, as U16 does for its own. A read past the end has by
    // then been recorded at the first absent byte: a U32 at offset 10 of a 12-byte buffer faults
    // at 12.
    mLast = at;
    return v;
}

float SaveBufferReader::F32()
{
    const uint32_t bits = U32();
    float v;
    memcpy(&v, &bits, sizeof(v));
    return v;
}

void SaveBufferReader::Bytes(void *out, int n)
{
    unsigned char *p = static_cast<unsigned char *>(out);
    const int at = mAt;
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(U8());
    // A check on the block just read, such as the one for a pursuit name's terminator, is then
    // reported at the block's first byte.
    mLast = at;
}

void SaveBufferReader::Skip(int n)
{
    // Skipped bytes are not looked at, so padding other than zero is accepted. mLast stays as it
    // is, and a skip past the end is reported at the offset of the value read before it.
    if (n < 0 || mAt + n > mSize)
        Require(false, "skip past the end");
    mAt += n;
}

bool SaveBufferReader::Require(bool ok, const char *what)
{
    // Only the first fault is stored. Reading goes on after it, and later faults may be mere
    // consequences of it, so they must not replace the one that explains the refusal.
    if (!ok && mFault == nullptr)
    {
        mFault = what;
        mFaultAt = mLast;
    }
    // The result is handed back for callers that want to branch on it. The readers here ignore it
    // and rely on the stored fault, which no method clears.
    return ok;
}

void ProfileSave::WriteSaveHeader(unsigned char *out, uint32_t bufferSize)
{
    // out must have room for 8 bytes. For a full buffer of 62,653 bytes they are 00 00 01 0D 00 00
    // F4 BD.
    SaveBufferWriter w(out, kSaveHeaderSize);
    w.U32(kSaveVersion);
    w.U32(bufferSize);
}

void ProfileSave::ReadSaveHeader(const unsigned char *in, uint32_t *version, uint32_t *bufferSize)
{
    // Both numbers are returned as they stand. Comparing the version with kSaveVersion and the
    // size with the expected one is left to the caller.
    SaveBufferReader r(in, kSaveHeaderSize);
    *version = r.U32();
    *bufferSize = r.U32();
}

// ---- The options image ----

namespace
{
// Takes 44 bytes: eight bools of 4 bytes, two 32-bit numbers, three single bytes and one of
// padding. ReadPlayer must name the same fields in the same order, since nothing in the image
// marks which field is which.
void WritePlayer(SaveBufferWriter &w, const PlayerSettings &p)
{
    for (bool b : {p.GaugesOn, p.PositionOn, p.LapInfoOn, p.ScoreOn, p.Rumble, p.LeaderboardOn, p.TransmissionPromptOn,
                   p.DriveWithAnalog})
        w.Bool(b);
    w.I32(p.Config);
    w.I32(p.CurCam);
    w.U8(p.SplitTimeType);
    w.U8(p.Transmission);
    w.U8(p.Handling);
    w.Zeros(1);
}

void ReadPlayer(SaveBufferReader &r, PlayerSettings &p)
{
    // Pointers, not values, are listed so that the loop can assign to the fields. The order has to
    // match the list in WritePlayer.
    for (bool *b : {&p.GaugesOn, &p.PositionOn, &p.LapInfoOn, &p.ScoreOn, &p.Rumble, &p.LeaderboardOn,
                    &p.TransmissionPromptOn, &p.DriveWithAnalog})
        *b = r.Bool();
    p.Config = r.I32();
    // The value is already stored in p when it is checked. That does no harm to the live profile,
    // because UserProfile::LoadFromBuffer reads into a staged copy and drops it after a fault.
    r.Require(p.Config >= 0 && p.Config <= 4, "controller configuration out of range");
    p.CurCam = r.I32();
    r.Require(p.CurCam >= PSC_BUMPER && p.CurCam <= PSC_PURSUIT, "driving camera out of range");
    p.SplitTimeType = static_cast<unsigned char>(r.U8());
    p.Transmission = static_cast<unsigned char>(r.U8());
    p.Handling = static_cast<unsigned char>(r.U8());
    r.Skip(1);
}

// Gives the writer and the reader one common volume order, so the two can't drift apart. i must be
// 0 to 8; the index is not checked here.
float *Volumes(AudioSettings &a, int i)
{
    float *const all[] = {&a.MasterVol, &a.SpeechVol, &a.FEMusicVol, &a.IGMusicVol, &a.SoundEffectsVol,
                          &a.EngineVol, &a.CarVol,    &a.AmbientVol, &a.SpeedVol};
    return all[i];
}
// Must equal the number of entries in the array of Volumes. Changing it moves all later fields of
// the options image by 4 bytes per volume.
constexpr int kNumVolumes = 9;
} // namespace

// The image is 192 bytes: 104 for the common settings and 44 for each of two players. The stable
// image follows it directly, so a change of its length shifts everything behind it and has to be
// matched in the kOptionsSize and later offsets.
void WriteOptionsImage(SaveBufferWriter &w, const OptionsSettings &o)
{
    const VideoSettings &v = o.TheVideoSettings;
    const GameplaySettings &g = o.TheGameplaySettings;
    // A copy, because Volumes hands out non-const pointers and o is const.
    AudioSettings a = o.TheAudioSettings;
    w.I32(o.CurrentCategory);
    w.F32(v.FEScale);
    w.F32(v.ScreenOffsetX);
    w.F32(v.ScreenOffsetY);
    w.Bool(v.WideScreen);
    w.Bool(g.AutoSaveOn);
    w.Bool(g.RearviewOn);
    w.Bool(g.Damage);
    w.U8(static_cast<uint32_t>(g.SpeedoUnits));
    w.U8(g.RacingMiniMapMode);
    w.U8(g.ExploringMiniMapMode);
    // Fills up the three single bytes before it to four; the matching Skip(1) in ReadOptionsImage
    // keeps MapItems at the right offset.
    w.Zeros(1);
    w.U32(g.MapItems);
    w.U8(g.LastMapZoom);
    w.U8(g.LastPursuitMapZoom);
    w.U8(g.LastMapView);
    w.Zeros(1);
    w.Bool(g.JumpCam);
    w.F32(g.HighlightCam);
    for (int i = 0; i < kNumVolumes; ++i)
        w.F32(*Volumes(a, i));
    w.I32(a.AudioMode);
    w.I32(a.InteractiveMusicMode);
    w.I32(a.MelvixMode);
    w.I32(a.PlayState);
    for (const PlayerSettings &p : o.ThePlayerSettings)
        WritePlayer(w, p);
}

void ReadOptionsImage(SaveBufferReader &r, OptionsSettings &o)
{
    VideoSettings &v = o.TheVideoSettings;
    GameplaySettings &g = o.TheGameplaySettings;
    AudioSettings &a = o.TheAudioSettings;
    o.CurrentCategory = static_cast<eOptionsCategory>(r.I32());
    v.FEScale = r.F32();
    v.ScreenOffsetX = r.F32();
    v.ScreenOffsetY = r.F32();
    v.WideScreen = r.Bool();
    g.AutoSaveOn = r.Bool();
    g.RearviewOn = r.Bool();
    g.Damage = r.Bool();
    g.SpeedoUnits = static_cast<int>(r.U8());
    g.RacingMiniMapMode = static_cast<uint8_t>(r.U8());
    g.ExploringMiniMapMode = static_cast<uint8_t>(r.U8());
    r.Skip(1);
    g.MapItems = r.U32();
    g.LastMapZoom = static_cast<uint8_t>(r.U8());
    g.LastPursuitMapZoom = static_cast<uint8_t>(r.U8());
    g.LastMapView = static_cast<uint8_t>(r.U8());
    r.Skip(1);
    g.JumpCam = r.Bool();
    g.HighlightCam = r.F32();
    for (int i = 0; i < kNumVolumes; ++i)
        *Volumes(a, i) = r.F32();
    // Read as a plain integer first, so the range is tested on the stored number before it is
    // turned into the enum.
    const int32_t mode = r.I32();
    r.Require(mode >= AUDIO_MODE_MIN && mode <= AUDIO_MODE_MAX, "audio mode out of range");
    a.AudioMode = static_cast<eSndAudioMode>(mode);
    a.InteractiveMusicMode = r.I32();
    a.MelvixMode = r.I32();
    a.PlayState = r.I32();
    for (PlayerSettings &p : o.ThePlayerSettings)
        ReadPlayer(r, p);
}

// ---- The stable image ----

namespace
{
// One 16-bit count per infraction type, without a length in front. Changing kNumTypes therefore
// changes the size of the career records and of the sold history.
void WriteInfractions(SaveBufferWriter &w, const FEInfractionsData &data)
{
    for (int i = 0; i < FEInfractionsData::kNumTypes; ++i)
        w.U16(data.At(i));
}

void ReadInfractions(SaveBufferReader &r, FEInfractionsData &data)
{
    for (int i = 0; i < FEInfractionsData::kNumTypes; ++i)
        data.At(i) = static_cast<uint16_t>(r.U16());
}

// A record handle: one below the table's size, or the free mark.
bool HandleInTable(uint32_t handle, int tableSize)
{
    // For a table of 10, handles 0 to 9 and 255 pass, while 10 to 254 are refused.
    return handle == 0xFFu || handle < static_cast<uint32_t>(tableSize);
}

// A car takes 20 bytes. Padd is stored with its actual value, not as zeros, so it survives a save
// and a load.
void WriteCar(SaveBufferWriter &w, const FECarRecord &car)
{
    w.U32(car.Handle);
    w.U32(car.FEKey);
    w.U32(car.VehicleKey);
    w.U32(car.FilterBits);
    w.U8(car.Customization);
    w.U8(car.CareerHandle);
    w.U16(car.Padd);
}

void ReadCar(SaveBufferReader &r, FECarRecord &car)
{
    car.Handle = r.U32();
    car.FEKey = r.U32();
    car.VehicleKey = r.U32();
    car.FilterBits = r.U32();
    car.Customization = static_cast<uint8_t>(r.U8());
    // Checked against the size of the customisation table only. Whether the record it points to
    // belongs to this car is not examined.
    r.Require(HandleInTable(car.Customization, FEPlayerCarDB::kNumCustomizations),
              "car record's customisation handle out of range");
    car.CareerHandle = static_cast<uint8_t>(r.U8());
    r.Require(HandleInTable(car.CareerHandle, FEPlayerCarDB::kNumCareerRecords),
              "car record's career handle out of range");
    car.Padd = static_cast<uint16_t>(r.U16());
}

void WriteCustomization(SaveBufferWriter &w, const FECustomizationRecord &c)
{
    for (int16_t index : c.InstalledPartIndices)
        w.U16(static_cast<uint16_t>(index));
    // Two bytes of padding between the 16-bit part indices and the 32-bit physics levels. The
    // reader skips the same two.
    w.Zeros(2);
    for (int32_t level : c.InstalledPhysics.Part)
        w.I32(level);
    w.I32(c.InstalledPhysics.Junkman);
    // Tuning sets are stored one after another, all values of the first set before the second. The
    // reader nests its loops the same way.
    for (const Physics::Tunings &set : c.Tunings)
        for (float value : set.Value)
            w.F32(value);
    w.I32(c.ActiveTuning);
    w.I32(c.Preset);
    w.U8(c.Handle);
    w.Zeros(3);
}

void ReadCustomization(SaveBufferReader &r, FECustomizationRecord &c)
{
    // I16 restores the sign, so an index of -1, stored as FF FF, comes back as -1 and not as
    // 65535.
    for (int16_t &index : c.InstalledPartIndices)
        index = r.I16();
    r.Skip(2);
    for (int32_t &level : c.InstalledPhysics.Part)
        level = r.I32();
    c.InstalledPhysics.Junkman = r.I32();
    for (Physics::Tunings &set : c.Tunings)
        for (float &value : set.Value)
            value = r.F32();
    c.ActiveTuning = static_cast<eCustomTuningType>(r.I32());
    c.Preset = r.I32();
    c.Handle = static_cast<uint8_t>(r.U8());
    r.Require(HandleInTable(c.Handle, FEPlayerCarDB::kNumCustomizations), "customisation handle out of range");
    r.Skip(3);
}

// The handle, a zero, the impound data and two more zeros make up 12 bytes, so VehicleHeat starts
// at byte 12 of the record. The infraction tables close it, unserved before served.
void WriteCareer(SaveBufferWriter &w, const FECareerRecord &c)
{
    const FEImpoundData &impound = c.TheImpoundData;
    w.U8(c.Handle);
    w.Zeros(1);
    w.U8(impound.MaxBusted);
    // The cast keeps the bit pattern of a signed byte: -1 is stored as FF, and I8 in ReadCareer
    // turns it back into -1.
    w.U8(static_cast<uint8_t>(impound.TimesBusted));
    w.U8(static_cast<uint8_t>(impound.ImpoundedState));
    w.U8(impound.DaysBeforeRelease);
    w.U8(static_cast<uint8_t>(impound.EvadeCount));
    w.U8(static_cast<uint8_t>(impound.Pad1));
    w.U16(static_cast<uint16_t>(impound.Pad2));
    w.Zeros(2);
    w.F32(c.VehicleHeat);
    w.U32(c.Bounty);
    w.U16(c.NumEvadedPursuits);
    w.U16(c.NumBustedPursuits);
    WriteInfractions(w, c.UnservedInfractions);
    WriteInfractions(w, c.ServedInfractions);
}

void ReadCareer(SaveBufferReader &r, FECareerRecord &c)
{
    FEImpoundData &impound = c.TheImpoundData;
    c.Handle = static_cast<uint8_t>(r.U8());
    r.Require(HandleInTable(c.Handle, FEPlayerCarDB::kNumCareerRecords), "career record handle out of range");
    r.Skip(1);
    impound.MaxBusted = static_cast<uint8_t>(r.U8());
    impound.TimesBusted = r.I8();
    impound.ImpoundedState = r.I8();
    impound.DaysBeforeRelease = static_cast<uint8_t>(r.U8());
    impound.EvadeCount = r.I8();
    impound.Pad1 = r.I8();
    impound.Pad2 = r.I16();
    r.Skip(2);
    c.VehicleHeat = r.F32();
    c.Bounty = r.U32();
    c.NumEvadedPursuits = static_cast<uint16_t>(r.U16());
    c.NumBustedPursuits = static_cast<uint16_t>(r.U16());
    ReadInfractions(r, c.UnservedInfractions);
    ReadInfractions(r, c.ServedInfractions);
}

// All records of the three tables are written, free ones included, with no counts. This keeps the
// image at a fixed 36,040 bytes, which the offsets after it rely on.
void WriteStableImage(SaveBufferWriter &w, const FEPlayerCarDB &db)
{
    for (const FECarRecord &car : db.CarTable)
        WriteCar(w, car);
    for (const FECustomizationRecord &record : db.Customizations)
        WriteCustomization(w, record);
    for (const FECareerRecord &record : db.CareerTable)
        WriteCareer(w, record);
    w.U32(db.SoldHistoryBounty);
    w.U16(db.SoldHistoryNumEvadedPursuits);
    w.U16(db.SoldHistoryNumBustedPursuits);
    WriteInfractions(w, db.SoldHistoryUnservedInfractions);
    WriteInfractions(w, db.SoldHistoryServedInfractions);
}

// Fills db record by record and doesn't stop at a fault, so db may hold refused values when this
// returns. Callers pass a staged stable and copy it only if the reader is still Ok().
void ReadStableImage(SaveBufferReader &r, FEPlayerCarDB &db)
{
    for (FECarRecord &car : db.CarTable)
        ReadCar(r, car);
    for (FECustomizationRecord &record : db.Customizations)
        ReadCustomization(r, record);
    for (FECareerRecord &record : db.CareerTable)
        ReadCareer(r, record);
    db.SoldHistoryBounty = r.U32();
    db.SoldHistoryNumEvadedPursuits = static_cast<uint16_t>(r.U16());
    db.SoldHistoryNumBustedPursuits = static_cast<uint16_t>(r.U16());
    ReadInfractions(r, db.SoldHistoryUnservedInfractions);
    ReadInfractions(r, db.SoldHistoryServedInfractions);
}

// ---- The marker inventory and the unlock table ----

void WriteMarkers(SaveBufferWriter &w, const FEMarkerManager::OwnedMarker (&markers)[FEMarkerManager::kNumOwned])
{
    // Three 32-bit numbers, 12 bytes per slot, so the 756-byte block holds 63 slots. Slots without
    // a marker are written too, which keeps each slot's index across a save.
    for (const FEMarkerManager::OwnedMarker &slot : markers)
    {
        w.I32(slot.Marker);
        w.I32(slot.Param);
        w.I32(slot.State);
    }
}

void ReadMarkers(SaveBufferReader &r, FEMarkerManager::OwnedMarker (&markers)[FEMarkerManager::kNumOwned])
{
    for (FEMarkerManager::OwnedMarker &slot : markers)
    {
        const int32_t kind = r.I32();
        // Tested while still an integer, before the cast, so a number outside the enum's range is
        // recorded as a fault. The state below is treated alike.
        r.Require(kind >= FEMarkerManager::MARKER_NONE && kind <= FEMarkerManager::MARKER_LAST,
                  "reward marker kind out of range");
        slot.Marker = static_cast<FEMarkerManager::ePossibleMarker>(kind);
        slot.Param = r.I32();
        const int32_t state = r.I32();
        r.Require(state >= FEMarkerManager::MARKER_STATE_NOT_OWNED && state <= FEMarkerManager::MARKER_STATE_USED,
                  "reward marker state out of range");
        slot.State = static_cast<FEMarkerManager::eMarkerStates>(state);
    }
}

// An entry takes 8 bytes: the career half, then the quick-race half, each with three signed bytes
// and a zero. The 456-byte block thus holds 57 entries.
void WriteUnlocks(SaveBufferWriter &w, const UnlockDatum (&table)[NUM_UNLOCKABLES])
{
    for (const UnlockDatum &d : table)
    {
        for (int8_t v : {d.CareerUnlockLevel, d.CareerIsNewPart, d.CareerTimesSeen})
            w.U8(static_cast<uint8_t>(v));
        w.Zeros(1);
        for (int8_t v : {d.QuickRaceUnlockLevel, d.QuickRaceIsNewPart, d.QuickRaceTimesSeen})
            w.U8(static_cast<uint8_t>(v));
        w.Zeros(1);
    }
}

// A level is a part level; a "new" marker a level or UNLOCK_IS_OLD; the visits a count to 3.
void ReadUnlockHalf(SaveBufferReader &r, int8_t &level, int8_t &isNew, int8_t &seen)
{
    level = r.I8();
    r.Require(level >= FE_PART_LEVEL_STOCK && level <= FE_PART_LEVEL_UNIQUE, "unlock level out of range");
    isNew = r.I8();
    // This range reaches lower than the level's, because the marker may also be UNLOCK_IS_OLD.
    r.Require(isNew >= UNLOCK_IS_OLD && isNew <= FE_PART_LEVEL_UNIQUE, "unlock new marker out of range");
    seen = r.I8();
    r.Require(seen >= 0 && seen <= 3, "unlock visit count out of range");
    r.Skip(1);
}

void ReadUnlocks(SaveBufferReader &r, UnlockDatum (&table)[NUM_UNLOCKABLES])
{
    for (UnlockDatum &d : table)
    {
        // Starts from a default entry, so a member that the 8 stored bytes don't cover has its
        // default value and nothing left from an earlier use of the table.
        d = UnlockDatum();
        ReadUnlockHalf(r, d.CareerUnlockLevel, d.CareerIsNewPart, d.CareerTimesSeen);
        ReadUnlockHalf(r, d.QuickRaceUnlockLevel, d.QuickRaceIsNewPart, d.QuickRaceTimesSeen);
    }
}
} // namespace

unsigned char *FEPlayerCarDB::SaveToBuffer(unsigned char *buffer, int size) const
{
    // Too small a buffer is refused before the first byte, unlike in UserProfile::SaveToBuffer,
    // where the writer cuts the image short. The null result is the caller's sign that nothing was
    // written.
    if (buffer == nullptr || size < kSaveBufferSize)
        return nullptr;
    // The writer is bounded by the image's own size, not by the caller's, so bytes of a larger
    // buffer behind the image stay untouched.
    SaveBufferWriter w(buffer, kSaveBufferSize);
    WriteStableImage(w, *this);
    return buffer + w.At();
}

const unsigned char *FEPlayerCarDB::LoadFromBuffer(const unsigned char *buffer, int size)
{
    if (buffer == nullptr || size < kSaveBufferSize)
        return nullptr;
    SaveBufferReader r(buffer, kSaveBufferSize);
    // Read into a separate stable on the heap, so that a fault in a late record can't leave this
    // one half replaced.
    std::unique_ptr<FEPlayerCarDB> staged = std::make_unique<FEPlayerCarDB>();
    ReadStableImage(r, *staged);
    if (!r.Ok())
        return nullptr;
    *this = *staged;
    return buffer + r.At();
}

unsigned char *FEMarkerManager::SaveToBuffer(unsigned char *buffer) const
{
    // There is no size argument: buffer must point to at least GetSaveBufferSize() bytes, since
    // the writer's bound is taken from that and not from the real buffer.
    SaveBufferWriter w(buffer, GetSaveBufferSize());
    WriteMarkers(w, OwnedMarkers);
    return buffer + w.At();
}

const unsigned char *FEMarkerManager::LoadFromBuffer(const unsigned char *buffer)
{
    SaveBufferReader r(buffer, GetSaveBufferSize());
    OwnedMarker staged[kNumOwned];
    ReadMarkers(r, staged);
    // Null tells the caller that the data was refused; OwnedMarkers has not been touched at this
    // point.
    if (!r.Ok())
        return nullptr;
    memcpy(OwnedMarkers, staged, sizeof(OwnedMarkers));
    return buffer + r.At();
}

// ---- The high-score image ----

void WriteHighScoresImage(SaveBufferWriter &w, const HighScoresDatabase &h)
{
    // A track takes 8 bytes, and the whole high-score image 3,032. The tables carry no counts, so
    // their sizes are part of the layout.
    for (const TrackHighScore &t : h.TrackHighScoreTable)
    {
        w.U16(static_cast<uint16_t>(t.TrackNumber));
        w.U8(static_cast<uint8_t>(t.NumLaps));
        w.U8(static_cast<uint8_t>(t.Direction));
        w.I32(t.BestLapTime);
    }
    w.F32(h.TotalOdometer);
    w.I32(h.TotalStarts);
    w.I32(h.TotalWins);
    w.I32(h.TotalLosses);
    for (const RaceTypeHighScores &s : h.RaceTypeScores)
    {
        w.I32(s.TotalStarts);
        w.I32(s.TotalWins);
    }
    w.I32(h.SplitScreenScores.TotalStarts);
    w.I32(h.SplitScreenScores.TotalWins);
    w.I32(h.TotalDragTotalled);
    for (const TopEvadedPursuitDetail &d : h.TopEvadedPursuitScores)
    {
        // The name is stored with its full fixed size, bytes after the terminator included, so the
        // following fields don't move with its length.
        w.Bytes(d.PursuitName, TopEvadedPursuitDetail::kNameSize);
        w.U32(d.CarFEKey);
        for (int32_t v : {d.Bounty, d.Length, d.NumCops, d.NumCopsDamaged, d.NumCopsDestroyed, d.NumRoadblocksDodged,
                          d.NumSpikeStripsDodged, d.TotalCostToState, d.NumInfractions, d.NumHelicopters})
            w.I32(v);
    }
    for (int32_t v : h.CareerPursuitDetails.Value)
        w.I32(v);
    for (const PursuitScore &s : h.BestPursuitRankings)
    {
        w.U32(s.CarFEKey);
        w.I32(s.Value);
    }
    const CostToStateScores &c = h.CostToStateDetails;
    for (int32_t v :
         {c.mNumRoadblocksDeployed, c.mNumTrafficCarsHit, c.mNumSpikeStripsDeployed, c.mNumHeliSpikeStripsDeployed,
          c.mNumCopCarsDeployed, c.mNumSupportVehiclesDeployed, c.mPropertyDamageValue, c.mNumPropertiesDamaged})
        w.I32(v);
    w.U32(h.PreviouslyPursuedCarFEKey);
}

void ReadHighScoresImage(SaveBufferReader &r, HighScoresDatabase &h)
{
    for (TrackHighScore &t : h.TrackHighScoreTable)
    {
        t.TrackNumber = r.I16();
        t.NumLaps = r.I8();
        t.Direction = r.I8();
        t.BestLapTime = r.I32();
    }
    h.TotalOdometer = r.F32();
    h.TotalStarts = r.I32();
    h.TotalWins = r.I32();
    h.TotalLosses = r.I32();
    for (RaceTypeHighScores &s : h.RaceTypeScores)
    {
        s.TotalStarts = r.I32();
        s.TotalWins = r.I32();
    }
    h.SplitScreenScores.TotalStarts = r.I32();
    h.SplitScreenScores.TotalWins = r.I32();
    h.TotalDragTotalled = r.I32();
    for (TopEvadedPursuitDetail &d : h.TopEvadedPursuitScores)
    {
        r.Bytes(d.PursuitName, TopEvadedPursuitDetail::kNameSize);
        // The name comes in as raw bytes. A zero in the last place guarantees that a string
        // function stops inside the array, whatever the other bytes are.
        r.Require(d.PursuitName[TopEvadedPursuitDetail::kNameSize - 1] == '\0', "pursuit name without terminator");
        d.CarFEKey = r.U32();
        // Ten 32-bit values in the order in which WriteHighScoresImage lists them. Swapping two
        // entries in one list alone would exchange their meaning in a loaded profile without any
        // fault being raised.
        for (int32_t *v :
             {&d.Bounty, &d.Length, &d.NumCops, &d.NumCopsDamaged, &d.NumCopsDestroyed, &d.NumRoadblocksDodged,
              &d.NumSpikeStripsDodged, &d.TotalCostToState, &d.NumInfractions, &d.NumHelicopters})
            *v = r.I32();
    }
    for (int32_t &v : h.CareerPursuitDetails.Value)
        v = r.I32();
    for (PursuitScore &s : h.BestPursuitRankings)
    {
        s.CarFEKey = r.U32();
        s.Value = r.I32();
    }
    CostToStateScores &c = h.CostToStateDetails;
    for (int32_t *v :
         {&c.mNumRoadblocksDeployed, &c.mNumTrafficCarsHit, &c.mNumSpikeStripsDeployed, &c.mNumHeliSpikeStripsDeployed,
          &c.mNumCopCarsDeployed, &c.mNumSupportVehiclesDeployed, &c.mPropertyDamageValue, &c.mNumPropertiesDamaged})
        *v = r.I32();
    h.PreviouslyPursuedCarFEKey = r.U32();
}

// ---- The whole buffer ----

namespace
{
using namespace ProfileSave;

uint32_t DefaultStableHash()
{
    // Without a front-end database the hash is 0 on both saving and loading, so such a buffer
    // still matches itself. It is refused once a database with another hash exists.
    return FEDatabase != nullptr ? FEDatabase->iDefaultStableHash : 0;
}

void WriteCareerFields(SaveBufferWriter &w, const CareerSettings &c)
{
    // The seek is needed because the gameplay data before this block is written straight into the
    // buffer and doesn't move the writer. The fields are packed without alignment: the car at
    // 16400, the bin at 16404 and the cash at 16405, which is kCurrentCashOffset.
    w.Seek(kCareerFieldsOffset);
    w.U32(c.CurrentCar);
    w.U8(c.CurrentBin);
    w.U32(c.CurrentCash);
    w.U16(static_cast<uint16_t>(c.AdaptiveDifficulty));
    w.U32(c.SpecialFlags);
    for (const SMSMessage &m : c.SMSMessages)
    {
        w.U8(m.Handle);
        w.U8(m.Flags);
        w.U16(m.SortOrder);
    }
    w.U16(c.SMSSortOrder);
    w.Bytes(c.CaseFileName, CareerSettings::kCaseFileNameSize);
}

void ReadCareerFields(SaveBufferReader &r, CareerSettings &c)
{
    r.Seek(kCareerFieldsOffset);
    c.CurrentCar = r.U32();
    c.CurrentBin = static_cast<uint8_t>(r.U8());
    c.CurrentCash = r.U32();
    c.AdaptiveDifficulty = r.I16();
    c.SpecialFlags = r.U32();
    for (SMSMessage &m : c.SMSMessages)
    {
        m.Handle = static_cast<unsigned char>(r.U8());
        // The message number must be below kNumSMSMessages or be the mark for no message. Flags
        // and sort order are taken as they are.
        r.Require(m.Handle == SMSMessage::kNoMessage || m.Handle < CareerSettings::kNumSMSMessages,
                  "text message number out of range");
        m.Flags = static_cast<unsigned char>(r.U8());
        m.SortOrder = static_cast<uint16_t>(r.U16());
    }
    c.SMSSortOrder = static_cast<uint16_t>(r.U16());
    r.Bytes(c.CaseFileName, CareerSettings::kCaseFileNameSize);
}

// The race catalogue's score records as they stand, at most 300; zeros without a catalogue.
void WriteRaceResults(SaveBufferWriter &w)
{
    const GRaceDatabase *races = GRaceDatabase::mObj;
    // Without a catalogue the count is 0, so the loop is skipped and the null pointer is not used.
    unsigned int count = races != nullptr ? races->GetScoreCount() : 0;
    if (count > static_cast<unsigned int>(kMaxRaceResults))
        count = kMaxRaceResults;
    w.Seek(kRaceResultsOffset);
    w.U32(count);
    // Records go through a small scratch array and then Bytes, so the writer's bound applies to
    // them as well. Room for unused records stays zero from the memset in
    // UserProfile::SaveToBuffer.
    unsigned char record[GRaceSaveInfo::kBytes];
    for (unsigned int i = 0; i < count; ++i)
    {
        races->GetScoreTable()[i].Write(record);
        w.Bytes(record, GRaceSaveInfo::kBytes);
    }
}

void WritePlaylist(SaveBufferWriter &w, const JukeboxEntry (&playlist)[kMaxPlaylistSongs])
{
    for (const JukeboxEntry &e : playlist)
    {
        // An entry takes 8 bytes, and the 240 bytes between the name and the options hold 30 of
        // them.
        w.U32(e.SongIndex);
        w.U8(e.PlayabilityField);
        w.Zeros(3);
    }
}

// A song of the song list; the empty entry (song 0, never played) stands for no song.
void ReadPlaylist(SaveBufferReader &r, JukeboxEntry (&playlist)[kMaxPlaylistSongs])
{
    for (JukeboxEntry &e : playlist)
    {
        e.SongIndex = r.U32();
        e.PlayabilityField = static_cast<uint8_t>(r.U8());
        r.Require(e.PlayabilityField <= ePLAY_ALL, "song playability out of range");
        // The second half of the condition matters when the song list is empty: with g_MaxSongs at
        // 0 no index is below it, yet an entry of song 0 with ePLAY_OFF must still pass.
        r.Require(e.SongIndex < static_cast<uint32_t>(g_MaxSongs) ||
                      (e.SongIndex == 0 && e.PlayabilityField == ePLAY_OFF),
                  "playlist song index out of range");
        r.Skip(3);
    }
}

// Everything a load would change, read and checked before any of it is applied.
struct StagedLoad
{
    // Starts as a copy of the current profile. Whatever the buffer doesn't carry, or is not read
    // for this player, keeps its present value when the copy is assigned back.
    explicit StagedLoad(const UserProfile &profile) : profile(profile) {}

    UserProfile profile;
    UnlockDatum unlocks[NUM_UNLOCKABLES];
    FEMarkerManager::OwnedMarker markers[FEMarkerManager::kNumOwned];
    GRaceSaveInfo races[kMaxRaceResults];
    // How many entries of races are filled; the others must not be used.
    unsigned int numRaces = 0;
    uint32_t selectedCars[cFrontendDatabase::kNumRaceTypes] = {};
};

void ReadCareerBlock(SaveBufferReader &r, const unsigned char *buffer, StagedLoad &s)
{
    ReadCareerFields(r, s.profile.TheCareerSettings);
    r.Seek(kRaceResultsOffset);
    unsigned int count = r.U32();
    // Kept as the game reads it: a larger stored count is clamped, not refused.
    if (count > static_cast<unsigned int>(kMaxRaceResults))
        count = kMaxRaceResults;
    // The records are parsed directly from the buffer, past the 4-byte count and within the 4,800
    // bytes left of the block, so the reader doesn't advance over them.
    s.numRaces = ReadRaceSaveInfos(buffer + kRaceResultsOffset + 4, kRaceResultsSize - 4, s.races, count);
    // The reader still stands just behind the count, hence the seek. The markers follow the unlock
    // table directly (21837 + 456 = 22293) and need none.
    r.Seek(kUnlockOffset);
    ReadUnlocks(r, s.unlocks);
    ReadMarkers(r, s.markers);
}

void ReadRest(SaveBufferReader &r, int player, StagedLoad &s)
{
    UserProfile &p = s.profile;
    // For player 0 the reader stands at 23049, on the car list's hash, which has been compared
    // already; the seek steps over it. For another player it is at 23053 anyway.
    r.Seek(kNameOffset);
    r.Bytes(p.ProfileName, UserProfile::kNameSize);
    if (player == 0)
        ReadPlaylist(r, p.Playlist);
    // Needed when the playlist was left out: the reader is then at 23085, 240 bytes short of the
    // options. From here to the digest the blocks are read without a seek, so each must consume
    // exactly its size.
    r.Seek(kOptionsOffset);
    ReadOptionsImage(r, p.TheOptionsSettings);
    ReadStableImage(r, p.PlayersCarStable);
    p.CareerModeHasBeenCompletedAtLeastOnce = r.Bool();
    ReadHighScoresImage(r, p.HighScores);
    for (uint32_t &car : s.selectedCars)
        car = r.U32();
}

// Returns false so that a caller can log and leave in one statement. The offset is counted from
// the buffer's start; for a wrong size the size itself is printed in its place.
bool Refuse(const char *why, int offset)
{
    bReleasePrintf("profile save: refused (%s at byte %d); nothing loaded\n", why, offset);
    return false;
}
} // namespace

int UserProfile::GetSaveBufferSize(bool shortForm)
{
    // The short form is 62,653 - 16,384 - 4,804 = 41,465 bytes.
    return shortForm ? kShortBufferSize : kBufferSize;
}

void UserProfile::WriteProfileHash(const unsigned char *data, unsigned char *pos, int len, const unsigned char *end)
{
    MD5 digest;
    digest.Update(data, len);
    // The digest is stored through SaveSomeData, so it is left out whole if its 16 bytes would
    // pass end.
    SaveSomeData(pos, digest.GetRaw(), kDigestSize, end);
}

bool UserProfile::VerifyProfileHash(const unsigned char *data, const unsigned char *pos, int len)
{
    MD5 digest;
    digest.Update(data, len);
    const uint8_t *raw = digest.GetRaw();
    // Both sides must use the same data start and length; UserProfile saves and loads with the
    // bytes from 16 up to the digest.
    return raw != nullptr && memcmp(raw, pos, kDigestSize) == 0;
}

void UserProfile::SaveToBuffer(unsigned char *buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    // The padding between blocks, unused race records and the 16 header bytes are not written
    // later and get their zeros here. Without this, old memory contents would enter the file and
    // the digest.
    memset(buffer, 0, static_cast<size_t>(size));
    SaveBufferWriter w(buffer, size);
    // SaveGameplayData gets a bare pointer and not the bounded writer, so the block is written
    // only if all of it fits, which takes 16,400 bytes.
    if (size >= kGameplayOffset + kGameplaySize)
        TheCareerSettings.SaveGameplayData(buffer + kGameplayOffset);
    WriteCareerFields(w, TheCareerSettings);
    WriteRaceResults(w);
    // WriteRaceResults stops after the last record it has, at an offset that depends on their
    // number. From this seek on the blocks join up without gaps, which is why the hash, the name
    // and the rest need no seek.
    w.Seek(kUnlockOffset);
    WriteUnlocks(w, TheUnlockData);
    WriteMarkers(w, TheFEMarkerManager.OwnedMarkers);
    w.U32(DefaultStableHash());
    w.Bytes(ProfileName, kNameSize);
    WritePlaylist(w, Playlist);
    WriteOptionsImage(w, TheOptionsSettings);
    WriteStableImage(w, PlayersCarStable);
    w.Bool(CareerModeHasBeenCompletedAtLeastOnce);
    WriteHighScoresImage(w, HighScores);
    for (int type = 0; type < cFrontendDatabase::kNumRaceTypes; ++type)
        w.U32(FEDatabase != nullptr ? FEDatabase->TheQuickRaceSettings[type].SelectedCar[0] : 0);
    // Comes last because the digest covers the 62,621 bytes from 16 to 62636, all of which must be
    // final. A shorter buffer gets no digest, and LoadFromBuffer refuses it by its size.
    if (size >= kBufferSize)
        WriteProfileHash(buffer + kHeaderSize, buffer + kDigestOffset, kDigestOffset - kHeaderSize, buffer + size);
}

bool UserProfile::LoadFromBuffer(const unsigned char *buffer, int size, bool, int player)
{
    // Nothing is parsed before the buffer is known whole and made by this game's car list.
    if (buffer == nullptr || size != kBufferSize)
        return Refuse("not the buffer's size", size);
    // Checked ahead of parsing, so a damaged buffer is reported as such and not as some field out
    // of range.
    if (!VerifyProfileHash(buffer + kHeaderSize, buffer + kDigestOffset, kDigestOffset - kHeaderSize))
        return Refuse("digest mismatch", kDigestOffset);
    SaveBufferReader r(buffer, size);
    r.Seek(kStableCrcOffset);
    if (r.U32() != DefaultStableHash())
        return Refuse("another default car list", kStableCrcOffset);

    // On the heap, since it holds a whole profile together with the unlock, marker and race
    // tables.
    std::unique_ptr<StagedLoad> staged = std::make_unique<StagedLoad>(*this);
    // The career, its race results, unlocks and markers are read for player 0 alone. Loading
    // another player's profile leaves them as they are.
    if (player == 0)
        ReadCareerBlock(r, buffer, *staged);
    ReadRest(r, player, *staged);
    // The one test for all reads and range checks above. Up to here nothing outside the staged
    // copy has changed, so a refusal needs no undoing.
    if (!r.Ok())
        return Refuse(r.Fault(), r.FaultOffset());

    // Applied only now, all of it: first the gameplay part, whose manager checks it on its own
    // and changes nothing when it refuses.
    if (player == 0 && !TheCareerSettings.LoadGameplayData(buffer + kGameplayOffset))
        return Refuse("gameplay block refused", kGameplayOffset);
    if (player == 0)
    {
        if (GRaceDatabase::mObj != nullptr)
            GRaceDatabase::mObj->LoadBestScores(staged->races, staged->numRaces);
        memcpy(TheUnlockData, staged->unlocks, sizeof(TheUnlockData));
        memcpy(TheFEMarkerManager.OwnedMarkers, staged->markers, sizeof(TheFEMarkerManager.OwnedMarkers));
    }
    *this = staged->profile;
    // Has to follow the assignment of the staged profile, which would overwrite changes made to
    // the profile earlier. The same goes for the bonus cars and for m_bNamed below.
    if (player == 0)
        TheCareerSettings.TryAwardDemoMarker();
    PlayersCarStable.AwardBonusCars();
    // The buffer holds one car per race type, saved from slot 0. On loading it goes to the slot of
    // the player, so a profile saved as player 1's can be used by the second player. Other player
    // numbers have their cars ignored.
    if (FEDatabase != nullptr && (player == 0 || player == 1))
        for (int type = 0; type < cFrontendDatabase::kNumRaceTypes; ++type)
            FEDatabase->TheQuickRaceSettings[type].SelectedCar[player] = staged->selectedCars[type];
    m_bNamed = true;
    return true;
}

bool cFrontendDatabase::LoadUserProfileFromBuffer(const unsigned char *buffer, int size, int player)
{
    // A missing profile and a refused buffer both give false. In either case the settings copy for
    // the split-screen race below is not made.
    UserProfile *profile = GetMultiplayerProfile(player);
    if (profile == nullptr || !profile->LoadFromBuffer(buffer, size, false, player))
        return false;
    // Player 2's own controller settings apply in the split-screen race.
    if (player == 1)
        CurrentUserProfiles[0].TheOptionsSettings.ThePlayerSettings[1] =
            profile->TheOptionsSettings.ThePlayerSettings[0];
    return true;
}

void cFrontendDatabase::AllocBackupDB(bool take)
{
    // A backup already held is kept, so repeated calls don't replace the earlier state with a
    // newer one. It has to be restored or freed before another can be taken.
    if (m_pDBBackup != nullptr || !take)
        return;
    // Exactly the full size, because LoadFromBuffer accepts no other and the digest is written
    // only from this size on.
    m_pDBBackup = new unsigned char[kBufferSize];
    SaveUserProfileToBuffer(m_pDBBackup, kBufferSize);
}

void cFrontendDatabase::RestoreFromBackupDB()
{
    if (m_pDBBackup == nullptr)
        return;
    // Goes through the same size, digest and range checks as a load from outside, and is always
    // applied to player 0. The backup is freed afterwards whatever the result, so it can be
    // restored once.
    LoadUserProfileFromBuffer(m_pDBBackup, kBufferSize, 0);
    DeallocBackupDB();
}

void cFrontendDatabase::DeallocBackupDB()
{
    delete[] m_pDBBackup;
    // Cleared so that AllocBackupDB can take a new copy and a second call here does nothing, as
    // delete[] accepts null.
    m_pDBBackup = nullptr;
}
