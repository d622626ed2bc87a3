/*
 * Serialises test descriptions into nested chunks through a ChunkWriter and returns the raw bytes.
 * A parameter map is one outer chunk with a nested chunk per layer; records are filled beforehand
 * through chained setters and copied into a layer's sets. A helicopter sheet is one flat chunk
 * with padding of its own.
 */
#include "support/param_map_writer.h"

#include "base/string_hash.h"
#include "support/chunk_writer.h"

#include <cstring>

namespace testsupport
{
ParamRecord &ParamRecord::Float(int32_t offset, float value)
{
    // The offset need not be aligned, but offset + 4 must stay within the record's size.
    memcpy(mBytes.data() + offset, &value, 4);
    return *this;
}

ParamRecord &ParamRecord::Int(int32_t offset, int32_t value)
{
    memcpy(mBytes.data() + offset, &value, 4);
    return *this;
}

namespace
{
void WriteLayer(ChunkWriter &w, const ParamMapLayerDesc &l)
{
    w.Begin(0x8003B601);
    // A caller's count may differ from the nodes written below: numNodes 5 with two quad entries
    // gives a header of 5 over two nodes.
    int32_t nodes = l.numNodes >= 0 ? l.numNodes : static_cast<int32_t>(l.quad.size());
    w.Begin(0x3B602).Word(bStringHash(l.name.c_str()));
    w.Float(l.left).Float(l.top).Float(l.right).Float(l.bottom);
    w.Word(nodes)
        .Word(static_cast<uint32_t>(l.sets.size()))
        .Word(l.setSize)
        .Word(static_cast<uint32_t>(l.types.size()));
    w.End();
    w.Begin(0x3B603);
    for (int32_t t : l.types)
        w.Word(static_cast<uint32_t>(t));
    w.End().Begin(0x3B604);
    for (int32_t o : l.offsets)
        w.Word(static_cast<uint32_t>(o));
    w.End().Begin(0x3B605);
    for (const std::vector<uint8_t> &s : l.sets)
        w.Bytes(s.data(), s.size());
    w.End();
    if (!l.quad.empty())
    {
        // With quad16 unset only the low byte of each value is kept, so 300 is stored as 44.
        w.Begin(l.quad16 ? 0x3B608 : 0x3B607);
        for (const std::array<uint16_t, 4> &n : l.quad)
            for (uint16_t c : n)
                l.quad16 ? (void)w.Half(c) : (void)w.Byte(static_cast<uint8_t>(c));
        w.End();
    }
    w.End();
}
} // namespace

std::vector<uint8_t> ParameterMapChunk(const std::vector<ParamMapLayerDesc> &layers)
{
    ChunkWriter w;
    w.Begin(0x8003B600);
    for (const ParamMapLayerDesc &l : layers)
        WriteLayer(w, l);
    w.End();
    return w.Bytes();
}

std::vector<uint8_t> HeliSheetChunk(int sectionNumber, const std::vector<HeliPolyDesc> &polys, size_t at, int numPolys)
{
    ChunkWriter w;
    w.Begin(0x34159);
    // The 8 is the chunk header ahead of the data: at = 0 pads 8 bytes, at = 4 pads 4 and at = 8
    // none.
    size_t pad = (16 - (at + 8) % 16) % 16;
    for (size_t i = 0; i < pad; ++i)
        w.Byte(0);
    w.Word(0).Word(0).Word(static_cast<uint32_t>(sectionNumber));
    w.Word(static_cast<uint32_t>(numPolys >= 0 ? numPolys : static_cast<int>(polys.size())));
    w.Word(0).Word(0);
    for (const HeliPolyDesc &p : polys)
    {
        for (int16_t v : p.x)
            w.Half(static_cast<uint16_t>(v));
        for (int16_t v : p.y)
            w.Half(static_cast<uint16_t>(v));
        for (int16_t v : p.z)
            w.Half(static_cast<uint16_t>(v));
    }
    w.End();
    return w.Bytes();
}
} // namespace testsupport
