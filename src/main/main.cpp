/*
 * Exits with code 1 before CitydriveMain if MainLowMemoryAccepted returns false.
 */
#include "main/main_program.h"

int main(int argc, char **argv)
{
    if (!MainLowMemoryAccepted())
        return 1;
    return CitydriveMain(argc, argv);
}
