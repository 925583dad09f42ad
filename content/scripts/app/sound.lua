-- The game's sound: the scene's sound manager, found once and asked again after it is gone.
local sound = {}

local SOUND_MANAGER = "SoundManager"

local found

local function manager()
  if found and not Object.IsNull(found) then return found end
  found = nil
  local object = SceneObject.Find(SOUND_MANAGER)
  if object then found = object:GetComponent(SOUND_MANAGER) end
  if not found then print("[sound] the scene has no sound manager") end
  return found
end

local function with(action)
  local m = manager()
  if m then action(m) end
end

function sound.setMusicVolume(volume)
  with(function(m) m:SetBgMusicVolume(volume) end)
end

function sound.setSoundVolume(volume)
  with(function(m) m:SetSoundVolume(volume) end)
end

function sound.muteMusic(mute)
  with(function(m) m:MuteBg(mute) end)
end

function sound.muteSound(mute)
  with(function(m) m:MuteSoundEffect(mute) end)
end

-- Music, looping at `volume` (the music volume setting).
function sound.playMusic(path, volume)
  with(function(m) m:PlayBg(path, true, volume) end)
end

-- A short effect (a button's click).
function sound.play(path)
  with(function(m) m:Play2d(path, false, 1, false) end)
end

return sound
