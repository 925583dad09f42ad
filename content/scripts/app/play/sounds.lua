-- The play screens' sounds (made by the content build into Assets/Res/1_sound).
local sound = require("app.sound")

local sounds = {}

local FOLDER = "Assets/Res/1_sound/"

function sounds.play(name)
  sound.play(FOLDER .. name)
end

return sounds
