-- The title: the game's name, the coins and stars won so far, play and settings.
local LuaUtility = LuaBridge.LuaUtility
local views = require("app.views")
local progress = require("app.progress")

local title = {}

local VIEW = "2_ui/8_title/view_title"

local shown

local function totalStars()
  local total = 0
  for n = 1, progress.levelCount() do total = total + progress.stars(n) end
  return total
end

local function unbind(w)
  LuaUtility.UnBindButtonOnClick(w.play, nil)
  LuaUtility.UnBindButtonOnClick(w.settings, nil)
end

-- Opens the title; `actions.play` and `actions.settings` run on their buttons. onShown runs
-- once the view is there.
function title.open(actions, onShown)
  if shown and not shown.closed then return shown end
  shown = views.open(VIEW, views.NORMAL, function(w)
    LuaUtility.SetTextTxt(w.coins, tostring(progress.coins()))
    LuaUtility.SetTextTxt(w.stars, totalStars() .. " / " .. 3 * progress.levelCount())
    views.onClick(w.play, actions.play)
    views.onClick(w.settings, actions.settings)
    if onShown then onShown() end
  end)
  return shown
end

function title.close()
  views.close(shown, unbind)
  shown = nil
end

function title.isOpen()
  return views.ready(shown)
end

return title
