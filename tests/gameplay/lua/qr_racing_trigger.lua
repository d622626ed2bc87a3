-- A racer in a gate: a checkpoint (numbered from 0 for the race status) or the finish line, where
-- the player's finish ends the race and opens the post-race flow.
function qr_racing_trigger(activity, message, vars)
    local racer = message.Element
    if racer == nil then
        return
    end
    local checkpoints = activity.Checkpoint
    for i = 1, checkpoints.Count do
        if checkpoints[i] == message.Sender then
            Game.NotifyCheckpointReached(racer, i - 1)
            return
        end
    end
    if activity.finishline == message.Sender then
        Game.NotifyRaceFinished(racer)
        if Game.RacerIsHuman(Game.GetRacerIndex(racer)) then
            Game.EnterPostRaceFlow()
            ChangeState("finished")
        end
    end
end
