-- Fails the first time the chunk runs (the runtime opens no libraries, so an indexed nil raises
-- the error), and defines the handler from then on.
if not FailedOnce then
    FailedOnce = true
    local missing = nil
    missing.field = 1
end
function act_timer_b(activity, message, vars)
    Record("b " .. message.Name)
end
