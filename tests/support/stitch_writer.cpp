#include "support/stitch_writer.h"

#include "support/chunk_writer.h"

namespace testsupport
{
std::vector<uint8_t> WriteStitchSample(const StitchSampleDesc &s)
{
    ChunkWriter w;
    w.Byte(s.sample).Byte(static_cast<uint8_t>(s.type)).Half(s.volume).Half(s.pitch).Half(s.offset).Half(s.az);
    w.Half(s.rndVol).Half(static_cast<uint16_t>(s.rndPitch)).Byte(s.priority).Byte(s.rollOff);
    return w.Bytes();
}

std::vector<uint8_t> WriteStitchRecord(const StitchDesc &s)
{
    const int count = s.count >= 0 ? s.count : static_cast<int>(s.samples.size());
    ChunkWriter w;
    w.Word(s.nameHash).Half(s.volume).Half(s.index).Byte(static_cast<uint8_t>(s.type));
    w.Byte(static_cast<uint8_t>(count)).Half(static_cast<uint16_t>(s.rndPitch)).Half(s.rndVol).Half(0).Word(0);
    return w.Bytes();
}

std::vector<uint8_t> WriteStitchContainer(const StitchContainerDesc &desc)
{
    ChunkWriter w;
    w.Begin(kStitchContainerId);
    if (desc.wrongFirstChunk)
        w.Data(0x0003B501, WriteStitchRecord(StitchDesc{}));
    for (const StitchDesc &stitch : desc.stitches)
    {
        w.Data(kStitchChunkId, WriteStitchRecord(stitch));
        if (stitch.noRefChunk)
            continue;
        std::vector<uint8_t> refs;
        for (const StitchSampleDesc &sample : stitch.samples)
        {
            std::vector<uint8_t> bytes = WriteStitchSample(sample);
            refs.insert(refs.end(), bytes.begin(), bytes.end());
        }
        if (stitch.refChunkBytes >= 0 && static_cast<size_t>(stitch.refChunkBytes) < refs.size())
            refs.resize(stitch.refChunkBytes);
        w.Data(stitch.refChunkId, refs);
    }
    w.End();
    // A cut container says so in its size: its last inner chunk then runs past its end.
    w.Patch(4, static_cast<uint32_t>(w.Size() - 8 - static_cast<size_t>(desc.cutTail)));
    std::vector<uint8_t> bytes = w.Bytes();
    bytes.resize(bytes.size() - static_cast<size_t>(desc.cutTail));
    return bytes;
}
} // namespace testsupport
