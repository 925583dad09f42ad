-- The game's entry module. The host requires it once and then calls its global functions:
-- Start, Update(dt, unscaledDt), LateUpdate, OnPause(paused), OnConsole(text) and Exit.
local clock = require("app.clock")
local console = require("app.console")

local game = {
  started = false,
  paused = false,
}

function Start()
  game.started = true
  clock.reset()
  print("[main] scripts started")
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
  print(console.run(text, { game = game, clock = clock }))
end

function Exit()
  print("[main] exit after " .. clock.describe())
end

return game
