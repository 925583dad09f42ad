-- The level won: its stars fly in and light up, the coins it earned fly to the wallet and
-- count up there, then on to the next level or back to the levels.
local LuaUtility = LuaBridge.LuaUtility
local sounds = require("app.play.sounds")
local view = require("app.play.view")

local victory = {}

local PATH = "2_ui/22_victory/view_play_victory"
local LAYER = 4 -- the pop-up layer
local UI_LAYER = LAYER - 1 -- the same layer as the coins count it (from 0)
local COINS_SHOWN = 12 -- coin pictures in the flight, whatever the amount

local function lightStar(w, i)
  LuaUtility.SetComponentVisible(w["star" .. i], true)
end

-- Three stars fly from the coins to the middle slot; as each arrives, the next slot earned
-- lights up.
local function flyStars(w, won)
  local from = LuaUtility.GetAnchorPosition(w.rewardIcon)
  local to = LuaUtility.GetAnchorPosition(w.starTarget)
  LuaUtility.EmitStar(w.stars, Vector2.new(from.x, from.y), Vector2.new(to.x, to.y), function(i)
    if i + 1 <= won.stars then
      lightStar(w, i + 1)
      sounds.play("match")
    end
  end)
end

local function flyCoins(w, won)
  local arrived = 0
  local from = LuaUtility.GetAnchorPosition(w.rewardIcon)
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
  return view.open(PATH, LAYER, function(w, handle)
    LuaUtility.SetTextTxt(w.title, "Level " .. won.level .. " cleared!")
    LuaUtility.SetTextTxt(w.reward, "+" .. won.coins)
    for i = 1, 3 do LuaUtility.SetComponentVisible(w["star" .. i], false) end
    LuaUtility.SetButtonInteractable(w.next, won.hasNext)
    view.onClick(handle, w.next, actions.next)
    view.onClick(handle, w.levels, actions.levels)
    if LuaUtility.EmitStar then
      LuaUtility.SetTextTxt(w.coins, tostring(won.coinsBefore))
      flyStars(w, won)
      flyCoins(w, won)
    else
      for i = 1, won.stars do lightStar(w, i) end
      LuaUtility.SetTextTxt(w.coins, tostring(won.coinsBefore + won.coins))
    end
  end)
end

return victory
