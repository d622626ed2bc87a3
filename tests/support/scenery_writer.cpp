#include "support/scenery_writer.h"

#include "base/string_hash.h"
#include "support/chunk_writer.h"

#include <algorithm>
#include <cstdio>

namespace testsupport
{
namespace
{
// Zero bytes so that the next byte lies at a multiple of 16 of the loaded buffer.
void PadTo16(ChunkWriter &w, size_t base)
{
    while ((base + w.Size()) % 16 != 0)
        w.Byte(0);
}

void Floats(ChunkWriter &w, const float *v, int n)
{
    for (int i = 0; i < n; ++i)
        w.Float(v[i]);
}

void Header(ChunkWriter &w, const ScenerySectionDesc &d, size_t base)
{
    w.Begin(0x34101);
    PadTo16(w, base);
    w.Word(0).Word(0); // links
    w.Word(0);         // ChunksLoaded
    w.Word(static_cast<uint32_t>(d.sectionNumber));
    for (int i = 0; i < 11; ++i)
        w.Word(0); // polygon counts, then the tables and counts the loader fills
    w.End();
}

void Kinds(ChunkWriter &w, const ScenerySectionDesc &d)
{
    w.Begin(0x34102);
    for (const SceneryInfoDesc &k : d.kinds)
    {
        w.String(k.name, 24);
        for (uint32_t h : k.modelHashes)
            w.Word(h);
        for (int i = 0; i < 4; ++i)
            w.Word(0);
        w.Float(k.radius).Word(0).Word(k.heirarchyHash).Word(0);
    }
    w.End();
}

void Instances(ChunkWriter &w, const ScenerySectionDesc &d, size_t base)
{
    w.Begin(0x34103);
    PadTo16(w, base);
    for (const SceneryInstanceDesc &s : d.instances)
    {
        float min[3], max[3];
        for (int i = 0; i < 3; ++i)
        {
            min[i] = s.position[i] - s.halfSize;
            max[i] = s.position[i] + s.halfSize;
        }
        Floats(w, min, 3);
        Floats(w, max, 3);
        w.Word(s.flags);
        w.Half(static_cast<uint16_t>(s.precullerIndex)).Half(0);
        Floats(w, s.position, 3);
        for (int16_t r : s.rotation)
            w.Half(static_cast<uint16_t>(r));
        w.Half(static_cast<uint16_t>(s.kind));
    }
    w.End();
}

void Tree(ChunkWriter &w, const ScenerySectionDesc &d)
{
    std::vector<SceneryTreeNodeDesc> tree = d.tree;
    if (tree.empty())
    {
        tree.emplace_back();
        for (size_t i = 0; i < d.instances.size() && i < 5; ++i)
            tree[0].children.push_back(static_cast<int16_t>(i));
    }
    w.Begin(0x34105);
    for (const SceneryTreeNodeDesc &n : tree)
    {
        Floats(w, n.min, 3);
        Floats(w, n.max, 3);
        w.Half(static_cast<uint16_t>(n.children.size()));
        for (size_t c = 0; c < 5; ++c)
            w.Half(static_cast<uint16_t>(c < n.children.size() ? n.children[c] : 0));
    }
    w.End();
}

void Hookups(ChunkWriter &w, const ScenerySectionDesc &d)
{
    w.Begin(0x34106);
    for (const auto &[entry, instance] : d.hookups)
        w.Half(static_cast<uint16_t>(entry)).Half(static_cast<uint16_t>(instance));
    w.End();
}

void Precullers(ChunkWriter &w, const ScenerySectionDesc &d)
{
    w.Begin(0x34107);
    for (const std::vector<int> &cells : d.precullerCells)
    {
        uint8_t bits[128] = {};
        for (int c : cells)
            bits[c / 8] |= static_cast<uint8_t>(1 << (c % 8));
        w.Bytes(bits, sizeof(bits));
    }
    w.End();
}
} // namespace

ScenerySectionDesc BalancedScenerySection(const std::vector<SceneryInstanceDesc> &instances,
                                          const std::vector<SceneryInfoDesc> &kinds)
{
    struct Item
    {
        int16_t code;
        float min[3], max[3];
    };
    ScenerySectionDesc d;
    d.kinds = kinds;
    d.instances = instances;
    std::vector<Item> level;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        Item item{static_cast<int16_t>(i), {}, {}};
        for (int a = 0; a < 3; ++a)
        {
            item.min[a] = instances[i].position[a] - instances[i].halfSize;
            item.max[a] = instances[i].position[a] + instances[i].halfSize;
        }
        level.push_back(item);
    }
    // Levels bottom-up; a node's children are the items of the level below, as codes of that level.
    std::vector<std::vector<SceneryTreeNodeDesc>> levels;
    while (level.size() > 1 || levels.empty())
    {
        std::vector<SceneryTreeNodeDesc> nodes;
        std::vector<Item> up;
        for (size_t i = 0; i < level.size(); i += 5)
        {
            SceneryTreeNodeDesc n;
            Item box{static_cast<int16_t>(nodes.size()), {1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
            for (size_t c = i; c < level.size() && c < i + 5; ++c)
            {
                n.children.push_back(level[c].code);
                for (int a = 0; a < 3; ++a)
                {
                    box.min[a] = std::min(box.min[a], level[c].min[a]);
                    box.max[a] = std::max(box.max[a], level[c].max[a]);
                }
            }
            for (int a = 0; a < 3; ++a)
            {
                n.min[a] = box.min[a];
                n.max[a] = box.max[a];
            }
            nodes.push_back(n);
            up.push_back(box);
        }
        levels.push_back(nodes);
        level = up;
    }
    // Number the nodes from the root down and turn the upper levels' codes into node codes.
    std::vector<int> first(levels.size());
    int at = 0;
    for (size_t l = levels.size(); l-- > 0;)
    {
        first[l] = at;
        at += static_cast<int>(levels[l].size());
    }
    for (size_t l = levels.size(); l-- > 0;)
        for (SceneryTreeNodeDesc &n : levels[l])
        {
            if (l > 0)
                for (int16_t &c : n.children)
                    c = static_cast<int16_t>(-(first[l - 1] + c));
            d.tree.push_back(n);
        }
    return d;
}

std::vector<uint8_t> ScenerySectionChunk(const ScenerySectionDesc &d, size_t base)
{
    ChunkWriter w;
    w.Begin(0x80034100);
    Header(w, d, base);
    Kinds(w, d);
    Instances(w, d, base);
    if (d.writeTree)
        Tree(w, d);
    if (!d.hookups.empty())
        Hookups(w, d);
    if (!d.precullerCells.empty())
        Precullers(w, d);
    w.End();
    return w.Bytes();
}

std::vector<uint8_t> SceneryOverridesChunk(const std::vector<SceneryOverrideDesc> &entries)
{
    ChunkWriter w;
    w.Begin(0x34108);
    for (const SceneryOverrideDesc &e : entries)
        w.Half(static_cast<uint16_t>(e.section)).Half(static_cast<uint16_t>(e.instance)).Half(e.flags);
    w.End();
    return w.Bytes();
}

std::vector<uint8_t> SceneryGroupsChunk(const std::vector<SceneryGroupDesc> &groups, size_t base)
{
    ChunkWriter w;
    w.Begin(0x34109);
    (void)base;
    for (const SceneryGroupDesc &g : groups)
    {
        w.Word(0).Word(0).Word(bStringHash(g.name.c_str()));
        w.Half(static_cast<uint16_t>(g.number)).Half(static_cast<uint16_t>(g.overrides.size()));
        w.Byte(g.barrier ? 1 : 0).Byte(g.driveThrough ? 1 : 0).Half(0);
        for (int16_t o : g.overrides)
            w.Half(static_cast<uint16_t>(o));
        if (g.overrides.size() % 2 != 0)
            w.Half(0);
    }
    w.End();
    return w.Bytes();
}

std::vector<uint8_t> SceneryHeirarchiesChunk(const std::vector<SceneryHeirarchyDesc> &heirarchies, size_t base)
{
    (void)base;
    ChunkWriter w;
    w.Begin(0x8003410B);
    for (const SceneryHeirarchyDesc &h : heirarchies)
    {
        w.Begin(0x3410C);
        w.Word(h.nameHash).Byte(static_cast<uint8_t>(h.nodes.size())).Byte(0).Half(0);
        for (const auto &[name, model] : h.nodes)
            w.Word(name).Word(model).Word(0).Word(0);
        w.End();
    }
    w.End();
    return w.Bytes();
}

std::vector<uint8_t> SceneryLightingChunk(int tableSize, const std::vector<SceneryLightContextDesc> &contexts,
                                          size_t base)
{
    ChunkWriter w;
    w.Begin(0x80034115);
    w.Begin(0x34116);
    for (int i = 0; i < 4; ++i)
        w.Word(0);
    w.End();
    w.Begin(0x34117);
    for (int i = 0; i < tableSize; ++i)
        w.Word(0);
    w.End();
    for (const SceneryLightContextDesc &c : contexts)
    {
        w.Begin(0x34118);
        PadTo16(w, base);
        w.Word(0);
        for (int i = 0; i < 34; ++i)
            w.Byte(0);
        w.Half(static_cast<uint16_t>(c.number)).Word(0).Word(static_cast<uint32_t>(c.numLights));
        for (int i = 0; i < 16 * c.numLights; ++i)
            w.Float(static_cast<float>(i));
        w.End();
    }
    w.End();
    return w.Bytes();
}

std::string PrecullerScriptText(const std::vector<BooBooDesc> &lines)
{
    std::string text;
    for (const BooBooDesc &l : lines)
    {
        char line[160];
        snprintf(line, sizeof(line), "BOOBOO: %s 0 %s 0 %g %g %g\n", l.region.c_str(), l.operation.c_str(), l.x, l.y,
                 l.z);
        text += line;
    }
    return text;
}

int PrecullerCell(float x, float y)
{
    return (static_cast<int>(y) & 0x3E0) + ((static_cast<int>(x) >> 5) & 0x1F);
}
} // namespace testsupport
