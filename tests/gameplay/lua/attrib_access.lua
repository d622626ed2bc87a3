-- What scripts do with gameplay objects: read fields, assign to them, compare them and index
-- the proxies of array attributes.
function ReadField(object, name)
    return object[name]
end

function AssignField(object, name, value)
    object[name] = value
    return object[name]
end

function Same(a, b)
    return a == b
end
