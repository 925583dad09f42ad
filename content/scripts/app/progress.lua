-- The player's progress: the levels opened, the best stars won on each, and the coins held.
-- One save file through the storage manager; the first read happens on first use.
local json = require("rapidjson")

local progress = {}

local SAVE_NAME = "progress.json"
local LEVEL_COUNT = 20
local MAX_STARS = 3

local state -- { unlocked = highest open level, stars = { [n] = 0..3 }, coins = whole number }

local function fresh()
  return { unlocked = 1, stars = {}, coins = 0 }
end

local function log(text)
  print("[progress] " .. text)
end

-- A whole number from the save, or nil when the value is anything else.
local function whole(value)
  if type(value) ~= "number" then return nil end
  return math.tointeger(value)
end

local function isLevel(n)
  n = whole(n)
  return n ~= nil and n >= 1 and n <= LEVEL_COUNT
end

-- The save as written by save(); anything out of shape falls back to a fresh start for that
-- part, so one damaged value does not cost the rest.
local function fromSave(text)
  local ok, data = pcall(json.decode, text)
  if not ok or type(data) ~= "table" then
    log("the save does not read as progress; starting afresh")
    return fresh()
  end
  local read = fresh()
  local unlocked = whole(data.unlocked)
  if unlocked and unlocked >= 1 then read.unlocked = math.min(unlocked, LEVEL_COUNT) end
  local coins = whole(data.coins)
  if coins and coins >= 0 then read.coins = coins end
  if type(data.stars) == "table" then
    for n = 1, LEVEL_COUNT do
      local stars = whole(data.stars[n])
      if stars and stars > 0 then read.stars[n] = math.min(stars, MAX_STARS) end
    end
  end
  return read
end

local function current()
  if not state then progress.load() end
  return state
end

-- Reads the save (a missing save is a fresh start). Later calls read it again.
function progress.load()
  local ok, text = pcall(function() return StorageManager.Instance():Load(SAVE_NAME) end)
  if not ok then
    log("cannot read the save: " .. tostring(text))
    text = nil
  end
  state = text and fromSave(text) or fresh()
end

-- Writes the progress; false (and the reason logged) when the save cannot be written, the
-- progress staying as it is in memory.
function progress.save()
  local s = current()
  local stars = {}
  for n = 1, LEVEL_COUNT do stars[n] = s.stars[n] or 0 end
  local text = json.encode({ unlocked = s.unlocked, coins = s.coins, stars = stars })
  local ok, err = pcall(function() StorageManager.Instance():Save(text, SAVE_NAME) end)
  if not ok then log("cannot write the save: " .. tostring(err)) end
  return ok
end

function progress.levelCount()
  return LEVEL_COUNT
end

function progress.isUnlocked(n)
  return isLevel(n) and n <= current().unlocked
end

function progress.stars(n)
  if not isLevel(n) then return 0 end
  return current().stars[whole(n)] or 0
end

function progress.coins()
  return current().coins
end

-- A level won: its best stars kept, the next level opened, the coins added, and saved.
-- False for a level that is not open or does not exist; nothing changes then.
function progress.recordWin(n, stars, coinsEarned)
  if not progress.isUnlocked(n) then
    log("level " .. tostring(n) .. " is not open; the win is not recorded")
    return false
  end
  n = whole(n)
  local s = current()
  local won = math.max(0, math.min(MAX_STARS, math.floor(tonumber(stars) or 0)))
  if won > (s.stars[n] or 0) then s.stars[n] = won end
  if n + 1 > s.unlocked and n < LEVEL_COUNT then s.unlocked = n + 1 end
  local earned = math.floor(tonumber(coinsEarned) or 0)
  if earned > 0 then s.coins = s.coins + earned end
  progress.save()
  return true
end

-- Pays `n` coins when there are enough (and saves); false, paying nothing, otherwise.
function progress.spendCoins(n)
  n = whole(n)
  local s = current()
  if not n or n < 0 or n > s.coins then return false end
  s.coins = s.coins - n
  progress.save()
  return true
end

return progress
