-- The tile types each level is dealt with (its difficulty) and the secondary difficulty, as
-- the level tool chose them from play-test figures (content/levels/difficulty.json).
local levels = {
  difficulty = { 4, 6, 4, 8, 9, 7, 6, 6, 8, 10, 9, 9, 6, 8, 10, 9, 8, 8, 7, 7 },
  secDifficulty = 0,
}

function levels.count()
  return #levels.difficulty
end

-- The level file's name and its two difficulties; nil for a level that does not exist.
function levels.find(n)
  local difficulty = levels.difficulty[n]
  if not difficulty then return nil end
  return { file = tostring(n), difficulty = difficulty, secDifficulty = levels.secDifficulty }
end

return levels
