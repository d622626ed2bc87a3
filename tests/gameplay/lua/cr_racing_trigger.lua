-- A racer in a gate. The gates count in their order (vars keeps each racer's gates this lap and
-- laps done). A racer's goal is the next gate past a corner: the first gate, before the first
-- corner, is only counted, and on the last lap the last corner's gate sends the racer to the start
-- line. The start line ends the lap once every gate of it was passed, and after the last lap it
-- is the racer's finish. At the first gate the player's car goes to its AI. The results follow
-- once every racer is done, so the rivals still driving when the player finishes race on to the
-- line. A racer that has done its laps drives on round the block past the gates uncounted, its
-- goal the next gate past a corner as before, so that it keeps to the race's streets.
--
-- The laps are the race's own NumLaps: a custom race (the quick race's track options, SkipFE)
-- writes the chosen count there, which the HUD and the results read too.

function cr_racing_trigger(activity, message, vars)
    local racer = message.Element
    if racer == nil then
        return
    end
    local raceLaps = activity.NumLaps
    local n = Game.GetRacerIndex(racer)
    if n < 1 then
        return
    end
    local gates = activity.Checkpoint
    local hit = vars["gates" .. n] or 0
    local laps = vars["laps" .. n] or 0
    if laps >= raceLaps then
        for i = 2, gates.Count do
            if gates[i] == message.Sender then
                Game.SetRacerGoal(n, gates[i < gates.Count and i + 1 or 2])
            end
        end
        return
    end
    for i = 1, gates.Count do
        if gates[i] == message.Sender then
            if i == hit + 1 then
                vars["gates" .. n] = i
                -- Counted from 1: the record's count of checkpoints this lap follows it.
                Game.NotifyCheckpointReached(racer, i)
                if i == 1 then
                    if Game.RacerIsHuman(n) then
                        Game.ForceAIControl(0)
                        Game.SetRacerGoal(n, gates[2])
                    end
                elseif i < gates.Count then
                    Game.SetRacerGoal(n, gates[i + 1])
                elseif laps + 1 < raceLaps then
                    Game.SetRacerGoal(n, gates[2])
                else
                    Game.SetRacerGoal(n, activity.finishline)
                end
            end
            return
        end
    end
    if activity.finishline ~= message.Sender or hit ~= gates.Count then
        return
    end
    laps = laps + 1
    vars["laps" .. n] = laps
    vars["gates" .. n] = 0
    Game.NotifyLapFinished(racer, laps)
    if laps < raceLaps then
        return
    end
    Game.NotifyRaceFinished(racer)
    Game.SetRacerGoal(n, gates[2])
    if Game.AllRacersDone() then
        -- Every racer quits its race here, its goal gone: until the photo finish stops the street
        -- it follows the road freely, a junction straight on.
        Game.EnterPostRaceFlow()
        ChangeState("finished")
    end
end
