-- One level on the game-play scene: the play screen with its aids, the win and the full bar.
-- play.start(n, onLeave) plays level n; onLeave() runs when the player goes back to the levels.
local LuaUtility = LuaBridge.LuaUtility
local levels = require("app.play.levels")
local rules = require("app.play.rules")
local sounds = require("app.play.sounds")
local view = require("app.play.view")
local hud = require("app.play.hud")
local failure = require("app.play.failure")
local victory = require("app.play.victory")

local play = {}

local GAME_SCENE = "Assets/Scenes/Game.scene.json"
local AD_KEY = "korrow-demo"

local current -- the level being played, see newSession
local adsStarted = false

local function progress()
  return require("app.progress")
end

local function log(text)
  print("[play] " .. text)
end

local function newSession(n, level, onLeave)
  return {
    number = n,
    level = level,
    onLeave = onLeave,
    state = "loading", -- loading, entering (fly-in), playing, failed, won, left
    aidsUsed = 0,
    continues = 0,
    used = { undo = 0, remove = 0, shuffle = 0 },
    tokens = {},
  }
end

local function ads()
  local service = Ads.Instance()
  if not adsStarted then
    service:Init(AD_KEY)
    adsStarted = true
  end
  return service
end

-- The game-play scene stays loaded between levels: its board shows only while a level is on.
local function showBoard(s, shown)
  if s.manager then LuaUtility.SetComponentVisible(s.manager.transform.parent, shown) end
end

local function aidState(s)
  local coins = progress().coins()
  local playing = s.state == "playing"
  local state = {}
  for name, rule in pairs(rules.aids) do
    local left = math.max(0, rule.free - s.used[name])
    state[name] = { left = left, price = rule.price, usable = playing and (left > 0 or coins >= rule.price) }
  end
  return state
end

local function refreshHud(s)
  hud.show(s.hud, s.number, progress().coins(), aidState(s))
end

local function describe(s)
  return s.number, progress().coins(), aidState(s)
end

local function unbind(s)
  local m, t = s.manager, s.tokens
  if not m then return end
  if t.victory then m:UnBindVictoryEvent(t.victory) end
  if t.failed then m:UnBindFailedEvent(t.failed) end
  if t.ready then m:UnBindReadyEvent(t.ready) end
  if t.eliminate then m:UnBindEliminateEvent(t.eliminate) end
  if t.changed then m:UnBindBlockChanged(t.changed) end
  s.tokens = {}
end

-- Everything of the level goes: its views, its events, the tiles on the board and in the bar.
local function finish(s)
  if s.state == "left" then return end
  s.state = "left"
  unbind(s)
  view.close(s.popup)
  view.close(s.hud)
  if s.manager then
    s.manager:ResetValues()
    showBoard(s, false)
  end
  if current == s then current = nil end
end

-- Once: a button of a level already left does nothing.
local function leave(s)
  if s.state == "left" then return end
  finish(s)
  if s.onLeave then s.onLeave() end
end

-- An aid is free while the level has uses of it left, then costs coins; it counts against the
-- stars only when it did something.
local function useAid(s, name, apply)
  if s.state ~= "playing" then return end
  local rule = rules.aids[name]
  local free = s.used[name] < rule.free
  if not free and progress().coins() < rule.price then return end
  if apply(s.manager) == false then return end
  if not free then progress().spendCoins(rule.price) end
  s.used[name] = s.used[name] + 1
  s.aidsUsed = s.aidsUsed + 1
  sounds.play("click")
  refreshHud(s)
end

local function onVictory(s)
  if s.state ~= "playing" and s.state ~= "entering" then return end
  s.state = "won"
  sounds.play("win")
  local stars = rules.stars(s.aidsUsed, s.continues)
  local coins = rules.coins(stars)
  local before = progress().coins()
  progress().recordWin(s.number, stars, coins)
  refreshHud(s)
  hud.hideWallet(s.hud)
  log(string.format("level %d won: %d stars, %d coins", s.number, stars, coins))
  local hasNext = levels.find(s.number + 1) ~= nil and progress().isUnlocked(s.number + 1)
  s.popup = victory.open({ level = s.number, stars = stars, coins = coins, coinsBefore = before, hasNext = hasNext }, {
    next = function()
      if s.state ~= "won" then return end
      finish(s)
      play.start(s.number + 1, s.onLeave)
    end,
    levels = function() leave(s) end,
  })
end

local function playOn(s)
  if s.state ~= "failed" then return end
  view.close(s.popup)
  s.popup = nil
  s.watching = false
  s.continues = s.continues + 1
  s.state = "playing"
  s.manager:Retry()
  log("level " .. s.number .. " continued")
  refreshHud(s)
end

-- The rewarded video stands in for the price of a continue.
local function watchVideo(s)
  if s.state ~= "failed" or s.watching then return end
  s.watching = true
  failure.note(s.popup, "waiting")
  local service = ads()
  service:OnAvailabilityCallBack(nil, function(result)
    if current ~= s or s.state ~= "failed" then return end
    s.watching = false
    if result == Ads.ADS_RESULT_FINISHT then
      playOn(s)
    elseif result == Ads.ADS_RESULT_NOREADY or result == Ads.ADS_RESULT_FAILED then
      failure.note(s.popup, "unavailable")
    else
      failure.note(s.popup, "unfinished")
    end
  end)
  service:ShowRewardAds()
end

local function onFailed(s)
  if s.state ~= "playing" and s.state ~= "entering" then return end
  s.state = "failed"
  sounds.play("lose")
  log("level " .. s.number .. " failed")
  s.popup = failure.open({
    continue = function() watchVideo(s) end,
    giveUp = function() leave(s) end,
  })
end

local function begin(s, manager)
  s.manager = manager
  manager:Prepare()
  manager:ResetValues()
  -- The play screen draws the ground under the board.
  LuaUtility.SetComponentVisible(manager.background, false)
  local t = s.tokens
  t.victory = manager:BindVictoryEvent(function() onVictory(s) end)
  t.failed = manager:BindFailedEvent(function() onFailed(s) end)
  t.ready = manager:BindReadyEvent(function()
    if s.state == "entering" then s.state = "playing" end
    refreshHud(s)
  end)
  t.eliminate = manager:BindEliminateEvent(function() sounds.play("match") end)
  local level = s.level
  local ok, err = pcall(LuaUtility.LoadLevelData, level.file, manager, level.difficulty, level.secDifficulty)
  if not ok then
    log("level " .. s.number .. " does not load: " .. tostring(err))
    leave(s)
    return
  end
  s.state = "entering"
  showBoard(s, true)
  manager:LevelStart()
  log("level " .. s.number .. " started")
end

function play.start(levelNumber, onLeave)
  local level = levels.find(levelNumber)
  if not level then
    log("there is no level " .. tostring(levelNumber))
    if onLeave then onLeave() end
    return
  end
  if current then finish(current) end
  local s = newSession(levelNumber, level, onLeave)
  current = s
  s.hud = hud.open({
    back = function() leave(s) end,
    undo = function() useAid(s, "undo", function(m) return m:Back() end) end,
    remove = function() useAid(s, "remove", function(m) return m:Eliminate() end) end,
    shuffle = function() useAid(s, "shuffle", function(m) m:Rearrange() end) end,
  }, function() return describe(s) end)

  local manager = LevelManager.Instance()
  if manager then return begin(s, manager) end
  LuaUtility.LoadGamePlayScene(GAME_SCENE, true, function(loaded)
    if current ~= s then return end
    if not loaded then
      log("the game-play scene has no level manager")
      return leave(s)
    end
    begin(s, loaded)
  end)
end

return play
