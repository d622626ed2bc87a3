#pragma once
// Builds sound-library sample banks (BANKVER5, big-endian) and tagged patches for the audio
// fixtures. A tag is {type byte, size byte (255: a 4-byte size follows), payload}; 254 ends a
// timbre with another following, 255 ends the patch. A timbre may name a sample: the writer then
// adds its format tags (channels 130, rate 132, frames 133, representation 160, sustain 134/135,
// per-channel offsets 136.., the 4-byte auxiliary-RAM address tag 138, ADPCM codebooks 143.. and
// loop contexts 141..), ahead of the timbre's own tags, which thus override them. Sample offsets count from the bank's
// start; the sample part follows the header part and the further data part. PCM is 16-bit big-endian; ADPCM comes from
// the test encoder (adpcm_writer.h).
#include "support/adpcm_writer.h"
#include "support/be_writer.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport
{
struct SndTag
{
    int type;
    std::vector<uint8_t> payload;
    bool longSize = false; // write the size as 255 and a 4-byte size
};

// One timbre's tag stream.
class SndTimbre
{
  public:
    // A number in bytes bytes, most significant first.
    SndTimbre &Int(int type, int32_t value, int bytes = 1)
    {
        SndTag t{type, {}};
        for (int i = bytes - 1; i >= 0; --i)
            t.payload.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
        tags.push_back(t);
        return *this;
    }
    SndTimbre &Bytes(int type, const std::vector<uint8_t> &payload, bool longSize = false)
    {
        tags.push_back(SndTag{type, payload, longSize});
        return *this;
    }
    SndTimbre &Filler()
    {
        filler = true;
        return *this;
    }
    // The sample of the bank's list this timbre plays (-1: none).
    SndTimbre &Sample(int index)
    {
        sample = index;
        return *this;
    }
    void Write(BeWriter &w) const
    {
        if (filler)
            w.U8(252);
        for (const SndTag &t : tags)
        {
            w.U8(static_cast<uint32_t>(t.type));
            if (t.longSize || t.payload.size() >= 255)
                w.U8(255).U32(static_cast<uint32_t>(t.payload.size()));
            else
                w.U8(static_cast<uint32_t>(t.payload.size()));
            w.Bytes(t.payload.data(), t.payload.size());
        }
    }

    std::vector<SndTag> tags;
    int sample = -1;
    bool filler = false;
};

// A patch: id, platform and flags, then its timbres.
struct SndPatch
{
    std::vector<SndTimbre> timbres;
    uint16_t id = 0x5054;

    std::vector<uint8_t> Bytes() const
    {
        BeWriter w;
        w.U16(id).U8(4).U8(0);
        for (size_t i = 0; i < timbres.size(); ++i)
        {
            timbres[i].Write(w);
            w.U8(i + 1 < timbres.size() ? 254 : 255);
        }
        if (timbres.empty())
            w.U8(255);
        return w.Data();
    }
};

struct SndSample
{
    std::vector<std::vector<int16_t>> channels; // equal lengths
    bool adpcm = false;
    int rate = 32000;
    int sustainstart = -1, sustainend = -1;

    int Frames() const { return channels.empty() ? 0 : static_cast<int>(channels[0].size()); }
    size_t ChannelBytes() const
    {
        size_t f = static_cast<size_t>(Frames());
        return adpcm ? (f + 13) / 14 * 8 : f * 2;
    }
};

class BankWriter
{
  public:
    int AddSample(const SndSample &s)
    {
        samples.push_back(s);
        return static_cast<int>(samples.size() - 1);
    }
    // A patch slot; an empty optional slot (present = false) gets offset 0.
    int AddPatch(const SndPatch &p, bool present = true)
    {
        patches.push_back(p);
        presentFlags.push_back(present);
        return static_cast<int>(patches.size() - 1);
    }

    // The bank. After it, HeaderSize(), SampleStart(i) and PatchAt(i) tell where things went.
    std::vector<uint8_t> Bytes()
    {
        // Sample part layout first: each sample's channels one after another, 32-byte aligned.
        sampleAt.assign(samples.size(), 0);
        uint32_t spu = 0;
        for (size_t i = 0; i < samples.size(); ++i)
        {
            sampleAt[i] = spu;
            spu += static_cast<uint32_t>(samples[i].ChannelBytes() * samples[i].channels.size());
            spu = (spu + 31) & ~31u;
        }
        const uint32_t table = 20 + 4 * static_cast<uint32_t>(numpatches >= 0 ? numpatches : patches.size());
        // Patch bytes depend on the header size (absolute offsets) only through fixed-width tags,
        // so one pass with a provisional size gives the final layout.
        std::vector<std::vector<uint8_t>> bytes(patches.size());
        uint32_t hdr = 0;
        for (int pass = 0; pass < 2; ++pass)
        {
            uint32_t at = table;
            patchAt.assign(patches.size(), 0);
            for (size_t p = 0; p < patches.size(); ++p)
            {
                SndPatch full = patches[p];
                for (SndTimbre &t : full.timbres)
                    AddSampleTags(t, hdr + iopcpusize);
                bytes[p] = full.Bytes();
                patchAt[p] = at;
                at += static_cast<uint32_t>(bytes[p].size());
            }
            hdr = (at + 3) & ~3u;
        }
        hdrsize = hdr;
        BeWriter w;
        w.Text("BNKl", false).U8(5).U8(0);
        w.U16(static_cast<uint32_t>(numpatches >= 0 ? numpatches : patches.size()));
        w.U32(hdr).U32(spu).U32(iopcpusize);
        for (size_t p = 0; p < (table - 20) / 4; ++p)
        {
            uint32_t entry = 20 + 4 * static_cast<uint32_t>(p);
            bool have = p < patches.size() && presentFlags[p];
            w.U32(have ? patchAt[p] - entry : 0);
        }
        for (size_t p = 0; p < patches.size(); ++p)
            w.Bytes(bytes[p].data(), bytes[p].size());
        w.Zeros(hdr - w.Size());
        w.Zeros(iopcpusize);
        for (size_t i = 0; i < samples.size(); ++i)
        {
            w.Zeros(hdr + iopcpusize + sampleAt[i] - w.Size());
            for (const std::vector<int16_t> &ch : samples[i].channels)
            {
                if (samples[i].adpcm)
                {
                    std::vector<uint8_t> enc = AdpcmEncode(ch);
                    w.Bytes(enc.data(), enc.size());
                }
                else
                {
                    for (int16_t v : ch)
                        w.U16(static_cast<uint16_t>(v));
                }
            }
        }
        w.Zeros(hdr + iopcpusize + spu - w.Size());
        return w.Data();
    }

    uint32_t HeaderSize() const { return hdrsize; }
    uint32_t PatchAt(int p) const { return patchAt[static_cast<size_t>(p)]; }
    uint32_t SampleStart(int i) const { return hdrsize + iopcpusize + sampleAt[static_cast<size_t>(i)]; }

    std::vector<SndSample> samples;
    std::vector<SndPatch> patches;
    std::vector<bool> presentFlags;
    int numpatches = -1; // -1: the number of patches added
    uint32_t iopcpusize = 0;

  private:
    // The sample's tags go first, so that a timbre's own tags override them.
    void AddSampleTags(SndTimbre &timbre, uint32_t sampleBase) const
    {
        if (timbre.sample < 0)
            return;
        SndTimbre t;
        t.sample = timbre.sample;
        AddSampleTagsTo(t, sampleBase);
        t.tags.insert(t.tags.end(), timbre.tags.begin(), timbre.tags.end());
        timbre.tags = t.tags;
    }
    void AddSampleTagsTo(SndTimbre &t, uint32_t sampleBase) const
    {
        const SndSample &s = samples[static_cast<size_t>(t.sample)];
        int n = static_cast<int>(s.channels.size());
        static const int kOffsetTags[6] = {136, 137, 148, 149, 162, 163};
        static const int kCodebookTags[6] = {143, 144, 145, 171, 172, 173};
        static const int kLoopTags[6] = {141, 142, 139, 168, 169, 170};
        t.Int(130, n).Int(132, s.rate, 2).Int(133, s.Frames(), 4).Int(160, s.adpcm ? 18 : 7);
        if (s.sustainend >= 0)
            t.Int(134, s.sustainstart, 4).Int(135, s.sustainend, 4);
        uint32_t at = sampleBase + sampleAt[static_cast<size_t>(t.sample)];
        for (int c = 0; c < n; ++c)
            t.Int(kOffsetTags[c], static_cast<int32_t>(at + s.ChannelBytes() * static_cast<size_t>(c)), 4);
        t.Bytes(138, {0, 0, 0, 0});
        if (!s.adpcm)
            return;
        for (int c = 0; c < n; ++c)
        {
            BeWriter book;
            for (int k = 0; k < 16; ++k)
                book.U16(static_cast<uint16_t>(kAdpcmCoefs[k]));
            std::vector<uint8_t> enc = AdpcmEncode(s.channels[static_cast<size_t>(c)]);
            book.U8(enc.empty() ? 0 : enc[0]).U8(0);
            t.Bytes(kCodebookTags[c], book.Data());
            if (s.sustainend >= 0)
            {
                // The decoder's state just before the loop start.
                std::vector<int16_t> dec = AdpcmDecode(enc);
                int ls = s.sustainstart;
                int16_t yn1 = ls >= 1 ? dec[static_cast<size_t>(ls - 1)] : 0;
                int16_t yn2 = ls >= 2 ? dec[static_cast<size_t>(ls - 2)] : 0;
                BeWriter loop;
                loop.U16(static_cast<uint16_t>(yn1)).U16(static_cast<uint16_t>(yn2));
                loop.U8(enc[static_cast<size_t>(ls / 14 * 8)]).U8(0);
                t.Bytes(kLoopTags[c], loop.Data());
            }
        }
    }

    std::vector<uint32_t> sampleAt;
    std::vector<uint32_t> patchAt;
    uint32_t hdrsize = 0;
};
} // namespace testsupport
