-- The player's sound settings: music and effect volumes (0 to 1) and a mute switch for each,
-- saved through the storage manager and handed to the sound manager.
local json = require("rapidjson")
local sound = require("app.sound")

local settings = {}

local SAVE_NAME = "settings.json"

local values -- { music = 0..1, sound = 0..1, musicMute = bool, soundMute = bool }

local function defaults()
  return { music = 1, sound = 1, musicMute = false, soundMute = false }
end

local function log(text)
  print("[settings] " .. text)
end

local function volume(value, fallback)
  if type(value) ~= "number" or value ~= value then return fallback end
  return math.max(0, math.min(1, value))
end

local function current()
  if not values then settings.load() end
  return values
end

-- Reads the saved settings (missing or damaged ones are the defaults) and applies them.
function settings.load()
  values = defaults()
  local ok, text = pcall(function() return StorageManager.Instance():Load(SAVE_NAME) end)
  if not ok then
    log("cannot read the save: " .. tostring(text))
  elseif text then
    local decoded, data = pcall(json.decode, text)
    if decoded and type(data) == "table" then
      values.music = volume(data.music, values.music)
      values.sound = volume(data.sound, values.sound)
      if type(data.musicMute) == "boolean" then values.musicMute = data.musicMute end
      if type(data.soundMute) == "boolean" then values.soundMute = data.soundMute end
    else
      log("the save does not read as settings; using the defaults")
    end
  end
  settings.apply()
end

-- Writes the settings; false (the reason logged) when they cannot be written.
function settings.save()
  local text = json.encode(current())
  local ok, err = pcall(function() StorageManager.Instance():Save(text, SAVE_NAME) end)
  if not ok then log("cannot write the save: " .. tostring(err)) end
  return ok
end

-- Hands every setting to the sound manager.
function settings.apply()
  local v = current()
  sound.setMusicVolume(v.music)
  sound.setSoundVolume(v.sound)
  sound.muteMusic(v.musicMute)
  sound.muteSound(v.soundMute)
end

function settings.get(name)
  return current()[name]
end

-- Changes one setting and applies it; volumes are kept within 0 to 1. Saving is the caller's.
function settings.set(name, value)
  local v = current()
  if name == "music" or name == "sound" then
    v[name] = volume(value, v[name])
  elseif name == "musicMute" or name == "soundMute" then
    v[name] = value == true
  else
    error("no setting is named " .. tostring(name), 2)
  end
  settings.apply()
end

return settings
