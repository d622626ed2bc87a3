#pragma once
// Hot-position files as the game writes them: the four header lines and one
// "HOTPOSITION: x, y, z  Angle = 0x....  Speed = s" line per slot, CR LF line ends; a slot
// without speed ends after its angle.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testsupport
{
struct HotLine
{
    float x, y, z;
    uint16_t angle;
    float speed;
    bool withSpeed = true;
};

inline std::string HotPositionText(const std::string &name, const std::vector<HotLine> &lines)
{
    std::string out = "//\r\n// HotPosition - " + name + "\r\n//\r\n\r\n";
    char line[160];
    for (const HotLine &l : lines)
    {
        if (l.withSpeed)
            std::snprintf(line, sizeof(line), "HOTPOSITION: %8.2f,%8.2f,%8.2f  Angle = 0x%04x  Speed = %.2f\r\n",
                          static_cast<double>(l.x), static_cast<double>(l.y), static_cast<double>(l.z),
                          static_cast<unsigned>(l.angle), static_cast<double>(l.speed));
        else
            std::snprintf(line, sizeof(line), "HOTPOSITION: %8.2f,%8.2f,%8.2f  Angle = 0x%04x\r\n",
                          static_cast<double>(l.x), static_cast<double>(l.y), static_cast<double>(l.z),
                          static_cast<unsigned>(l.angle));
        out += line;
    }
    return out;
}
} // namespace testsupport
