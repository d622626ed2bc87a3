#pragma once
// Builds music maps (".mpf") for the music fixtures: the 72-byte "WLDx" header, then the node
// offset table and nodes with their branches, the router index table and router words, the event
// offset table and events with their actions, the named variables, the track offset table and
// track information with sub-bank records, and last the sample table, which runs to the end of
// the map. Big-endian, bit fields most significant bit first. After Bytes(), the *At members
// tell where each record went, so tests can patch or damage a map.
#include "support/be_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct MapBranch
{
    int controlmin = 0, controlmax = 127, dstnode = 0;
};

struct MapNode
{
    int index = 1; // > 0 plays sample index - 1; 0 entry; -1 repeat; -2 random; -3 event
    int trackID = 0, sectionID = 0, repeat = 0;
    int routerID = 0, controller = 0, beats = 0, bars = 0;
    int partID = 0, notes = 4, synch = 0;
    int forcesynch = 0, playbeats = 0;
    int eventID = -1; // event nodes: written over word 3
    std::vector<MapBranch> branches;
};

// An action: the act word is put together from bit ranges (Act).
struct MapAction
{
    uint32_t track = 0x0F000001;
    int type = 0, leftvaluetype = 3, rightvaluetype = 3, assess = 0, comparison = 0;
    uint32_t act = 0;
    // Sets bits hi..lo of the act word.
    MapAction &Act(int hi, int lo, int32_t value)
    {
        int width = hi - lo + 1;
        uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
        act = (act & ~(mask << lo)) | ((static_cast<uint32_t>(value) & mask) << lo);
        return *this;
    }
};

struct MapEvent
{
    uint32_t expiry = 0;
    int eventID = 0, priority = 0;
    std::vector<MapAction> actions;
};

struct MapVar
{
    std::string name; // at most 16 characters
    int32_t value = 0;
};

struct MapSubBank
{
    uint32_t checksum = 0, priority = 0, aramsize = 0, mramsize = 0;
};

struct MapTrack
{
    uint32_t startingsample = 0;
    int purgemode = 0;
    uint32_t maxaram = 0, maxmram = 0;
    std::vector<MapSubBank> subbanks;
};

struct MapSample
{
    uint32_t offset = 0, duration = 0;
};

class MusicMapWriter
{
  public:
    uint32_t id = 0x574C4478;
    int majorRev = 5, minorRev = 1, release = 0, prerelease = 0, saveIncrement = 0;
    int generateID = 0x1234, projectID = 0, numsections = 1;
    std::vector<MapNode> nodes;
    std::vector<std::vector<std::pair<int, int>>> routers; // router r + 1: {from, to} words in order
    std::vector<MapEvent> events;
    std::vector<MapVar> vars;
    std::vector<MapTrack> tracks;
    std::vector<MapSample> samples;

    // Where things went in the last Bytes().
    std::vector<uint32_t> nodeAt, eventAt, trackAt;
    uint32_t nodeOffsetsAt = 0, routersAt = 0, eventOffsetsAt = 0, varsAt = 0, trackOffsetsAt = 0, samplesAt = 0;

    std::vector<uint8_t> Bytes()
    {
        BeWriter w;
        w.Zeros(72);
        nodeOffsetsAt = Here(w);
        w.Zeros(2 * nodes.size()).Align(4);
        uint32_t nodeData = Here(w);
        nodeAt.clear();
        for (const MapNode &n : nodes)
        {
            nodeAt.push_back(Here(w));
            w.Bits(static_cast<uint32_t>(n.index), 16).Bits(n.trackID, 5).Bits(n.sectionID, 6).Bits(static_cast<uint32_t>(n.repeat), 5);
            w.Bits(n.routerID, 12).Bits(static_cast<uint32_t>(n.branches.size()), 5).Bits(n.controller, 3).Bits(n.beats, 4).Bits(n.bars, 8);
            w.Bits(static_cast<uint32_t>(n.partID), 16).Bits(0, 4).Bits(0, 4).Bits(n.notes, 4).Bits(n.synch, 2).Bits(0, 2);
            if (n.eventID >= 0)
                w.U32(static_cast<uint32_t>(n.eventID) << 8);
            else
                w.U32((static_cast<uint32_t>(n.forcesynch & 1) << 31) | (static_cast<uint32_t>(n.playbeats & 1) << 30));
            for (const MapBranch &b : n.branches)
                w.U8(static_cast<uint32_t>(b.controlmin)).U8(static_cast<uint32_t>(b.controlmax)).U16(b.dstnode);
        }
        for (size_t i = 0; i < nodes.size(); ++i)
            w.PatchBig(nodeOffsetsAt + 2 * i, nodeAt[i] / 4, 2);

        routersAt = Here(w);
        w.Zeros(4 * (routers.size() + 1));
        for (size_t r = 0; r < routers.size(); ++r)
        {
            w.PatchBig(routersAt + 4 * r, Here(w) / 4, 4);
            for (auto [from, to] : routers[r])
                w.U16(static_cast<uint32_t>(from)).U16(static_cast<uint32_t>(to));
        }
        w.PatchBig(routersAt + 4 * routers.size(), Here(w) / 4, 4);

        eventOffsetsAt = Here(w);
        w.Zeros(2 * events.size()).Align(4);
        uint32_t eventData = Here(w);
        eventAt.clear();
        for (const MapEvent &e : events)
        {
            eventAt.push_back(Here(w));
            w.U32(0).U32(e.expiry).U32(0);
            w.U32((static_cast<uint32_t>(e.eventID) << 8) | (e.actions.size() & 0xFF));
            w.U32((static_cast<uint32_t>(e.priority) & 15) << 16);
            for (const MapAction &a : e.actions)
            {
                w.U32(a.track);
                w.U32((static_cast<uint32_t>(a.type & 127) << 17) | (static_cast<uint32_t>(a.leftvaluetype & 3) << 14) |
                      (static_cast<uint32_t>(a.rightvaluetype & 3) << 12) | (static_cast<uint32_t>(a.assess & 7) << 9) |
                      (static_cast<uint32_t>(a.comparison & 7) << 6));
                w.U32(a.act);
            }
        }
        for (size_t i = 0; i < events.size(); ++i)
            w.PatchBig(eventOffsetsAt + 2 * i, eventAt[i] / 4, 2);

        varsAt = Here(w);
        for (const MapVar &v : vars)
        {
            char name[16] = {};
            for (size_t i = 0; i < v.name.size() && i < 16; ++i)
                name[i] = v.name[i];
            w.Bytes(name, 16).U32(static_cast<uint32_t>(v.value));
        }

        trackOffsetsAt = Here(w);
        w.Zeros(4 * tracks.size());
        uint32_t trackData = Here(w);
        trackAt.clear();
        for (const MapTrack &t : tracks)
        {
            trackAt.push_back(Here(w));
            w.U32(t.startingsample).U16(static_cast<uint32_t>(t.subbanks.size())).U16(t.purgemode).U32(0);
            w.U32(t.maxaram).U32(t.maxmram);
            for (const MapSubBank &s : t.subbanks)
                w.U32(s.checksum).U32(s.priority).U32(s.aramsize).U32(s.mramsize);
        }
        for (size_t i = 0; i < tracks.size(); ++i)
            w.PatchBig(trackOffsetsAt + 4 * i, trackAt[i] / 4, 4);

        samplesAt = Here(w);
        for (const MapSample &s : samples)
            w.U32(s.offset).U32(s.duration);
        const uint32_t len = Here(w);

        w.PatchBig(0, id, 4);
        w.PatchBig(4, static_cast<uint32_t>(majorRev), 1);
        w.PatchBig(5, static_cast<uint32_t>(minorRev), 1);
        w.PatchBig(6, static_cast<uint32_t>(release), 1);
        w.PatchBig(7, static_cast<uint32_t>(prerelease), 1);
        w.PatchBig(8, static_cast<uint32_t>(saveIncrement), 2);
        w.PatchBig(10, static_cast<uint32_t>(generateID), 2);
        w.PatchBig(12, static_cast<uint32_t>(projectID), 1);
        w.PatchBig(13, static_cast<uint32_t>(tracks.size()), 1);
        w.PatchBig(14, static_cast<uint32_t>(numsections), 1);
        w.PatchBig(15, static_cast<uint32_t>(events.size()), 1);
        w.PatchBig(16, static_cast<uint32_t>(routers.size()), 1);
        w.PatchBig(17, static_cast<uint32_t>(vars.size()), 1);
        w.PatchBig(18, static_cast<uint32_t>(nodes.size()), 2);
        const uint32_t offsets[] = {nodeOffsetsAt, nodeData, eventOffsetsAt, eventData, varsAt,
                                    routersAt,     trackOffsetsAt, trackData, samplesAt, len};
        for (size_t i = 0; i < 10; ++i)
            w.PatchBig(20 + 4 * i, offsets[i], 4);
        return w.Data();
    }

  private:
    static uint32_t Here(BeWriter &w)
    {
        w.Align(4);
        return static_cast<uint32_t>(w.Size());
    }
};

// A small valid map: one stream track, an entry node 0 leading to two playable nodes of 4 bars
// of 4 beats (the second played beat by beat), one event of one action and two variables.
inline MusicMapWriter SmallMap(int projectID = 0)
{
    MusicMapWriter m;
    m.projectID = projectID;
    MapNode entry;
    entry.index = 0;
    entry.branches = {{0, 63, 1}, {64, 127, 2}};
    MapNode a;
    a.index = 1;
    a.beats = 4;
    a.bars = 4;
    a.branches = {{0, 127, 2}};
    MapNode b = a;
    b.index = 2;
    b.playbeats = 1;
    b.branches = {{0, 127, 1}};
    m.nodes = {entry, a, b};
    MapEvent e;
    e.eventID = 7;
    MapAction set;
    set.type = 8; // set value: variable 1 = 5
    set.leftvaluetype = 2;
    set.Act(31, 16, 5).Act(15, 8, 1);
    e.actions.push_back(set);
    m.events.push_back(e);
    m.vars = {{"speed", 0}, {"heat", 0}};
    m.tracks.push_back(MapTrack{});
    m.samples = {{0, 2000}, {64, 2000}, {128, 2000}};
    return m;
}
} // namespace testsupport
