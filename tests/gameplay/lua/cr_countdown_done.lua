-- The HUD's countdown has ended: the clocks start, the cars are let go and every racer is sent on
-- to the second gate, past the first two corners (the first gate, before the first corner, only
-- counts: a goal just before a corner would leave the racer no route round it).
function cr_countdown_done(activity, message, vars)
    Game.SetAllStaging(false)
    Game.StartRaceTimers()
    -- Under way: the players' cars follow the route to their goals and measure what is left of it.
    RaceStatus:SetActivelyRacing(true)
    Game.NotifyCountdownDone()
    local goal = activity.Checkpoint[2]
    for n = 1, Game.GetNumRacers() do
        Game.SetRacerGoal(n, goal)
    end
    ChangeState("racing")
end
