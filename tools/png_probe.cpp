// citydrive_png_probe FILE CHECK...: checks the colours of regions of a PNG frame. Each CHECK is
// X,Y,W,H=R,G,B~TOL (the region's mean colour within TOL in every channel) or X,Y,W,H!=R,G,B~TOL
// (some channel of the mean further than TOL). Prints one line a check; exits 1 when one fails.
#include "support/png_reader.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: citydrive_png_probe FILE X,Y,W,H=R,G,B~TOL|X,Y,W,H!=R,G,B~TOL...\n");
        return 2;
    }
    testsupport::PngImage image;
    std::string error;
    if (!image.Load(argv[1], &error))
    {
        std::fprintf(stderr, "citydrive_png_probe: %s\n", error.c_str());
        return 1;
    }
    int failed = 0;
    for (int i = 2; i < argc; ++i)
    {
        std::string report;
        bool holds = testsupport::CheckPngRegion(image, argv[i], &report);
        std::printf("%s: %s\n", argv[1], report.c_str());
        failed += holds ? 0 : 1;
    }
    return failed ? 1 : 0;
}
