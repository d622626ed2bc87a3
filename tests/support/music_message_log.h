#pragma once
// MusicMessageLog: hears MControlWayloom and MNotifyMusicFlow on the music ports while it lives
// and keeps each delivery as {port text, message name, fields} in arrival order, so tests compare
// the whole exchange at once:
//
//   musictest::MusicMessageLog log;                     // every music port
//   ... drive the music ...
//   EXPECT_EQ(log.Entries(), (std::vector<musictest::MusicEntry>{
//                 musictest::Wayloom("PartUpdate", false, 0, 0, 7), musictest::Flow("PartUpdate", 4)}));
//
// Wayloom fields are {Licenced, PathEvent, PathControl, PartID}; Flow fields are {Part}. Every
// message is heard whatever its ID, and the ID is not kept.
#include "base/message.h"
#include "base/string_hash.h"
#include "gameplay/gmessages.h"

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace musictest
{
struct MusicEntry
{
    std::string port;
    std::string message; // "MControlWayloom" or "MNotifyMusicFlow"
    std::vector<int64_t> fields;

    bool operator==(const MusicEntry &o) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const MusicEntry &e)
{
    os << e.port << ':' << e.message << '{';
    for (size_t i = 0; i < e.fields.size(); ++i)
        os << (i ? "," : "") << e.fields[i];
    return os << '}';
}

inline MusicEntry Wayloom(const char *port, bool licenced, uint32_t pathEvent, uint32_t pathControl, uint32_t partID)
{
    return {port, "MControlWayloom", {licenced ? 1 : 0, pathEvent, pathControl, partID}};
}

inline MusicEntry Flow(const char *port, int32_t part)
{
    return {port, "MNotifyMusicFlow", {part}};
}

inline const std::vector<const char *> &AllMusicPorts()
{
    static const std::vector<const char *> ports = {"Wayloom5",        "MelvixInit", "Event", "Control",   "PartUpdate",
                                                    "InteractiveDone", "Swap",       "Init",  "Terminate", "UserTunes"};
    return ports;
}

class MusicMessageLog
{
  public:
    // Vexil must be initialised (Vexil::System::Init) before a log is made.
    MusicMessageLog() : MusicMessageLog(AllMusicPorts()) {}
    MusicMessageLog(std::initializer_list<const char *> ports) : MusicMessageLog(std::vector<const char *>(ports)) {}
    explicit MusicMessageLog(const std::vector<const char *> &ports)
    {
        for (const char *port : ports)
        {
            mPorts.push_back(port);
            Listen(Vexil::Handler(this, &MusicMessageLog::OnWayloom)._AddToPort(UCrc32(port)));
            Listen(Vexil::Handler(this, &MusicMessageLog::OnFlow)._AddToPort(UCrc32(port)));
        }
    }
    ~MusicMessageLog()
    {
        for (Vexil::_h_HHANDLER__ *key : mKeys)
            Vexil::Handler::Destroy(key);
    }
    MusicMessageLog(const MusicMessageLog &) = delete;
    MusicMessageLog &operator=(const MusicMessageLog &) = delete;

    const std::vector<MusicEntry> &Entries() const { return mEntries; }
    // The entries heard on one port, in order.
    std::vector<MusicEntry> On(const char *port) const
    {
        std::vector<MusicEntry> out;
        for (const MusicEntry &e : mEntries)
            if (e.port == port)
                out.push_back(e);
        return out;
    }
    // The PathEvent of every MControlWayloom heard on a port, in order.
    std::vector<uint32_t> PathEvents(const char *port) const { return WayloomField(port, 1); }
    // The PathControl of every MControlWayloom heard on a port, in order.
    std::vector<uint32_t> PathControls(const char *port) const { return WayloomField(port, 2); }
    bool Empty() const { return mEntries.empty(); }
    void Clear() { mEntries.clear(); }

  private:
    std::vector<uint32_t> WayloomField(const char *port, size_t field) const
    {
        std::vector<uint32_t> out;
        for (const MusicEntry &e : mEntries)
            if (e.port == port && e.message == "MControlWayloom")
                out.push_back(static_cast<uint32_t>(e.fields[field]));
        return out;
    }
    void Listen(Vexil::_h_HHANDLER__ *key)
    {
        Vexil::Handler::SetIDFilter(key, false);
        mKeys.push_back(key);
    }
    std::string PortText(UCrc32 port) const
    {
        for (const std::string &text : mPorts)
            if (UCrc32(text.c_str()) == port)
                return text;
        return "?";
    }
    void OnWayloom(const MControlWayloom &m)
    {
        mEntries.push_back({PortText(m.GetPort()),
                            "MControlWayloom",
                            {m.GetLicenced() ? 1 : 0, m.GetPathEvent(), m.GetPathControl(), m.GetPartID()}});
    }
    void OnFlow(const MNotifyMusicFlow &m)
    {
        mEntries.push_back({PortText(m.GetPort()), "MNotifyMusicFlow", {m.GetPart()}});
    }

    std::vector<std::string> mPorts;
    std::vector<Vexil::_h_HHANDLER__ *> mKeys;
    std::vector<MusicEntry> mEntries;
};
} // namespace musictest
