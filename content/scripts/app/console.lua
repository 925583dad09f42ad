-- The debug console's "lua" command: the text runs as a Lua expression (or, failing that,
-- as a statement) with the game's modules in reach, and the result comes back as text.
local json = require("rapidjson")

local console = {}

local function show(value)
  if type(value) == "table" then
    local ok, text = pcall(json.encode, value)  -- tables holding functions raise
    if ok then return text end
  end
  return tostring(value)
end

function console.run(text, scope)
  local env = setmetatable({}, { __index = function(_, k)
    if scope[k] ~= nil then return scope[k] end
    return _G[k]
  end })
  local chunk, err = load("return " .. text, "=console", "t", env)
  if not chunk then chunk, err = load(text, "=console", "t", env) end
  if not chunk then return "error: " .. err end
  local ok, result = pcall(chunk)
  if not ok then return "error: " .. tostring(result) end
  return show(result)
end

return console
