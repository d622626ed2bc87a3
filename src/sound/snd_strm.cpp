// Sound streams: creation, requests, the main-thread service, chunk parsing, the packet player's
// callbacks, faders and the controls.
#include "sound/snd_strm.h"

#include "data/tern_stream.h"
#include "sound/snd_bank.h"
#include "sound/snd_be.h"
#include "sound/snd_drv_mix.h"

#include <cmath>
#include <cstring>

// The table of live streams, changed under the library lock. A stream's slot is its public handle
// and also the low byte of its request handles. Create fills a slot as its last step under the
// lock, destroy empties it, and whether the table is empty decides when the service client is
// added or removed.
SNDSTREAMSTATE sndss;

namespace Snd
{
// Stream channel i of an n-channel stream; 3 and 5 channels have no layout (-1).
const int8_t gVoiceIndexToChannelLut[7][6] = {
    {-1, -1, -1, -1, -1, -1},
    {CHANNEL_CENTER, -1, -1, -1, -1, -1},
    {CHANNEL_LEFT, CHANNEL_RIGHT, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1},
    {CHANNEL_LEFT, CHANNEL_RIGHT, CHANNEL_LEFTSURROUND, CHANNEL_RIGHTSURROUND, -1, -1},
    {-1, -1, -1, -1, -1, -1},
    {CHANNEL_LEFT, CHANNEL_CENTER, CHANNEL_RIGHT, CHANNEL_LEFTSURROUND, CHANNEL_RIGHTSURROUND, CHANNEL_LFE},
};
} // namespace Snd

namespace
{
// The spread of a stream given one azimuth, high bytes, by channel count.
const uint8_t kSpread[7][6] = {
    {0}, {0}, {224, 32}, {0}, {224, 32, 160, 96}, {0}, {224, 0, 32, 160, 96, 0},
};

// A full circle is 65536 units, so narrowing to 16 bits wraps the angle: 90 degrees is 16384, and
// -90 becomes 49152, the same as 270.
const float kUnitsPerDegree = 65536.0f / 360.0f;

// Tells ServeStream how to go on: PARSE_MORE costs no budget, PARSE_DATA costs one packet even
// when the chunk was dropped, and PARSE_HEADER ends the pass.
enum ParseResult
{
    PARSE_MORE = 0,
    PARSE_DATA = 1,
    PARSE_HEADER = 2,
};

// Rounds up to a multiple of 8: 13 gives 16, 16 stays 16.
size_t Align8(size_t n)
{
    return (n + 7) & ~size_t(7);
}

int Streams()
{
    int n = sndgs.sso.set.maxstreams;
    return n > SNDSTRM_MAXSTREAMS ? SNDSTRM_MAXSTREAMS : n;
}

uint32_t TypeOf(const STREAMCHUNKHDR *chunk)
{
    return Snd::BeRead32(&chunk->type);
}

// The size is taken in the machine's own byte order, unlike the type and the payload, and its top
// byte is masked off. It includes the 8 header bytes, which callers subtract.
int ChunkSize(const STREAMCHUNKHDR *chunk)
{
    uint32_t size;
    memcpy(&size, &chunk->size, 4);
    return static_cast<int>(size & 0xFFFFFF);
}

// The cast relies on the node lying at the very start of the request. A null node gives a null
// request, which is how Head reports an empty queue.
SNDSTREAMREQUEST *Req(SNDLINKNODE *n)
{
    return reinterpret_cast<SNDSTREAMREQUEST *>(n);
}

SNDSTREAMREQUEST *Head(SNDSTREAMCHANNEL *s)
{
    return Req(s->allocatedrequests.phead);
}

// Puts the request back for reuse. parsingrequest is cleared with it, or later data chunks would
// be counted on a recycled request; the next header then starts again at the queue's head.
void FinishRequest(SNDSTREAMCHANNEL *s, SNDSTREAMREQUEST *r)
{
    SNDLINKI_remove(&s->allocatedrequests, &r->node);
    SNDLINKI_push(&s->freerequests, &r->node);
    if (s->parsingrequest == r)
        s->parsingrequest = nullptr;
}

// The source channel state of stream channel i.
int SourceOf(int channels, int i)
{
    // The range check also guards the table index, so a stream with no format yet (0 channels)
    // gives -1.
    if (channels < 1 || channels > 6 || i < 0 || i >= channels)
        return -1;
    return Snd::gVoiceIndexToChannelLut[channels][i];
}

// The stream channel of a source channel, -1 when the layout has none.
int StreamChannelOf(int channels, int source)
{
    // In a 6-channel stream the right channel is found at 2; in stereo the centre channel gives
    // -1.
    for (int i = 0; i < channels && i < 6; ++i)
        if (SourceOf(channels, i) == source)
            return i;
    return -1;
}

// The master voice of the playing sound, -1 when none.
int Master(const SNDSTREAMCHANNEL *s)
{
    return s->shandle >= 0 ? SNDVOICEI_get(s->shandle) : -1;
}

// The voice that plays stream channel i, or -1 when nothing plays or the sound has fewer channels.
// Callers take -1 as nothing to do, so settings can be changed at any time.
int VoiceOf(const SNDSTREAMCHANNEL *s, int i)
{
    int m = Master(s);
    if (m < 0 || i < 0 || i >= sndgs.chan[m].numchan)
        return -1;
    return sndgs.chan[m].voices[i];
}

// Both calls get only the voice number, so the level must be stored in the channel before them.
void SendVol(int voice, float vol)
{
    CHANPUB &c = sndgs.chan[voice];
    c.programmedVol = vol;
    iSNDcalcvol(voice);
    Snd::Hal::SetVol(voice);
}

// The table holds high bytes, hence the shift: an entry of 64 becomes 16384, a quarter turn. n
// must be at least 1, as the row is n - 1.
uint16_t DefaultAzimuth(int n, int i)
{
    return static_cast<uint16_t>(gAzimuthFoldDownLut[Snd::gFoldDownTarget][n - 1][i] << 8);
}

// Uses the azimuth set for the voice's source channel, or the default layout when it is unset or
// the channel count has no layout.
void PlaceVoice(SNDSTREAMCHANNEL *s, int i)
{
    int n = s->cursf.channels;
    int w = VoiceOf(s, i);
    int src = SourceOf(n, i);
    if (w < 0)
        return;
    uint16_t az;
    const StreamSourceChannelState *st = src >= 0 ? &s->sourceChannelState[src] : nullptr;
    if (st != nullptr && st->azimuth != SNDSTRM_AZIMUTHUNSET)
    {
        long units = std::lround(st->azimuth * kUnitsPerDegree);
        // An angle given to the whole stream is its middle, and the channels are spread around it.
        // Stereo at 90 degrees: left is 16384 + 57344, which wraps to 8192 (45 degrees), right is
        // 16384 + 8192 = 24576 (135 degrees). A direct angle belongs to one channel and is used as
        // it is.
        if (!st->isDirect)
            units += kSpread[n][i] << 8;
        az = static_cast<uint16_t>(units);
    }
    else
    {
        az = DefaultAzimuth(n, i);
    }
    sndgs.chan[w].azimuth = az;
    Snd::Hal::SetPan(w);
}

// Starts the player with the current format, then applies the settings kept in the stream, since
// they must carry over to the voices of each new start. If the start gives no sound, VoiceOf
// returns -1 and the loops change nothing.
void StartStream(SNDSTREAMCHANNEL *s)
{
    s->shandle = SNDPKTPLAY_start(s->packetinstancehandle, &s->cursf, &s->cursa, &s->po);
    // The player owns the time-stretch data while it plays.
    s->state = 1;
    int n = s->cursf.channels;
    for (int i = 0; i < n; ++i)
    {
        int w = VoiceOf(s, i);
        if (w < 0)
            continue;
        CHANPUB &c = sndgs.chan[w];
        for (int b = 0; b < Snd::gMaxFxBuses && c.pFxVolume != nullptr; ++b)
            c.pFxVolume[b].fxLevel = s->pFxVolume[b];
        // A channel count without a layout has no stored volume to look up, so the voice's own
        // level is sent again.
        int src = SourceOf(n, i);
        SendVol(w, src >= 0 ? s->sourceChannelState[src].vol : c.programmedVol);
    }
    // Until SNDSTRM_setazimuth is first called, the placement made by the player's start is left
    // alone.
    if (!s->useOldAzimuthBehaviour)
        for (int i = 0; i < n; ++i)
            PlaceVoice(s, i);
    if (s->filter != nullptr && s->shandle >= 0)
        SNDCTRL_filteradd(s->shandle, s->filter);
}

// Clears the pointers as it frees, so a second call finds nothing to free. It is used on newsa
// only: once a format is adopted its blocks belong to cursa, and the pointers in newsa are wiped
// so that they can't be freed here while they play.
void FreeStretch(SNDSAMPLEATTR &sa)
{
    for (int c = 0; c < 6; ++c)
    {
        SNDMEMI_free(sa.ptsdata[c]);
        sa.ptsdata[c] = nullptr;
        sa.tsdatasize[c] = 0;
    }
}

bool HasStretch(const SNDSAMPLEATTR &sa)
{
    for (void *p : sa.ptsdata)
        if (p)
            return true;
    return false;
}

// Ends a request whose chunk was bad: the data it already submitted still plays.
void FailRequest(SNDSTREAMCHANNEL *s, SNDSTREAMREQUEST *r)
{
    // The total is cut to what was already submitted, so FramesCallback ends the request once that
    // has played: 1000 frames played and 500 outstanding give a total of 1500. With nothing
    // outstanding the head ends at once; a request further back stays until the queue reaches it.
    r->failed = 1;
    r->totalframes = static_cast<int32_t>(r->currentframe + r->outstandingframes);
    if (r->outstandingframes == 0 && Head(s) == r)
        FinishRequest(s, r);
}

int ParseHeader(SNDSTREAMCHANNEL *s, STREAMCHUNKHDR *chunk)
{
    // Each header opens the next request in queue order: the one behind the request being parsed,
    // or the head when none is. This is why Queue must append requests in the order their data
    // arrives.
    SNDSTREAMREQUEST *r = s->parsingrequest ? Req(s->parsingrequest->node.pnext) : Head(s);
    // No request is waiting for this header, so it is dropped, and parsingrequest stays as it was.
    if (r == nullptr)
    {
        STREAM_release(s->streamhandle, chunk);
        return PARSE_HEADER;
    }
    s->parsingrequest = r;
    // A pending format's attributes are replaced.
    FreeStretch(s->newsa);
    SNDSAMPLEDESC desc;
    auto *payload = reinterpret_cast<TAGGEDPATCH *>(reinterpret_cast<uint8_t *>(chunk) + 8);
    int size = ChunkSize(chunk) - 8;
    // The parser gets the payload size without the 8 header bytes; a chunk with nothing behind
    // them is refused without being parsed.
    int result = size > 0 ? SNDI_patchtohdr(payload, payload, &s->newsf, &s->newsa, &desc, &r->isgeneric,
                                            static_cast<uint32_t>(size))
                          : SNDERR_INVDATAFORMAT;
    if (result < 0)
    {
        // With newsf zeroed its channel count is 0, so ParseData drops the data chunks that follow
        // the bad header.
        memset(&s->newsf, 0, sizeof(s->newsf));
        FreeStretch(s->newsa);
        STREAM_release(s->streamhandle, chunk);
        FailRequest(s, r);
        return PARSE_HEADER;
    }
    r->totalframes = desc.totalframes;
    // The first packet after a header is submitted with continuation 0, the later ones with 1.
    // SNDSTRM_requeststatus also reads 0 as not started.
    r->continuation = 0;
    SNDIPATCHHEADER ud = {};
    // Closes the gaps: user data in slots 0 and 2 is handed over as entries 0 and 1.
    for (int i = 0; i < 4; ++i)
        if (s->newsa.puserdata[i])
        {
            ud.puserdata[ud.numuserdata] = s->newsa.puserdata[i];
            ud.userdatasize[ud.numuserdata] = s->newsa.userdatasize[i];
            ud.numuserdata = static_cast<int8_t>(ud.numuserdata + 1);
        }
    SNDBANKI_userdatacallback(&ud, -1, SNDUSERDATA_STREAMHEADER, r->sndrequesthandle);
    // These pointers belong to this header alone. Left in place they would make the comparison
    // below see a new format each time, and would be copied into cursa after the chunk is gone.
    memset(s->newsa.puserdata, 0, sizeof(s->newsa.puserdata));
    memset(s->newsa.userdatasize, 0, sizeof(s->newsa.userdatasize));
    STREAM_release(s->streamhandle, chunk);
    r->avgdatarate = SNDSTRMI_calcdatarate(&s->newsf);
    // An unchanged format lets the request run on in the playing sound with no restart.
    // Time-stretch data always counts as a change, since it was made for this header and a new
    // start must hand it to the player.
    bool differs = memcmp(&s->newsf, &s->cursf, sizeof(s->newsf)) != 0 ||
                   memcmp(&s->newsa, &s->cursa, sizeof(s->newsa)) != 0 || HasStretch(s->newsa);
    if (differs)
    {
        // A format is already in use, so the new one waits in newsf and newsa. In state 2
        // ServeStream takes no more chunks until the old frames have played, so nothing can
        // overwrite the waiting format.
        if (s->cursf.channels != 0)
        {
            s->state = 2;
            return PARSE_HEADER;
        }
        s->cursf = s->newsf;
        s->cursa = s->newsa;
        // The blocks now belong to cursa; without this the next header's FreeStretch would free
        // them during play.
        memset(s->newsa.ptsdata, 0, sizeof(s->newsa.ptsdata));
    }
    if (s->state != 1)
        StartStream(s);
    return PARSE_HEADER;
}

int ParseData(SNDSTREAMCHANNEL *s, STREAMCHUNKHDR *chunk)
{
    // The payload is a 4-byte frame count, one 4-byte offset per channel, then the samples the
    // offsets count from. The chunk is either released here or kept in the map until the player
    // gives its samples back.
    SNDSTREAMREQUEST *r = s->parsingrequest;
    int size = ChunkSize(chunk) - 8;
    const uint8_t *payload = reinterpret_cast<const uint8_t *>(chunk) + 8;
    int n = s->newsf.channels;
    // Data without a good header is dropped.
    if (r == nullptr || r->failed || n < 1 || n > SNDSYS_MAXCHANNELS)
    {
        STREAM_release(s->streamhandle, chunk);
        return PARSE_DATA;
    }
    // 12 bytes for stereo. The size is checked before the count and the offsets are read.
    int table = 4 + 4 * n;
    if (size < table)
    {
        STREAM_release(s->streamhandle, chunk);
        FailRequest(s, r);
        return PARSE_DATA;
    }
    // The top bit is not part of the count: 0x80000400 means 1024 frames.
    uint32_t frames = Snd::BeRead32(payload) & 0x7FFFFFFF;
    if (frames == 0)
    {
        STREAM_release(s->streamhandle, chunk);
        return PARSE_DATA;
    }
    SNDPACKET pkt = {};
    pkt.ssf = s->newsf;
    pkt.numframes = frames;
    pkt.continuation = r->continuation;
    // Every channel's samples (16-bit frames) must lie within the chunk.
    const int64_t room = size - table;
    for (int c = 0; c < n; ++c)
    {
        uint32_t off = Snd::BeRead32(payload + 4 + 4 * c);
        // The sum is made in 64 bits so that a huge offset can't wrap round to a small one. With
        // 1024 frames and 4096 bytes of samples, an offset of 2048 just fits and 2049 is refused.
        if (int64_t(off) + int64_t(frames) * 2 > room)
        {
            STREAM_release(s->streamhandle, chunk);
            FailRequest(s, r);
            return PARSE_DATA;
        }
        pkt.psamples[c] = const_cast<uint8_t *>(payload + table + off);
    }
    pkt.sizeofsamples = static_cast<int32_t>(frames * 2);
    // The slot is found before the submit: a packet accepted without one would leave its chunk
    // with no record to release it by.
    SNDSTREAMPACKETMAP *slot = nullptr;
    for (int i = 0; i < s->mapsize && slot == nullptr; ++i)
        if (s->map[i].chunk == nullptr)
            slot = &s->map[i];
    int h = slot ? SNDPKTPLAY_submit(s->packetinstancehandle, &pkt) : -13;
    if (h < 0)
    {
        // No room after all: the chunk goes back and its request ends.
        STREAM_release(s->streamhandle, chunk);
        FailRequest(s, r);
        return PARSE_DATA;
    }
    // The first channel's sample pointer is the key by which ReleaseCallback finds the chunk
    // again.
    slot->data = pkt.psamples[0];
    slot->chunk = chunk;
    // Counts frames submitted but not yet reported as played; FramesCallback takes them off again.
    r->outstandingframes += frames;
    r->continuation = 1;
    return PARSE_DATA;
}

// An unknown chunk type is released and costs no budget, so it doesn't delay the data behind it.
int ParseChunk(SNDSTREAMCHANNEL *s, STREAMCHUNKHDR *chunk)
{
    uint32_t type = TypeOf(chunk);
    if (type == SNDSTRM_DATATYPE)
        return ParseData(s, chunk);
    if (type == SNDSTRM_HEADERTYPE)
        return ParseHeader(s, chunk);
    STREAM_release(s->streamhandle, chunk);
    return PARSE_MORE;
}

// Tells whether the request being parsed must still wait for its hold time. Without a parsed
// header, or with a data rate of 0, buffered time can't be worked out and nothing is held. A
// negative hold lasts until SNDSTRM_modifyhold changes it.
bool IsHeld(SNDSTREAMCHANNEL *s)
{
    SNDSTREAMREQUEST *r = s->parsingrequest;
    if (r == nullptr || r->avgdatarate == 0)
        return false;
    if (r->holdtime < 0)
        return true;
    if (r->holdtime == 0)
        return false;
    int64_t table = STREAM_gettable(s->streamhandle);
    table = table > 4000000 ? 4000000 : table;
    // At 192000 bytes a second, 96000 waiting bytes are 500 ms: a hold of 400 ends, one of 600
    // goes on. Stream state 2 ends it early, as does state 0 once no free request is left.
    int64_t ms = table * 1000 / r->avgdatarate;
    int st = STREAM_state(s->streamhandle);
    if (ms < r->holdtime && st != 2 && (s->freerequests.items > 0 || st != 0))
        return true;
    // The hold is over for good, so a later dip in the buffer doesn't stop the request again.
    r->holdtime = 0;
    return false;
}

void ServeStream(SNDSTREAMCHANNEL *s)
{
    int p = s->packetinstancehandle;
    // A format change is finished only when the last old frame has played. The player is stopped
    // before cursf and cursa are replaced, and the stretch pointers move to cursa as they do for a
    // first format.
    if (s->state == 2)
    {
        if (SNDPKTPLAY_framesoutstanding(p) != 0)
            return;
        SNDPKTPLAY_stop(p);
        s->shandle = -1;
        s->cursf = s->newsf;
        s->cursa = s->newsa;
        memset(s->newsa.ptsdata, 0, sizeof(s->newsa.ptsdata));
        StartStream(s);
    }
    if (IsHeld(s))
    {
        // Held with its file read to the end and not a millisecond of it in hand: its owner waits
        // for time buffered that will never come, so it ends as a bad chunk would end it.
        SNDSTREAMREQUEST *r = s->parsingrequest;
        if (STREAM_state(s->streamhandle) == STREAM_IDLE && r->outstandingframes == 0 &&
            int64_t(STREAM_gettable(s->streamhandle)) * 1000 / r->avgdatarate == 0)
            FailRequest(s, r);
        return;
    }
    // While playing, no more packets are taken than the player has room for. Before the first
    // start there is no sound to fill, and the 8 only limits how many stray data chunks one pass
    // drops.
    int budget = s->state == 1 ? SNDPKTPLAY_submitspace(p) : 8;
    while (budget > 0)
    {
        STREAMCHUNKHDR *chunk = STREAM_get(s->streamhandle);
        if (chunk == nullptr)
            break;
        int r = ParseChunk(s, chunk);
        // A header may have started the player, asked for a format change or opened a request with
        // a hold, so state, space and hold must all be looked at again in the next pass.
        if (r == PARSE_HEADER)
            break;
        if (r == PARSE_DATA)
            --budget;
    }
}

// ---- the packet player's callbacks (sound thread, lock held) ----

void FramesCallback(int, int frames, void *data)
{
    // Shares out the played frames from the head of the queue on. With 500 frames, a head that
    // needs its last 300 finishes and the next request gets 200.
    auto *s = static_cast<SNDSTREAMCHANNEL *>(data);
    uint32_t n = static_cast<uint32_t>(frames);
    for (int rounds = 0; n > 0; ++rounds)
    {
        SNDSTREAMREQUEST *r = Head(s);
        if (r == nullptr)
            return;
        // Bounds the time spent in the callback: after 200 finished requests one more is ended and
        // the remaining frames are dropped.
        if (rounds >= 200)
        {
            FinishRequest(s, r);
            return;
        }
        uint32_t take = n < r->outstandingframes ? n : r->outstandingframes;
        r->currentframe += take;
        r->outstandingframes -= take;
        n -= take;
        // A total of 0 or less can't be reached by counting. A request that failed before any data
        // has such a total, and the next branch ends it.
        if (r->totalframes > 0 && r->currentframe >= static_cast<uint32_t>(r->totalframes))
            FinishRequest(s, r);
        else if (r->failed && r->outstandingframes == 0)
            FinishRequest(s, r);
        else
            return;
    }
}

void ReleaseCallback(void *data, void *client)
{
    auto *s = static_cast<SNDSTREAMCHANNEL *>(client);
    // Matches the sample pointer stored by ParseData. The entry is emptied before the chunk goes
    // back, so its slot is free for the next packet; a pointer not in the map is ignored.
    for (int i = 0; i < s->mapsize; ++i)
        if (s->map[i].chunk != nullptr && s->map[i].data == data)
        {
            STREAMCHUNKHDR *chunk = s->map[i].chunk;
            s->map[i] = SNDSTREAMPACKETMAP{};
            STREAM_release(s->streamhandle, chunk);
            return;
        }
}

// One step of a source channel's fade. The level is stored even when no voice plays the channel,
// so StartStream picks it up later.
void StreamFaderTick(void *data)
{
    auto *st = static_cast<StreamSourceChannelState *>(data);
    StreamFader &f = st->fader;
    st->vol += f.incrementPerUpdate;
    // The sign of the step decides which side of the target counts as arrived, and the last step
    // is snapped to it: from 1.0 to 0.5 in steps of -0.2 the levels are 0.8, 0.6, 0.5.
    if (f.incrementPerUpdate > 0.0f ? st->vol >= f.targetVol : st->vol <= f.targetVol)
    {
        st->vol = f.targetVol;
        f.incrementPerUpdate = 0.0f;
    }
    SNDSTREAMCHANNEL *s = st->stream;
    int w = VoiceOf(s, StreamChannelOf(s->cursf.channels, st->sourceChannel));
    if (w >= 0)
        SendVol(w, st->vol);
    if (f.incrementPerUpdate == 0.0f && f.linked)
    {
        f.linked = false;
        SNDSYSI_removetimerclient(&f.variableTimerClient);
    }
}

// Stops a fade where it stands. The linked flag mirrors membership of the timer list, so a client
// is not removed twice. Callers hold the lock.
void Unlink(StreamSourceChannelState &st)
{
    if (st.fader.linked)
    {
        st.fader.linked = false;
        SNDSYSI_removetimerclient(&st.fader.variableTimerClient);
    }
    st.fader.incrementPerUpdate = 0.0f;
}

// Set as the library's streamrestore hook while at least one stream exists.
int DestroyAll()
{
    for (int s = 0; s < SNDSTRM_MAXSTREAMS; ++s)
        if (sndss.pssc[s])
            SNDSTRM_destroy(s);
    return 0;
}

// Builds the stream inside the caller's block: channel state, effect levels, requests, chunk map,
// the player's memory and, without a tap, the stream buffer. The caller must keep the block until
// SNDSTRM_destroy. A null tap means the stream makes a streaming object of its own.
int Create(TAPSTRUCTtag *tap, SNDPLAYOPTS *opts, int numrequests, int packets, void *mem, int memsize)
{
    if (mem == nullptr || reinterpret_cast<uintptr_t>(mem) % 8 != 0 || numrequests < 1 || packets < 2 ||
        memsize < SNDSTRM_overheadtap(numrequests, packets))
        return SNDERR_INVPARAM;
    SNDSYS_entercritical();
    int index = -1;
    for (int i = 0; i < Streams() && index < 0; ++i)
        if (sndss.pssc[i] == nullptr)
            index = i;
    if (index < 0)
    {
        SNDSYS_leavecritical();
        return SNDERR_NOVOICEORMEM;
    }
    auto *base = static_cast<uint8_t *>(mem);
    auto *s = reinterpret_cast<SNDSTREAMCHANNEL *>(base);
    memset(s, 0, sizeof(*s));
    size_t at = Align8(sizeof(SNDSTREAMCHANNEL));
    s->pFxVolume = reinterpret_cast<float *>(base + at);
    at += Align8(sizeof(float) * static_cast<size_t>(Snd::gMaxFxBuses));
    auto *requests = reinterpret_cast<SNDSTREAMREQUEST *>(base + at);
    at += sizeof(SNDSTREAMREQUEST) * static_cast<size_t>(numrequests);
    s->map = reinterpret_cast<SNDSTREAMPACKETMAP *>(base + at);
    s->mapsize = packets;
    at += sizeof(SNDSTREAMPACKETMAP) * static_cast<size_t>(packets);
    at = Align8(at);
    memset(s->map, 0, sizeof(SNDSTREAMPACKETMAP) * static_cast<size_t>(packets));
    SNDLINKI_init(&s->allocatedrequests);
    SNDLINKI_init(&s->freerequests);
    for (int i = 0; i < numrequests; ++i)
    {
        memset(&requests[i], 0, sizeof(requests[i]));
        SNDLINKI_push(&s->freerequests, &requests[i].node);
    }
    int pktsize = SNDPKTPLAY_overhead(packets);
    // The stream is passed as client data, so it reaches both callbacks as their last argument.
    int p = SNDPKTPLAY_create(ReleaseCallback, FramesCallback, s, base + at, pktsize);
    if (p < 0)
    {
        SNDSYS_leavecritical();
        return p;
    }
    s->packetinstancehandle = p;
    at = Align8(at + static_cast<size_t>(pktsize));
    if (tap != nullptr)
    {
        s->streamhandle = tap;
        s->fromtap = 1;
    }
    else
    {
        // All that is left of the block becomes the stream buffer. If that fails, only the player
        // has to be undone, since the slot is not filled yet.
        int rest = memsize - static_cast<int>(at);
        s->streamhandle = rest > 0 ? STREAM_create(numrequests + 2, 1, 1, base + at, rest) : nullptr;
        if (s->streamhandle == nullptr)
        {
            SNDPKTPLAY_destroy(p);
            SNDSYS_leavecritical();
            return SNDERR_NOVOICEORMEM;
        }
    }
    s->index = static_cast<uint8_t>(index);
    s->lastsndrequesthandle = 0;
    s->shandle = -1;
    s->po = *opts;
    for (int b = 0; b < Snd::gMaxFxBuses; ++b)
        s->pFxVolume[b] = opts->fxlevel0 / 127.0f;
    // Kept by source channel, not by stream channel, so the settings still fit when a later format
    // has another channel order. The back pointer lets a fader tick find its stream.
    for (int c = 0; c < 6; ++c)
    {
        StreamSourceChannelState &st = s->sourceChannelState[c];
        st.sourceChannel = static_cast<uint8_t>(c);
        st.isDirect = 0;
        st.vol = opts->vol / 127.0f;
        st.azimuth = SNDSTRM_AZIMUTHUNSET;
        st.stream = s;
        st.fader.variableTimerClient.pclientfn = StreamFaderTick;
        st.fader.variableTimerClient.pclientdata = &st;
    }
    s->useOldAzimuthBehaviour = 1;
    // Must be tested before the slot is filled, or the table would never look empty.
    bool first = true;
    for (SNDSTREAMCHANNEL *o : sndss.pssc)
        first = first && o == nullptr;
    if (first)
    {
        iSNDserveraddclient(SNDSTRMI_service);
        sndgs.streamrestore = DestroyAll;
    }
    sndss.pssc[index] = s;
    // Only for a stream object made here; a tap keeps the level its source has set.
    if (!s->fromtap)
        STREAM_setgreedylevel(s->streamhandle, STREAM_buffersize(s->streamhandle) / 3);
    SNDSYS_leavecritical();
    // Purge finds the stream through the table, so the slot must be filled first.
    SNDSTRM_purge(index);
    return index;
}

// Ties a request to data already queued in the streaming layer; an id of 0 means that queueing
// failed.
int Queue(int s, int holdtime, int id)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (id == 0)
        return -1;
    SNDSYS_entercritical();
    auto *r = Req(SNDLINKI_pop(&st->freerequests));
    int handle = SNDERR_INVPARAM;
    if (r != nullptr)
    {
        memset(r, 0, sizeof(*r));
        SNDLINKI_pushtail(&st->allocatedrequests, &r->node);
        // The counter moves in steps of 256 to leave the low byte for the stream: the third
        // request of stream 2 gets 768 | 2 = 770.
        st->lastsndrequesthandle += 256;
        if (st->lastsndrequesthandle < 0)
            st->lastsndrequesthandle = 0;
        r->streamrequestid = id;
        r->sndrequesthandle = st->lastsndrequesthandle | s;
        r->holdtime = holdtime;
        handle = r->sndrequesthandle;
    }
    SNDSYS_leavecritical();
    return handle;
}

bool HasFreeRequest(int s)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    return st != nullptr && st->freerequests.items > 0;
}

// Finds only requests still queued. The stream is handed back as well, so that the caller can tell
// a bad handle from a request that has already ended. Callers hold the lock.
SNDSTREAMREQUEST *FindRequest(int request, SNDSTREAMCHANNEL **stream)
{
    SNDSTREAMCHANNEL *s = request < 0 ? nullptr : SNDSTRMI_stream(request & 0xFF);
    *stream = s;
    if (s == nullptr)
        return nullptr;
    for (SNDLINKNODE *n = s->allocatedrequests.phead; n != nullptr; n = n->pnext)
        if (Req(n)->sndrequesthandle == request)
            return Req(n);
    return nullptr;
}

// Rounds to the nearest millisecond: 22050 frames at 44100 give 500. A rate of 0, as before the
// first format, gives 0.
int MsOf(int64_t frames, int rate)
{
    return rate > 0 ? static_cast<int>(std::llround(static_cast<double>(frames) * 1000.0 / rate)) : 0;
}
} // namespace

// ---- sizes ----

int SNDSTRM_overheadtap(int numrequests, int packets)
{
    // Must cover the layout Create lays out, part by part; the last 8 bytes pay for the alignment
    // after the player's memory.
    size_t n = Align8(sizeof(SNDSTREAMCHANNEL)) + Align8(sizeof(float) * static_cast<size_t>(Snd::gMaxFxBuses)) +
               sizeof(SNDSTREAMREQUEST) * static_cast<size_t>(numrequests) +
               Align8(sizeof(SNDSTREAMPACKETMAP) * static_cast<size_t>(packets)) + 8;
    return static_cast<int>(n) + SNDPKTPLAY_overhead(packets);
}

int SNDSTRM_overhead(int numrequests, int packets)
{
    // The three arguments must be those Create passes to STREAM_create.
    return SNDSTRM_overheadtap(numrequests, packets) + STREAM_overhead(numrequests + 2, 1, 1);
}

int SNDSTRMI_calcdatarate(const SNDSAMPLEFORMAT *sf)
{
    // Bytes per second, with the size of a sample in 256ths of a byte: mono at 32000 with 136/256
    // gives 17000. An unlisted format gives 0, which turns off holding and the estimate of
    // buffered time.
    int64_t cr = int64_t(sf->channels) * sf->samplerate;
    switch (sf->samplerep)
    {
        case 4:
            return static_cast<int>(cr * 51 / 256);
        case 7:
            return static_cast<int>(cr * 512 / 256);
        case 10:
            return static_cast<int>(cr * 136 / 256);
        case 22:
            return static_cast<int>(cr * 102 / 256);
        case 16:
        case 23:
            return 8 * sf->channels;
        default:
            return 0;
    }
}

SNDSTREAMCHANNEL *SNDSTRMI_stream(int s)
{
    return (s >= 0 && s < Streams()) ? sndss.pssc[s] : nullptr;
}

// ---- life ----

int SNDSTRM_create(SNDPLAYOPTS *opts, int numrequests, int packets, void *mem, int memsize)
{
    return Create(nullptr, opts, numrequests, packets, mem, memsize);
}

int SNDSTRM_createtap(TAPSTRUCTtag *source, SNDPLAYOPTS *opts, int numrequests, int packets, void *mem, int memsize)
{
    // Refused here because Create would read a null source as a wish for a stream of its own.
    if (source == nullptr)
        return SNDERR_INVPARAM;
    return Create(source, opts, numrequests, packets, mem, memsize);
}

int SNDSTRM_purge(int s)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    SNDSYS_entercritical();
    // The player gives every chunk it holds back before the streaming layer drops its work.
    if (st->shandle >= 0 || st->state != 0)
        SNDPKTPLAY_stop(st->packetinstancehandle);
    st->shandle = -1;
    // A tap's stream belongs to its source, so it is not killed here.
    if (!st->fromtap)
        STREAM_kill(st->streamhandle);
    for (int i = 0; i < st->mapsize; ++i)
        st->map[i] = SNDSTREAMPACKETMAP{};
    FreeStretch(st->newsa);
    // Requests go straight back to the free list, so their handles are no longer found.
    while (SNDLINKNODE *n = SNDLINKI_pop(&st->allocatedrequests))
        SNDLINKI_push(&st->freerequests, n);
    st->state = 0;
    st->parsingrequest = nullptr;
    // A channel count of 0 makes the next header's format be adopted at once, with no drain.
    // Volumes, azimuths, effect levels and play options survive a purge.
    memset(&st->cursf, 0, sizeof(st->cursf));
    memset(&st->newsf, 0, sizeof(st->newsf));
    memset(&st->cursa, 0, sizeof(st->cursa));
    memset(&st->newsa, 0, sizeof(st->newsa));
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_destroy(int s)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    // Runs while the slot is still filled, since purge looks the stream up by its index.
    SNDSTRM_purge(s);
    SNDSYS_entercritical();
    // The timer clients lie in the caller's memory, which may be reused after this call, so a
    // running fade must leave the timer list first.
    for (StreamSourceChannelState &c : st->sourceChannelState)
        Unlink(c);
    sndss.pssc[s] = nullptr;
    bool last = true;
    for (SNDSTREAMCHANNEL *o : sndss.pssc)
        last = last && o == nullptr;
    // The last stream takes out the service client and the hook that the first one put in.
    if (last)
    {
        iSNDserverremoveclient(SNDSTRMI_service);
        sndgs.streamrestore = nullptr;
    }
    SNDPKTPLAY_destroy(st->packetinstancehandle);
    SNDSYS_leavecritical();
    if (!st->fromtap)
        STREAM_destroy(st->streamhandle);
    return 0;
}

// Only forgets the slots: nothing is stopped, released or removed from the service.
void SNDSTRM_hostreset()
{
    memset(&sndss, 0, sizeof(sndss));
}

// ---- requests ----

int SNDSTRM_queuefile(int s, int holdtime, const char *file, int offset)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    // Checked before the file is handed to the streaming layer, or its data would arrive with no
    // request to receive it.
    if (!HasFreeRequest(s))
        return -13;
    return Queue(s, holdtime, STREAM_queuefile(st->streamhandle, file, offset, SNDSTRM_ENDTAG));
}

int SNDSTRM_queuemem(int s, int holdtime, char *base, int offset)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    if (!HasFreeRequest(s))
        return -13;
    return Queue(s, holdtime, STREAM_queuemem(st->streamhandle, base + offset, 0, SNDSTRM_ENDTAG));
}

int SNDSTRM_queuerequestid(int s, int holdtime, int id)
{
    if (SNDSTRMI_stream(s) == nullptr)
        return SNDERR_INVPARAM;
    if (!HasFreeRequest(s))
        return -13;
    // Nothing is queued here; the id is taken as given.
    return Queue(s, holdtime, id);
}

int SNDSTRM_modifyhold(int request, int holdtime)
{
    SNDSTREAMCHANNEL *s;
    SNDSYS_entercritical();
    SNDSTREAMREQUEST *r = FindRequest(request, &s);
    // A value of 0 lets a held request go at the next service pass; a request that has already
    // ended is an error.
    if (r != nullptr)
        r->holdtime = static_cast<int16_t>(holdtime);
    SNDSYS_leavecritical();
    return r != nullptr ? 0 : SNDERR_INVPARAM;
}

void SNDSTRMI_service()
{
    SNDSYS_entercritical();
    // Streams without a queued request are skipped, so their chunks stay in the streaming layer.
    for (SNDSTREAMCHANNEL *s : sndss.pssc)
        if (s != nullptr && s->allocatedrequests.items > 0)
            ServeStream(s);
    SNDSYS_leavecritical();
}

// ---- controls ----

int SNDSTRM_setvol(int s, Snd::Channel c, float vol)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr || c < Snd::CHANNEL_ALL || c > Snd::CHANNEL_LFE)
        return SNDERR_INVPARAM;
    SNDSYS_entercritical();
    // A direct volume cancels the channel's running fade, which would otherwise overwrite it at
    // the next tick. The level is stored whether or not the stream plays.
    for (int k = 0; k < 6; ++k)
        if (c == Snd::CHANNEL_ALL || k == c)
        {
            Unlink(st->sourceChannelState[k]);
            st->sourceChannelState[k].vol = vol;
        }
    int n = st->cursf.channels;
    for (int i = 0; i < n && st->shandle >= 0; ++i)
    {
        int w = VoiceOf(st, i);
        if (w < 0 || (c != Snd::CHANNEL_ALL && SourceOf(n, i) != c))
            continue;
        // Also ends a fade running on the voice itself, even when its volume already matches.
        sndgs.chan[w].fadePer100Hz = 0.0f;
        if (sndgs.chan[w].programmedVol != vol)
            SendVol(w, vol);
    }
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_autovol(int s, int ms, int vol)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    float t = vol / 127.0f;
    // Also keeps a time of 0 out of the division below.
    if (ms <= 0)
        return SNDSTRM_setvol(s, Snd::CHANNEL_ALL, t);
    SNDSYS_entercritical();
    for (StreamSourceChannelState &c : st->sourceChannelState)
    {
        Unlink(c);
        c.fader.targetVol = t;
        // The distance spread over the ticks: with a timer period of 10, a fade from 1.0 to 0.0
        // over 500 steps by -0.02, about 50 ticks. Each channel starts from its own level, so all
        // of them arrive together.
        c.fader.incrementPerUpdate = (t - c.vol) * Snd::gVariableTimerPeriod / static_cast<float>(ms);
        // A channel already at the target needs no timer.
        if (c.fader.incrementPerUpdate != 0.0f)
        {
            c.fader.linked = true;
            SNDSYSI_addtimerclient(&c.fader.variableTimerClient);
        }
    }
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_setazimuth(int s, Snd::Channel c, float degrees)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr || c < Snd::CHANNEL_ALL || c > Snd::CHANNEL_LFE)
        return SNDERR_INVPARAM;
    SNDSYS_entercritical();
    st->useOldAzimuthBehaviour = 0;
    bool unset = degrees == SNDSTRM_AZIMUTHUNSET;
    for (int k = 0; k < 6; ++k)
    {
        // An angle for all channels is spread around its middle by PlaceVoice, one for a single
        // channel is taken exactly, and unsetting a channel returns it to the default layout.
        if (c == Snd::CHANNEL_ALL)
            st->sourceChannelState[k].isDirect = 0;
        else if (k == c)
            st->sourceChannelState[k].isDirect = unset ? 0 : 1;
        else
            continue;
        st->sourceChannelState[k].azimuth = degrees;
    }
    int n = st->cursf.channels;
    for (int i = 0; i < n && st->shandle >= 0; ++i)
        if (c == Snd::CHANNEL_ALL || SourceOf(n, i) == c)
            PlaceVoice(st, i);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_pitchmult(int s, int m)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    // Limited to 0..16384 and kept in the play options, so the next start uses it too; a playing
    // sound gets it at once.
    m = m > 16384 ? 16384 : (m < 0 ? 0 : m);
    SNDSYS_entercritical();
    st->po.pitchmult = static_cast<uint16_t>(m);
    if (st->shandle >= 0)
        SNDpitchmult(st->shandle, m);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_timemult(int s, int m)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    // On the time-stretcher's scale, where 4096 is 1.0, this allows half to double.
    m = m < 2048 ? 2048 : (m > 8192 ? 8192 : m);
    SNDSYS_entercritical();
    st->po.timemult = static_cast<uint16_t>(m);
    if (st->shandle >= 0)
        SNDCTRL_timemult(st->shandle, m);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_lowpass(int s, int cutoff)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    SNDSYS_entercritical();
    // Kept for the next start, which a format change also brings about.
    st->po.lowpasscutoff = static_cast<uint16_t>(cutoff);
    if (st->shandle >= 0)
        SNDCTRL_lowpass(st->shandle, cutoff);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_drylevel(int s, int level)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    SNDSYS_entercritical();
    st->po.drylevel = static_cast<int8_t>(level);
    if (st->shandle >= 0)
        SNDCTRL_drylevel(st->shandle, level);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_fxlevel(int s, int bus, int level)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr || bus < 0 || bus >= Snd::gMaxFxBuses)
        return SNDERR_INVPARAM;
    SNDSYS_entercritical();
    // The stream keeps a fraction, which StartStream copies to new voices, while the playing sound
    // takes the level itself: 64 is stored as about 0.504.
    st->pFxVolume[bus] = level / 127.0f;
    if (st->shandle >= 0)
        SNDfxlevel(st->shandle, bus, level);
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_getprogvol(int s)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    if (st->shandle >= 0 && SNDVOICEI_get(st->shandle) >= 0)
        return SNDCTRL_getprogvol(st->shandle);
    // With nothing playing, the centre channel's stored level stands for the stream: 0.5 gives
    // 63.5, rounded to 64.
    return static_cast<int>(std::lround(st->sourceChannelState[Snd::CHANNEL_CENTER].vol * 127.0f));
}

int SNDSTRM_setgreedylevel(int s, int level)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    STREAM_setgreedylevel(st->streamhandle, level);
    return 0;
}

// ---- status ----

int SNDSTRM_status(int s, SNDSTREAMSTATUS *out)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    if (st == nullptr)
        return SNDERR_INVPARAM;
    SNDSYS_entercritical();
    SNDSTREAMREQUEST *head = Head(st);
    out->outstandingrequests = st->allocatedrequests.items;
    out->currentrequest = head ? head->sndrequesthandle : -1;
    int frames = SNDPKTPLAY_framesoutstanding(st->packetinstancehandle);
    out->timebuffered = frames > 0 ? MsOf(frames, st->cursf.samplerate) : 0;
    // The player holds nothing, so the time is estimated from the bytes waiting in the stream and
    // the head's data rate. That rate is known only once its header has been parsed.
    if (out->timebuffered == 0 && head != nullptr && head->avgdatarate > 0)
    {
        int64_t table = STREAM_gettable(st->streamhandle);
        table = table > 4000000 ? 4000000 : table;
        out->timebuffered = static_cast<int>(table * 1000 / head->avgdatarate);
    }
    SNDSYS_leavecritical();
    return 0;
}

int SNDSTRM_isstarved(int s)
{
    SNDSTREAMCHANNEL *st = SNDSTRMI_stream(s);
    // An invalid stream counts as not starved.
    return st != nullptr && STREAM_isendofstream(st->streamhandle) ? 1 : 0;
}

int SNDSTRM_requeststatus(int request, SNDREQUESTSTATUS *out)
{
    memset(out, 0, sizeof(*out));
    SNDSTREAMCHANNEL *st;
    SNDSYS_entercritical();
    SNDSTREAMREQUEST *r = FindRequest(request, &st);
    if (r == nullptr)
    {
        SNDSYS_leavecritical();
        out->state = 3;
        // State 3 with result 0 means the stream exists but the request is no longer queued, as
        // after it has ended; an unknown stream is an error.
        return st == nullptr ? SNDERR_INVPARAM : 0;
    }
    // No packet of this request has been submitted yet, so its times stay 0.
    if (!r->continuation)
        out->state = 0;
    else
    {
        bool head = Head(st) == r;
        out->state = head ? 2 : 1;
        // A request behind the head may already have a new format that waits for the old one to
        // drain, so its times use newsf, while the head plays in cursf.
        int rate = head ? st->cursf.samplerate : st->newsf.samplerate;
        out->currenttime = MsOf(r->currentframe, rate);
        out->timetoend = MsOf(int64_t(r->totalframes) - r->currentframe, rate);
        out->timebuffered = MsOf(r->outstandingframes, rate);
    }
    SNDSYS_leavecritical();
    return 0;
}
