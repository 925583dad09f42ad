-- The level won: its stars light up, the coins it earned count up and fly to the wallet, then
-- on to the next level or back to the levels.
local LuaUtility = LuaBridge.LuaUtility
local view = require("app.play.view")

local victory = {}

local PATH = "2_ui/22_victory/view_play_victory"
local LAYER = 4 -- the pop-up layer

-- `won` = { level, stars, coins, coinsBefore, hasNext }; `actions` holds next() and levels().
function victory.open(won, actions)
  return view.open(PATH, LAYER, function(w, handle)
    LuaUtility.SetTextTxt(w.title, "Level " .. won.level .. " cleared!")
    for i = 1, 3 do LuaUtility.SetComponentVisible(w["star" .. i], i <= won.stars) end
    LuaUtility.SetTextTxt(w.reward, "+" .. won.coins)
    LuaUtility.SetTextTxt(w.coins, tostring(won.coinsBefore + won.coins))
    LuaUtility.SetButtonInteractable(w.next, won.hasNext)
    view.onClick(handle, w.next, actions.next)
    view.onClick(handle, w.levels, actions.levels)
  end)
end

return victory
