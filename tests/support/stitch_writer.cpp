/*
 * Lays stitch descriptions out as a container of chunks, damaged where a switch asks for it, and
 * holds such a container loaded for a test. The record and sample writers supply the payloads, and
 * the container writer wraps them in order, each stitch's samples right after its record.
 */
#include "support/stitch_writer.h"

#include "audio/jvx_sound.h"
#include "audio/sound_stitch_loader.h"
#include "audio/stitch_playback.h"
#include "base/chunk.h"
#include "support/chunk_writer.h"

#include <cstring>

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
    // A count of 0 or more is written as given: 5 with two samples claims three references that
    // are not there.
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
    // Goes in front of the stitches, which still follow it.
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
        // Cuts the joined references, not each one: of two 16-byte references, 24 keeps one and a
        // half.
        if (stitch.refChunkBytes >= 0 && static_cast<size_t>(stitch.refChunkBytes) < refs.size())
            refs.resize(stitch.refChunkBytes);
        w.Data(stitch.refChunkId, refs);
    }
    w.End();
    // A cut container says so in its size: its last inner chunk then runs past its end.
    w.Patch(4, static_cast<uint32_t>(w.Size() - 8 - static_cast<size_t>(desc.cutTail)));
    // For a 60-byte container and cutTail 4, the size field now says 48 and 56 bytes are kept, so
    // the two agree.
    std::vector<uint8_t> bytes = w.Bytes();
    bytes.resize(bytes.size() - static_cast<size_t>(desc.cutTail));
    return bytes;
}
} // namespace testsupport

namespace testsupport
{
StitchDesc IndexedStitch(int index, int8_t type, bool withSample)
{
    StitchDesc d;
    d.nameHash = static_cast<uint32_t>(index);
    d.index = static_cast<uint16_t>(index);
    d.type = type;
    if (withSample)
    {
        StitchSampleDesc s;
        s.sample = static_cast<uint8_t>(index);
        s.type = type;
        d.samples.push_back(s);
    }
    return d;
}

LoadedStitchContainer::LoadedStitchContainer(JVXSound &sound, const StitchContainerDesc &desc) : mSound(sound)
{
    if (mSound.m_pSTICH_Playback == nullptr)
    {
        mSound.m_pSTICH_Playback = new ("test: STICH_PlayBack") cSTICH_PlayBack;
        mOwnPlayback = true;
    }
    const std::vector<uint8_t> bytes = WriteStitchContainer(desc);
    // The extra word makes room for a size not divisible by 4. The loader gets a pointer into this
    // buffer, so it must not be resized before the unload.
    mContainer.assign(bytes.size() / 4 + 1, 0u);
    std::memcpy(mContainer.data(), bytes.data(), bytes.size());
    LoaderSoundStichs(reinterpret_cast<bChunk *>(mContainer.data()));
}

LoadedStitchContainer::~LoadedStitchContainer()
{
    // Unloads while the player still exists. Where two of these overlap, the one that made the
    // player must be destroyed last.
    UnloaderSoundStichs(reinterpret_cast<bChunk *>(mContainer.data()));
    if (mOwnPlayback)
    {
        delete mSound.m_pSTICH_Playback;
        mSound.m_pSTICH_Playback = nullptr;
    }
}
} // namespace testsupport
