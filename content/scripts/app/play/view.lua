-- The play screens' views, opened through the game's views: the buttons a screen binds while
-- its view is open are let go when it closes, since the view goes back to its pool.
local LuaUtility = LuaBridge.LuaUtility
local views = require("app.views")

local view = {}

view.BACKGROUND, view.POPUP = views.BACKGROUND, views.POPUP

-- Opens the template `path` on `layer`; `ready(widgets, onClick)` runs once it is there, and
-- onClick(button, handler) binds a button for as long as the view is open. Nil when the view
-- manager refuses the open.
function view.open(path, layer, ready)
  local buttons = {}
  local function onClick(button, handler)
    LuaUtility.UnBindButtonOnClick(button, nil) -- what another opening left on it
    LuaUtility.BindButtonOnClick(button, handler)
    buttons[#buttons + 1] = button
  end
  local handle = views.open(path, layer, function(widgets) ready(widgets, onClick) end)
  if not handle then
    print("[play] cannot open " .. path)
    return nil
  end
  handle.buttons = buttons
  return handle
end

-- The widgets of an open view that has arrived, or nil.
function view.widgets(handle)
  if views.ready(handle) then return handle.widgets end
  return nil
end

function view.close(handle)
  views.close(handle, function()
    for _, button in ipairs(handle.buttons) do LuaUtility.UnBindButtonOnClick(button, nil) end
  end)
end

return view
