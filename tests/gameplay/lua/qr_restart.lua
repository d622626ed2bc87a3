-- A restart, chosen on the pause menu in the race or on the one that follows it: the race sets up
-- again from its initial state (the field on the grid, the player at the start, the countdown).
local function Restart(activity, message, vars)
    ChangeState("initial")
end

qr_restart_countdown = Restart
qr_restart_racing = Restart
qr_restart_finished = Restart
