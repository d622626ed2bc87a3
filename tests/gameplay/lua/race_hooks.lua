-- A race script's calls into the race hooks, racers by number as the scripts count them.
function SetUpAndStart(activity, start)
    Game.InitRacers(start)
    Game.SetRaceActivity(activity)
    Game.StartRace(activity)
    Game.SetAllStaging(true)
end

function Release()
    Game.SetAllStaging(false)
    Game.StartRaceTimers()
    Game.NotifyCountdownDone()
end

function LapDone(racer, lap)
    Game.NotifyLapFinished(Game.GetRacerElement(racer), lap)
end

function CheckpointDone(racer, checkpoint)
    Game.NotifyCheckpointReached(Game.GetRacerElement(racer), checkpoint)
end

function Finish(racer)
    Game.NotifyRaceFinished(Game.GetRacerElement(racer))
    return Game.CalculateRanking(Game.GetRacerElement(racer), 7), Game.AllRacersDone()
end

function Rewards(racer)
    Game.AwardCash(Game.GetRacerElement(racer), 100)
    Game.AwardPoints(Game.GetRacerElement(racer), 2.5)
end

-- Racer numbers outside the field, and arguments of the wrong kind.
function Strays()
    local strays = {0, -1, 17}
    for i = 1, 3 do
        local racer = strays[i]
        LapDone(racer, 1)
        CheckpointDone(racer, 1)
        Game.KnockoutRacer(Game.GetRacerElement(racer))
        Game.TotalRacer(Game.GetRacerElement(racer))
        Rewards(racer)
        Game.SetRacerLapsLeft(racer, 2)
    end
    Game.NotifyLapFinished("car", 1)
    Game.StartRace({})
    Game.InitRacers(7)
end

function KnockOut(racer)
    Game.TotalRacer(Game.GetRacerElement(racer))
end
