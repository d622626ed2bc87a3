-- Calls into the bound functions with the values scripts may pass.
function IntProbes()
    Probe.Int(2.9)
    Probe.Int(-2.9)
    Probe.Int(nil)
    Probe.Int("x")
    Probe.Int()
    Probe.Int("12")
    Probe.Int(1e300)
    Probe.Int(-1e300)
end

function StringProbes()
    Probe.String({})
    Probe.String(5)
    Probe.String("abc")
    Probe.String(nil)
    Probe.String(true)
end

function PassInstance(value)
    Probe.Instance(value)
end

function PassSimable(value)
    Kept = value
    Probe.Simable(value)
end

function PassKeptSimable()
    Probe.Simable(Kept)
end

function PassMixed(a, b, c, d)
    Probe.Mixed(a, b, c, d)
end

function FloatProbes()
    Probe.Float(0.1)
    Probe.Float(1e300)
    Probe.Float(-1e300)
    Probe.Float("x")
end

function ResultsOf()
    return Probe.Flag(), Probe.Count(), Probe.Seconds()
end

function IsPlayerOf(simable)
    return simable:IsPlayer()
end

function KeptIsPlayer()
    return Kept:IsPlayer()
end

function DriveRaceStatus()
    RaceStatus:SetTaskTime(12.5)
    RaceStatus:SetIsLoading(true)
    RaceStatus:EnterSuddenDeath()
    RaceStatus:SetHasBeenWon(1)
    RaceStatus:AwardBonusTime(3)
end

function DriveRaceStatusWithoutSelf()
    RaceStatus.SetTaskTime({}, 99)
    RaceStatus.SetTaskTime(nil, 99)
end

function Shuffle(value)
    return Table.Randomize(value)
end

function CarOf()
    return Probe.Car()
end

function ActivityOf()
    return Probe.Activity()
end
