-- Loads the bin "bin2" from inside the delivery, which evicts the bin loaded before it.
function loader_timer(activity, message, vars)
    Record("load")
    LoadBin("bin2")
end
