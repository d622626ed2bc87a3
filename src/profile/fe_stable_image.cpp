// The saved images of the car stable and the marker inventory: big-endian, field by field, bools
// as 32-bit words and the records' padding as zeros, so that the image is the same on any host.
#include "profile/career_awards.h"
#include "profile/fe_career_record.h"

#include <cstring>

namespace
{
class BEWriter
{
  public:
    // The writer holds a bare position and checks no length, so the buffer must have room for
    // everything written through it.
    explicit BEWriter(unsigned char *at) : mAt(at) {}
    // Keeps the low 8 bits, which lets U16() pass its value unmasked: 0x1234 goes out as 0x12,
    // then 0x34.
    void U8(unsigned int v) { *mAt++ = static_cast<unsigned char>(v); }
    void U16(unsigned int v)
    {
        U8(v >> 8);
        U8(v);
    }
    void U32(uint32_t v)
    {
        U16(v >> 16);
        U16(v & 0xFFFFu);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v)
    {
        uint32_t bits;
        // Copies the float's bits as they are; a cast would convert the value to an integer.
        memcpy(&bits, &v, sizeof(bits));
        U32(bits);
    }
    void Pad(int n)
    {
        for (int i = 0; i < n; ++i)
            U8(0);
    }
    unsigned char *At() const { return mAt; }

  private:
    unsigned char *mAt;
};

void WriteInfractions(BEWriter &w, const FEInfractionsData &data)
{
    for (int i = 0; i < FEInfractionsData::kNumTypes; ++i)
        w.U16(data.At(i));
}

// Four words, two bytes and a 16-bit field: 20 bytes a car.
void WriteCar(BEWriter &w, const FECarRecord &car)
{
    w.U32(car.Handle);
    w.U32(car.FEKey);
    w.U32(car.VehicleKey);
    w.U32(car.FilterBits);
    w.U8(car.Customization);
    w.U8(car.CareerHandle);
    w.U16(car.Padd);
}

void WriteCustomization(BEWriter &w, const FECustomizationRecord &record)
{
    for (int16_t index : record.InstalledPartIndices)
        w.U16(static_cast<uint16_t>(index));
    // Padding is written out as zeros, so the bytes of an image depend on the fields alone.
    w.Pad(2);
    for (int32_t level : record.InstalledPhysics.Part)
        w.I32(level);
    w.I32(record.InstalledPhysics.Junkman);
    for (const Physics::Tunings &set : record.Tunings)
        for (float value : set.Value)
            w.F32(value);
    w.I32(record.ActiveTuning);
    w.I32(record.Preset);
    w.U8(record.Handle);
    w.Pad(3);
}

void WriteCareer(BEWriter &w, const FECareerRecord &record)
{
    w.U8(record.Handle);
    const FEImpoundData &impound = record.TheImpoundData;
    w.U8(impound.MaxBusted);
    w.U8(static_cast<uint8_t>(impound.TimesBusted));
    w.U8(static_cast<uint8_t>(impound.ImpoundedState));
    w.U8(impound.DaysBeforeRelease);
    w.U8(static_cast<uint8_t>(impound.EvadeCount));
    w.U8(static_cast<uint8_t>(impound.Pad1));
    // Seven single bytes come before this field, so it starts at the odd offset 7. With the three
    // zeros after it, VehicleHeat begins at byte 12.
    w.U16(static_cast<uint16_t>(impound.Pad2));
    w.Pad(3);
    w.F32(record.VehicleHeat);
    w.U32(record.Bounty);
    w.U16(record.NumEvadedPursuits);
    w.U16(record.NumBustedPursuits);
    WriteInfractions(w, record.UnservedInfractions);
    WriteInfractions(w, record.ServedInfractions);
}
} // namespace

unsigned char *FEPlayerCarDB::SaveToBuffer(unsigned char *buffer, int size) const
{
    // Checked before the first byte is written, so a refused buffer is left as it was.
    if (buffer == nullptr || size < kSaveBufferSize)
        return nullptr;
    BEWriter w(buffer);
    // Free slots are written too, which keeps the image the same size however many cars there are.
    for (const FECarRecord &car : CarTable)
        WriteCar(w, car);
    for (const FECustomizationRecord &record : Customizations)
        WriteCustomization(w, record);
    for (const FECareerRecord &record : CareerTable)
        WriteCareer(w, record);
    w.U32(SoldHistoryBounty);
    w.U16(SoldHistoryNumEvadedPursuits);
    w.U16(SoldHistoryNumBustedPursuits);
    WriteInfractions(w, SoldHistoryUnservedInfractions);
    WriteInfractions(w, SoldHistoryServedInfractions);
    // Points just past the image, where a caller can go on writing.
    return w.At();
}

// Takes no size: the caller must provide 12 bytes for each marker slot. Returns the position after
// the last one.
unsigned char *FEMarkerManager::SaveToBuffer(unsigned char *buffer) const
{
    BEWriter w(buffer);
    for (const OwnedMarker &slot : OwnedMarkers)
    {
        w.I32(slot.Marker);
        w.I32(slot.Param);
        w.I32(slot.State);
    }
    return w.At();
}
