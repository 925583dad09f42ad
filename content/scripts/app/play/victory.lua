-- The level won: its stars fly in and light up, the coins it earned fly to the wallet and
-- count up there, then on to the next level or back to the levels.
local LuaUtility = LuaBridge.LuaUtility
local sounds = require("app.play.sounds")
local view = require("app.play.view")

local victory = {}

local PATH = "2_ui/22_victory/view_play_victory"
local LAYER = view.POPUP
local UI_LAYER = LAYER - 1 -- the same layer, as the coins count it (from 0)
local COINS_SHOWN = 12 -- coin pictures in the flight, whatever the amount

local function lightStar(w, i)
  LuaUtility.SetComponentVisible(w["star" .. i], true)
end

-- Where a widget shows, in the view's own space (where its stars and coins fly).
local function placeOf(w, widget)
  return LuaUtility.GetAnchorPos(w.fly, widget, UI_LAYER) or Vector2.new(0, 0)
end

-- Three stars fly from the coins to the middle slot; as each arrives, the next slot earned
-- lights up.
local function flyStars(w, won)
  LuaUtility.EmitStar(w.stars, placeOf(w, w.rewardIcon), placeOf(w, w.starTarget), function(i)
    if i + 1 <= won.stars then
      lightStar(w, i + 1)
      sounds.play("match")
    end
  end)
end

local function flyCoins(w, won)
  local arrived = 0
  local from = placeOf(w, w.rewardIcon)
  LuaUtility.FlyCoinsTarget(w.fly, w.wallet, UI_LAYER)
  LuaUtility.FlyCoinsCount(w.fly, COINS_SHOWN, 3, 120, nil)
  LuaUtility.FlyCoinsAnim(w.fly, from.x, from.y, 1, 0.6, function(count)
    arrived = arrived + count
    local shown = won.coinsBefore + math.floor(won.coins * math.min(arrived, COINS_SHOWN) / COINS_SHOWN)
    LuaUtility.SetTextTxt(w.coins, tostring(shown))
    sounds.play("coin")
  end)
end

-- `won` = { level, stars, coins, coinsBefore, hasNext }; `actions` holds next() and levels().
function victory.open(won, actions)
  return view.open(PATH, LAYER, function(w, onClick)
    LuaUtility.SetTextTxt(w.title, "Level " .. won.level .. " cleared!")
    LuaUtility.SetTextTxt(w.reward, "+" .. won.coins)
    for i = 1, 3 do LuaUtility.SetComponentVisible(w["star" .. i], false) end
    LuaUtility.SetButtonInteractable(w.next, won.hasNext)
    onClick(w.next, actions.next)
    onClick(w.levels, actions.levels)
    LuaUtility.SetTextTxt(w.coins, tostring(won.coinsBefore))
    flyStars(w, won)
    flyCoins(w, won)
  end)
end

return victory
