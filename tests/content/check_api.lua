-- Checks game scripts against the annotation stubs the player writes (`player --lua-api`):
-- every bridge member (LuaUtility.X), every member reached on an exposed class by name
-- (StorageManager.Instance) and every method called with ":" must be in the stubs.
--
-- check(stubsText, scripts) with scripts a list of { name = ..., text = ... } returns a list
-- of problems, "file:line: what is missing".

local check = {}

-- Methods of the string library, reached with ":" on texts.
local STRING_METHODS = {}
for name in pairs(string) do STRING_METHODS[name] = true end

-- Reads the stubs: members per table name, bases per class, and every member of any class.
local function readStubs(text)
  local tables, bases, anyMember = {}, {}, {}
  local current
  local function add(tableName, member)
    tables[tableName] = tables[tableName] or {}
    tables[tableName][member] = true
    anyMember[member] = true
  end
  for line in text:gmatch("[^\n]+") do
    local class, base = line:match("^%-%-%-@class%s+([%w_.]+)%s*:%s*([%w_.]+)")
    if not class then class = line:match("^%-%-%-@class%s+([%w_.]+)") end
    if class then
      current = class
      tables[class] = tables[class] or {}
      if base then bases[class] = base end
    end
    local field = line:match("^%-%-%-@field%s+([%w_]+)")
    if field and current then add(current, field) end
    local owner, member = line:match("^function%s+([%w_.]+)[.:]([%w_]+)%s*%(")
    if owner then add(owner, member) end
    owner, member = line:match('^([%w_.]+)%["([^"]+)"%]%s*=')
    if owner then add(owner, member) end
    owner, member = line:match("^([%w_.]+)%.([%w_]+)%s*=")
    if owner then add(owner, member) end
  end
  return { tables = tables, bases = bases, anyMember = anyMember }
end

-- Whether `member` is on the table `name` (or, for a class, on one of its bases). A table is
-- found by its full name or by its last part (LuaBridge.LuaUtility as LuaUtility).
local function has(stubs, name, member)
  local function find(tableName)
    if stubs.tables[tableName] then return tableName end
    for full in pairs(stubs.tables) do
      if full:match("%.([%w_]+)$") == tableName then return full end
    end
  end
  local seen = {}
  local at = find(name)
  while at and not seen[at] do
    seen[at] = true
    if stubs.tables[at][member] then return true end
    at = stubs.bases[at] and find(stubs.bases[at])
  end
  return false
end

-- The script with its comments and string literals blanked, lines kept.
local function code(text)
  text = text:gsub("%-%-%[(=*)%[.-%]%1%]", function(c) return (c:gsub("[^\n]", " ")) end)
  text = text:gsub("%-%-[^\n]*", "")
  text = text:gsub("%[(=*)%[.-%]%1%]", function(c) return (c:gsub("[^\n]", " ")) end)
  text = text:gsub('"[^"\n]*"', '""'):gsub("'[^'\n]*'", "''")
  return text
end

function check.run(stubsText, scripts)
  local stubs = readStubs(stubsText)
  local problems = {}
  local function problem(script, line, text)
    problems[#problems + 1] = string.format("%s:%d: %s", script.name, line, text)
  end
  for _, script in ipairs(scripts) do
    local n = 0
    for line in (code(script.text) .. "\n"):gmatch("([^\n]*)\n") do
      n = n + 1
      -- Names reached on a global table the stubs describe: the bridge and exposed classes.
      for owner, member in line:gmatch("%f[%w_.]([%a_][%w_]*)%.([%a_][%w_]*)") do
        if (owner == "LuaUtility" or stubs.tables[owner]) and not has(stubs, owner, member) then
          problem(script, n, owner .. "." .. member .. " is not in the stubs")
        end
      end
      for member in line:gmatch(":([%a_][%w_]*)%s*%(") do
        if not stubs.anyMember[member] and not STRING_METHODS[member] then
          problem(script, n, ":" .. member .. " is no method of an exposed class")
        end
      end
    end
  end
  return problems
end

return check
