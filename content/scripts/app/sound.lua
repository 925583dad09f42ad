-- The game's sound, through the bridge's sound members (the sound manager of the scene).
local LuaUtility = LuaBridge.LuaUtility

local sound = {}

function sound.setMusicVolume(volume)
  LuaUtility.SetBgMusicVolume(volume)
end

function sound.setSoundVolume(volume)
  LuaUtility.SetSoundVolume(volume)
end

function sound.muteMusic(mute)
  LuaUtility.MuteBg(mute)
end

function sound.muteSound(mute)
  LuaUtility.MuteSoundEffect(mute)
end

-- Music, looping at `volume` (the music volume setting).
function sound.playMusic(path, volume)
  LuaUtility.PlayBg(path, true, volume)
end

local CLICK = "Assets/Res/1_sound/click"

-- A short effect.
function sound.play(path)
  return LuaUtility.Play2d(path, false, 1, false)
end

-- The buttons' click.
function sound.click()
  sound.play(CLICK)
end

return sound
