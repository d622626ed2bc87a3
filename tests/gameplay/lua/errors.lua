-- A handler whose body fails: it calls a global that does not exist.
function Broken()
    Missing()
end
