-- The play screen under the board: the ground, the way back, the level's name, the coins
-- held and the three aids with what each has left.
local LuaUtility = LuaBridge.LuaUtility
local view = require("app.play.view")

local hud = {}

local PATH = "2_ui/20_play/view_play_hud"
local LAYER = 1 -- under everything: the board is drawn over it

-- `actions` holds back(), undo(), remove() and shuffle(); `show(w)` fills the widgets in.
function hud.open(actions, show)
  return view.open(PATH, LAYER, function(w, handle)
    view.onClick(handle, w.back, actions.back)
    view.onClick(handle, w.undo, actions.undo)
    view.onClick(handle, w.remove, actions.remove)
    view.onClick(handle, w.shuffle, actions.shuffle)
    show(w)
  end)
end

-- `aids` maps each aid to { left = free uses left, price = coins for one more, usable = bool }.
function hud.show(handle, levelNumber, coins, aids)
  local w = handle and handle.widgets
  if not w then return end
  LuaUtility.SetTextTxt(w.title, "Level " .. levelNumber)
  LuaUtility.SetTextTxt(w.coins, tostring(coins))
  for name, aid in pairs(aids) do
    local label = aid.left > 0 and tostring(aid.left) or ("-" .. aid.price)
    LuaUtility.SetTextTxt(w[name .. "Count"], label)
    LuaUtility.SetButtonInteractable(w[name], aid.usable)
  end
end

return hud
