#pragma once
// The career states the loading tips are chosen by: a race database of one race in one bin (no
// start-up race), and a stable whose only career car has been busted a given number of times.
#include "profile/fe_career_record.h"
#include "support/race_writer.h"

namespace testsupport
{
// The pack to put on the disc and start up (GameplayTest::PutPack, StartUp).
inline GameplayPackWriter OneRacePack()
{
    GameplayPackWriter pack;
    DeclareRaceFields(pack);
    RaceBinDesc bin;
    bin.name = "bin_16";
    bin.vault = "bin16";
    bin.binIndex = 16;
    bin.races = {RaceDesc("race_plain", "16.2.0")};
    AddRaceBin(pack, bin);
    return pack;
}

// The stable keeps its cars, but only one of them is a career car: the current one, busted that
// many times of its three.
inline void OneCareerCar(FEPlayerCarDB &stable, CareerSettings &career, int busted)
{
    for (FECarRecord &car : stable.CarTable)
        car.CareerHandle = FECarRecord::kNoCareerHandle;
    FECarRecord *car = stable.GetCarByIndex(0);
    car->Handle = 0x77;
    car->CareerHandle = 0;
    stable.CareerTable[0].Handle = 0;
    stable.CareerTable[0].TheImpoundData.MaxBusted = 3;
    stable.CareerTable[0].TheImpoundData.TimesBusted = static_cast<int8_t>(busted);
    career.SetCurrentCar(0x77);
}
} // namespace testsupport
