-- The play screens' sounds (made by the content build into Assets/Res/1_sound).
local LuaUtility = LuaBridge.LuaUtility

local sounds = {}

local FOLDER = "Assets/Res/1_sound/"

function sounds.play(name)
  if LuaUtility.Play2d then LuaUtility.Play2d(FOLDER .. name, false, 1, false) end
end

return sounds
