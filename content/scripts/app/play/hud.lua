-- The play screen under the board: the ground, the way back, the level's name, the coins
-- held and the three aids with what each has left.
local LuaUtility = LuaBridge.LuaUtility
local view = require("app.play.view")

local hud = {}

local PATH = "2_ui/20_play/view_play_hud"
local LAYER = view.BACKGROUND -- under everything: the board is drawn over it

-- `aids` maps each aid to { left = free uses left, price = coins for one more, usable = bool }.
local function fill(w, levelNumber, coins, aids)
  LuaUtility.SetTextTxt(w.title, "Level " .. levelNumber)
  LuaUtility.SetTextTxt(w.coins, tostring(coins))
  LuaUtility.SetComponentVisible(w.wallet, true)
  for name, aid in pairs(aids) do
    local label = aid.left > 0 and tostring(aid.left) or ("-" .. aid.price)
    LuaUtility.SetTextTxt(w[name .. "Count"], label)
    LuaUtility.SetButtonInteractable(w[name], aid.usable)
  end
end

-- `actions` holds back(), undo(), remove() and shuffle(); `describe()` answers what to show
-- (the level's number, the coins, the aids) when the view arrives.
function hud.open(actions, describe)
  return view.open(PATH, LAYER, function(w, onClick)
    onClick(w.back, actions.back)
    onClick(w.undo, actions.undo)
    onClick(w.remove, actions.remove)
    onClick(w.shuffle, actions.shuffle)
    fill(w, describe())
  end)
end

function hud.show(handle, levelNumber, coins, aids)
  local w = view.widgets(handle)
  if w then fill(w, levelNumber, coins, aids) end
end

-- The view of a win shows the wallet in the same place, counting up.
function hud.hideWallet(handle)
  local w = view.widgets(handle)
  if w then LuaUtility.SetComponentVisible(w.wallet, false) end
end

return hud
