-- Game time as the scripts see it: scaled and unscaled seconds and whole frames.
local clock = {}

local played, real, frames = 0, 0, 0

function clock.reset()
  played, real, frames = 0, 0, 0
end

function clock.advance(dt, unscaledDt)
  played = played + dt
  real = real + unscaledDt
end

function clock.endFrame()
  frames = frames + 1
end

function clock.frames() return frames end
function clock.played() return played end

function clock.describe()
  return string.format("%d frames, %.2f s played, %.2f s real", frames, played, real)
end

return clock
