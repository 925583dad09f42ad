-- The level select: a pooled list of every level with its number, the stars won and a lock on
-- the levels not yet open. An open level starts play; play hands control back through onLeave.
local LuaUtility = LuaBridge.LuaUtility
local views = require("app.views")
local progress = require("app.progress")

local levelSelect = {}

local VIEW = "2_ui/9_level_select/view_level_select"
local MAX_STARS = 3

local shown

-- Fills one list item for level n (the list counts its items from 0).
local function showItem(injector, n, onLevel)
  local item = { stars = {} }
  injector:Inject(item)
  local open = progress.isUnlocked(n)
  local stars = progress.stars(n)
  LuaUtility.SetTextTxt(item.number, tostring(n))
  LuaUtility.SetComponentVisible(item.number, open)
  LuaUtility.SetComponentVisible(item.lock, not open)
  for i = 1, MAX_STARS do LuaUtility.SetComponentVisible(item.stars[i], i <= stars) end
  -- A locked level's button takes no presses (and shows as disabled).
  LuaUtility.SetButtonInteractable(item.button, open)
  -- A pooled item may have shown another level: its old listener goes first.
  LuaUtility.UnBindButtonOnClick(item.button, nil)
  views.onClick(item.button, function() onLevel(n) end)
end

local function unbind(w)
  LuaUtility.UnBindButtonOnClick(w.back, nil)
  LuaUtility.ReleaseScrollViewLoop(w.list)
end

-- Opens the list; actions.back runs on the back button and actions.play(n) on an open level.
function levelSelect.open(actions, onShown)
  if shown and not shown.closed then return shown end
  shown = views.open(VIEW, views.NORMAL, function(w)
    LuaUtility.SetTextTxt(w.coins, tostring(progress.coins()))
    views.onClick(w.back, actions.back)
    LuaUtility.InitScrollViewLoop(w.list, progress.levelCount(), function(index, injector)
      if injector then showItem(injector, index + 1, actions.play) end
    end)
    if onShown then onShown() end
  end)
  return shown
end

function levelSelect.close()
  views.close(shown, unbind)
  shown = nil
end

function levelSelect.isOpen()
  return views.ready(shown)
end

return levelSelect
