-- The level won: its stars, the coins it earned, then on to the next level or back to the
-- levels.
local LuaUtility = LuaBridge.LuaUtility
local view = require("app.play.view")

local victory = {}

local PATH = "2_ui/22_victory/view_play_victory"
local LAYER = view.POPUP

-- `won` = { level, stars, coins, coinsBefore, hasNext }; `actions` holds next() and levels().
function victory.open(won, actions)
  return view.open(PATH, LAYER, function(w, onClick)
    LuaUtility.SetTextTxt(w.title, "Level " .. won.level .. " cleared!")
    LuaUtility.SetTextTxt(w.reward, "+" .. won.coins)
    for i = 1, 3 do LuaUtility.SetComponentVisible(w["star" .. i], i <= won.stars) end
    LuaUtility.SetTextTxt(w.coins, tostring(won.coinsBefore + won.coins))
    LuaUtility.SetButtonInteractable(w.next, won.hasNext)
    onClick(w.next, actions.next)
    onClick(w.levels, actions.levels)
  end)
end

return victory
