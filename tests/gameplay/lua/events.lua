-- Reads event names as globals: the first read resolves, the second finds the global.
function ReadEvents()
    local first = EShowSMS
    return first, EShowSMS, Foo, Accelerate
end
