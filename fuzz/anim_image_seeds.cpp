// Seeds: a bank with a compound, a raw-pose and two in-image records; a bank of every codec
// record (small, with masks' worth of bones, constants and key times); a bank of every raw,
// phase, pose, event and compound channel; an image of every relocation type with an import; an
// image of typed and untyped names.
#include "anim/jvgl4_anim_fixture.h"
#include "seeds.h"
#include "support/anim_channel_writer.h"
#include "support/anim_codec_writer.h"
#include "support/elf32_writer.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace anim_image_seeds
{
using testsupport::Elf32Writer;

std::vector<uint8_t> Relocations()
{
    Elf32Writer w;
    int data = w.Section(".data");
    int rodata = w.Section(".rodata");
    // These 16 bytes give both symbols a place to point at: the untyped one lies at offset 8, the
    // typed one at offset 0.
    w.Zeros(rodata, 16);
    int object = w.Symbol("object", rodata, 8);
    int import = w.Symbol("RUNTIME_ALLOC::thing", 0, 0);
    // Each type patches a word of its own, and the word's starting value tells the types apart:
    // type 2 starts from 0x02040608, type 6 from 0x060C1218. Type 0 starts from zero and is the
    // only one in the loop that names the import.
    for (uint8_t type : {0, 2, 4, 5, 6})
        w.Reloc(data, w.LE32(data, 0x01020304u * type), type == 0 ? import : object, type);
    w.Pointer(data, import, 4);
    w.Symbol(Elf32Writer::Typed("Skeleton", "skel"), rodata, 0);
    return w.Build();
}

// Three bones over five keys (two bins of 4 with p = 2), each codec once, listed by one bank.
std::vector<uint8_t> Codecs()
{
    using namespace testsupport;
    Elf32Writer w;
    const int data = w.Section(".data");
    const int names = w.Section(".rodata");
    std::vector<std::pair<std::string, uint32_t>> records;
    auto add = [&](const char *name, uint32_t at) { records.emplace_back(name, at); };
    const int K = 5;
    // The index order differs by encoder: dofs runs curve then key, quats, single, v3 and v1 bone
    // then key, but byKey and t3 key then bone, as the stateless encoders are given whole poses.
    std::vector<std::vector<float>> dofs(4, std::vector<float>(K));
    std::vector<std::vector<std::array<float, 4>>> quats(3), single(3), byKey(K);
    std::vector<std::vector<std::vector<float>>> v3(3), v1(3);
    std::vector<std::vector<std::array<float, 3>>> t3(K);
    for (int k = 0; k < K; ++k)
    {
        for (int d = 0; d < 4; ++d)
            dofs[d][k] = std::sin(0.4f * k + d);
        for (int b = 0; b < 3; ++b)
        {
            const float a = 0.3f * k + b;
            // The axis (0.6, 0.8, 0) has length 1 (0.36 + 0.64), so every key is a unit
            // quaternion. The ones in single turn about x alone, leaving y and z zero for the type
            // 19 record.
            quats[b].push_back({std::sin(a / 2) * 0.6f, std::sin(a / 2) * 0.8f, 0.0f, std::cos(a / 2)});
            single[b].push_back({std::sin(a / 2), 0.0f, 0.0f, std::cos(a / 2)});
            // Takes the quaternion pushed just above, so it must stay after that push.
            byKey[k].push_back(quats[b].back());
            v3[b].push_back({0.1f * k, -0.2f * b, 1.0f});
            v1[b].push_back({0.5f * k - b});
            t3[k].push_back({0.1f * k, -0.2f * b, 1.0f});
        }
    }
    // Both blocks hold the same four curves and differ only in the second argument. Each serves
    // two records: block4 is used by a10 and a13, block16 by a11 and a12.
    const uint32_t block4 = WriteDeltaData(w, data, EncodeDeltas(dofs, 4));
    const uint32_t block16 = WriteDeltaData(w, data, EncodeDeltas(dofs, 16));
    add("a10", WriteDeltaChan(w, data, 10, block4, K, {8, 21, 34, 47}));
    add("a11", WriteDeltaChan(w, data, 11, block16, K, {16}));
    add("a12", WriteKeyDeltaChan(w, data, 12, block16, {2, 5, 9, 12}, {8, 9, 10, 44}));
    add("a13", WriteKeyDeltaChan(w, data, 13, block4, {2, 5, 9, 12}, {28}));
    // The constants need matching lists: a17 names two constant targets and gives two quaternions,
    // a18 one and one. In the float records the width follows the track, so a20 gives three
    // numbers for target 44 and a21 a single one for target 9.
    add("a17", WriteDeltaQ(w, data, EncodeDeltaQ(17, 2, quats, {0, 2, 4}, {}, {5, 40}, {{0, 0, 0, 1}, {0, 1, 0, 0}})));
    add("a18", WriteDeltaQ(w, data, EncodeDeltaQ(18, 2, quats, {1, 3, 5}, {3, 6, 9, 12}, {7}, {{0, 0, 0, 1}})));
    add("a19", WriteDeltaQ(w, data,
                           EncodeDeltaQ(19, 2, single, {0, 1, 2}, {}, {}, {}, {0, 1, 2},
                                        {{100, 30000}, {32768, 65535}, {0, 1}})));
    add("a20", WriteDeltaF(w, data, EncodeDeltaF(3, 2, v3, {8, 20, 32}, {}, {44}, {1, 2, 3})));
    add("a21", WriteDeltaF(w, data, EncodeDeltaF(1, 2, v1, {8, 20, 32}, {4, 8, 12, 16}, {9}, {0.5f})));
    StatelessF3Record f3 = EncodeStatelessF3(t3, {8, 20, 32}, {}, {44}, {{1, 2, 3}});
    f3.attributes = WriteFpsAttributes(w, data, 30);
    f3.hasAttributes = true;
    // Written before the record that attaches it, because q needs its position. The bank still
    // lists a22 first: listing order is free of writing order.
    const uint32_t f3At = WriteStatelessF3(w, data, f3);
    StatelessQRecord q = EncodeStatelessQ(byKey, {0, 1, 2}, {}, {3}, {{0, 0, 0, 1}});
    q.attached = f3At;
    add("a22", WriteStatelessQ(w, data, q));
    add("a23", f3At);
    // Comes last, since the bank refers to records by the positions they already have.
    WriteAnimBank(w, data, names, "Codecs", records);
    return w.Build();
}

// Every raw, phase, pose and event channel once, a compound over them with an FPS attribute, and
// a compound nesting it, listed by one bank.
std::vector<uint8_t> Channels()
{
    using namespace testsupport;
    Elf32Writer w;
    const int data = w.Section(".data");
    const int names = w.Section(".rodata");
    std::vector<std::vector<float>> pose, linear;
    for (int f = 0; f < 4; ++f)
    {
        // Each frame is 13 floats wide and only three of them change over time; the rest stay
        // constant across the four frames.
        pose.push_back({0, 0, 0.1f * f, 1, 10.0f * f, 20, 30, 0, 0, 15.0f * f, 1, 2, 3});
        linear.push_back({0.5f * f, -1.0f * f});
    }
    std::vector<std::pair<std::string, uint32_t>> records;
    // Unlike its namesake in Codecs, this one hands the position back, so a channel can be listed
    // in the bank and also collected for the compound.
    auto add = [&](const char *name, uint32_t at)
    {
        records.emplace_back(name, at);
        return at;
    };
    std::vector<uint32_t> all;
    all.push_back(add("c00", WriteRawPose(w, data, {{0, 2}, {}, {1, 2}}, pose)));
    all.push_back(add("c01", WriteRawEvents(w, data, {{1, 0.5f, 1.0f, 2.0f}, {300, 1.0f}, {2, 2.5f}})));
    all.push_back(add("c02", WriteRawLinear(w, data, {3, 7}, linear)));
    all.push_back(add("c14", WritePhase(w, data, 9, 2, 0x2A, {4, 5, 6}, {0, 64, 128})));
    all.push_back(
        add("c16", WriteRawState(w, data, 6,
                                 {StateField(0, 1, 0), StateField(1, 2, 2), StateField(2, 4, 4), StateField(0, 1, 8),
                                  StateField(3, 1, 9), StateField(4, 2, 10), StateField(5, 4, 12)},
                                 {{0.0f, {0xB7, 1, 2, 3, 4, 5, 6, 7}}, {2.0f, {0x49, 9, 8, 7, 6, 5, 4, 3}}}, 12)));
    // The dictionary is not an animation, so it is kept out of the bank and the compound; c24
    // reaches it by position and must follow it.
    const uint32_t dict =
        WritePlexoDictionary(w, data, {10, -5, 0}, {3, 7, 32}, {{1, 2, 0x1234, 0}, {2, 3, 0x55, 0}, {3, 300, 0x66, 0}});
    all.push_back(add("c24", WritePlexoEvents(w, data, dict, {0, 2}, {0x2D, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                              {{0, 0, 0.5f}, {1, 1, 1.0f}, {2, 0, 1.5f}})));
    all.push_back(add("c25", WritePoseAnim(w, data, 0, {0, 1, 0}, {0, 3, 6})));
    // By now all holds seven channels. The compound is listed beside them because the target
    // evaluates a compound's direct channels one by one but passes over a compound found among
    // them, as in c15b. There c00 is also reached a second time, through inner.
    const uint32_t inner = add("c15", WriteCompound(w, data, 4, all, WriteFpsAttributes(w, data, 30)));
    add("c15b", WriteCompound(w, data, 4, {inner, all[0]}));
    WriteAnimBank(w, data, names, "Channels", records);
    return w.Build();
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(animtest::BankImage({{"idle", 15}, {"pose", 0}, {"run", 22}, {"walk", 25}}));
    seeds.push_back(Codecs());
    seeds.push_back(Channels());
    seeds.push_back(Relocations());
    // A bank without animations covers the empty case, where the target finds a bank but has
    // nothing to create from it.
    seeds.push_back(animtest::BankImage({}, "Empty"));
}

// Constructed during static initialisation, which ties WriteSeeds to the target's name without any
// call from this code.
fuzz::SeedRegistration reg("anim_image", &WriteSeeds);
} // namespace anim_image_seeds
