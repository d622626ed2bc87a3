#include "main/main_program.h"

int main(int argc, char **argv)
{
    return CitydriveMain(argc, argv);
}
