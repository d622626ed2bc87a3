// The cost of the animation channel codecs for one skeleton of 60 bones, animated at 30 frames
// per second for 4 seconds and written into one bank image by the test encoders:
// - "Forward/<type>": one evaluation per iteration, played forward at the 60-Hz render rate (half
//   a frame of animation per evaluation, wrapping at the end), so the time column reads as the
//   cost per skeleton per rendered frame.
// - "Scrub/<type>": one evaluation per iteration at random times (a seek every time).
// - "Cast/<type>": ten characters (ten evaluators of the type, each at its own phase) advanced by
//   one 60-Hz frame per iteration: the cost of a cut-scene cast per frame.
// - "CastCharacter/<rotations>+20": ten characters with a rotation channel and a translation
//   channel (type 20) each.
// - "RunBlend/<weight>": one run blender per skeleton over two delta-coded clips (each a compound
//   of a rotation channel of type 11 and a translation channel of type 10, two cycles of 60
//   frames), advanced by one 60-Hz frame per iteration: at weight 0 one clip is evaluated, at 0.5
//   both are, blended and root-aligned. "RunBlendCast/0.5" does so for ten characters.
// Rotation codecs (11, 13, 17, 18, 19, 22) animate the 60 rotations; vector and scalar codecs
// (10, 12, 20, 21, 23) the 60 translations (type 21: one float per bone).
#include "anim/jvgl4_alloc.h"
#include "anim/jvgl4_anim_bank.h"
#include "anim/jvgl4_dynamic_loader.h"
#include "anim/jvgl4_fn_anim.h"
#include "anim/jvgl4_loco_blend.h"
#include "anim/jvgl4_memory_pool.h"
#include "support/anim_channel_writer.h"
#include "support/anim_codec_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace
{
using JVGL4Anim::AnimMemoryMap;
using JVGL4Anim::FnAnim;
using JVGL4Anim::MemoryPoolManager;
using testsupport::Elf32Writer;

constexpr int kBones = 60;
constexpr int kFrames = 120;                // 4 seconds at 30 frames per second
constexpr float kFrameStep = 30.0f / 60.0f; // animation frames per 60-Hz render frame
constexpr int kCast = 10;

void *Malloc(unsigned int size, const char *)
{
    return ::operator new(size, std::nothrow);
}

void Free(void *p, unsigned int)
{
    ::operator delete(p);
}

float Angle(int bone, int frame)
{
    return 0.6f * std::sin(0.11f * static_cast<float>(frame) + 0.7f * static_cast<float>(bone));
}

// Bone b turns about an axis of its own.
std::array<float, 4> Rotation(int bone, int frame)
{
    const float a = Angle(bone, frame) / 2;
    const float ax[3] = {std::sin(0.3f * bone), std::cos(0.3f * bone), 0.5f};
    const float n = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
    const float s = std::sin(a) / n;
    return {ax[0] * s, ax[1] * s, ax[2] * s, std::cos(a)};
}

float Translation(int bone, int frame, int c)
{
    return 0.1f * static_cast<float>(bone % 7) + 0.05f * std::sin(0.07f * static_cast<float>(frame) + bone + c);
}

uint16_t RotationIndex(int bone)
{
    return static_cast<uint16_t>(bone * JVGL4Anim::PoseBufferLengthPerBone + JVGL4Anim::POSE_Q);
}

uint16_t TranslationIndex(int bone)
{
    return static_cast<uint16_t>(bone * JVGL4Anim::PoseBufferLengthPerBone + JVGL4Anim::POSE_T);
}

// One image with a record of every codec type and a bank listing them.
class Library
{
  public:
    Library()
    {
        JVGL4Internal::SetMallocOverride(&Malloc);
        JVGL4Internal::SetFreeOverride(&Free);
        JVGL4Anim::Initializer::InitInternal(JVGL4Anim::kAnimPoolSize, false);
        Elf32Writer w;
        const int data = w.Section(".data");
        const int names = w.Section(".rodata");
        std::map<int, uint32_t> at;
        WriteDeltaChannels(w, data, at);
        WriteBinned(w, data, at);
        WriteStateless(w, data, at);
        WriteClips(w, data, at);
        WriteBank(w, data, names, at);
        Elf32Writer::Layout layout;
        mImage = std::make_unique<testsupport::ElfImage>(w.Build(&layout));
        mLoader = JVGL4::DynamicLoader::Load(mImage->Data(), mImage->Size(), nullptr);
        if (mLoader == nullptr)
        {
            fprintf(stderr, "anim_bench: the image was refused\n");
            return;
        }
        for (const auto &[type, offset] : at)
            mRecords[type] = reinterpret_cast<AnimMemoryMap *>(mImage->Data() + layout.offset[data] + offset);
        BuildSkeleton();
    }
    ~Library()
    {
        delete mLoader;
        JVGL4Anim::Initializer::ShutdownInternal();
    }

    AnimMemoryMap *Record(int type) { return mRecords.count(type) != 0 ? mRecords[type] : nullptr; }
    const JVGL4Anim::Skeleton *Skeleton() const
    {
        return reinterpret_cast<const JVGL4Anim::Skeleton *>(mSkeleton.data());
    }

    // Keys of the clips and their phase records in the record map.
    static constexpr int kClip = 100;
    static constexpr int kPhase = 102;

  private:
    static void WriteDeltaChannels(Elf32Writer &w, int data, std::map<int, uint32_t> &at)
    {
        // Types 10 and 12: three translation dofs per bone; 11 and 13: four rotation dofs.
        for (int type : {10, 11, 12, 13})
        {
            const bool quat = type == 11 || type == 13;
            const bool keyed = type >= 12;
            const int keys = keyed ? kFrames / 2 : kFrames;
            std::vector<std::vector<float>> values;
            std::vector<uint16_t> indices;
            for (int b = 0; b < kBones; ++b)
            {
                for (int c = 0; c < (quat ? 4 : 3); ++c)
                {
                    values.emplace_back();
                    for (int k = 0; k < keys; ++k)
                    {
                        const int frame = keyed ? 2 * k : k;
                        values.back().push_back(quat ? Rotation(b, frame)[c] : Translation(b, frame, c));
                    }
                    if (!quat)
                        indices.push_back(static_cast<uint16_t>(TranslationIndex(b) + c));
                }
                if (quat)
                    indices.push_back(RotationIndex(b));
            }
            const uint32_t block = testsupport::WriteDeltaData(w, data, testsupport::EncodeDeltas(values, 8));
            if (!keyed)
                at[type] = testsupport::WriteDeltaChan(w, data, static_cast<uint16_t>(type), block, kFrames, indices);
            else
            {
                std::vector<uint16_t> times;
                for (int k = 1; k < keys; ++k)
                    times.push_back(static_cast<uint16_t>(2 * k));
                at[type] = testsupport::WriteKeyDeltaChan(w, data, static_cast<uint16_t>(type), block, times, indices);
            }
        }
    }

    static void WriteBinned(Elf32Writer &w, int data, std::map<int, uint32_t> &at)
    {
        std::vector<uint16_t> trans, scalar;
        std::vector<std::vector<std::vector<float>>> v3(kBones), v1(kBones);
        for (int b = 0; b < kBones; ++b)
        {
            trans.push_back(TranslationIndex(b));
            scalar.push_back(TranslationIndex(b));
            for (int k = 0; k < kFrames; ++k)
            {
                v3[b].push_back({Translation(b, k, 0), Translation(b, k, 1), Translation(b, k, 2)});
                v1[b].push_back({Translation(b, k, 0)});
            }
        }
        at[20] = testsupport::WriteDeltaF(w, data, testsupport::EncodeDeltaF(3, 3, v3, trans));
        at[21] = testsupport::WriteDeltaF(w, data, testsupport::EncodeDeltaF(1, 3, v1, scalar));

        std::vector<uint8_t> bones;
        std::vector<std::vector<std::array<float, 4>>> qs(kBones), single(kBones);
        std::vector<uint16_t> axes;
        std::vector<std::array<uint16_t, 2>> consts;
        for (int b = 0; b < kBones; ++b)
        {
            bones.push_back(static_cast<uint8_t>(b));
            axes.push_back(static_cast<uint16_t>(b % 3));
            consts.push_back({static_cast<uint16_t>(30000 + 100 * b), static_cast<uint16_t>(36000 - 50 * b)});
            for (int k = 0; k < kFrames; ++k)
            {
                qs[b].push_back(Rotation(b, k));
                std::array<float, 4> q{0, 0, 0, std::cos(Angle(b, k) / 2)};
                q[b % 3] = std::sin(Angle(b, k) / 2);
                single[b].push_back(q);
            }
        }
        for (int type : {17, 18})
            at[type] = testsupport::WriteDeltaQ(w, data, testsupport::EncodeDeltaQ(type, 3, qs, bones));
        at[19] = testsupport::WriteDeltaQ(w, data,
                                          testsupport::EncodeDeltaQ(19, 3, single, bones, {}, {}, {}, axes, consts));
    }

    static void WriteStateless(Elf32Writer &w, int data, std::map<int, uint32_t> &at)
    {
        std::vector<uint8_t> bones;
        std::vector<uint16_t> trans;
        std::vector<std::vector<std::array<float, 4>>> qs(kFrames);
        std::vector<std::vector<std::array<float, 3>>> ts(kFrames);
        for (int b = 0; b < kBones; ++b)
        {
            bones.push_back(static_cast<uint8_t>(b));
            trans.push_back(TranslationIndex(b));
        }
        for (int k = 0; k < kFrames; ++k)
            for (int b = 0; b < kBones; ++b)
            {
                qs[k].push_back(Rotation(b, k));
                ts[k].push_back({Translation(b, k, 0), Translation(b, k, 1), Translation(b, k, 2)});
            }
        at[23] = testsupport::WriteStatelessF3(w, data, testsupport::EncodeStatelessF3(ts, trans));
        at[22] = testsupport::WriteStatelessQ(w, data, testsupport::EncodeStatelessQ(qs, bones));
    }

    // Two clips of kFrames frames (the second a little ahead in its motion), each a compound of
    // delta-coded rotations and translations, with phase records of two 60-frame cycles.
    static void WriteClips(Elf32Writer &w, int data, std::map<int, uint32_t> &at)
    {
        for (int clip = 0; clip < 2; ++clip)
        {
            std::vector<std::vector<float>> rotations, translations;
            std::vector<uint16_t> rotationIndices, translationIndices;
            for (int b = 0; b < kBones; ++b)
            {
                for (int c = 0; c < 4; ++c)
                {
                    rotations.emplace_back();
                    for (int k = 0; k < kFrames; ++k)
                        rotations.back().push_back(Rotation(b, k + 9 * clip)[c]);
                }
                rotationIndices.push_back(RotationIndex(b));
                for (int c = 0; c < 3; ++c)
                {
                    translations.emplace_back();
                    for (int k = 0; k < kFrames; ++k)
                        translations.back().push_back(Translation(b, k + 9 * clip, c) * (1.0f + clip));
                    translationIndices.push_back(static_cast<uint16_t>(TranslationIndex(b) + c));
                }
            }
            const uint32_t q = testsupport::WriteDeltaChan(
                w, data, 11, testsupport::WriteDeltaData(w, data, testsupport::EncodeDeltas(rotations, 8)), kFrames,
                rotationIndices);
            const uint32_t t = testsupport::WriteDeltaChan(
                w, data, 10, testsupport::WriteDeltaData(w, data, testsupport::EncodeDeltas(translations, 8)), kFrames,
                translationIndices);
            at[kClip + clip] = testsupport::WriteCompound(w, data, kFrames, {q, t});
            at[kPhase + clip] =
                testsupport::WritePhase(w, data, kFrames, 0, 0, {60, 60}, std::vector<uint8_t>(kFrames, 0));
        }
    }

    // A skeleton record of kBones bones in a chain (big-endian, as an image holds it).
    void BuildSkeleton()
    {
        std::vector<uint8_t> b;
        auto put = [&](uint32_t v)
        {
            for (int i = 3; i >= 0; --i)
                b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        auto putf = [&](float f)
        {
            uint32_t v;
            memcpy(&v, &f, 4);
            put(v);
        };
        put(0x12340000u | kBones);
        put(0);
        put(kBones);
        put(0);
        for (int i = 0; i < kBones; ++i)
        {
            for (float f : {1.0f, 1.0f, 1.0f})
                putf(f);
            put(static_cast<uint32_t>(i - 1));
            for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.1f, 0.0f})
                putf(f);
            put(static_cast<uint32_t>(i));
            for (int k = 0; k < 16; ++k)
                putf(k % 5 == 0 ? 1.0f : 0.0f);
        }
        mSkeleton.assign((b.size() + 3) / 4, 0);
        memcpy(mSkeleton.data(), b.data(), b.size());
    }

    // The bank makes the in-image evaluators of types 22 and 23.
    static void WriteBank(Elf32Writer &w, int data, int names, const std::map<int, uint32_t> &at)
    {
        testsupport::WriteAnimBank(w, data, names, "Bench", {{"rotations", at.at(22)}, {"translations", at.at(23)}});
    }

    std::unique_ptr<testsupport::ElfImage> mImage;
    JVGL4::DynamicLoader *mLoader = nullptr;
    std::map<int, AnimMemoryMap *> mRecords;
    std::vector<uint32_t> mSkeleton;
};

Library &TheLibrary()
{
    static Library library;
    return library;
}

FnAnim *Make(benchmark::State &state, int type)
{
    AnimMemoryMap *record = TheLibrary().Record(type);
    FnAnim *fn = record != nullptr ? MemoryPoolManager::NewFnAnim(record) : nullptr;
    if (fn == nullptr)
        state.SkipWithError("no evaluator for the record");
    return fn;
}

void Release(FnAnim *fn)
{
    MemoryPoolManager::DeleteFnAnim(fn);
}

float Length(FnAnim *fn)
{
    float length = 0;
    fn->GetLength(length);
    return length - 1.0f; // the last key's time
}

void Forward(benchmark::State &state, int type)
{
    FnAnim *fn = Make(state, type);
    if (fn == nullptr)
        return;
    std::vector<float> pose(kBones * JVGL4Anim::PoseBufferLengthPerBone, 0.0f);
    const float end = Length(fn);
    float t = 0;
    for (auto _ : state)
    {
        fn->EvalSQT(t, pose.data(), nullptr);
        benchmark::DoNotOptimize(pose.data());
        t += kFrameStep;
        if (t > end)
            t = 0;
    }
    Release(fn);
}

void Scrub(benchmark::State &state, int type)
{
    FnAnim *fn = Make(state, type);
    if (fn == nullptr)
        return;
    std::vector<float> pose(kBones * JVGL4Anim::PoseBufferLengthPerBone, 0.0f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pick(0.0f, Length(fn));
    std::vector<float> times(1024);
    for (float &t : times)
        t = pick(rng);
    size_t i = 0;
    for (auto _ : state)
    {
        fn->EvalSQT(times[i++ & 1023], pose.data(), nullptr);
        benchmark::DoNotOptimize(pose.data());
    }
    Release(fn);
}

// Ten characters, each with its own evaluators and pose buffer, at phases a second apart.
void CastOf(benchmark::State &state, const std::vector<int> &types)
{
    struct Character
    {
        std::vector<FnAnim *> channels;
        std::vector<float> pose;
        float t;
    };
    std::vector<Character> cast(kCast);
    bool ok = true;
    for (int c = 0; c < kCast && ok; ++c)
    {
        cast[c].pose.assign(kBones * JVGL4Anim::PoseBufferLengthPerBone, 0.0f);
        cast[c].t = static_cast<float>(c * 30 % kFrames);
        for (int type : types)
        {
            FnAnim *fn = Make(state, type);
            ok = ok && fn != nullptr;
            if (fn != nullptr)
                cast[c].channels.push_back(fn);
        }
    }
    const float end = ok ? Length(cast[0].channels[0]) : 0.0f;
    for (auto _ : state)
    {
        if (!ok)
            break;
        for (Character &ch : cast)
        {
            for (FnAnim *fn : ch.channels)
                fn->EvalSQT(ch.t, ch.pose.data(), nullptr);
            benchmark::DoNotOptimize(ch.pose.data());
            ch.t += kFrameStep;
            if (ch.t > end)
                ch.t = 0;
        }
    }
    for (Character &ch : cast)
        for (FnAnim *fn : ch.channels)
            Release(fn);
}

// A run blender over the two clips at a fixed weight, advanced by one 60-Hz frame per character.
void RunBlend(benchmark::State &state, float weight, int characters)
{
    Library &lib = TheLibrary();
    AnimMemoryMap *clips[2] = {lib.Record(Library::kClip), lib.Record(Library::kClip + 1)};
    const JVGL4Anim::PhaseChan *phases[2] = {
        reinterpret_cast<const JVGL4Anim::PhaseChan *>(lib.Record(Library::kPhase)),
        reinterpret_cast<const JVGL4Anim::PhaseChan *>(lib.Record(Library::kPhase + 1))};
    std::vector<JVGL4Anim::FnRunBlender *> blenders;
    std::vector<std::vector<float>> poses(characters, std::vector<float>(kBones * JVGL4Anim::PoseBufferLengthPerBone));
    for (int c = 0; c < characters; ++c)
    {
        auto *fn = static_cast<JVGL4Anim::FnRunBlender *>(
            MemoryPoolManager::NewFnAnim(JVGL4Anim::AnimTypeId::ANIM_RUNBLENDER));
        if (fn == nullptr || !fn->Set(clips, phases, nullptr, 2, lib.Skeleton()))
        {
            state.SkipWithError("no run blender");
            Release(fn);
            break;
        }
        fn->SetWeight(weight);
        blenders.push_back(fn);
    }
    float t = 0;
    for (auto _ : state)
    {
        for (size_t c = 0; c < blenders.size(); ++c)
        {
            if (!blenders[c]->EvalSQT(t + 30.0f * static_cast<float>(c), poses[c].data(), nullptr))
            {
                state.SkipWithError("evaluation failed");
                break;
            }
            benchmark::DoNotOptimize(poses[c].data());
        }
        t += kFrameStep;
    }
    for (JVGL4Anim::FnRunBlender *fn : blenders)
        Release(fn);
}

void Register()
{
    for (int type : {10, 11, 12, 13, 17, 18, 19, 20, 21, 22, 23})
    {
        const std::string name = std::to_string(type);
        benchmark::RegisterBenchmark(("Forward/" + name).c_str(), [type](benchmark::State &s) { Forward(s, type); });
        benchmark::RegisterBenchmark(("Scrub/" + name).c_str(), [type](benchmark::State &s) { Scrub(s, type); });
        benchmark::RegisterBenchmark(("Cast/" + name).c_str(), [type](benchmark::State &s) { CastOf(s, {type}); });
    }
    for (int rotations : {11, 17, 18, 22})
        benchmark::RegisterBenchmark(("CastCharacter/" + std::to_string(rotations) + "+20").c_str(),
                                     [rotations](benchmark::State &s) {
                                         CastOf(s, {rotations, 20});
                                     });
    benchmark::RegisterBenchmark("RunBlend/0", [](benchmark::State &s) { RunBlend(s, 0.0f, 1); });
    benchmark::RegisterBenchmark("RunBlend/0.5", [](benchmark::State &s) { RunBlend(s, 0.5f, 1); });
    benchmark::RegisterBenchmark("RunBlendCast/0.5", [](benchmark::State &s) { RunBlend(s, 0.5f, kCast); });
}
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
