/*
 * Saves RGBA frames as PNG files through libpng. The folder check is meant to run first, then each
 * frame gets a path from its number and is written row by row with the alpha byte dropped.
 * Failures come back as false plus a message in the caller's string, which may be null.
 */
#include "host/gx_png.h"

#include "host/host_allocator.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
void Fail(std::string *error, const std::string &what, const std::string &path)
{
    // Reads errno, so it must run before another library call can change it.
    if (error)
        *error = what + " \"" + path + "\": " + std::strerror(errno);
}

// libpng reports a failure by jumping back here; the file is closed by the caller.
bool WriteRows(FILE *file, int width, int height, const u8 *rgba)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    std::vector<u8, HostAllocator<u8>> row(size_t(width) * 3);
    // The row buffer is built before setjmp, so a jump back here does not skip its constructor and
    // it is still freed on return.
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
    {
        const u8 *in = rgba + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x)
            std::memcpy(&row[size_t(x) * 3], in + size_t(x) * 4, 3);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool HostPNGCheckDir(const std::string &dir, std::string *error)
{
    if (dir.empty())
    {
        if (error)
            *error = "no PNG folder given";
        return false;
    }
    struct stat st;
    // mkdir makes the last folder of the path only; a missing parent fails here.
    if (stat(dir.c_str(), &st) != 0 && mkdir(dir.c_str(), 0777) != 0)
    {
        Fail(error, "cannot make the PNG folder", dir);
        return false;
    }
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        // A stat that succeeds on a plain file sets no errno, so one is set for Fail to print.
        errno = ENOTDIR;
        Fail(error, "the PNG folder", dir);
        return false;
    }
    if (access(dir.c_str(), W_OK | X_OK) != 0)
    {
        Fail(error, "cannot write into the PNG folder", dir);
        return false;
    }
    return true;
}

std::string HostPNGFramePath(const std::string &dir, u32 frame)
{
    char name[32];
    // Six digits at least: frame 42 gives frame_000042.png. The largest u32 has ten digits, 21
    // bytes with the terminator, and still fits.
    std::snprintf(name, sizeof(name), "frame_%06u.png", frame);
    return dir + "/" + name;
}

bool HostPNGWrite(const std::string &path, int width, int height, const u8 *rgba, std::string *error)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        Fail(error, "cannot write", path);
        return false;
    }
    bool ok = WriteRows(file, width, height, rgba);
    // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write.
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
    {
        if (error)
            *error = "cannot write \"" + path + "\": PNG writer failed";
        // A half-written picture is not left behind.
        std::remove(path.c_str());
    }
    return ok;
}
