-- Sets a global and reads two undefined ones.
Marker = 42
function ReadUndefined()
    return Foo, Accelerate
end
