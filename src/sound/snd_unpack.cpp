/*
 * Turns stored or streamed sample data into float frames, as filter nodes for 16-bit PCM, JV-XA
 * and Parlix in one-shot, looped and packet forms. The MIXI functions enter each init function and
 * its state size in sndmix; an init function fills the state, names its unpack function and, where
 * there is a decoder, the function that deletes it. One-shots return -1 once the sample is used
 * up, loops go on without end, and packet unpackers return the number of frames they got. A packet
 * unpacker releases the frames of one call at the start of the next, so the state keeps their
 * count.
 */
#include "sound/snd_unpack.h"

#include "sound/snd_be.h"
#include "sound/snd_codec_parlix.h"
#include "sound/snd_codec_xa.h"
#include "sound/snd_drv.h"
#include "sound/snd_mix.h"
#include "sound/snd_util.h"

#include <cstring>

namespace
{
// An empty or reversed range writes nothing, so callers can pass the counts of a full buffer
// without a test.
void Zero(float *out, int from, int to)
{
    if (to > from)
        memset(out + from, 0, static_cast<size_t>(to - from) * sizeof(float));
}

// The cast from void needs SFILTERNODE at the start of each state type. A null restore goes with
// the PCM states, which own no decoder.
void Node(void *state, SFILTERFN fn, SFILTERRESTOREFN restore)
{
    auto *n = static_cast<SFILTERNODE *>(state);
    n->filterfn = fn;
    n->restorefn = restore;
}

// T must be the type the state was set up as, since a void pointer carries no check. For PCM
// one-shots the result can pass the frame total, because their last call adds the full n.
template <typename T>
int CurFrame(void *state)
{
    return static_cast<int>(static_cast<T *>(state)->curframe);
}

// Packet voices play from the player of the sound's master voice, in the voice's channel.
int PacketHandle(int voice)
{
    return SNDPKTPLAYI_voicetopackethandle(SNDDRV_getmastervoice(voice));
}

// Callers take a frame count of zero or less as no packet. The data can be null even with a
// positive count, and each caller tests for that itself.
const uint8_t *NextPacket(int handle, int chan, int *frames, int *flag, int *size = nullptr)
{
    const void *data = SNDPKTPLAYI_get(handle, chan, frames, flag, size);
    return static_cast<const uint8_t *>(data);
}

// The bytes left at offset into a span of size bytes.
int BytesAfter(int size, int64_t offset)
{
    return offset < size ? static_cast<int>(size - offset) : 0;
}

// The span at offset bytes in, or its end when offset passes it.
const uint8_t *At(const uint8_t *p, int size, int64_t offset)
{
    // Works as a pair with BytesAfter: for size 100, offset 4 gives p + 4 with 96 bytes left, and
    // offset 120 gives p + 100 with none.
    return p + (offset < size ? offset : (size > 0 ? size : 0));
}

// ---- 16-bit PCM ----

int SFILTER_unpackf(void *node, int n, float *, float *out, int)
{
    auto *s = static_cast<UNPACKFSTATE *>(node);
    // With 100 frames and n = 64, the calls give 64 frames, then 36 frames and 28 zeros with
    // curframe at 128, then -1.
    if (s->curframe >= s->totalframes)
        return -1;
    uint32_t left = s->totalframes - s->curframe;
    int take = left < static_cast<uint32_t>(n) ? static_cast<int>(left) : n;
    sndmix.decode16(take, reinterpret_cast<const int16_t *>(s->psample + 2 * static_cast<size_t>(s->curframe)), out);
    Zero(out, take, n);
    s->curframe += static_cast<uint32_t>(n);
    return 1;
}

int SFILTER_unpackfinit(void *state, UNPACKINITPARAMS *p)
{
    if (p->psample == nullptr)
        return -1;
    auto *s = static_cast<UNPACKFSTATE *>(state);
    Node(state, SFILTER_unpackf, nullptr);
    s->psample = static_cast<const uint8_t *>(p->psample);
    s->curframe = 0;
    // A negative count becomes 0 instead of a huge unsigned number, so the first unpack call
    // returns -1.
    s->totalframes = p->totalframes > 0 ? static_cast<uint32_t>(p->totalframes) : 0;
    s->bits16 = p->bits16;
    p->unpackgetframe = CurFrame<UNPACKFSTATE>;
    return 0;
}

int SFILTER_unpacklf(void *node, int n, float *, float *out, int)
{
    auto *s = static_cast<UNPACKLFSTATE *>(node);
    for (int done = 0; done < n;)
    {
        // sustainend is itself played, hence the + 1. With a loop of 10 to 99 and n = 64, the
        // second call takes frames 64 to 99, wraps, takes 10 to 37 and leaves curframe at 38.
        uint32_t left = s->sustainend - s->curframe + 1;
        int take = left < static_cast<uint32_t>(n - done) ? static_cast<int>(left) : n - done;
        sndmix.decode16(take, reinterpret_cast<const int16_t *>(s->psample + 2 * static_cast<size_t>(s->curframe)),
                        out + done);
        done += take;
        s->curframe += static_cast<uint32_t>(take);
        // Bringing curframe back to sustainend or below keeps left at 1 or more, so each pass
        // makes progress and the unsigned subtraction cannot wrap.
        if (s->curframe > s->sustainend)
            s->curframe = s->sustainstart;
    }
    return 1;
}

int SFILTER_unpacklfinit(void *state, UNPACKINITPARAMS *p)
{
    if (p->psample == nullptr || p->sustainend < 0)
        return -1;
    auto *s = static_cast<UNPACKLFSTATE *>(state);
    Node(state, SFILTER_unpacklf, nullptr);
    s->psample = static_cast<const uint8_t *>(p->psample);
    s->curframe = 0;
    // The loop never reads past the sample's last frame.
    int end = (p->totalframes > 0 && p->sustainend >= p->totalframes) ? p->totalframes - 1 : p->sustainend;
    // The loop start is tested against this clamped end: 100 frames with a loop of 120 to 150
    // become a loop of 0 to 99.
    s->sustainend = static_cast<uint32_t>(end);
    // A loop start past the loop's end would run away; the loop then starts at the sample's start.
    s->sustainstart = (p->sustainstart >= 0 && p->sustainstart <= end) ? static_cast<uint32_t>(p->sustainstart) : 0;
    s->bits16 = p->bits16;
    p->unpackgetframe = CurFrame<UNPACKLFSTATE>;
    return 0;
}

// Plays packets end to end, the rest of the current one first. A short result means that the
// player ran dry: the tail is then silent, but if nothing at all was unpacked, out is left
// untouched and the result is 0.
int SFILTER_unpackpf(void *node, int n, float *, float *out, int)
{
    auto *s = static_cast<UNPACKPFSTATE *>(node);
    // These are the frames that the previous call unpacked; clearing the count afterwards keeps
    // them from being released twice.
    SNDPKTPLAYI_freeframes(s->packetinstancehandle, s->samplechan, static_cast<int>(s->prevframesunpacked));
    s->prevframesunpacked = 0;
    int done = 0;
    while (done < n)
    {
        if (s->curframe >= s->totalframes)
        {
            int frames = 0, flag = 0;
            s->psample = NextPacket(s->packetinstancehandle, s->samplechan, &frames, &flag);
            if (frames <= 0)
            {
                // With both counts at zero the next call asks the player again instead of reading
                // on in the finished packet.
                s->totalframes = 0;
                s->curframe = 0;
                if (done > 0)
                    Zero(out, done, n);
                break;
            }
            s->totalframes = frames;
            s->curframe = 0;
        }
        int left = s->totalframes - s->curframe;
        int take = left < n - done ? left : n - done;
        // A packet without data still lasts for its frame count, as silence.
        if (s->psample)
            sndmix.decode16(take, reinterpret_cast<const int16_t *>(s->psample + 2 * static_cast<size_t>(s->curframe)),
                            out + done);
        else
            Zero(out, done, done + take);
        s->curframe += take;
        done += take;
    }
    // Padding after the last packet is left out of the count, while the silence of a packet
    // without data is included.
    s->prevframesunpacked = static_cast<uint32_t>(done);
    return done;
}

int SFILTER_unpackpfinit(void *state, UNPACKINITPARAMS *p)
{
    auto *s = static_cast<UNPACKPFSTATE *>(state);
    Node(state, SFILTER_unpackpf, nullptr);
    s->psample = nullptr;
    // A total of -1 is below curframe, so the first unpack call fetches a packet at once.
    s->totalframes = -1;
    s->curframe = 0;
    s->packetinstancehandle = PacketHandle(p->voice);
    s->prevframesunpacked = 0;
    s->bits16 = static_cast<uint8_t>(p->bits16);
    s->samplechan = static_cast<uint8_t>(SNDDRV_getsamplechan(p->voice));
    // curframe starts again with each packet, so it gives no position in the whole sound.
    p->unpackgetframe = nullptr;
    return 0;
}

// ---- JV-XA ----

template <typename T>
void DeleteDecoder(void *node)
{
    auto *s = static_cast<T *>(node);
    delete s->pDecoder;
    // A repeated call then deletes null, which does nothing.
    s->pDecoder = nullptr;
}

// Decode takes the address of a pointer, so it gets a local copy and the caller's pointer stays
// put. The result is the number of frames written, 0 when the fed data is used up.
template <typename Decoder>
int DecodeInto(Decoder *d, float *out, int n)
{
    float *p = out;
    return d->Decode(&p, n);
}

// Fills n frames from a looping source: refill() starts the loop again whenever the decoder runs
// dry; twice dry in a row, the loop holds nothing to play and the rest is silence.
template <typename State, typename Refill>
void PullLooped(State *s, float *out, int n, Refill refill)
{
    int done = 0, dry = 0;
    while (done < n)
    {
        int got = DecodeInto(s->pDecoder, out + done, n - done);
        done += got;
        // refill() sets curframe to where its data begins in the sample, so this sum follows the
        // sample position and not the time played.
        s->curframe += got;
        if (got > 0)
        {
            dry = 0;
            continue;
        }
        // The first and second empty pulls each lead to a refill; the third in a row gives up, so
        // an empty loop cannot spin forever.
        if (++dry > 2)
        {
            Zero(out, done, n);
            break;
        }
        refill();
    }
}

// A padded tail still returns n, so the end of the sample shows on a later call, as -1.
int SFILTER_unpackxaf(void *node, int n, float *, float *out, int)
{
    auto *s = static_cast<UNPACKXAFSTATE *>(node);
    if (s->curframe >= s->totalframes)
        return -1;
    int got = DecodeInto(s->pDecoder, out, n);
    s->curframe += got;
    // A decoder that has nothing left before the count is reached ends the sample.
    if (got == 0)
        s->curframe = s->totalframes;
    if (got < n)
    {
        Zero(out, got, n);
        return n;
    }
    return got;
}

int SFILTER_unpackxafinit(void *state, UNPACKINITPARAMS *p)
{
    auto *s = static_cast<UNPACKXAFSTATE *>(state);
    // The sample is tested before the allocation, so a start refused for lack of one leaves no
    // decoder behind. The state then owns the decoder until its restore function deletes it.
    if (p->psample == nullptr || (s->pDecoder = new Snd::CJVXABLKDecf) == nullptr)
        return -1;
    Node(state, SFILTER_unpackxaf, DeleteDecoder<UNPACKXAFSTATE>);
    s->psample = static_cast<const uint8_t *>(p->psample);
    s->totalframes = p->totalframes > 0 ? p->totalframes : 0;
    s->curframe = 0;
    s->pDecoder->Feed(s->psample, p->samplebytes, s->totalframes);
    p->unpackgetframe = CurFrame<UNPACKXAFSTATE>;
    return 0;
}

// The loop as its own block stream (platform version above 2).
void XaLoopSeparate(UNPACKXALFSTATE *s)
{
    // Both ends are included: a loop of 100 to 299 is 200 frames.
    int frames = s->loopend - s->loopstart + 1;
    s->curframe = s->loopstart;
    s->pDecoder->Feed(s->ploop, s->loopbytes, frames);
}

// The loop inside the main stream (platform version 2 or less): it is re-entered at the start of
// the block holding the loop point, with that block's saved history, and the frames before the
// loop point are decoded and dropped.
int XaLoopInside(UNPACKXALFSTATE *s)
{
    // Integer division drops to the block boundary: with blocks of B frames, a loop start of 2B +
    // 5 gives b = 2B and a skip of 5.
    int b = s->sustainstart / Snd::JVXA_BLOCKFRAMES * Snd::JVXA_BLOCKFRAMES;
    int frames = s->sustainend - b + 1;
    s->curframe = b;
    // The product is taken in 64 bits so that a large offset does not overflow; At and BytesAfter
    // then clamp it to the span.
    const int64_t at = int64_t(b / Snd::JVXA_BLOCKFRAMES) * Snd::JVXA_BLOCKBYTES;
    s->pDecoder->Feed(At(s->psample, s->samplebytes, at), BytesAfter(s->samplebytes, at), frames);
    // On the first arrival the lead-in has just ended at b, so the decoder already holds the right
    // history. It is saved for later passes, and the frames from b to the loop start are kept,
    // since they have not been played yet.
    if (!s->startblockmet)
    {
        Snd::XAFSTATE st = s->pDecoder->GetState();
        s->sustainstarts1 = st.sample1;
        s->sustainstarts2 = st.sample2;
        s->startblockmet = 1;
        return 0;
    }
    // Later passes arrive from the loop's end, whose history does not belong to this block, so the
    // saved one goes back in before anything is decoded.
    s->pDecoder->SetState(Snd::XAFSTATE{s->sustainstarts1, s->sustainstarts2});
    float discard[2 + Snd::JVXA_BLOCKFRAMES];
    // skip is below JVXA_BLOCKFRAMES, so the dropped frames fit in discard.
    int skip = s->sustainstart - b;
    int got = DecodeInto(s->pDecoder, discard + 2, skip);
    s->curframe += got;
    return got;
}

int SFILTER_unpackxalf(void *node, int n, float *, float *out, int)
{
    auto *s = static_cast<UNPACKXALFSTATE *>(node);
    const bool inside = s->platformver <= 2;
    // The lead-in stops at the block boundary and not at the loop start, so that XaLoopInside can
    // save the history there. With blocks of B frames, a start of 2B + 5 feeds 2B frames; a start
    // inside the first block feeds none, and the first pull comes back empty.
    if (inside && !s->feddatabeforess)
    {
        int frames = s->sustainstart / Snd::JVXA_BLOCKFRAMES * Snd::JVXA_BLOCKFRAMES;
        s->pDecoder->Feed(s->psample, s->samplebytes, frames);
        s->feddatabeforess = 1;
    }
    PullLooped(s, out, n, [s, inside] {
        if (inside)
            XaLoopInside(s);
        else
            XaLoopSeparate(s);
    });
    return n;
}

int SFILTER_unpackxalfinit(void *state, UNPACKINITPARAMS *p)
{
    auto *s = static_cast<UNPACKXALFSTATE *>(state);
    if (p->psample == nullptr || p->sustainend < 0 || p->sustainstart < 0 || p->sustainstart > p->sustainend)
        return -1;
    // Above version 2 the loop is read from ploop, so a missing one is refused here, before a
    // decoder is allocated.
    if (p->platformver > 2 && p->ploopstart == nullptr)
        return -1;
    if ((s->pDecoder = new Snd::CJVXABLKDecf) == nullptr)
        return -1;
    Node(state, SFILTER_unpackxalf, DeleteDecoder<UNPACKXALFSTATE>);
    s->curframe = 0;
    s->loopstart = p->sustainstart;
    s->loopend = p->sustainend;
    s->ploop = static_cast<const uint8_t *>(p->ploopstart);
    s->platformver = p->platformver;
    s->psample = static_cast<const uint8_t *>(p->psample);
    s->totalframes = p->totalframes;
    s->startblockmet = 0;
    s->feddatabeforess = 0;
    s->sustainstart = p->sustainstart;
    s->sustainend = p->sustainend;
    s->sustainstarts1 = s->sustainstarts2 = 0.0f;
    s->samplebytes = p->samplebytes;
    s->loopbytes = p->loopbytes;
    // Feeds just the frames before the loop start; the first empty pull then moves on to ploop.
    // Versions up to 2 get their lead-in from the first unpack call instead.
    if (p->platformver > 2)
        s->pDecoder->Feed(s->psample, s->samplebytes, s->loopstart);
    p->unpackgetframe = CurFrame<UNPACKXALFSTATE>;
    return 0;
}

// The decoder is drained before a packet is fetched, so frames left over from one call come first
// in the next. When the player has nothing, the rest is silence, or out stays untouched and the
// result is 0.
int SFILTER_unpackxapf(void *node, int n, float *, float *out, int)
{
    auto *s = static_cast<UNPACKXAPFSTATE *>(node);
    SNDPKTPLAYI_freeframes(s->packetinstancehandle, s->samplechan, static_cast<int>(s->prevframesunpacked));
    s->prevframesunpacked = 0;
    int done = 0;
    while (done < n)
    {
        int got = DecodeInto(s->pDecoder, out + done, n - done);
        done += got;
        s->curframe += got;
        if (got > 0)
            continue;
        int frames = 0, flag = 0, size = 0;
        const uint8_t *data = NextPacket(s->packetinstancehandle, s->samplechan, &frames, &flag, &size);
        if (frames <= 0)
        {
            if (done > 0)
                Zero(out, done, n);
            break;
        }
        if (data == nullptr)
            continue;
        // The history has to be in place before Feed. A packet under 4 bytes sets none and is left
        // with no bytes to decode; from version 3 on, the decoder's own history runs on from
        // packet to packet.
        if (s->platformver < 3)
        {
            // Older packets lead with the decoder's history, most recent sample first.
            if (size >= 4)
                s->pDecoder->SetState(Snd::XAFSTATE{static_cast<float>(static_cast<int16_t>(Snd::BeRead16(data))),
                                                    static_cast<float>(static_cast<int16_t>(Snd::BeRead16(data + 2)))});
            // data moves first because At clamps with the size that still includes these 4 bytes.
            data = At(data, size, 4);
            size = BytesAfter(size, 4);
        }
        s->pDecoder->Feed(data, size, frames);
        s->curframe = 0;
    }
    s->prevframesunpacked = static_cast<uint32_t>(done);
    return done;
}

int SFILTER_unpackxapfinit(void *state, UNPACKINITPARAMS *p)
{
    auto *s = static_cast<UNPACKXAPFSTATE *>(state);
    if ((s->pDecoder = new Snd::CJVXABLKDecf) == nullptr)
        return -1;
    Node(state, SFILTER_unpackxapf, DeleteDecoder<UNPACKXAPFSTATE>);
    s->psample = nullptr;
    s->totalframes = 0;
    s->curframe = 0;
    s->platformver = p->platformver;
    s->packetinstancehandle = PacketHandle(p->voice);
    s->prevframesunpacked = 0;
    s->samplechan = static_cast<uint8_t>(SNDDRV_getsamplechan(p->voice));
    p->unpackgetframe = nullptr;
    return 0;
}

// ---- Parlix ----

const Snd::PXFSTATE kPxWholeInit = {0, 0, 1};

// An empty pull marks the sample as finished, so the next call returns -1; this one still returns
// 1 with a buffer of silence.
int SFILTER_unpackpxf(void *node, int n, float *, float *out, int)
{
    auto *s = static_cast<UNPACKPXFSTATE *>(node);
    if (s->curframe >= s->totalframes)
        return -1;
    int got = DecodeInto(s->pDecoder, out, n);
    s->curframe += got;
    if (got == 0)
        s->curframe = s->totalframes;
    Zero(out, got, n);
    return 1;
}

// Puts each decoder in the whole-init state before any data is fed. A null result makes the init
// functions return -1.
Snd::CPXBLKDecf *NewPx()
{
    Snd::CPXBLKDecf *d = new Snd::CPXBLKDecf;
    if (d != nullptr)
        d->SetState(kPxWholeInit);
    return d;
}

int SFILTER_unpackpxfinit(void *state, UNPACKINITPARAMS *p)
{
    auto *s = static_cast<UNPACKPXFSTATE *>(state);
    if (p->psample == nullptr || (s->pDecoder = NewPx()) == nullptr)
        return -1;
    Node(state, SFILTER_unpackpxf, DeleteDecoder<UNPACKPXFSTATE>);
    s->totalframes = p->totalframes > 0 ? p->totalframes : 0;
    s->curframe = 0;
    s->platformver = p->platformver;
    // Above platform version 2 the decoder runs as codec version 1, otherwise as 0; the packet
    // unpacker chooses by the same rule.
    s->pDecoder->SetCodecVersion(p->platformver > 2 ? 1 : 0);
    s->pDecoder->Feed(p->psample, p->samplebytes, s->totalframes);
    p->unpackgetframe = CurFrame<UNPACKPXFSTATE>;
    return 0;
}

int SFILTER_unpackpxlf(void *node, int n, float *, float *out, int)
{
    auto *s = static_cast<UNPACKPXLFSTATE *>(node);
    // The loop is a stream of its own, so the decoder returns to the whole-init state before each
    // feed and does not go on from the state that the lead-in or the last pass left.
    PullLooped(s, out, n, [s] {
        s->curframe = s->loopstart;
        s->pDecoder->SetState(kPxWholeInit);
        s->pDecoder->Feed(s->ploop, s->loopbytes, s->loopend - s->loopstart + 1);
    });
    return 1;
}

int SFILTER_unpackpxlfinit(void *state, UNPACKINITPARAMS *p)
{
    auto *s = static_cast<UNPACKPXLFSTATE *>(state);
    // These tests also guarantee that the loop's frame count, loopend - loopstart + 1, is at least
    // 1.
    if (p->psample == nullptr || p->ploopstart == nullptr || p->sustainstart < 0 || p->sustainstart > p->sustainend)
        return -1;
    if ((s->pDecoder = NewPx()) == nullptr)
        return -1;
    Node(state, SFILTER_unpackpxlf, DeleteDecoder<UNPACKPXLFSTATE>);
    s->curframe = 0;
    s->loopstart = p->sustainstart;
    s->loopend = p->sustainend;
    s->ploop = static_cast<const uint8_t *>(p->ploopstart);
    s->loopbytes = p->loopbytes;
    // Feeds the frames up to but not including the loop start. A start of 0 feeds none, and the
    // first empty pull brings in the loop.
    s->pDecoder->Feed(p->psample, p->samplebytes, s->loopstart);
    p->unpackgetframe = CurFrame<UNPACKPXLFSTATE>;
    return 0;
}

int SFILTER_unpackpxpf(void *node, int n, float *, float *out, int)
{
    auto *s = static_cast<UNPACKPXPFSTATE *>(node);
    SNDPKTPLAYI_freeframes(s->packetinstancehandle, s->samplechan, static_cast<int>(s->prevframesunpacked));
    s->prevframesunpacked = 0;
    int done = 0;
    while (done < n)
    {
        int got = DecodeInto(s->pDecoder, out + done, n - done);
        done += got;
        // The count is cut to 16 bits and wraps at 65536; the unpacking itself goes by what the
        // decoder returns and does not read it.
        s->curframe = static_cast<uint16_t>(s->curframe + got);
        if (got > 0)
            continue;
        int frames = 0, flag = 0, size = 0;
        const uint8_t *data = NextPacket(s->packetinstancehandle, s->samplechan, &frames, &flag, &size);
        if (frames <= 0)
        {
            s->totalframes = 0;
            if (done > 0)
                Zero(out, done, n);
            break;
        }
        if (data == nullptr)
            continue;
        // The state is read once the old packet has run out and written back before Feed, so
        // whatever is kept carries over from packet to packet.
        Snd::PXFSTATE st = s->pDecoder->GetState();
        if (s->platformver > 2)
        {
            s->pDecoder->SetCodecVersion(1);
            // A nonzero flag continues from the running state; zero restarts the decoder but keeps
            // shiftreg.
            if (flag)
                st.doWholeInit = 0;
            else
                st = Snd::PXFSTATE{st.shiftreg, 0, 1};
        }
        else
        {
            s->pDecoder->SetCodecVersion(0);
            // Here the other fields are kept either way, and flag decides just the whole init.
            st.doWholeInit = flag == 0 ? 1 : 0;
        }
        s->pDecoder->SetState(st);
        s->psample = data;
        s->totalframes = frames;
        s->curframe = 0;
        // The packet's first byte is not passed to the decoder: 100 bytes feed 99 from data + 1,
        // and an empty packet feeds none.
        s->pDecoder->Feed(At(data, size, 1), BytesAfter(size, 1), frames);
    }
    s->prevframesunpacked = static_cast<uint32_t>(done);
    return done;
}

int SFILTER_unpackpxpfinit(void *state, UNPACKINITPARAMS *p)
{
    auto *s = static_cast<UNPACKPXPFSTATE *>(state);
    if ((s->pDecoder = NewPx()) == nullptr)
        return -1;
    Node(state, SFILTER_unpackpxpf, DeleteDecoder<UNPACKPXPFSTATE>);
    s->psample = nullptr;
    s->totalframes = 0;
    s->packetinstancehandle = PacketHandle(p->voice);
    s->prevframesunpacked = 0;
    s->curframe = 0;
    s->platformver = p->platformver;
    s->samplechan = static_cast<uint8_t>(SNDDRV_getsamplechan(p->voice));
    p->unpackgetframe = nullptr;
    return 0;
}

// size must be that of the state type that fn casts its memory to, because fn writes that type's
// fields without knowing how much room it was given.
void Register(int type, int kind, UNPACKINITFN fn, int size)
{
    sndmix.filterunpackinit[type][kind] = fn;
    sndmix.filterunpacksize[type][kind] = size;
}
} // namespace

void MIXI_initunpack16()
{
    Register(UNPACKTYPE_16BIT, UNPACKKIND_ONESHOT, SFILTER_unpackfinit, sizeof(UNPACKFSTATE));
    Register(UNPACKTYPE_16BIT, UNPACKKIND_LOOP, SFILTER_unpacklfinit, sizeof(UNPACKLFSTATE));
    Register(UNPACKTYPE_16BIT, UNPACKKIND_PACKETS, SFILTER_unpackpfinit, sizeof(UNPACKPFSTATE));
}

void MIXI_initunpackxa()
{
    Register(UNPACKTYPE_JVXA, UNPACKKIND_ONESHOT, SFILTER_unpackxafinit, sizeof(UNPACKXAFSTATE));
    Register(UNPACKTYPE_JVXA, UNPACKKIND_LOOP, SFILTER_unpackxalfinit, sizeof(UNPACKXALFSTATE));
    Register(UNPACKTYPE_JVXA, UNPACKKIND_PACKETS, SFILTER_unpackxapfinit, sizeof(UNPACKXAPFSTATE));
}

// Both Parlix variants share one set of unpackers.
void MIXI_initunpackpx()
{
    // The init functions are not told which of the two types they serve; the codec version comes
    // from the platform version.
    for (int type : {UNPACKTYPE_PX10, UNPACKTYPE_PX5})
    {
        Register(type, UNPACKKIND_ONESHOT, SFILTER_unpackpxfinit, sizeof(UNPACKPXFSTATE));
        Register(type, UNPACKKIND_LOOP, SFILTER_unpackpxlfinit, sizeof(UNPACKPXLFSTATE));
        Register(type, UNPACKKIND_PACKETS, SFILTER_unpackpxpfinit, sizeof(UNPACKPXPFSTATE));
    }
}
