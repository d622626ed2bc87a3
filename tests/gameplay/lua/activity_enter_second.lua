-- Local messages come without a table.
function act_enter_second(activity, message, vars)
    if activity ~= nil and message == nil then
        Record("enter second")
    end
end
