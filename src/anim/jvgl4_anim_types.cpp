// The evaluator type table: console block sizes, host classes and how each type comes to exist.
#include "anim/jvgl4_channels.h"
#include "anim/jvgl4_delta_chan.h"
#include "anim/jvgl4_delta_f.h"
#include "anim/jvgl4_delta_q.h"
#include "anim/jvgl4_event_chan.h"
#include "anim/jvgl4_loco_blend.h"
#include "anim/jvgl4_memory_pool.h"
#include "anim/jvgl4_phase_chan.h"
#include "anim/jvgl4_pose_ops.h"
#include "anim/jvgl4_raw_chan.h"

#include <new>

namespace JVGL4Anim
{
namespace
{
// Gives each evaluator class a plain function of one signature, so the table can store it; the
// caller supplies the block and keeps ownership of the memory.
template <typename T>
FnAnim *Construct(void *block)
{
    return new (block) T();
}

// Builds one table row, taking the host size from the class itself so that it follows any change
// to the class.
template <typename T>
constexpr AnimTypeInfo Built(unsigned short consoleBytes, bool hasRecord, bool inImage = false)
{
    static_assert(sizeof(T) % 8 == 0, "host evaluators keep 8-byte blocks");
    return AnimTypeInfo{consoleBytes, static_cast<unsigned short>(sizeof(T)), hasRecord, inImage, &Construct<T>};
}

// GetAnimTypeInfo indexes this array with the type id directly, so the row order must match the
// enum; a row moved or left out would construct the wrong class for a record.
constexpr AnimTypeInfo kAnimTypes[AnimTypeId::ANIM_MAX] = {
    Built<FnRawPoseChannel>(20, true),    // 0
    Built<FnRawEventChannel>(24, true),   // 1
    Built<FnRawLinearChannel>(20, true),  // 2
    Built<FnCycle>(28, false),            // 3
    Built<FnEventBlender>(44, false),     // 4
    Built<FnGraft>(20, false),            // 5
    Built<FnPoseBlender>(160, false),     // 6
    Built<FnPoseMirror>(32, false),       // 7
    Built<FnRunBlender>(128, false),      // 8
    Built<FnTurnBlender>(92, false),      // 9
    Built<FnDeltaLerpChan>(36, true),     // 10
    Built<FnDeltaQuatChan>(36, true),     // 11
    Built<FnKeyLerpChan>(36, true),       // 12
    Built<FnKeyQuatChan>(36, true),       // 13
    Built<FnPhaseChan>(28, true),         // 14
    Built<FnCompoundChannel>(28, true),   // 15
    Built<FnRawStateChan>(20, true),      // 16
    Built<FnDeltaQ>(48, true),            // 17
    Built<FnDeltaQFast>(64, true),        // 18
    Built<FnDeltaSingleQ>(48, true),      // 19
    Built<FnDeltaF3>(48, true),           // 20
    Built<FnDeltaF1>(48, true),           // 21
    Built<FnStatelessQ>(24, true, true),  // 22
    Built<FnStatelessF3>(24, true, true), // 23
    Built<FnPlexoEventChannel>(24, true), // 24
    Built<FnPoseAnim>(0, true, true),     // 25
};

// Compares each host class with its console block times kHostPoolScale: a 20-byte block allows 20
// * kHostPoolScale host bytes. Rows with a console size of 0 have no such block to compare and are
// skipped.
constexpr bool HostBlocksFitTheScale()
{
    for (const AnimTypeInfo &info : kAnimTypes)
        if (info.consoleBytes != 0 && info.hostBytes > info.consoleBytes * kHostPoolScale)
            return false;
    return true;
}
static_assert(HostBlocksFitTheScale(), "a host evaluator outgrew the pool's scale");
} // namespace

const AnimTypeInfo *GetAnimTypeInfo(int type)
{
    // Types outside the table, negative ones included, give null, so callers must test the result.
    if (type < 0 || type >= AnimTypeId::ANIM_MAX)
        return nullptr;
    return &kAnimTypes[type];
}
} // namespace JVGL4Anim
