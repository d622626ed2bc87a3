-- A racer in a gate. The gates count in their order (vars keeps each racer's gates this lap and
-- laps done). Each gate stands just past a corner, and a racer's goal is always the next one: one
-- corner ahead, so its route holds the corner before it (a goal just short of a corner, the start
-- line's 42 m, leaves a racer at full speed no road to brake on) and never two (a route two
-- corners on may cut across the loop's middle streets). The last gate sends the racer on to the
-- first, over the start line, which ends the lap once every gate of it was passed; after the last
-- lap it is the racer's finish. At the hand-over before the first corner, uncounted, the player's
-- car goes to its AI. The results follow once every racer is done, so the rivals still driving when the
-- player finishes race on to the line. A racer that has done its laps drives on round the loop
-- past the gates uncounted, its goal the next gate as before, so that it keeps to the race's
-- streets. A knockout's racer knocked out (vars["out" .. n], set by its knocked-out handler) drives
-- on so too: the knockout's laps are the circuit's.
--
-- The laps are the race's own NumLaps: a custom race (the quick race's track options, SkipFE)
-- writes the chosen count there, which the HUD and the results read too.

local function NextGate(gates, i)
    return gates[i < gates.Count and i + 1 or 1]
end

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
    if activity.handover == message.Sender then
        if Game.RacerIsHuman(n) then
            Game.ForceAIControl(0)
        end
        return
    end
    local gates = activity.Checkpoint
    local hit = vars["gates" .. n] or 0
    local laps = vars["laps" .. n] or 0
    if laps >= raceLaps or vars["out" .. n] then
        for i = 1, gates.Count do
            if gates[i] == message.Sender then
                Game.SetRacerGoal(n, NextGate(gates, i))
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
                Game.SetRacerGoal(n, NextGate(gates, i))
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
    -- The finish clears the racer's goal: it is sent on after it.
    Game.NotifyRaceFinished(racer)
    Game.SetRacerGoal(n, gates[1])
    if Game.AllRacersDone() then
        -- Every racer quits its race here, its goal gone: until the photo finish stops the street
        -- it follows the road freely, a junction straight on.
        Game.EnterPostRaceFlow()
        ChangeState("finished")
    end
end

ko_racing_trigger = cr_racing_trigger
