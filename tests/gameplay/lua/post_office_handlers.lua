-- Handlers of the post office's tests: each leaves a trace of the message it was given. The
-- runtime opens no libraries, so only the language itself is used.
Trace = ""
function RecordTick(activity, message, vars)
    Trace = Trace .. "tick " .. message.SimTime .. ";"
end
function RecordTimer(activity, message, vars)
    Trace = Trace .. "timer " .. message.Name .. ";"
end
function RecordNil(activity, message, vars)
    if message == nil then
        Trace = Trace .. "message nil;"
    end
end
function FaultyHandler(activity, message, vars)
    local missing = nil
    return missing.field
end
