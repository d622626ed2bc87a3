-- Asks the queries as a race script does.
function TwoCharacters(racer)
    return Game.GetRacerCharacter(racer), Game.GetRacerCharacter(racer)
end

function PlayerElements()
    return Game.GetPlayerElement(0), Game.GetPlayerElement(5), Game.GetRacerIndex(Game.GetPlayerElement(5))
end

function RacerNumbers()
    return Game.GetRacerElement(2.9), Game.GetRacerElement(0), Game.GetRacerElement(-1), Game.GetRacerElement(17)
end
