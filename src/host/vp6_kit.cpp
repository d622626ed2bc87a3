/*
 * Decodes movie frames through libavcodec and lends out the newest picture without copying its
 * pixels. Each decode goes into a scratch frame that replaces the newest picture only on success,
 * so the layout query and the reference calls keep working from the last good one. The instance,
 * the holders and the input buffer come from one file-wide allocator pointer, which must not
 * change while any of them is alive, since each is freed through whatever allocator is set at that
 * moment.
 */
#include "host/vp6_kit.h"

#include "base/memory_pool.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <cstring>
#include <new>

// The movies' frames are coded top row first, as libavcodec's "vp6f" reads them (its "vp6"
// reads the bottom-up row order of VP6 in other containers and would show them upside down).
static constexpr AVCodecID kMovieCodec = AV_CODEC_ID_VP6F;

struct VP6_PB_INSTANCE
{
    AVCodecContext *context;
    AVFrame *picture; // the newest picture
    AVFrame *scratch; // a decode's output until it succeeded
    AVPacket *packet;
    uint8_t *input; // the compressed frame with libavcodec's padding
    int inputSize;
    bool havePicture;
};

struct VP6_FRAME_REF
{
    AVFrame *frame;
};

namespace
{
JV::Allocator::IAllocator *gKitAllocator = nullptr;
int gLibraryUsers = 0;

// The nothrow form of new makes a failure come back as null, which the callers here test for,
// instead of as an exception.
void *KitAlloc(unsigned int size)
{
    return gKitAllocator ? gKitAllocator->Alloc(size, nullptr) : ::operator new(size, std::nothrow);
}
// The size has to be the one asked for at allocation, because the kit allocator is given it back;
// this is why the instance remembers inputSize.
void KitFree(void *p, unsigned int size)
{
    if (!p)
        return;
    if (gKitAllocator)
        gKitAllocator->Free(p, size);
    else
        ::operator delete(p);
}

// Makes the input buffer hold size bytes plus libavcodec's padding. The old contents are not
// carried over, as the decode copies the whole frame in afterwards.
bool GrowInput(VP6_PB_INSTANCE *inst, int size)
{
    if (size + AV_INPUT_BUFFER_PADDING_SIZE <= inst->inputSize)
        return true;
    int want = size + AV_INPUT_BUFFER_PADDING_SIZE;
    uint8_t *input = static_cast<uint8_t *>(KitAlloc(unsigned(want)));
    if (!input)
        return false;
    // The old buffer goes only once the new one exists, so a failed growth leaves the instance
    // usable with its former buffer and size.
    KitFree(inst->input, unsigned(inst->inputSize));
    inst->input = input;
    inst->inputSize = want;
    return true;
}
} // namespace

namespace Vp6
{
void SetAllocator(JV::Allocator::IAllocator *allocator)
{
    gKitAllocator = allocator;
}
} // namespace Vp6

int VP6_VPInitLibrary()
{
    // Only the first user sets the log level, which libavutil keeps for the whole process.
    if (gLibraryUsers++ == 0)
        av_log_set_level(AV_LOG_QUIET); // damaged frames are reported through the results
    return 0;
}

void VP6_VPDeInitLibrary()
{
    if (gLibraryUsers > 0)
        --gLibraryUsers;
}

int VP6_StartDecoder(VP6_INSTANCE *instance, int width, int height)
{
    *instance = nullptr;
    const AVCodec *codec = avcodec_find_decoder(kMovieCodec);
    if (!codec || width <= 0 || height <= 0)
        return -1;
    void *memory = KitAlloc(sizeof(VP6_PB_INSTANCE));
    if (!memory)
        return -1;
    // The empty braces null every pointer, which lets VP6_StopDecoder clean up an instance that
    // was only partly built.
    VP6_PB_INSTANCE *inst = new (memory) VP6_PB_INSTANCE{};
    inst->context = avcodec_alloc_context3(codec);
    inst->picture = av_frame_alloc();
    inst->scratch = av_frame_alloc();
    inst->packet = av_packet_alloc();
    bool ok = inst->context && inst->picture && inst->scratch && inst->packet;
    if (ok)
    {
        inst->context->width = width;
        inst->context->height = height;
        // Frame threading in libavcodec delays its output, while the decode here expects the
        // picture straight after its packet.
        inst->context->thread_count = 1;
        inst->context->flags |= AV_CODEC_FLAG_BITEXACT;
        // One byte a pixel is reserved up front, 307200 plus padding for 640 by 480, so that
        // growing during playback is rare.
        ok = avcodec_open2(inst->context, codec, nullptr) == 0 && GrowInput(inst, width * height);
    }
    if (!ok)
    {
        VP6_StopDecoder(&inst);
        return -1;
    }
    *instance = inst;
    return 0;
}

int VP6_SetPbParam(VP6_INSTANCE instance, PB_COMMAND_TYPE command, int)
{
    // libavcodec's VP6 decoder has no post-processing to switch: off is all it does.
    return instance && command == PBC_SET_POSTPROC ? 0 : -1;
}

int VP6_DecodeFrameToYUV(VP6_INSTANCE inst, const uint8_t *data, int size, int, int)
{
    if (!inst || !data || size <= 0 || !GrowInput(inst, size))
        return -1;
    std::memcpy(inst->input, data, size_t(size));
    // libavcodec's bit readers may run past the end of the data, so the padding has to exist and
    // be zero.
    std::memset(inst->input + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    // The packet only borrows the buffer and holds no reference to it, so freeing the packet
    // leaves the buffer to KitFree.
    inst->packet->data = inst->input;
    inst->packet->size = size;
    if (avcodec_send_packet(inst->context, inst->packet) < 0)
        return -1;
    // One picture per compressed frame: VP6 has no reordering delay. A frame that does not
    // decode leaves the newest picture as it was.
    if (avcodec_receive_frame(inst->context, inst->scratch) != 0)
        return -1;
    if (!inst->scratch->data[0])
    {
        av_frame_unref(inst->scratch);
        return -1;
    }
    // av_frame_move_ref expects an empty target, so the old picture is dropped first. Holders with
    // their own reference keep its memory alive, and the move leaves scratch blank for the next
    // decode.
    av_frame_unref(inst->picture);
    av_frame_move_ref(inst->picture, inst->scratch);
    inst->havePicture = true;
    return 0;
}

int VP6_GetYUVConfig(VP6_INSTANCE inst, YUV_BUFFER_CONFIG *config)
{
    // Clearing first gives the null planes and zero sizes that stand for "no picture yet", which
    // still counts as success.
    std::memset(config, 0, sizeof(*config));
    if (!inst)
        return -1;
    if (!inst->havePicture)
        return 0;
    const AVFrame *f = inst->picture;
    config->YWidth = f->width;
    config->YHeight = f->height;
    // Odd sizes round up: a width of 321 has 161 chroma columns.
    config->UVWidth = (f->width + 1) / 2;
    config->UVHeight = (f->height + 1) / 2;
    const uint8_t *planes[3] = {f->data[0], f->data[1], f->data[2]};
    int strides[3] = {f->linesize[0], f->linesize[1], f->linesize[2]};
    // A negative line size walks the rows upwards: the first row in memory is the bottom one.
    config->BottomUp = strides[0] < 0 ? 1 : 0;
    if (config->BottomUp)
    {
        // Moves each plane pointer from the top row to the lowest address. With 240 rows and a
        // stride of -320 luma moves by -76480 bytes, and the stride then becomes 320.
        planes[0] += ptrdiff_t(strides[0]) * (config->YHeight - 1);
        planes[1] += ptrdiff_t(strides[1]) * (config->UVHeight - 1);
        planes[2] += ptrdiff_t(strides[2]) * (config->UVHeight - 1);
        for (int &s : strides)
            s = -s;
    }
    config->YBuffer = planes[0];
    config->UBuffer = planes[1];
    config->VBuffer = planes[2];
    config->YStride = strides[0];
    config->UVStride = strides[1];
    config->YBufferStart = planes[0];
    return 0;
}

int VP6_StopDecoder(VP6_INSTANCE *instance)
{
    VP6_PB_INSTANCE *inst = instance ? *instance : nullptr;
    if (!inst)
        return -1;
    av_packet_free(&inst->packet);
    av_frame_free(&inst->picture);
    av_frame_free(&inst->scratch);
    avcodec_free_context(&inst->context);
    KitFree(inst->input, unsigned(inst->inputSize));
    // The instance was built with placement new, so its destructor is called by hand before the
    // block is returned.
    inst->~VP6_PB_INSTANCE();
    KitFree(inst, sizeof(VP6_PB_INSTANCE));
    *instance = nullptr;
    return 0;
}

VP6_FRAME_REF *VP6_NewFrameRef()
{
    void *memory = KitAlloc(sizeof(VP6_FRAME_REF));
    if (!memory)
        return nullptr;
    VP6_FRAME_REF *ref = new (memory) VP6_FRAME_REF{av_frame_alloc()};
    if (!ref->frame)
    {
        // Also right for a holder without a frame, since av_frame_free accepts a null frame.
        VP6_DeleteFrameRef(ref);
        return nullptr;
    }
    return ref;
}

void VP6_DeleteFrameRef(VP6_FRAME_REF *ref)
{
    if (!ref)
        return;
    av_frame_free(&ref->frame);
    KitFree(ref, sizeof(VP6_FRAME_REF));
}

// The holder is emptied before anything else is checked, so after a false result it refers to no
// picture.
bool VP6_RefFrame(VP6_INSTANCE inst, VP6_FRAME_REF *ref)
{
    if (!ref || !ref->frame)
        return false;
    av_frame_unref(ref->frame);
    return inst && inst->havePicture && av_frame_ref(ref->frame, inst->picture) == 0;
}

void VP6_UnrefFrame(VP6_FRAME_REF *ref)
{
    if (ref && ref->frame)
        av_frame_unref(ref->frame);
}
