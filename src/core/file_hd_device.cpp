/*
 * Serves "hd:" file calls with POSIX descriptors; the handle that Open gives is the descriptor the
 * other calls use, and the file position lives in it. Open turns the path into a checked relative
 * one, joins it to the resolved root folder, compares resolved paths with that root and then
 * opens. Read and Write loop until the count is met, so a short count means end of file or an
 * error.
 */
#include "core/file_hd_device.h"

#include "core/debug.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

GcHdFileDeviceDriver GcHd_fdd("hd:");

namespace
{

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The host's full path of a real path, or empty.
std::string Resolved(const std::string &path)
{
    // realpath follows links and gives null when a part of the path does not exist, so an empty
    // result also stands for a missing file.
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string result = resolved;
    free(resolved);
    return result;
}

bool Inside(const std::string &root, const std::string &path)
{
    // A bare prefix test is not enough: with root /data/game, the path /data/game2/a shares the
    // prefix but has '2' where the '/' must be. root must not be empty, as back() reads its last
    // character.
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            (root.back() == '/' || path[root.size()] == '/'));
}

// rel with '/' separators, checked: no absolute path, no "..". Empty when refused.
std::string CheckedRelative(const char *rel)
{
    if (IsSeparator(rel[0]) || rel[0] == 0)
        return std::string();
    std::string out;
    std::string_view rest = rel;
    while (!rest.empty())
    {
        size_t end = rest.find_first_of("/\\");
        std::string_view part = rest.substr(0, end);
        if (part == "..")
            return std::string();
        // Empty and "." parts vanish: "maps//./a.bin" becomes "maps/a.bin".
        if (!part.empty() && part != ".")
        {
            if (!out.empty())
                out += '/';
            out.append(part);
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return out;
}

} // namespace

int GcHdFileDeviceDriver::Init()
{
    // iStartDevice takes 0 as a failed start, so this must be nonzero.
    return 1;
}

int GcHdFileDeviceDriver::Open(const char *path, int flags, int *)
{
    const char *rel = path;
    size_t nameLen = strlen(GetName());
    if (strncasecmp(rel, GetName(), nameLen) == 0)
        rel += nameLen;
    if (IsSeparator(*rel))
        ++rel;
    std::string checked = CheckedRelative(rel);
    if (checked.empty())
    {
        PRINT_string(PRINT_ALERT, "hd: %.64s is outside the host folder, refused\n", path);
        return -1;
    }
    int mode;
    switch (flags & 7)
    {
        case 1:
            mode = O_RDONLY;
            break;
        case 0:
            mode = O_RDWR;
            break;
        case 2: // create without truncating, so that appending to a new file works
            mode = O_RDWR | O_CREAT;
            break;
        case 6:
            mode = O_RDWR | O_CREAT | O_TRUNC;
            break;
        default:
            return -1;
    }
    // Resolved at each open, so an empty mRoot follows the working directory of that moment.
    std::string root = Resolved(mRoot.empty() ? "." : mRoot);
    if (root.empty())
        return -1;
    std::string full = root + "/" + checked;
    // A link inside the folder must not lead out of it, neither for the folder holding the file
    // nor for the file itself.
    std::string dir = Resolved(full.substr(0, full.rfind('/')));
    // A missing folder gives an empty dir and fails here, so the create modes make files but no
    // folders.
    if (dir.empty() || !Inside(root, dir))
        return -1;
    std::string file = Resolved(full);
    if (!file.empty() && !Inside(root, file))
        return -1;
    int fd = open(full.c_str(), mode | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat st;
    // POSIX lets a directory be opened for reading, so the kind is checked on the open descriptor.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        close(fd);
        return -1;
    }
    return fd;
}

void GcHdFileDeviceDriver::Close(int handle)
{
    if (handle >= 0)
        close(handle);
}

int GcHdFileDeviceDriver::Read(int handle, void *buffer, unsigned bytes, DeviceDriver *, int)
{
    size_t done = 0;
    while (done < bytes)
    {
        ssize_t n = read(handle, static_cast<char *>(buffer) + done, bytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes already read win over the error; -1 is returned only when none came.
        if (n < 0)
            return done ? static_cast<int>(done) : -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(done);
}

int GcHdFileDeviceDriver::Write(int handle, const void *buffer, unsigned bytes, DeviceDriver *, int)
{
    size_t done = 0;
    while (done < bytes)
    {
        ssize_t n = write(handle, static_cast<const char *>(buffer) + done, bytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of zero also ends the loop, which would otherwise spin without progress.
        if (n <= 0)
            return done ? static_cast<int>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<int>(done);
}

uint64_t GcHdFileDeviceDriver::Seek(int handle, uint64_t offset, int whence, DeviceDriver *, int)
{
    int mode = whence == 1 ? SEEK_CUR : (whence == 2 ? SEEK_END : SEEK_SET);
    off_t at = lseek(handle, static_cast<off_t>(offset), mode);
    return at < 0 ? static_cast<uint64_t>(-1) : static_cast<uint64_t>(at);
}

uint64_t GcHdFileDeviceDriver::Getsize(int handle)
{
    // Seeking to the end moves the position, so it is noted first and put back.
    off_t here = lseek(handle, 0, SEEK_CUR);
    off_t end = lseek(handle, 0, SEEK_END);
    if (here >= 0)
        lseek(handle, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}
