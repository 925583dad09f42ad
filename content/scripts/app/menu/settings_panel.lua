-- The settings panel over the current screen: a slider and a mute switch for the music and
-- for the effects. Changes are heard at once and saved when the panel closes.
local LuaUtility = LuaBridge.LuaUtility
local views = require("app.views")
local settings = require("app.settings")

local panel = {}

local VIEW = "2_ui/10_settings/view_settings"

local shown
local onClosed
local listening = {} -- the sliders' change listeners, by row

-- The two rows, by setting name: each has a volume slider and a mute switch.
local ROWS = { "music", "sound" }

local function showMute(w, name, on)
  LuaUtility.SetComponentVisible(w[name .. "On"], not on)
end

-- The view goes back to its pool: the listeners this panel left on its widgets go first.
local function unbind(w)
  for name, token in pairs(listening) do
    w[name].onValueChanged:Remove(token)
  end
  listening = {}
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
      -- Set before listening: what the panel shows is no change of the setting.
      listening[name] = w[name].onValueChanged:Add(function(value) settings.set(name, value) end)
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

function panel.close()
  if not shown then return end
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
