#pragma once
// The VP6 video decoder kit: decodes compressed VP6 frames (the published VP6 bitstream) into
// planar YCbCr 4:2:0 pictures, here over libavcodec's VP6 decoder. A decoder instance is started
// for a movie's size and fed one compressed frame at a time; after a decode the buffer
// description tells where the newest picture's planes lie. Pictures are not copied: a caller that
// keeps one past the next decode takes a reference on it (VP6_RefFrame) and drops it later
// (VP6_UnrefFrame); the decoder reuses a picture's memory only once nothing refers to it. The
// kit's own records come from the allocator set with Vp6::SetAllocator; libavcodec keeps its
// working memory itself. One thread at a time per instance.
#include <cstdint>

namespace JV
{
namespace Allocator
{
class IAllocator;
}
} // namespace JV

namespace Vp6
{
void SetAllocator(JV::Allocator::IAllocator *allocator);
}

enum PB_COMMAND_TYPE
{
    PBC_SET_POSTPROC = 0,
};

struct VP6_PB_INSTANCE;
typedef VP6_PB_INSTANCE *VP6_INSTANCE;

// Where the newest picture lies: Y, then U (Cb) and V (Cr) at half size each way, each row
// Stride bytes after the one before in storage order; BottomUp when the first stored row is the
// picture's bottom row; null planes when the decoder has no picture yet.
struct YUV_BUFFER_CONFIG
{
    int YWidth, YHeight, YStride;
    int UVWidth, UVHeight, UVStride;
    const uint8_t *YBuffer;
    const uint8_t *UBuffer;
    const uint8_t *VBuffer;
    int BottomUp;
    const uint8_t *YBufferStart; // the luma plane's first byte, null without a picture
};

// A held picture.
struct VP6_FRAME_REF;

int VP6_VPInitLibrary();
void VP6_VPDeInitLibrary();
// 0 and the instance in *instance, or -1.
int VP6_StartDecoder(VP6_INSTANCE *instance, int width, int height);
int VP6_SetPbParam(VP6_INSTANCE instance, PB_COMMAND_TYPE command, int value);
// 0 when the frame decoded into a new picture; else nonzero and the newest picture is unchanged.
int VP6_DecodeFrameToYUV(VP6_INSTANCE instance, const uint8_t *data, int size, int width, int height);
// 0 and the newest picture's layout (null planes when there is none).
int VP6_GetYUVConfig(VP6_INSTANCE instance, YUV_BUFFER_CONFIG *config);
// Stops the decoder and frees the instance; *instance becomes null.
int VP6_StopDecoder(VP6_INSTANCE *instance);

// A holder for one picture (made when a movie starts, so that playback allocates no holders).
VP6_FRAME_REF *VP6_NewFrameRef();
void VP6_DeleteFrameRef(VP6_FRAME_REF *ref);
// Makes ref hold the newest picture (dropping what it held); false when there is none.
bool VP6_RefFrame(VP6_INSTANCE instance, VP6_FRAME_REF *ref);
void VP6_UnrefFrame(VP6_FRAME_REF *ref);
