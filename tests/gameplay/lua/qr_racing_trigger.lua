-- A racer in a gate: a checkpoint, where the racer is sent on to the next gate (after the last,
-- to the finish line), or the finish line, where the players' finish ends the race and opens the
-- post-race flow: the player's alone, the rivals' times projected; with two players, the second's
-- (the first over the line is stopped with its race-over message while the other races on, and
-- two over the line in the same frame open the flow once). A racer's goal is its next gate, so
-- the distance to go it measures is the one to its next checkpoint, as its share of the race is
-- counted.
function qr_racing_trigger(activity, message, vars)
    local racer = message.Element
    if racer == nil then
        return
    end
    local checkpoints = activity.Checkpoint
    for i = 1, checkpoints.Count do
        if checkpoints[i] == message.Sender then
            -- Counted from 1: the record's count of checkpoints this lap follows it.
            Game.NotifyCheckpointReached(racer, i)
            local n = Game.GetRacerIndex(racer)
            if n >= 1 then
                Game.SetRacerGoal(n, i < checkpoints.Count and checkpoints[i + 1] or activity.finishline)
            end
            return
        end
    end
    if activity.finishline == message.Sender then
        Game.NotifyRaceFinished(racer)
        if Game.RacerIsHuman(Game.GetRacerIndex(racer)) and Game.AllHumanPlayersDone() then
            Game.EnterPostRaceFlow()
            ChangeState("finished")
        end
    end
end
