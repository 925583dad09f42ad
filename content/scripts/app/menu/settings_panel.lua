-- The settings panel over the current screen: a slider and a mute switch for the music and
-- for the effects. Changes are heard at once and saved when the panel closes.
local LuaUtility = LuaBridge.LuaUtility
local views = require("app.views")
local settings = require("app.settings")

local panel = {}

local VIEW = "2_ui/10_settings/view_settings"

local shown
local onClosed

-- The two rows, by setting name: each has a volume slider and a mute switch.
local ROWS = { "music", "sound" }

local function showMute(w, name, on)
  LuaUtility.SetComponentVisible(w[name .. "On"], not on)
end

local function unbind(w)
  LuaUtility.UnBindButtonOnClick(w.close, nil)
  LuaUtility.ToggleUnBindEvent(w.musicMute)
  LuaUtility.ToggleUnBindEvent(w.soundMute)
end

function panel.open(onClose)
  if shown and not shown.closed then return shown end
  onClosed = onClose
  shown = views.open(VIEW, views.POPUP, function(w)
    for _, name in ipairs(ROWS) do
      LuaUtility.SetSliderValue(w[name], settings.get(name))
      local toggle, setting = w[name .. "Mute"], name .. "Mute"
      LuaUtility.SetToggleValue(toggle, settings.get(setting))
      showMute(w, name, settings.get(setting))
      LuaUtility.ToggleBindEvent(toggle, function(on)
        settings.set(setting, on)
        showMute(w, name, on)
      end)
    end
    views.onClick(w.close, panel.close)
  end)
  return shown
end

-- Applies slider moves made since the last frame: the sliders have no change event scripts
-- can take, so their values are read every frame.
function panel.update()
  if not views.ready(shown) then return end
  for _, name in ipairs(ROWS) do
    local value = shown.widgets[name].value
    if value ~= settings.get(name) then settings.set(name, value) end
  end
end

function panel.close()
  if not shown then return end
  panel.update()
  views.close(shown, unbind)
  shown = nil
  settings.save()
  local done = onClosed
  onClosed = nil
  if done then done() end
end

function panel.isOpen()
  return views.ready(shown)
end

return panel
