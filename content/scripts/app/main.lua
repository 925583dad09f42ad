-- The game's entry module. The host requires it once and then calls its global functions:
-- Start, Update(dt, unscaledDt), LateUpdate, OnPause(paused), OnConsole(text) and Exit.
local clock = require("app.clock")
local console = require("app.console")
local progress = require("app.progress")
local settings = require("app.settings")
local sound = require("app.sound")
local title = require("app.menu.title")
local levelSelect = require("app.menu.level_select")
local settingsPanel = require("app.menu.settings_panel")

local MUSIC = "Assets/Res/1_sound/bg_music"

local game = {
  started = false,
  paused = false,
  playing = nil, -- the level being played
}

local showTitle, showLevels

-- Play is its own module, loaded when a level is first chosen. Until play.start returns the
-- list stays open, so a level that cannot start leaves the player where they were.
local function startLevel(n)
  local play = require("app.play")
  play.start(n, function()
    game.playing = nil
    showLevels()
  end)
  game.playing = n
  levelSelect.close()
end

local menuActions = {
  play = function() showLevels() end,
  settings = function() settingsPanel.open() end,
  back = function() showTitle() end,
}

-- Each screen replaces the one before once it has arrived; one that never arrives (its view
-- failed to load) leaves the current screen in place.
function showTitle()
  title.open(menuActions, function() levelSelect.close() end)
end

function showLevels()
  levelSelect.open({ back = menuActions.back, play = startLevel }, function() title.close() end)
end

function Start()
  game.started = true
  clock.reset()
  print("[main] scripts started")
  progress.load()
  settings.load()
  sound.playMusic(MUSIC, settings.get("music"))
  showTitle()
end

function Update(dt, unscaledDt)
  clock.advance(dt, unscaledDt)
end

function LateUpdate()
  clock.endFrame()
end

function OnPause(paused)
  game.paused = paused
  print("[main] " .. (paused and "paused" or "resumed") .. " after " .. clock.describe())
end

function OnConsole(text)
  print(console.run(text, { game = game, clock = clock, progress = progress, settings = settings }))
end

function Exit()
  if settingsPanel.isOpen() then settings.save() end
  print("[main] exit after " .. clock.describe())
end

return game
